#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

namespace ui {

// One rental drawn on the planner.
struct PlannerItem {
    qint64 key = 0;
    QDate start;
    QDate end;
    QString subject; // the rental state
    QString notes;   // the driver
};

// A time line of one row: one cell per day over a period, weekends shaded, each rental a bar
// from its start to its end day, overlapping bars stacked so all stay visible. Read-only.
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Bar {
        PlannerItem item;
        int lane;
        QRectF rect;
    };
    QList<Bar> layoutBars() const;
    QRectF dayColumn(int day) const;

    QDate m_start;
    int m_days = 16;
    QString m_resource;
    QList<PlannerItem> m_items;
    QDate m_markFrom, m_markTo;
    QString m_emptyText;
};

} // namespace ui
