/*
 * A one-row rental timeline that works out its whole layout again on each use. layoutBars keeps
 * the items that touch the period, turns them into whole-day spans, lets timeline::stackLanes give
 * each a lane, and maps each one onto day columns, shifted by the scroll bar's value. Painting,
 * hit testing, tooltips, itemRect and laneCount all call layoutBars afresh, so nothing is cached
 * and a setter only has to repaint. The scroll bar is a child placed by hand over the right edge.
 * updateScrollBar must run after any change to the items, period or size, and whether the bar
 * shows changes the width that dayColumn and lanesArea use.
 */
#include "Planner.h"

#include "TimeLine.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

namespace ui {

namespace {
// Pixel sizes: lanes start below the header and to the right of the plate column, and each lane
// takes its height plus the gap.
constexpr int kHeaderHeight = 34;
constexpr int kResourceWidth = 110;
constexpr int kLaneHeight = 36;
constexpr int kLaneGap = 3;
} // namespace

Planner::Planner(QWidget* parent) : QWidget(parent), m_scroll(new QScrollBar(Qt::Vertical, this))
{
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->hide();
    // layoutBars reads the bar's value, so a repaint is all a scroll needs.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { update(); });
}

void Planner::setPeriod(const QDate& start, int days)
{
    m_start = start;
    // At least one day, so dayColumn never divides by zero and periodEnd is never before the
    // start.
    m_days = std::max(1, days);
    updateScrollBar();
    update();
}

void Planner::setResourceName(const QString& name)
{
    m_resource = name;
    update();
}

void Planner::setItems(const QList<PlannerItem>& items)
{
    m_items = items;
    // Reset first, so the range set just after clamps from zero.
    m_scroll->setValue(0); // another vehicle or period: from its first lane
    updateScrollBar();
    updateGeometry();
    update();
}

// An 8 px margin plus one lane and one gap per lane; e.g. 3 lanes give 8 + 3 × 39 = 125.
int Planner::lanesHeight(int lanes) const { return 8 + lanes * (kLaneHeight + kLaneGap); }

int Planner::laneCount() const
{
    // Starts at 1, so an empty period still keeps room for one lane.
    int lanes = 1;
    for (const Bar& b : layoutBars())
        lanes = std::max(lanes, b.lane + 1);
    return lanes;
}

QRect Planner::lanesArea() const
{
    // isVisibleTo rather than isVisible gives the right width even before the planner is shown.
    const int right = m_scroll->isVisibleTo(this) ? m_scroll->x() : width();
    return QRect(kResourceWidth, kHeaderHeight + 1, right - kResourceWidth, height() - kHeaderHeight - 1);
}

void Planner::updateScrollBar()
{
    // Lanes beyond the planner's height scroll under the day header.
    const int area = height() - kHeaderHeight;
    const int needed = m_start.isValid() ? lanesHeight(laneCount()) : 0;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // E.g. a height of 150 leaves an area of 116; 3 lanes need 125, so the range is 0 to 9 with a
    // page step of 116. While the planner has no height yet, the bar stays hidden.
    if (needed > area && area > 0) {
        m_scroll->setGeometry(width() - extent, kHeaderHeight, extent, area);
        m_scroll->setRange(0, needed - area);
        m_scroll->setPageStep(area);
        m_scroll->setSingleStep(kLaneHeight + kLaneGap);
        m_scroll->show();
    } else {
        // An empty range forces the value to 0, so bars draw unshifted.
        m_scroll->setRange(0, 0);
        m_scroll->hide();
    }
}

QRect Planner::itemRect(qint64 key) const
{
    for (const Bar& b : layoutBars()) {
        // toAlignedRect rounds outward to whole pixels.
        if (b.item.key == key)
            return b.rect.toAlignedRect();
    }
    return QRect();
}

qint64 Planner::itemAt(const QPoint& pos) const
{
    // Bars scrolled under the header still have rectangles up there, so the area is tested first.
    if (!lanesArea().contains(pos))
        return 0; // under the day header or the plate: no bar is seen there
    const QList<Bar> bars = layoutBars();
    // Drawn last is on top.
    for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
        if (it->rect.contains(pos))
            return it->item.key;
    }
    return 0;
}

void Planner::mouseDoubleClickEvent(QMouseEvent* event)
{
    const qint64 key = itemAt(event->position().toPoint());
    // Key 0 stands for no bar, so the click goes to the base class.
    if (key == 0) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    emit itemActivated(key);
}

void Planner::scrollToItem(qint64 key)
{
    const QRect r = itemRect(key);
    const QRect area = lanesArea();
    if (!r.isValid())
        return;
    // The scroll moves by the overlap plus a 4 px margin, and setValue clamps it to the range;
    // e.g. a bar 20 px above the area at value 50 moves the value to 26.
    if (r.top() < area.top())
        m_scroll->setValue(m_scroll->value() - (area.top() - r.top()) - 4);
    else if (r.bottom() > area.bottom())
        m_scroll->setValue(m_scroll->value() + (r.bottom() - area.bottom()) + 4);
}

void Planner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateScrollBar();
}

void Planner::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event goes on to the parent, so a planner with nothing to scroll lets an
    // enclosing view scroll.
    if (!m_scroll->isVisibleTo(this)) {
        event->ignore();
        return;
    }
    QCoreApplication::sendEvent(m_scroll, event);
}

void Planner::setMarkedPeriod(const QDate& from, const QDate& to)
{
    m_markFrom = from;
    m_markTo = to;
    update();
}

void Planner::setEmptyText(const QString& text)
{
    m_emptyText = text;
    update();
}

QList<PlannerItem> Planner::visibleItems() const
{
    QList<PlannerItem> out;
    if (!m_start.isValid())
        return out;
    const QDate last = periodEnd();
    for (const PlannerItem& i : m_items) {
        if (!i.start.isValid() || !i.end.isValid())
            continue;
        // An item whose end comes before its start is read as the reversed range.
        const QDate from = std::min(i.start, i.end);
        const QDate to = std::max(i.start, i.end);
        // Overlap test, inclusive at both ends: a rental that ends on the first shown day still
        // counts.
        if (to >= m_start && from <= last)
            out << i;
    }
    return out;
}

QRectF Planner::dayColumn(int day) const
{
    const int right = m_scroll->isVisibleTo(this) ? m_scroll->x() : width();
    // The width is shared out in fractional pixels; e.g. 700 px over 16 days gives 43.75 px per
    // column.
    const double w = double(right - kResourceWidth) / m_days;
    return QRectF(kResourceWidth + day * w, 0, w, height());
}

QList<Planner::Bar> Planner::layoutBars() const
{
    QList<Bar> bars;
    const QList<PlannerItem> items = visibleItems();
    // Whole days: a rental ending on the day another starts shares that day with it.
    QList<timeline::Span> spans;
    for (const PlannerItem& i : items)
        spans << timeline::Span{QDateTime(std::min(i.start, i.end), QTime(0, 0)),
                                QDateTime(std::max(i.start, i.end), QTime(23, 59, 59))};
    // The lanes are indexed in the same order as items.
    const QList<int> lanes = timeline::stackLanes(spans);
    for (int n = 0; n < items.size(); ++n) {
        const PlannerItem& i = items[n];
        const int lane = lanes[n];
        const QDate from = std::min(i.start, i.end);
        const QDate to = std::max(i.start, i.end);
        // Clamped to the period: a rental from 2 days before the start to 2 days after it draws
        // from column 0 to column 2.
        const int first = std::max<qint64>(0, m_start.daysTo(from));
        const int last = std::min<qint64>(m_days - 1, m_start.daysTo(to));
        const QRectF a = dayColumn(first);
        const QRectF b = dayColumn(last);
        // Inset 2 px on each side; the top is the header plus 4 plus lane × 39, less the scroll
        // value, so the bars scroll.
        const QRectF rect(a.left() + 2, kHeaderHeight + 4 + lane * (kLaneHeight + kLaneGap) - m_scroll->value(),
                          b.right() - a.left() - 4, kLaneHeight);
        bars << Bar{i, lane, rect};
    }
    // Drawn from the earliest start, as before.
    std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
        return std::min(a.item.start, a.item.end) < std::min(b.item.start, b.item.end);
    });
    return bars;
}

// About 44 px per day by preference and 24 at the least; the height grows with the lanes, which
// the scroll bar covers when it is not met.
QSize Planner::sizeHint() const { return QSize(kResourceWidth + m_days * 44, kHeaderHeight + lanesHeight(laneCount())); }

QSize Planner::minimumSizeHint() const { return QSize(kResourceWidth + m_days * 24, kHeaderHeight + kLaneHeight + 10); }

void Planner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.base());
    const QColor grid = pal.mid().color();

    // Resource column: the plate.
    QRectF head(0, 0, kResourceWidth, kHeaderHeight);
    p.fillRect(head, pal.button());
    p.fillRect(QRectF(0, kHeaderHeight, kResourceWidth, height() - kHeaderHeight), pal.alternateBase());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.text().color());
    p.drawText(QRectF(6, kHeaderHeight, kResourceWidth - 12, kLaneHeight + 8), Qt::AlignLeft | Qt::AlignVCenter,
               m_resource);
    p.setFont(font());

    // With no period, only the plate column and the empty text are drawn.
    if (!m_start.isValid()) {
        p.setPen(pal.placeholderText().color());
        p.drawText(QRectF(kResourceWidth, 0, width() - kResourceWidth, height()), Qt::AlignCenter, m_emptyText);
        return;
    }
    // Day columns: weekends shaded, the day names in the header.
    const QRectF days(dayColumn(0).left(), 0, dayColumn(m_days - 1).right() - dayColumn(0).left(), height());
    timeline::paintDayGround(p, QRectF(days.left(), kHeaderHeight, days.width(), height() - kHeaderHeight), m_start, m_days,
                             QDate(), pal);
    timeline::paintDayHeader(p, QRectF(days.left(), 0, days.width(), kHeaderHeight), m_start, m_days, QDate(), pal);
    p.setPen(grid);
    p.drawLine(QPointF(0, kHeaderHeight), QPointF(width(), kHeaderHeight));
    p.drawLine(QPointF(kResourceWidth, 0), QPointF(kResourceWidth, height()));

    // The contract being entered: a band behind the bars.
    if (m_markFrom.isValid() && m_markTo.isValid()) {
        // The mark is clamped to the period; when it lies wholly outside, from passes to and
        // nothing is drawn.
        const QDate from = std::max(std::min(m_markFrom, m_markTo), m_start);
        const QDate to = std::min(std::max(m_markFrom, m_markTo), periodEnd());
        if (from <= to) {
            const QRectF a = dayColumn(int(m_start.daysTo(from)));
            const QRectF b = dayColumn(int(m_start.daysTo(to)));
            const QRectF band(a.left(), kHeaderHeight + 1, b.right() - a.left(), height() - kHeaderHeight - 1);
            p.fillRect(band, QColor(80, 140, 230, 40));
            p.setPen(QPen(QColor(60, 110, 200), 2, Qt::DashLine));
            p.drawRect(band.adjusted(1, 1, -1, -1));
        }
    }

    // The rentals, scrolled under the day header.
    p.setClipRect(lanesArea());
    for (const Bar& bar : layoutBars()) {
        // Coloured by state as on the fleet board, so a glance tells on rent from reserved.
        timeline::paintBar(p, bar.rect, timeline::stateFill(bar.item.state, bar.item.late),
                           QStringLiteral("%1 · %2").arg(bar.item.subject).arg(bar.item.key), bar.item.notes, font(),
                           QColor(20, 20, 20), bar.item.late);
    }
}

bool Planner::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        for (const Bar& bar : layoutBars()) {
            // The area test keeps bars scrolled under the header from answering.
            if (bar.rect.contains(help->pos()) && lanesArea().contains(help->pos())) {
                const QLocale l;
                const QString tip = QStringLiteral("%1 — %2\n%3\n%4")
                                        .arg(l.toString(bar.item.start, QLocale::ShortFormat),
                                             l.toString(bar.item.end, QLocale::ShortFormat), bar.item.subject,
                                             bar.item.notes);
                // A tooltip is taken for markup when it looks like it: the driver's name shows as
                // typed.
                QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), this);
                return true;
            }
        }
        // Over no bar, any tip is hidden; returning true keeps QWidget::event from showing a
        // tooltip of its own.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

} // namespace ui
