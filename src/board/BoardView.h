#pragma once

#include "BoardData.h"

#include <QAbstractScrollArea>
#include <QHash>

class QPainter;

namespace board {

// The fleet on a time line: a row a vehicle, a column a day, each contract a bar from its out
// moment to its return moment coloured by its state, overlapping bars stacked within the row.
// Only the rows in view are drawn. A cell cursor moves with the arrows; Enter or a double-click
// activates the contract under it, or the empty day.
class BoardView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit BoardView(QWidget* parent = nullptr);

    void setPeriod(const QDate& first, int days);
    // Another period with its contracts, laid out once.
    void setPeriod(const QDate& first, int days, const QList<Rental>& rentals);
    QDate periodStart() const { return m_first; }
    int periodDays() const { return m_days; }
    // Now, for today's column and late contracts.
    void setNow(const QDateTime& now);
    // The vehicles shown, in their order; the cursor stays on its plate where it can.
    void setVehicles(const QList<Vehicle>& vehicles);
    const QList<Vehicle>& vehicles() const { return m_vehicles; }
    // The contracts of the period (late ones included).
    void setRentals(const QList<Rental>& rentals);
    // The captions over the vehicle column.
    void setCaptions(const QString& plate, const QString& makeAndType);

    int currentRow() const { return m_row; }
    int currentDay() const { return m_day; }
    QDate currentDate() const { return m_first.addDays(m_day); }
    void setCurrentCell(int row, int day);
    // The contract under the cursor (the top one where bars are stacked); null: an empty day.
    const Rental* currentRental() const;

    // A contract's bar in a row, as drawn: its lane and its place in days from the period's start.
    struct Bar {
        Rental rental;
        int lane = 0;
        double from = 0; // days from the period's start, clipped to the period
        double to = 0;
        bool late = false;
    };
    QList<Bar> barsOf(int row) const;
    int laneCount(int row) const;
    // Where a bar is drawn now (viewport coordinates, scrolling included); invalid when off view.
    QRect barRect(qint64 number) const;
    QRect cellRect(int row, int day) const;
    // The rows drawn by the last paint (the ones in view).
    QPair<int, int> paintedRows() const { return m_painted; }

    static QColor fillOf(RentalState state, bool late);
    // Paints rows `firstRow` .. `lastRow` with the header into `area` (print and PDF).
    void render(QPainter& p, const QRectF& area, int firstRow, int lastRow) const;
    int rowHeight(int row) const;

signals:
    void currentChanged();
    // Enter or a double-click on a bar.
    void contractActivated(qint64 number);
    // Enter or a double-click on a day without a contract.
    void dayActivated(const QString& plate, const QDate& day);
    // Page Up / Page Down: the period before or after.
    void periodStep(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void updateScrollBar();
    void ensureVisible(int row);
    void activate();
    int rowAt(int y) const; // viewport y
    int dayAt(int x) const;
    double dayWidth(double width) const;
    void paintRow(QPainter& p, int row, const QRectF& rect, double dayW, double left) const;
    const Bar* barAt(const QPoint& pos) const;

    QDate m_first;
    int m_days = 14;
    QDateTime m_now;
    QList<Vehicle> m_vehicles;
    QList<Rental> m_rentals;
    QHash<QString, QList<Bar>> m_bars; // by plateKey
    QList<int> m_rowTop; // content y of each row, one more for the end
    QString m_plateCaption, m_makeCaption;
    int m_row = 0;
    int m_day = 0;
    mutable QPair<int, int> m_painted {-1, -1};
};

} // namespace board
