#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>

namespace db {

class Query;

enum class FieldKind { Integer, Double, Text, Memo, Date, Time, DateTime, Bytes };

// The empty date: reading an empty date column gives it, and it is stored as empty.
QDate zeroDate();
QDateTime zeroDateTime();
bool isZeroDate(const QDate& d);

// Conversion between stored ISO text and date/time values; the one place that does it.
namespace DateCodec {
QString toStorage(const QDateTime& value, FieldKind kind); // empty for the zero date
QDateTime fromStorage(const QString& text);                // zero date when empty or unreadable
} // namespace DateCodec

// One column of the current row of a Query. Reads follow the empty-value rule (empty text, 0,
// zero date); writes are refused outside edit/insert and fire the column's change handler at
// once, inside the write, even when the value is unchanged.
class Field {
public:
    Field(Query& query, int index, QString name, FieldKind kind, int size, bool writable);

    QString name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    int index() const { return m_index; }
    // Characters a text column holds (0: no limit).
    int size() const { return m_size; }
    bool isWritable() const { return m_writable; }
    bool isNumeric() const { return m_kind == FieldKind::Integer || m_kind == FieldKind::Double; }
    bool isDateLike() const;
    Query& dataSet() const { return m_query; }

    bool isNull() const;
    QVariant value() const; // the raw value: null, QString, qint64, double, QDateTime or QByteArray

    QString asString() const;   // text as stored; numbers plainly; dates in the short date format
    qint64 asInteger() const;
    double asFloat() const;     // for date columns: days since 30 December 1899
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    void setValue(const QVariant& value); // converts to the column's kind; null empties
    void setAsString(const QString& text); // parses numbers and dates as the user types them
    void setAsInteger(qint64 v);
    void setAsFloat(double v);
    void setAsDate(const QDate& d);
    void setAsTime(const QTime& t);
    void setAsDateTime(const QDateTime& dt);
    void setAsBytes(const QByteArray& bytes);
    void clear();

    // Display format of the column ("#.0,0", "hh:mm"), kept by the Query across openings.
    QString displayFormat() const;
    // Text shown when the control does not have the focus.
    QString displayText() const;
    // Text the user edits: numbers without grouping, dates in the short format.
    QString editText() const;

    // Converts a user's text to this column's value without writing it; throws DbError with
    // the message the user sees when the text does not fit.
    QVariant parseText(const QString& text) const;
    // Converts any value to the column's kind (null stays null); throws DbError.
    QVariant coerce(const QVariant& value) const;

private:
    Query& m_query;
    int m_index;
    QString m_name;
    FieldKind m_kind;
    int m_size;
    bool m_writable;
};

} // namespace db
