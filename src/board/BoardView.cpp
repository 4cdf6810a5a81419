/*
 * Draws and drives the vehicle board. relayout turns the rentals into per-plate bar lists and the
 * vehicles into cumulative row tops, and the geometry helpers, hit tests, painting and scroll
 * range all read those two caches. The setters that change vehicles, rentals, period or now
 * therefore end in relayout, which also clamps the cursor row and refreshes the scroll bar.
 * paintEvent maps the scroll value onto m_rowTop to find the rows in view and hands them to
 * render, which print and PDF also call with a page rectangle. Keys and mouse move the cursor
 * through setCurrentCell, and Enter or a double-click becomes contractActivated or dayActivated.
 */
#include "BoardView.h"

#include "controls/TimeLine.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

namespace board {

namespace {
// Height of the header strip in pixels; row content starts this far below the viewport top, and
// every y conversion adds or subtracts it.
constexpr int kHeader = 36;
// Width of the vehicle name column; the day columns share whatever width is left.
constexpr int kLeft = 200;
// A lane takes kLane + kLaneGap = 37 pixels, so a row of n lanes is 6 + 37n tall: 43 for one lane,
// 80 for two.
constexpr int kLane = 34;
constexpr int kLaneGap = 3;
constexpr int kRowPad = 6;
} // namespace

// Horizontal scrolling is off because the days always stretch to the viewport width; only rows
// scroll.
BoardView::BoardView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void BoardView::setPeriod(const QDate& first, int days)
{
    m_first = first;
    // At least one day, so dayWidth never divides by zero; the cursor day is clamped into the new
    // range, e.g. day 20 becomes 13 on a 14-day period.
    m_days = std::max(1, days);
    m_day = std::clamp(m_day, 0, m_days - 1);
    relayout();
}

void BoardView::setPeriod(const QDate& first, int days, const QList<Rental>& rentals)
{
    m_first = first;
    m_days = std::max(1, days);
    m_day = std::clamp(m_day, 0, m_days - 1);
    // The rentals are replaced before the single relayout, so the bars for the new period are
    // built once rather than twice.
    m_rentals = rentals;
    relayout();
}

void BoardView::setNow(const QDateTime& now)
{
    // m_now feeds isLate and shownBack in relayout, so the bars are rebuilt.
    m_now = wallClock(now);
    relayout();
}

void BoardView::setVehicles(const QList<Vehicle>& vehicles)
{
    // Remembers the plate under the cursor by plateKey before the list is replaced; if that plate
    // is not in the new list, the cursor falls back to row 0.
    const QString at = m_row >= 0 && m_row < m_vehicles.size() ? plateKey(m_vehicles[m_row].plate) : QString();
    m_vehicles = vehicles;
    m_row = 0;
    for (int r = 0; r < m_vehicles.size(); ++r) {
        if (plateKey(m_vehicles[r].plate) == at) {
            m_row = r;
            break;
        }
    }
    // relayout must run before ensureVisible, which reads the new m_rowTop.
    relayout();
    ensureVisible(m_row);
    // Emitted even when the cursor stays on the same vehicle.
    emit currentChanged();
}

void BoardView::setRentals(const QList<Rental>& rentals)
{
    m_rentals = rentals;
    relayout();
}

void BoardView::setCaptions(const QString& plate, const QString& makeAndType)
{
    m_plateCaption = plate;
    m_makeCaption = makeAndType;
    viewport()->update();
}

// Rebuilds both caches. The bars come first because rowHeight, used to fill m_rowTop, counts lanes
// from m_bars.
void BoardView::relayout()
{
    m_bars.clear();
    // Without a period start no bars are built, so every row gets one lane.
    if (m_first.isValid()) {
        QHash<QString, QList<Bar>> grouped;
        for (const Rental& r : std::as_const(m_rentals)) {
            Bar b;
            b.rental = r;
            b.late = r.isLate(m_now);
            // Both bar ends are clipped to [0, m_days]; shownBack(m_now) gives the end that is
            // drawn for the contract.
            b.from = std::max(0.0, ui::timeline::dayPosition(m_first, r.out));
            b.to = std::min(double(m_days), ui::timeline::dayPosition(m_first, r.shownBack(m_now)));
            // A contract wholly outside the period is dropped. So is one that only touches an
            // edge, where to == 0 or from == m_days.
            if (b.to <= 0 || b.from >= m_days)
                continue;
            // Grouped by plateKey, the same key that rows use to find their bars.
            grouped[plateKey(r.plate)] << b;
        }
        for (auto it = grouped.begin(); it != grouped.end(); ++it) {
            QList<Bar>& bars = it.value();
            QList<ui::timeline::Span> spans;
            // Stacking uses the contracts' unclipped out and shown-back times, not the clipped day
            // positions.
            for (const Bar& b : std::as_const(bars))
                spans << ui::timeline::Span {b.rental.out, b.rental.shownBack(m_now)};
            // stackLanes yields one lane per span, in the same order as bars, which is why index i
            // pairs them.
            const QList<int> lanes = ui::timeline::stackLanes(spans);
            for (int i = 0; i < bars.size(); ++i)
                bars[i].lane = lanes[i];
            // Sorted by lane, then by start, so lane 0 bars come first; the stable sort keeps
            // equal keys in their input order.
            std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
                return a.lane != b.lane ? a.lane < b.lane : a.from < b.from;
            });
        }
        m_bars = grouped;
    }
    m_rowTop.clear();
    m_rowTop.reserve(m_vehicles.size() + 1);
    int y = 0;
    // m_rowTop gets one entry per vehicle plus the total height, e.g. lane counts 1, 2, 1 give {0,
    // 43, 123, 166}.
    for (int r = 0; r < m_vehicles.size(); ++r) {
        m_rowTop << y;
        y += rowHeight(r);
    }
    m_rowTop << y;
    // Keeps the cursor row valid for a shorter list; with no vehicles it is 0.
    m_row = std::clamp(m_row, 0, std::max(0, int(m_vehicles.size()) - 1));
    updateScrollBar();
    viewport()->update();
}

QList<BoardView::Bar> BoardView::barsOf(int row) const
{
    if (row < 0 || row >= m_vehicles.size())
        return {};
    return m_bars.value(plateKey(m_vehicles[row].plate));
}

int BoardView::laneCount(int row) const
{
    int lanes = 1;
    if (row >= 0 && row < m_vehicles.size()) {
        const auto it = m_bars.constFind(plateKey(m_vehicles[row].plate));
        if (it != m_bars.constEnd()) {
            for (const Bar& b : it.value())
                lanes = std::max(lanes, b.lane + 1);
        }
    }
    return lanes;
}

int BoardView::rowHeight(int row) const { return kRowPad + laneCount(row) * (kLane + kLaneGap); }

void BoardView::updateScrollBar()
{
    // The range is the content height minus the room under the header. For example, 2000 of
    // content in a 636-high viewport gives an area of 600 and a maximum of 1400; a page step is
    // one screen of rows.
    const int content = m_rowTop.isEmpty() ? 0 : m_rowTop.last();
    const int area = std::max(0, viewport()->height() - kHeader);
    verticalScrollBar()->setRange(0, std::max(0, content - area));
    verticalScrollBar()->setPageStep(area);
    verticalScrollBar()->setSingleStep(kLane + kLaneGap + kRowPad);
}

void BoardView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The room under the header changes with the height, so the range is recomputed.
    updateScrollBar();
}

// Nothing is shifted pixel by pixel; paintEvent redraws everything from the scroll bar value.
void BoardView::scrollContentsBy(int, int) { viewport()->update(); }

// A 1600-wide viewport over 14 days gives (1600 - 200) / 14 = 100 pixels a day.
double BoardView::dayWidth(double width) const { return (width - kLeft) / m_days; }

int BoardView::rowAt(int y) const
{
    // Converts viewport y to content y. With scroll 0, y = 100 gives 64, and with row tops {0, 43,
    // 123, 166} upper_bound stops at 123, so the result is row 1; the header and the space below
    // the last row return -1.
    const int content = y - kHeader + verticalScrollBar()->value();
    if (y < kHeader || m_vehicles.isEmpty() || content >= m_rowTop.last())
        return -1;
    const auto it = std::upper_bound(m_rowTop.begin(), m_rowTop.end(), content);
    return int(it - m_rowTop.begin()) - 1;
}

int BoardView::dayAt(int x) const
{
    if (x < kLeft)
        return -1;
    // With 100-pixel days, x = 450 gives (450 - 200) / 100 = day 2.
    const int d = int((x - kLeft) / dayWidth(viewport()->width()));
    return d >= 0 && d < m_days ? d : -1;
}

QRect BoardView::cellRect(int row, int day) const
{
    if (row < 0 || row >= m_vehicles.size() || day < 0 || day >= m_days)
        return QRect();
    const double w = dayWidth(viewport()->width());
    const int top = kHeader + m_rowTop[row] - verticalScrollBar()->value();
    // Covers the row's full height in viewport coordinates after scrolling, and may lie outside
    // the viewport.
    return QRectF(kLeft + day * w, top, w, rowHeight(row)).toAlignedRect();
}

// Walks every row's bars for the contract number and returns the first match; an unknown number
// gives an empty QRect. The geometry matches paintRow and barAt: 3 pixels below the row top, inset
// 1 pixel on each side, at least 4 wide.
QRect BoardView::barRect(qint64 number) const
{
    const double w = dayWidth(viewport()->width());
    for (int r = 0; r < m_vehicles.size(); ++r) {
        for (const Bar& b : barsOf(r)) {
            if (b.rental.number != number)
                continue;
            const double top = kHeader + m_rowTop[r] - verticalScrollBar()->value() + 3 + b.lane * (kLane + kLaneGap);
            return QRectF(kLeft + b.from * w + 1, top, std::max(4.0, (b.to - b.from) * w - 2), kLane).toAlignedRect();
        }
    }
    return QRect();
}

// Returns a pointer into m_bars, valid until the next relayout; it is null outside the rows or
// when no bar rectangle holds the point.
const BoardView::Bar* BoardView::barAt(const QPoint& pos) const
{
    const int row = rowAt(pos.y());
    if (row < 0)
        return nullptr;
    const auto it = m_bars.constFind(plateKey(m_vehicles[row].plate));
    if (it == m_bars.constEnd())
        return nullptr;
    const double w = dayWidth(viewport()->width());
    const double top = kHeader + m_rowTop[row] - verticalScrollBar()->value() + 3;
    for (const Bar& b : it.value()) {
        const QRectF r(kLeft + b.from * w + 1, top + b.lane * (kLane + kLaneGap),
                       std::max(4.0, (b.to - b.from) * w - 2), kLane);
        if (r.contains(pos))
            return &b;
    }
    return nullptr;
}

const Rental* BoardView::currentRental() const
{
    if (m_row < 0 || m_row >= m_vehicles.size())
        return nullptr;
    const auto it = m_bars.constFind(plateKey(m_vehicles[m_row].plate));
    if (it == m_bars.constEnd())
        return nullptr;
    // Bars come lane by lane: the first one over the day is the top one.
    for (const Bar& b : it.value()) {
        // A bar covers the cursor day when it overlaps [m_day, m_day + 1). With m_day 3, a bar
        // from 2.5 to 3.0 does not, while one from 2.5 to 3.2 does.
        if (b.from < m_day + 1 && b.to > m_day)
            return &b.rental;
    }
    return nullptr;
}

void BoardView::setCurrentCell(int row, int day)
{
    // With no vehicles the cursor does not move and no signal goes out.
    if (m_vehicles.isEmpty())
        return;
    row = std::clamp(row, 0, int(m_vehicles.size()) - 1);
    day = std::clamp(day, 0, m_days - 1);
    // Clamping turns moves past an edge into no-ops, such as Up on row 0, so currentChanged fires
    // only on a real change.
    if (row == m_row && day == m_day)
        return;
    m_row = row;
    m_day = day;
    ensureVisible(row);
    viewport()->update();
    emit currentChanged();
}

void BoardView::ensureVisible(int row)
{
    if (row < 0 || row >= m_vehicles.size())
        return;
    // Scrolls the least amount that shows the row: up to its top if it is above the view,
    // otherwise down until its bottom reaches the lower edge, but never past its top when the row
    // is taller than the view.
    const int area = viewport()->height() - kHeader;
    const int top = m_rowTop[row];
    const int bottom = m_rowTop[row + 1];
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + area)
        bar->setValue(std::min(top, bottom - area));
}

void BoardView::activate()
{
    if (m_vehicles.isEmpty() || !m_first.isValid())
        return;
    // A contract over the cursor day wins; otherwise the empty day is offered with the vehicle's
    // plate.
    if (const Rental* r = currentRental())
        emit contractActivated(r->number);
    else
        emit dayActivated(m_vehicles[m_row].plate, currentDate());
}

void BoardView::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentCell(m_row - 1, m_day);
        break;
    case Qt::Key_Down:
        setCurrentCell(m_row + 1, m_day);
        break;
    case Qt::Key_Left:
        setCurrentCell(m_row, m_day - 1);
        break;
    case Qt::Key_Right:
        setCurrentCell(m_row, m_day + 1);
        break;
    case Qt::Key_Home:
        // Ctrl+Home and Ctrl+End jump to the first or last vehicle and keep the day; plain Home
        // and End go to the period's first or last day.
        ctrl ? setCurrentCell(0, m_day) : setCurrentCell(m_row, 0);
        break;
    case Qt::Key_End:
        ctrl ? setCurrentCell(int(m_vehicles.size()) - 1, m_day) : setCurrentCell(m_row, m_days - 1);
        break;
    case Qt::Key_PageUp:
        // The board does not change the period itself; the owner answers periodStep with a new
        // setPeriod.
        emit periodStep(-1);
        break;
    case Qt::Key_PageDown:
        emit periodStep(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate();
        break;
    default:
        // Unhandled keys go to the base class and are not accepted here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void BoardView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    const int day = dayAt(pos.x());
    // Clicks on the header or the name column take focus but leave the cursor where it is.
    if (row >= 0 && day >= 0)
        setCurrentCell(row, day);
    setFocus(Qt::MouseFocusReason);
}

void BoardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A bar under the pointer wins over its cell. Anywhere else in the day area activates the day
    // for that row, even if another bar covers part of that day.
    if (const Bar* b = barAt(pos)) {
        emit contractActivated(b->rental.number);
        return;
    }
    const int row = rowAt(pos.y());
    const int day = dayAt(pos.x());
    if (row >= 0 && day >= 0) {
        setCurrentCell(row, day);
        // The cursor moves first so currentDate() reports the clicked day.
        emit dayActivated(m_vehicles[row].plate, currentDate());
    }
}

bool BoardView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // pos() is in viewport coordinates, which is what barAt expects.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const Bar* b = barAt(help->pos())) {
            const QLocale l;
            const Rental& r = b->rental;
            // Number and state text, then out and back in the locale's short format, then the
            // driver, then renter and phone on one line.
            const QString tip =
                QStringLiteral("%1 · %2\n%3 — %4\n%5\n%6 %7")
                    .arg(QString::number(r.number), r.stateText, l.toString(r.out, QLocale::ShortFormat),
                         l.toString(r.back, QLocale::ShortFormat), r.driver, r.renter, r.phone);
            // Names show as typed, never as markup.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), viewport());
        } else {
            // Hides any tooltip once the pointer is off the bars; the event is reported as handled
            // either way.
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QColor BoardView::fillOf(RentalState state, bool late) { return ui::timeline::stateFill(state, late); }

void BoardView::paintRow(QPainter& p, int row, const QRectF& rect, double dayW, double left) const
{
    const QPalette pal = palette();
    const Vehicle& v = m_vehicles[row];
    // The name cell spans from the row's left edge to the start of the day area, on alternating
    // base colours by row parity.
    const QRectF name(rect.left(), rect.top(), left - rect.left(), rect.height());
    p.fillRect(name, row % 2 ? pal.alternateBase() : pal.base());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.text().color());
    p.drawText(QRectF(name.left() + 6, name.top() + 2, name.width() - 10, 18), Qt::AlignLeft | Qt::AlignVCenter,
               v.plate);
    p.setFont(font());
    p.setPen(pal.placeholderText().color());
    p.drawText(QRectF(name.left() + 6, name.top() + 19, name.width() - 10, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringList {v.make, v.type}.join(QLatin1Char(' ')).trimmed());
    // An invalid now gives an invalid today, so no column is marked as today.
    const QDate today = m_now.isValid() ? m_now.date() : QDate();
    ui::timeline::paintDayGround(p, QRectF(left, rect.top(), dayW * m_days, rect.height()), m_first, m_days, today,
                                 pal);
    const auto it = m_bars.constFind(plateKey(v.plate));
    if (it != m_bars.constEnd()) {
        for (const Bar& b : it.value()) {
            // Same geometry as barAt and barRect, so hit tests match what is drawn.
            const QRectF r(left + b.from * dayW + 1, rect.top() + 3 + b.lane * (kLane + kLaneGap),
                           std::max(4.0, (b.to - b.from) * dayW - 2), kLane);
            ui::timeline::paintBar(p, r, fillOf(b.rental.state, b.late), QString::number(b.rental.number),
                                   b.rental.driver, font(), QColor(20, 20, 20), b.late);
        }
    }
    p.setPen(pal.mid().color());
    p.drawLine(QPointF(rect.left(), rect.bottom()), QPointF(rect.right(), rect.bottom()));
}

void BoardView::render(QPainter& p, const QRectF& area, int firstRow, int lastRow) const
{
    // The day width comes from the given area, not the viewport, so a page gets its own columns.
    const double dayW = (area.width() - kLeft) / m_days;
    const double left = area.left() + kLeft;
    const QPalette pal = palette();
    // Rows start under the header; y ends at the bottom of the last row drawn, which limits the
    // vertical separator below.
    double y = area.top() + kHeader;
    // A firstRow above lastRow draws no rows, leaving only the header.
    for (int r = std::max(0, firstRow); r <= lastRow && r < m_vehicles.size(); ++r) {
        const int h = rowHeight(r);
        paintRow(p, r, QRectF(area.left(), y, area.width(), h), dayW, left);
        y += h;
    }
    // The header last, over rows scrolled under it.
    const QRectF head(area.left(), area.top(), kLeft, kHeader);
    p.fillRect(head, pal.button());
    p.setPen(pal.buttonText().color());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(head.adjusted(6, 2, -4, -kHeader / 2.0), Qt::AlignLeft | Qt::AlignVCenter, m_plateCaption);
    p.setFont(font());
    p.drawText(head.adjusted(6, kHeader / 2.0, -4, -2), Qt::AlignLeft | Qt::AlignVCenter, m_makeCaption);
    if (m_first.isValid())
        ui::timeline::paintDayHeader(p, QRectF(left, area.top(), dayW * m_days, kHeader), m_first, m_days,
                                     m_now.isValid() ? m_now.date() : QDate(), pal);
    p.setPen(pal.mid().color());
    p.drawLine(QPointF(area.left(), area.top() + kHeader), QPointF(area.right(), area.top() + kHeader));
    // The separator between the name column and the days goes only as far as the rows do.
    p.drawLine(QPointF(left, area.top()), QPointF(left, std::min(area.bottom(), y)));
}

void BoardView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    p.fillRect(all, palette().base());
    // Reset so that paintedRows reads (-1, -1) when nothing is in view.
    m_painted = {-1, -1};
    if (m_vehicles.isEmpty() || !m_first.isValid()) {
        // With no vehicles or no period, only the header is drawn.
        render(p, all, 0, -1);
        return;
    }
    // Only the rows in view: the first under the header to the last reaching the bottom.
    const int scroll = verticalScrollBar()->value();
    // With row tops {0, 43, 123} and scroll 50, upper_bound finds 123, so the first row is 1,
    // which starts 7 pixels under the header.
    const auto firstIt = std::upper_bound(m_rowTop.begin(), m_rowTop.end(), scroll);
    const int first = std::max(0, int(firstIt - m_rowTop.begin()) - 1);
    // The last row is the one holding the content y at the viewport's bottom edge, capped at the
    // last vehicle.
    const auto lastIt = std::upper_bound(m_rowTop.begin(), m_rowTop.end(), scroll + all.height() - kHeader);
    const int last = std::min(int(m_vehicles.size()) - 1, int(lastIt - m_rowTop.begin()) - 1);
    m_painted = {first, last};
    const double offset = m_rowTop[first] - scroll; // the first row may be partly under the header
    p.save();
    p.setClipRect(QRect(0, kHeader, all.width(), all.height() - kHeader));
    // An area starting at offset places the first row at kHeader + offset. The clip keeps both the
    // partial row and render's own header copy out of the header strip.
    render(p, QRectF(0, offset, all.width(), all.height() - offset), first, last);
    p.restore();
    // Drawn unclipped on top; the row range is empty, so only the header paints.
    render(p, QRectF(0, 0, all.width(), kHeader), 0, -1); // the header alone
    // The cell cursor: a frame round the day of the vehicle, stronger with the focus.
    const QRect cell = cellRect(m_row, m_day);
    // Skipped when the cursor row is scrolled wholly under the header; the clip keeps a partly
    // hidden frame off the header.
    if (cell.isValid() && cell.bottom() > kHeader) {
        p.setClipRect(QRect(0, kHeader, all.width(), all.height() - kHeader));
        p.setPen(QPen(hasFocus() ? QColor(0, 60, 200) : QColor(110, 110, 140), hasFocus() ? 3 : 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(1, 1, -2, -2));
        // The vehicle of the cursor, marked in its name cell.
        p.fillRect(QRect(0, cell.top(), 4, cell.height()), QColor(0, 60, 200));
    }
}

} // namespace board
