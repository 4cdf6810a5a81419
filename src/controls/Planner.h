#pragma once

#include "TimeLine.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class QScrollBar;

namespace ui {

// One rental drawn on the planner.
struct PlannerItem {
    qint64 key = 0;
    QDate start;
    QDate end;
    QString subject; // the rental state
    QString notes;   // the driver
    timeline::RentalState state = timeline::RentalState::Other; // the bar's colour
    bool late = false; // still on rent after its return: marked as the fleet board marks it
};

// A time line of one row: one cell per day over a period, weekends shaded, each rental a bar
// from its start to its end day, overlapping bars stacked. When the stack is taller than the
// planner, its lanes scroll under the fixed day header (wheel or scroll bar), so every rental
// can be seen. Bars are coloured by their state as on the fleet board. Nothing is written back:
// a double-click on a bar only says which rental it is.
class Planner : public QWidget {
    Q_OBJECT
public:
    explicit Planner(QWidget* parent = nullptr);

    // The first day and the number of days shown (start and the days after it).
    void setPeriod(const QDate& start, int days);
    QDate periodStart() const { return m_start; }
    QDate periodEnd() const { return m_start.isValid() ? m_start.addDays(m_days - 1) : QDate(); }
    void setResourceName(const QString& name);
    QString resourceName() const { return m_resource; }
    void setItems(const QList<PlannerItem>& items);
    // The rentals that fall in the period, as drawn.
    QList<PlannerItem> visibleItems() const;
    // A period to mark (the contract being entered), drawn behind the bars; invalid: none.
    void setMarkedPeriod(const QDate& from, const QDate& to);
    // Shown across the row when there is nothing to draw (no vehicle, no date).
    void setEmptyText(const QString& text);

    // Stacked lanes of the rentals in the period (at least 1).
    int laneCount() const;
    // Where the bar of rental `key` is drawn now (scrolling included), invalid when not drawn.
    QRect itemRect(qint64 key) const;
    // The rental whose bar is drawn at `pos` (the top one where bars meet); 0 for none.
    qint64 itemAt(const QPoint& pos) const;
    // The part of the planner the lanes show through, below the day header.
    QRect lanesArea() const;
    // Scrolls the lanes so the bar of rental `key` is in view.
    void scrollToItem(qint64 key);
    QScrollBar* verticalScrollBar() const { return m_scroll; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A double-click on the bar of rental `key`.
    void itemActivated(qint64 key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Bar {
        PlannerItem item;
        int lane;
        QRectF rect;
    };
    QList<Bar> layoutBars() const;
    QRectF dayColumn(int day) const;
    int lanesHeight(int lanes) const;
    void updateScrollBar();

    QDate m_start;
    int m_days = 16;
    QString m_resource;
    QList<PlannerItem> m_items;
    QDate m_markFrom, m_markTo;
    QString m_emptyText;
    QScrollBar* m_scroll;
};

} // namespace ui
