#include "Format.h"

#include <QRegularExpression>
#include <cmath>

namespace fmt {

double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Beyond 2^52 a double holds no fraction to round.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
        return value;
    // A double stands for the decimal typed or meant to within a few units of its last place
    // (about 1e-16 of it); a nudge far above that and far below any real difference puts a
    // half where it belongs.
    const double nudge = std::fabs(scaled) * 1e-13;
    const double whole = std::round(scaled + (scaled < 0 ? -nudge : nudge));
    return whole == 0 ? 0.0 : whole / scale;
}

namespace {

QString fixed(double value, int decimals, const QLocale& locale)
{
    if (!std::isfinite(value))
        return locale.toString(value);
    const double r = rounded(value, decimals);
    QString s = locale.toString(std::fabs(r), 'f', decimals);
    const QString zeroLead = locale.zeroDigit() + locale.decimalPoint();
    if (s.startsWith(zeroLead))
        s.remove(0, locale.zeroDigit().size());
    if (r < 0)
        s.prepend(locale.negativeSign());
    return s;
}

} // namespace

QString money(double value, const QLocale& locale) { return fixed(value, 2, locale); }

QString price(double value, const QLocale& locale)
{
    // The fewest decimals from two to four that show the value as it is to the fourth.
    const double four = rounded(value, 4);
    int decimals = 2;
    while (decimals < 4 && rounded(four, decimals) != four)
        ++decimals;
    return fixed(four, decimals, locale);
}

QString plainNumber(double value, const QLocale& locale)
{
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(value, 'g', 15);
}

bool parseNumber(const QString& text, double* out, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    double v = locale.toDouble(t, &ok);
    if (!ok && !t.contains(locale.decimalPoint()))
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

QString dateFormat(const QLocale& locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression days(QStringLiteral("d+"));
    static const QRegularExpression months(QStringLiteral("M+"));
    static const QRegularExpression years(QStringLiteral("y+"));
    f.replace(days, QStringLiteral("dd"));
    f.replace(months, QStringLiteral("MM"));
    f.replace(years, QStringLiteral("yyyy"));
    // Keep only day, month, year and their separators (some locales add weekday names).
    if (!f.contains(QLatin1String("dd")) || !f.contains(QLatin1String("MM")) || !f.contains(QLatin1String("yyyy")))
        return QStringLiteral("dd.MM.yyyy");
    return f;
}

QString date(const QDate& d, const QLocale& locale)
{
    if (!d.isValid() || d == QDate(1899, 12, 30))
        return QString();
    // The format of the locale asked last, kept: a long list formats a date per row.
    thread_local QLocale last;
    thread_local QString format = dateFormat(last);
    if (!(locale == last)) {
        last = locale;
        format = dateFormat(locale);
    }
    return d.toString(format);
}

QDate parseDate(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    if (const auto m = iso.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    static const QRegularExpression groups(QStringLiteral(R"(\d+)"));
    QList<int> parts;
    QList<int> widths;
    for (auto it = groups.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        parts << m.captured(0).toInt();
        widths << m.capturedLength(0);
    }
    if (parts.size() != 3)
        return QDate();
    const QString f = dateFormat(locale);
    const int dPos = f.indexOf(QLatin1Char('d'));
    const int mPos = f.indexOf(QLatin1Char('M'));
    const int yPos = f.indexOf(QLatin1Char('y'));
    QList<QPair<int, char>> order{{dPos, 'd'}, {mPos, 'M'}, {yPos, 'y'}};
    std::sort(order.begin(), order.end());
    int day = 0, month = 0, year = 0, yearWidth = 4;
    for (int i = 0; i < 3; ++i) {
        switch (order[i].second) {
        case 'd': day = parts[i]; break;
        case 'M': month = parts[i]; break;
        default: year = parts[i]; yearWidth = widths[i]; break;
        }
    }
    if (yearWidth <= 2) {
        // Two-digit years: the nearest century that keeps the date within 20 years ahead.
        const int now = QDate::currentDate().year();
        year += (now / 100) * 100;
        if (year > now + 20)
            year -= 100;
    }
    const QDate d(year, month, day);
    return d.isValid() ? d : QDate();
}

QString time(const QTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString();
}

QTime parseTime(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2})[:.]?(\d{2})(?:[:.](\d{2}))?$)"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return QTime();
    const QTime v(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    return v.isValid() ? v : QTime();
}

QString number(double value, const QString& format, const QLocale& locale)
{
    if (format == QLatin1String("#.0,0"))
        return money(value, locale);
    if (format == QLatin1String("#.0,0##"))
        return price(value, locale);
    return plainNumber(value, locale);
}

} // namespace fmt
