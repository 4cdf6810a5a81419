#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

// One formatter per kind of value, shared by forms, grids and reports.
namespace fmt {

// `value` rounded to `decimals` places, half away from zero on the decimal value it stands for:
// 0.285 gives 0.29, though its double lies a hair below (0.28499999999999998).
double rounded(double value, int decimals);

// "#.0,0": two decimals, the locale's grouping, no integer digit below one (0 -> ",00").
QString money(double value, const QLocale& locale = QLocale());
// "#.0,0##": a price per unit, two decimals and up to two more as the value needs them
// ("277,78", "277,777", "33,3333"), otherwise as money.
QString price(double value, const QLocale& locale = QLocale());
// A number as the user edits it: no grouping, no trailing zeros, up to 15 significant digits.
QString plainNumber(double value, const QLocale& locale = QLocale());
// Reads a typed number: the locale's decimal separator (grouping allowed), or a plain "."
// decimal point when the text has no other separator. False when it is not a number.
bool parseNumber(const QString& text, double* out, const QLocale& locale = QLocale());

// The locale's short date form with two-digit day and month and a four-digit year.
QString dateFormat(const QLocale& locale = QLocale());
QString date(const QDate& d, const QLocale& locale = QLocale()); // empty for the zero date
QDate parseDate(const QString& text, const QLocale& locale = QLocale()); // invalid when unreadable
QString time(const QTime& t); // "hh:mm"
QTime parseTime(const QString& text); // "hh:mm" or "hh:mm:ss"; invalid when unreadable

// Applies a display format as the columns declare them ("#.0,0", "#.0,0##", "hh:mm", empty =
// general).
QString number(double value, const QString& format, const QLocale& locale = QLocale());

} // namespace fmt
