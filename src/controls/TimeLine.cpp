/*
 * Helpers for a rental time line. They classify a state text, pick bar colours, stack overlapping
 * spans into lanes, turn a moment into a fractional day offset, and paint the day header, the day
 * ground and a bar. Each painter saves and restores the painter's state. Day columns are the
 * area's width divided by the day count, with the count clamped to at least 1 so zero days never
 * divides by zero.
 */
#include "TimeLine.h"

#include "db/SqlDialect.h"
#include "i18n/MessageTexts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <numeric>

namespace ui::timeline {

RentalState rentalStateOf(const QString& text, const i18n::MessageTexts& texts)
{
    // Stored as chosen in the state list: compared as the column does, without letter case.
    const QString folded = db::SqlDialect::foldCase(text);
    // Both sides are folded the same way, and empty texts never match. The first match among
    // texts.Kirada, texts.Rezervasyon and texts.Dondu wins.
    auto same = [&](const QString& t) { return !t.isEmpty() && db::SqlDialect::foldCase(t) == folded; };
    if (same(texts.Kirada))
        return RentalState::OnRent;
    if (same(texts.Rezervasyon))
        return RentalState::Reserved;
    if (same(texts.Dondu))
        return RentalState::Returned;
    return RentalState::Other;
}

QColor stateFill(RentalState state, bool late)
{
    // Late overrides the state's colour. Other falls through to the neutral fill.
    if (late)
        return QColor(255, 150, 60);
    switch (state) {
    case RentalState::OnRent:
        return QColor(246, 180, 180);
    case RentalState::Reserved:
        return QColor(176, 204, 250);
    case RentalState::Returned:
        return QColor(186, 226, 186);
    case RentalState::Other:
        break;
    }
    return QColor(214, 214, 214);
}

QList<int> stackLanes(const QList<Span>& spans)
{
    QList<int> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    auto begin = [&](int i) { return std::min(spans[i].from, spans[i].to); };
    auto end = [&](int i) { return std::max(spans[i].from, spans[i].to); };
    // Spans are sorted by their earlier end, so from and to may come in either order. The sort is
    // stable, so equal starts keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return begin(a) < begin(b); });
    QList<int> lanes(spans.size(), 0);
    QList<QDateTime> laneEnds; // the end of the last span in each lane
    for (const int i : std::as_const(order)) {
        int lane = 0;
        // Each span takes the lowest lane whose last end lies before its start, and touching
        // counts as overlap. Example: A 1–3, B 2–4 and C 3–5 give lanes 0, 1 and 2, then D 4–6
        // returns to lane 0. The result is indexed like the input.
        while (lane < laneEnds.size() && laneEnds[lane] >= begin(i))
            ++lane;
        if (lane == laneEnds.size())
            laneEnds << end(i);
        else
            laneEnds[lane] = end(i);
        lanes[i] = lane;
    }
    return lanes;
}

double dayPosition(const QDate& start, const QDateTime& at)
{
    const QTime t = at.time().isValid() ? at.time() : QTime(0, 0);
    // Whole days from start plus the elapsed fraction of the day, e.g. two days later at 18:00
    // gives 2.75. An invalid time counts as midnight.
    return double(start.daysTo(at.date())) + t.msecsSinceStartOfDay() / 86400000.0;
}

QColor weekendShade() { return QColor(238, 238, 232); }

void paintDayHeader(QPainter& p, const QRectF& area, const QDate& start, int days, const QDate& today,
                    const QPalette& palette)
{
    const QLocale locale;
    const double w = area.width() / std::max(1, days);
    p.save();
    for (int d = 0; d < days; ++d) {
        const QDate day = start.addDays(d);
        const QRectF cell(area.left() + d * w, area.top(), w, area.height());
        // Day numbers 6 and 7 (Saturday and Sunday) count as weekend.
        const bool weekend = day.dayOfWeek() >= 6;
        p.fillRect(cell, day == today ? QColor(255, 226, 150) : palette.button().color());
        QFont f = p.font();
        f.setBold(day == today);
        p.setFont(f);
        p.setPen(weekend ? QColor(160, 40, 40) : palette.buttonText().color());
        // A narrow column (a month) keeps what fits: the day name's first letters and the day.
        const bool narrow = w < QFontMetricsF(p.font()).horizontalAdvance(QStringLiteral("00.00")) + 6;
        const QString name = locale.dayName(day.dayOfWeek(), QLocale::ShortFormat);
        p.drawText(QRectF(cell.left(), cell.top() + 2, w, cell.height() / 2.0), Qt::AlignCenter,
                   narrow ? name.left(2) : name);
        p.drawText(QRectF(cell.left(), cell.top() + cell.height() / 2.0, w, cell.height() / 2.0 - 2), Qt::AlignCenter,
                   day.toString(narrow ? QStringLiteral("dd") : QStringLiteral("dd.MM")));
        p.setPen(palette.mid().color());
        p.drawLine(QPointF(cell.left(), cell.top()), QPointF(cell.left(), cell.bottom()));
    }
    p.restore();
}

void paintDayGround(QPainter& p, const QRectF& area, const QDate& start, int days, const QDate& today,
                    const QPalette& palette)
{
    const double w = area.width() / std::max(1, days);
    p.save();
    for (int d = 0; d < days; ++d) {
        const QDate day = start.addDays(d);
        const QRectF col(area.left() + d * w, area.top(), w, area.height());
        QColor ground = day.dayOfWeek() >= 6 ? weekendShade() : palette.base().color();
        // Today's colour overrides the weekend shade.
        if (day == today)
            ground = QColor(255, 246, 214);
        p.fillRect(col, ground);
        p.setPen(palette.mid().color());
        p.drawLine(QPointF(col.left(), col.top()), QPointF(col.left(), col.bottom()));
    }
    // Today: a line at its start, so the eye finds it over the bars too.
    const qint64 t = start.daysTo(today);
    // The marker is drawn after every column, so it lies over their separator lines. A today
    // outside the range draws nothing.
    if (today.isValid() && t >= 0 && t < days) {
        p.setPen(QPen(QColor(220, 120, 0), 2));
        p.drawLine(QPointF(area.left() + t * w, area.top()), QPointF(area.left() + t * w, area.bottom()));
    }
    p.restore();
}

void paintBar(QPainter& p, const QRectF& rect, const QColor& fill, const QString& title, const QString& detail,
              const QFont& font, const QColor& text, bool late)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is the fill darkened, or thicker and separate when late.
    p.setPen(QPen(late ? QColor(200, 0, 0) : fill.darker(150), late ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(rect, 4, 4);
    QRectF inner = rect.adjusted(6, 2, -6, -2);
    if (late) {
        // The late end: hatched, with a mark that survives black-and-white print.
        const QRectF tail(rect.right() - std::min(14.0, rect.width() / 3), rect.top(), std::min(14.0, rect.width() / 3),
                          rect.height());
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(QColor(200, 0, 0), Qt::BDiagPattern));
        p.drawRect(tail);
        QFont mark = font;
        mark.setBold(true);
        p.setFont(mark);
        p.setPen(QColor(200, 0, 0));
        p.drawText(QRectF(rect.left() + 2, rect.top(), 10, rect.height()), Qt::AlignCenter, QStringLiteral("!"));
        // The text starts right of the mark.
        inner.setLeft(rect.left() + 12);
    }
    p.setClipRect(inner, Qt::IntersectClip);
    p.setPen(text);
    // The title and detail are stacked only when the inner height fits two lines of the font.
    // Otherwise they run on one bold line.
    if (detail.isEmpty() || inner.height() < 2 * QFontMetricsF(font).height() - 2) {
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        const QString line = detail.isEmpty() ? title : title + QStringLiteral("  ") + detail;
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, line);
    } else {
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), inner.height() / 2),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(font);
        p.drawText(QRectF(inner.left(), inner.center().y(), inner.width(), inner.height() / 2),
                   Qt::AlignLeft | Qt::AlignVCenter, detail);
    }
    p.restore();
}

} // namespace ui::timeline
