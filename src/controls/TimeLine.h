#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>

class QFont;
class QPainter;
class QPalette;

namespace i18n {
struct MessageTexts;
}

namespace ui {

// What the vehicle planner and the fleet board draw alike: day columns over a period, weekends
// shaded, today marked, rentals as bars stacked in lanes where they overlap.
namespace timeline {

// A contract's state as the time lines colour it; the state column holds the text of the
// database's language (MessageTexts::Kirada, Rezervasyon, Dondu).
enum class RentalState { OnRent, Reserved, Returned, Other };

// The state a stored state text names, compared as the column compares (letter case folded);
// Other for any other text.
RentalState rentalStateOf(const QString& text, const i18n::MessageTexts& texts);

// A bar's colour: the hues of the contract window's state list (on rent red, reserved blue,
// returned green), a late one orange.
QColor stateFill(RentalState state, bool late = false);

// A stretch of time on the line; a bar from `from` to `to` (either order).
struct Span {
    QDateTime from;
    QDateTime to;
};

// The lane of each span (in the given order): spans that overlap never share a lane, and each
// takes the lowest lane free at its start. A span ending the minute another starts overlaps it.
QList<int> stackLanes(const QList<Span>& spans);

// Where `at` falls on a line of day columns from `start`, in days (0.5 = noon of the first day).
double dayPosition(const QDate& start, const QDateTime& at);

// The day header over `area`, `days` equal columns from `start`: short day name and date, the
// weekend in red, today on a stronger ground.
void paintDayHeader(QPainter& p, const QRectF& area, const QDate& start, int days, const QDate& today,
                    const QPalette& palette);
// The ground under the bars: weekend columns shaded, today's column tinted, a line between days.
void paintDayGround(QPainter& p, const QRectF& area, const QDate& start, int days, const QDate& today,
                    const QPalette& palette);

// One rental: a rounded bar in `fill` with a bold first line and a plain second line; a late one
// gets a hatched red edge and a "!" so it reads as late also in print without colour.
void paintBar(QPainter& p, const QRectF& rect, const QColor& fill, const QString& title, const QString& detail,
              const QFont& font, const QColor& text, bool late = false);

// The shade of a weekend column.
QColor weekendShade();

} // namespace timeline
} // namespace ui
