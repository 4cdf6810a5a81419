/*
 * Converts one column's values between the raw form a Query holds and the forms the rest of the
 * program uses: stored ISO text, text the user types and day serials counted from 30 December
 * 1899. Each read calls value(), which asks the Query for the current row's raw value, then
 * converts it by the column's kind; a null reads as empty text, 0, an empty byte array or the zero
 * date. Each setter passes its value through coerce (typed text through parseText first) and only
 * then hands it to the Query's writeValue, so a refused value throws DbError before anything is
 * written. DateCodec turns date values into stored text and back, and every date value built here
 * is in UTC, so it never shifts with the local time zone.
 */
#include "Field.h"

#include "DbError.h"
#include "Format.h"
#include "Query.h"

#include <QTimeZone>
#include <cmath>
#include <limits>
#include <optional>

namespace db {

// Day serial 0: asFloat counts days from here, so 1900-01-01 gives 2.
QDate zeroDate() { return QDate(1899, 12, 30); }
QDateTime zeroDateTime() { return QDateTime(zeroDate(), QTime(0, 0), Qt::UTC); }
// An invalid date counts as the zero date too.
bool isZeroDate(const QDate& d) { return !d.isValid() || d == zeroDate(); }

namespace DateCodec {

// Time columns store only "HH:mm:ss". Date columns leave out a midnight time: 2024-03-05 00:00
// gives "2024-03-05", and 14:30 gives "2024-03-05 14:30:00".
QString toStorage(const QDateTime& value, FieldKind kind)
{
    // An invalid value is stored as empty text.
    if (!value.isValid())
        return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    switch (kind) {
    case FieldKind::Time:
        return t.toString(QStringLiteral("HH:mm:ss"));
    case FieldKind::Date:
    case FieldKind::DateTime:
    default:
        if (d == zeroDate() && (t == QTime(0, 0) || !t.isValid()))
            return QString();
        if (!t.isValid() || t == QTime(0, 0))
            return d.toString(QStringLiteral("yyyy-MM-dd"));
        return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    }
}

namespace {

// Two or four digits at `at` as a number; -1 when any is no digit.
int digits(const QString& s, int at, int count)
{
    // The caller must keep at + count within the string; storedTime and fromStorage check the
    // length first.
    int n = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// "HH:MM:SS" as this program stores it, read without the general parser (a long list reads
// hundreds of thousands); anything else is left to the parser.
std::optional<QTime> storedTime(const QString& s, int at)
{
    // Needs exactly eight characters from `at` to the end, with colons at offsets 2 and 5.
    // "25:00:00" passes here, but the QTime it yields is invalid, and callers check for that.
    if (s.size() - at != 8 || s.at(at + 2) != QLatin1Char(':') || s.at(at + 5) != QLatin1Char(':'))
        return std::nullopt;
    const int h = digits(s, at, 2);
    const int m = digits(s, at + 3, 2);
    const int sec = digits(s, at + 6, 2);
    if (h < 0 || m < 0 || sec < 0)
        return std::nullopt;
    return QTime(h, m, sec);
}

} // namespace

QDateTime fromStorage(const QString& text)
{
    // The stored forms, "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" and "HH:MM:SS", read directly.
    if (text.size() == 8) {
        // An eight-character text that matches the form but holds an impossible time gives an
        // invalid result at once, without the general parser.
        if (const auto t = storedTime(text, 0))
            return t->isValid() ? QDateTime(zeroDate(), *t, Qt::UTC) : QDateTime();
    }
    // A date or date-time in the stored form, with ' ' or 'T' before the time. A non-digit field
    // falls through to the general parser, but an impossible date such as 2024-02-30 returns an
    // invalid value here.
    if ((text.size() == 10 || text.size() == 19) && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        const int y = digits(text, 0, 4);
        const int mo = digits(text, 5, 2);
        const int d = digits(text, 8, 2);
        // At length 19 the time starts at 11 and runs exactly eight characters, as storedTime
        // requires.
        const std::optional<QTime> t = text.size() == 10 ? std::optional<QTime>(QTime(0, 0))
                                       : (text.at(10) == QLatin1Char(' ') || text.at(10) == QLatin1Char('T'))
                                           ? storedTime(text, 11)
                                           : std::nullopt;
        if (y >= 0 && mo >= 0 && d >= 0 && t && t->isValid()) {
            const QDate date(y, mo, d);
            return date.isValid() ? QDateTime(date, *t, Qt::UTC) : QDateTime();
        }
    }
    // The slow path handles surrounding spaces, "HH:mm" without seconds and fractional seconds.
    const QString s = text.trimmed();
    if (s.isEmpty())
        return QDateTime();
    // "HH:MM:SS" alone: a time of day on the zero date.
    if (s.size() <= 8 && s.contains(QLatin1Char(':'))) {
        QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(s, QStringLiteral("HH:mm"));
        return t.isValid() ? QDateTime(zeroDate(), t, Qt::UTC) : QDateTime();
    }
    // Only an ISO date in the first ten characters is read here; any other date text gives an
    // invalid value.
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return QDateTime();
    QTime t(0, 0);
    if (s.size() > 10) {
        // mid(11) skips position 10 whatever it holds. For "2024-03-05T14:30:00.123" the rest is
        // "14:30:00.123", cut at the dot to "14:30:00".
        QString rest = s.mid(11);
        const int dot = rest.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            rest.truncate(dot);
        t = QTime::fromString(rest, QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(rest, QStringLiteral("HH:mm"));
        // An unreadable time after a good date falls back to midnight instead of failing.
        if (!t.isValid())
            t = QTime(0, 0);
    }
    return QDateTime(d, t, Qt::UTC);
}

} // namespace DateCodec

namespace {

QDateTime makeDateTime(const QDate& d, const QTime& t) { return QDateTime(d, t, Qt::UTC); }

// Maps the word to a Reason. Any word not listed, such as "floating point value", gives
// NotANumber. The raw text becomes the error's value.
[[noreturn]] void invalid(const QString& text, const char* what)
{
    const QLatin1String w(what);
    const DbError::Reason reason = w == QLatin1String("date")            ? DbError::Reason::NotADate
                                   : w == QLatin1String("time")          ? DbError::Reason::NotATime
                                   : w == QLatin1String("integer value") ? DbError::Reason::NotAnInteger
                                                                         : DbError::Reason::NotANumber;
    throw DbError(reason, QStringLiteral("'%1' is not a valid %2").arg(text, w), text);
}

[[noreturn]] void tooLarge(double value)
{
    throw DbError(DbError::Reason::TooLarge, QStringLiteral("'%1' is beyond the amounts that can be stored").arg(value),
                  QString::number(value));
}

} // namespace

Field::Field(Query& query, int index, QString name, FieldKind kind, int size, bool writable)
    : m_query(query), m_index(index), m_name(std::move(name)), m_kind(kind), m_size(size), m_writable(writable)
{
}

bool Field::isDateLike() const
{
    return m_kind == FieldKind::Date || m_kind == FieldKind::Time || m_kind == FieldKind::DateTime;
}

// Not cached: each read asks the Query again for the current row.
QVariant Field::value() const { return m_query.currentValue(m_index); }
bool Field::isNull() const { return value().isNull(); }

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (m_kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return v.toString();
    case FieldKind::Integer:
        return QString::number(v.toLongLong());
    case FieldKind::Double:
        // Up to 15 significant digits with no grouping, as the user edits it.
        return fmt::plainNumber(v.toDouble());
    case FieldKind::Date:
        // fmt::date gives empty text for the zero date.
        return fmt::date(v.toDateTime().date());
    case FieldKind::Time:
        return v.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case FieldKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        QString s = fmt::date(dt.date());
        // The time is added only when it is not midnight.
        if (dt.time() != QTime(0, 0))
            s += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return s;
    }
    case FieldKind::Bytes:
        return QString::fromUtf8(v.toByteArray());
    }
    return QString();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    switch (m_kind) {
    case FieldKind::Integer:
        return v.toLongLong();
    case FieldKind::Double:
        // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<qint64>(std::llround(v.toDouble()));
    case FieldKind::Text:
    case FieldKind::Memo: {
        bool ok = false;
        // The text may only have spaces around a plain integer: " 42 " gives 42, while "4.2"
        // throws NotAnInteger.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            invalid(v.toString(), "integer value");
        return n;
    }
    default:
        // Date kinds truncate their serial: 1900-01-01 18:00 is 2.75 and gives 2. Bytes give 0.
        return static_cast<qint64>(asFloat());
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    switch (m_kind) {
    case FieldKind::Integer:
        return static_cast<double>(v.toLongLong());
    case FieldKind::Double:
        return v.toDouble();
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        // Whole days from the zero date plus the fraction of the day: 1900-01-01 18:00 gives 2 +
        // 0.75 = 2.75, and 1899-12-29 12:00 gives -1 + 0.5 = -0.5.
        return static_cast<double>(zeroDate().daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case FieldKind::Text:
    case FieldKind::Memo: {
        double d = 0;
        if (!fmt::parseNumber(v.toString(), &d))
            invalid(v.toString(), "floating point value");
        return d;
    }
    case FieldKind::Bytes:
        break;
    }
    return 0.0;
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return zeroDateTime();
    // A date kind returns the stored QDateTime as it is.
    if (isDateLike())
        return v.toDateTime();
    if (m_kind == FieldKind::Text || m_kind == FieldKind::Memo) {
        // The stored ISO form is tried first, then the user's locale date at midnight.
        QDateTime dt = DateCodec::fromStorage(v.toString());
        if (dt.isValid())
            return dt;
        const QDate d = fmt::parseDate(v.toString());
        if (!d.isValid())
            invalid(v.toString(), "date");
        return makeDateTime(d, QTime(0, 0));
    }
    if (isNumeric()) {
        // The inverse of asFloat. floor keeps the fraction positive, so -0.5 gives day -1
        // (1899-12-29) at 12:00, and 2.75 gives 1900-01-01 18:00.
        const double serial = v.toDouble();
        const double days = std::floor(serial);
        const int ms = static_cast<int>(std::llround((serial - days) * 86400000.0));
        return makeDateTime(zeroDate().addDays(static_cast<qint64>(days)), QTime(0, 0).addMSecs(ms));
    }
    return zeroDateTime();
}

QDate Field::asDate() const { return asDateTime().date(); }
QTime Field::asTime() const { return asDateTime().time(); }

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.isNull())
        return QByteArray();
    if (m_kind == FieldKind::Bytes)
        return v.toByteArray();
    // Other kinds give asString as UTF-8, so a date comes out in the locale's short format.
    return asString().toUtf8();
}

QVariant Field::coerce(const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    const int type = value.typeId();
    switch (m_kind) {
    case FieldKind::Text:
    case FieldKind::Memo: {
        QString s;
        // A date goes into a text column in the locale's short format; the zero date becomes
        // empty, and so null.
        if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
            s = fmt::date(value.toDate());
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            s = fmt::plainNumber(value.toDouble());
        } else {
            s = value.toString();
        }
        // Empty text is always stored as null, never as "".
        if (s.isEmpty())
            return QVariant();
        // The width counts UTF-16 units, and 0 means no limit: with size 10, an 11-character text
        // throws TooLong with limit 10.
        if (m_size > 0 && s.size() > m_size)
            throw DbError(DbError::Reason::TooLong,
                          QStringLiteral("The text is too long for %1: at most %2 characters.").arg(m_name).arg(m_size),
                          s, m_size);
        return s;
    }
    case FieldKind::Integer: {
        qint64 n = 0;
        if (type == QMetaType::QString) {
            const QString s = value.toString();
            if (s.trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            n = s.trimmed().toLongLong(&ok);
            if (!ok)
                invalid(s, "integer value");
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            // A double must be finite and whole: 3.0 gives 3, while 3.5 is refused.
            if (!std::isfinite(d) || d != std::floor(d))
                invalid(fmt::plainNumber(d), "integer value");
            n = static_cast<qint64>(d);
        } else {
            bool ok = false;
            n = value.toLongLong(&ok);
            if (!ok)
                invalid(value.toString(), "integer value");
        }
        // Held as qint64 but limited to the 32-bit range: 3000000000 is refused as NotAnInteger.
        if (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())
            invalid(QString::number(n), "integer value");
        return n;
    }
    case FieldKind::Double: {
        if (type == QMetaType::QString) {
            const QString s = value.toString();
            if (s.trimmed().isEmpty())
                return QVariant();
            double d = 0;
            if (!fmt::parseNumber(s, &d))
                invalid(s, "floating point value");
            return d;
        }
        bool ok = false;
        // Any value that is not a string and converts to a double, such as a qint64, is taken as
        // it is.
        const double d = value.toDouble(&ok);
        if (!ok)
            invalid(value.toString(), "floating point value");
        // An overflowing computation is refused, never stored as inf or nan.
        if (!std::isfinite(d))
            tooLarge(d);
        return d;
    }
    case FieldKind::Date:
    case FieldKind::DateTime:
    case FieldKind::Time: {
        QDateTime dt;
        if (type == QMetaType::QDate) {
            dt = makeDateTime(value.toDate(), QTime(0, 0));
        } else if (type == QMetaType::QTime) {
            const QTime t = value.toTime();
            if (!t.isValid())
                return QVariant();
            dt = makeDateTime(zeroDate(), t);
        } else if (type == QMetaType::QDateTime) {
            const QDateTime in = value.toDateTime();
            // Rebuilt in UTC from the incoming date and time as they read, so the incoming zone is
            // dropped.
            dt = makeDateTime(in.date(), in.time());
        } else if (type == QMetaType::QString) {
            const QString s = value.toString();
            if (s.trimmed().isEmpty())
                return QVariant();
            // Only the stored ISO forms are read here; locale text goes through parseText instead.
            dt = DateCodec::fromStorage(s);
            if (!dt.isValid())
                invalid(s, m_kind == FieldKind::Time ? "time" : "date");
        } else {
            bool ok = false;
            const double serial = value.toDouble(&ok);
            if (!ok)
                invalid(value.toString(), "date");
            const double days = std::floor(serial);
            const int ms = static_cast<int>(std::llround((serial - days) * 86400000.0));
            dt = makeDateTime(zeroDate().addDays(static_cast<qint64>(days)), QTime(0, 0).addMSecs(ms));
        }
        // An invalid QDate or QDateTime ends up here and is stored as null.
        if (!dt.isValid())
            return QVariant();
        if (m_kind == FieldKind::Time) {
            // A time of day: whole seconds, on the zero date.
            const QTime t = dt.time();
            // Milliseconds are dropped, so 14:30:15.900 gives 14:30:15. Midnight stays a value
            // here, not null.
            return makeDateTime(zeroDate(), QTime(t.hour(), t.minute(), t.second()));
        }
        // The zero date with a time of day is kept; only the zero date at midnight becomes null.
        if (dt.date() == zeroDate() && dt.time() == QTime(0, 0))
            return QVariant(); // the zero date is stored as empty
        const QTime t = dt.time();
        return makeDateTime(dt.date(), QTime(t.hour(), t.minute(), t.second()));
    }
    case FieldKind::Bytes: {
        // Any other value is written as the UTF-8 of its text, and empty bytes become null.
        const QByteArray b = type == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        if (b.isEmpty())
            return QVariant();
        return b;
    }
    }
    return QVariant();
}

QVariant Field::parseText(const QString& text) const
{
    const QString& t = text;
    switch (m_kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return coerce(t);
    case FieldKind::Integer: {
        const QString s = t.trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        // A plain integer is tried first, then a locale number that must be whole. "12.500" in a
        // locale that groups with "." gives 12500, while "12,5" is refused.
        qint64 n = s.toLongLong(&ok);
        if (!ok) {
            // Grouped input such as "12.500" in the user's locale.
            double d = 0;
            if (!fmt::parseNumber(s, &d) || d != std::floor(d))
                invalid(s, "integer value");
            n = static_cast<qint64>(d);
        }
        // coerce then applies the 32-bit range.
        return coerce(n);
    }
    case FieldKind::Double: {
        const QString s = t.trimmed();
        if (s.isEmpty())
            return QVariant();
        double d = 0;
        if (!fmt::parseNumber(s, &d))
            invalid(s, "floating point value");
        // Returned without coerce; parseNumber has already refused infinity and nan.
        return d;
    }
    case FieldKind::Date:
    case FieldKind::DateTime: {
        const QString s = t.trimmed();
        if (s.isEmpty())
            return QVariant();
        const QDate d = fmt::parseDate(s);
        if (!d.isValid())
            invalid(s, "date");
        // Goes through coerce, so a typed zero date is stored as null.
        return coerce(d);
    }
    case FieldKind::Time: {
        const QString s = t.trimmed();
        if (s.isEmpty())
            return QVariant();
        // Accepts forms such as "1430", "14.30" and "14:30:15".
        const QTime tm = fmt::parseTime(s);
        if (!tm.isValid())
            invalid(s, "time");
        return coerce(tm);
    }
    case FieldKind::Bytes:
        return coerce(t.toUtf8());
    }
    return QVariant();
}

// coerce runs before writeValue, so a throw leaves the column unwritten.
void Field::setValue(const QVariant& v) { m_query.writeValue(*this, coerce(v)); }
void Field::setAsString(const QString& text) { m_query.writeValue(*this, parseText(text)); }
void Field::setAsInteger(qint64 v) { setValue(QVariant::fromValue(v)); }
void Field::setAsFloat(double v)
{
    // An integer column rounds a finite value, so 2.5 stores 3. Infinity or nan goes on to coerce,
    // which refuses it.
    if (m_kind == FieldKind::Integer && std::isfinite(v))
        setValue(QVariant::fromValue(static_cast<qint64>(std::llround(v))));
    else
        setValue(v);
}
// An invalid date, time or date-time clears the column.
void Field::setAsDate(const QDate& d) { setValue(d.isValid() ? QVariant(d) : QVariant()); }
void Field::setAsTime(const QTime& t) { setValue(t.isValid() ? QVariant(t) : QVariant()); }
void Field::setAsDateTime(const QDateTime& dt) { setValue(dt.isValid() ? QVariant(dt) : QVariant()); }
void Field::setAsBytes(const QByteArray& bytes) { setValue(bytes); }
// Writes null directly, without coerce.
void Field::clear() { m_query.writeValue(*this, QVariant()); }

// The Query keeps the format by column name.
QString Field::displayFormat() const { return m_query.displayFormat(m_name); }

QString Field::displayText() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (m_kind) {
    case FieldKind::Double:
        return fmt::number(v.toDouble(), displayFormat());
    case FieldKind::Time:
        // "hh:mm" in any letter case hides the seconds; any other format shows them.
        if (displayFormat().compare(QLatin1String("hh:mm"), Qt::CaseInsensitive) == 0)
            return fmt::time(v.toDateTime().time());
        return asString();
    case FieldKind::Bytes:
        return QString();
    default:
        return asString();
    }
}

QString Field::editText() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (m_kind) {
    case FieldKind::Time:
        // The edit text shows hours and minutes only, so the seconds are not in the text the user
        // edits.
        return fmt::time(v.toDateTime().time());
    case FieldKind::Bytes:
        return QString();
    default:
        return asString();
    }
}

} // namespace db
