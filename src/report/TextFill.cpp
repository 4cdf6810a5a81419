/*
 * Cuts a template text into literal and placeholder pieces, and prints field values in the named
 * formats a template can ask for. parseText walks the bracketed runs found by one shared regex. It
 * keeps those that splitName accepts as "Set.Field", "Page" or "Pages", and merges everything else
 * into neighbouring literal pieces. formatValue first picks a branch by the format string, then
 * falls back to the value's type, and leaves the actual formatting to the fmt helpers with the
 * given locale. parseFieldRef reuses splitName, so field references follow the same naming rules
 * as placeholders.
 */
#include "TextFill.h"

#include "db/Format.h"

#include <QDateTime>
#include <QRegularExpression>

namespace report {

namespace {

const QRegularExpression& bracketed()
{
    // Both brackets are excluded from the inner class, so in "[[a]]" only the inner "[a]" matches
    // and the outer brackets stay literal text.
    static const QRegularExpression re(QStringLiteral(R"(\[([^\[\]]*)\])"));
    return re;
}

// Only letters, digits, underscore and space pass, so a dot never does; an empty part is rejected
// too.
bool isName(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char(' '))
            return false;
    return true;
}

// "Set.Field" (one dot) or a single name, spaces around the parts ignored.
bool splitName(const QString& inner, QString* first, QString* second)
{
    // Only the first dot splits. "A.B.C" gives "A" and "B.C", which fails isName, and "A." leaves
    // an empty second part, which also fails.
    const qsizetype dot = inner.indexOf(QLatin1Char('.'));
    *first = (dot < 0 ? inner : inner.left(dot)).trimmed();
    *second = dot < 0 ? QString() : inner.mid(dot + 1).trimmed();
    if (!isName(*first))
        return false;
    return dot < 0 || isName(*second);
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

QString asText(const QVariant& v)
{
    // Byte arrays are decoded as UTF-8 text.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// A number held as a number or typed as text ("3", "18,5"); false for anything else.
bool numberOf(const QVariant& v, const QLocale& locale, double* out)
{
    if (isNumber(v)) {
        *out = v.toDouble();
        return true;
    }
    // A bool is refused outright, so the "days" and "percent" formats print it as text.
    if (v.typeId() == QMetaType::Bool)
        return false;
    return fmt::parseNumber(asText(v).trimmed(), out, locale);
}

bool turkish(const QLocale& locale) { return locale.language() == QLocale::Turkish; }

QString dayCount(double days, const QLocale& locale)
{
    const QString n = fmt::plainNumber(days, locale);
    if (turkish(locale))
        return n + QStringLiteral(" gün"); // Turkish counts take the singular
    // qAbs makes -1 singular as well: "-1 day".
    return n + (qAbs(days) == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString rate(double percent, const QLocale& locale)
{
    const QString n = fmt::plainNumber(percent, locale);
    // Turkish writes the sign before the number.
    return turkish(locale) ? locale.percent() + n : n + locale.percent();
}

} // namespace

QList<TextPiece> parseText(const QString& text)
{
    QList<TextPiece> pieces;
    // Adjacent literals are merged and empty runs add nothing, so "a[x.]b" ends up as one Literal
    // piece "a[x.]b".
    auto literal = [&](const QString& s) {
        if (s.isEmpty())
            return;
        if (!pieces.isEmpty() && pieces.last().kind == TextPiece::Literal)
            pieces.last().text += s;
        else
            pieces.append({TextPiece::Literal, s, {}, {}});
    };
    qsizetype at = 0;
    for (auto it = bracketed().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // This is the plain text between the end of the previous match and the start of this one.
        literal(text.mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        QString first, second;
        // A rejected name, or a single name other than Page or Pages such as "[Total]", is kept
        // verbatim with its brackets.
        if (!splitName(m.captured(1), &first, &second)) {
            literal(m.captured(0));
        } else if (!second.isEmpty()) {
            pieces.append({TextPiece::Field, {}, first, second});
        } else if (first.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0) {
            pieces.append({TextPiece::Page, {}, {}, {}});
        } else if (first.compare(QLatin1String("Pages"), Qt::CaseInsensitive) == 0) {
            pieces.append({TextPiece::Pages, {}, {}, {}});
        } else {
            literal(m.captured(0));
        }
    }
    // This is the tail after the last match; an empty input returns an empty list.
    literal(text.mid(at));
    return pieces;
}

QString formatValue(const QVariant& value, const QString& format, const QLocale& locale)
{
    // Invalid and null values print as empty, whatever the format.
    if (!value.isValid() || value.isNull())
        return QString();
    // Text that does not parse as a number is shown unchanged rather than dropped.
    if (format == QLatin1String("#.0,0") || format == QLatin1String("#.0,0##")) {
        double d = 0;
        if (isNumber(value))
            d = value.toDouble();
        else if (!fmt::parseNumber(asText(value), &d, locale))
            return asText(value);
        return fmt::number(d, format, locale);
    }
    if (format == QLatin1String("date")) {
        if (value.typeId() == QMetaType::QDate)
            return fmt::date(value.toDate(), locale);
        if (value.typeId() == QMetaType::QDateTime)
            return fmt::date(value.toDateTime().date(), locale);
        const QString s = asText(value);
        // Only the first ten characters are parsed, so text with a time after the date can still
        // yield the date; unparsable text prints unchanged.
        const QDate d = fmt::parseDate(s.left(10), locale);
        return d.isValid() ? fmt::date(d, locale) : s;
    }
    if (format == QLatin1String("days") || format == QLatin1String("percent")) {
        double d = 0;
        if (!numberOf(value, locale, &d))
            return asText(value);
        // For example, 3 in English gives "3 days", and 20 in Turkish gives "%20".
        return format == QLatin1String("days") ? dayCount(d, locale) : rate(d, locale);
    }
    if (format == QLatin1String("hh:mm")) {
        if (value.typeId() == QMetaType::QTime)
            return fmt::time(value.toTime());
        if (value.typeId() == QMetaType::QDateTime)
            return fmt::time(value.toDateTime().time());
        const QString s = asText(value);
        const QTime t = fmt::parseTime(s);
        return t.isValid() ? fmt::time(t) : s;
    }
    // Unknown format strings land here too, so they behave like no format at all.
    switch (value.typeId()) {
    case QMetaType::QDate: return fmt::date(value.toDate(), locale);
    case QMetaType::QTime: return fmt::time(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // trimmed drops the joining space when either part prints empty.
        return (fmt::date(dt.date(), locale) + QLatin1Char(' ') + fmt::time(dt.time())).trimmed();
    }
    // These are fixed English words, whatever the locale.
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    // Only floating types go through plainNumber; integers fall to asText.
    case QMetaType::Float: return fmt::plainNumber(value.toDouble(), locale);
    default: return asText(value);
    }
}

const QStringList& valueFormats()
{
    // The empty first entry means "no format", which formatValue handles by the value's type.
    static const QStringList formats{QString(),
                                     QStringLiteral("#.0,0"),
                                     QStringLiteral("#.0,0##"),
                                     QStringLiteral("date"),
                                     QStringLiteral("hh:mm"),
                                     QStringLiteral("days"),
                                     QStringLiteral("percent")};
    return formats;
}

QString pageNumber(int number, const QLocale& locale)
{
    QLocale l = locale;
    // The copy leaves the caller's locale untouched; in English, 1234 prints "1234" rather than
    // "1,234".
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(number);
}

bool parseFieldRef(const QString& ref, QString* dataSet, QString* field)
{
    QString r = ref.trimmed();
    // Brackets are stripped only when both are present.
    if (r.startsWith(QLatin1Char('[')) && r.endsWith(QLatin1Char(']')))
        r = r.mid(1, r.size() - 2);
    // A dot is required, so a bare name such as "[Page]" is not a field reference.
    return splitName(r, dataSet, field) && !field->isEmpty();
}

} // namespace report
