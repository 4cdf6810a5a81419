/*
 * Report data sets over live queries and over the translation table. A QueryDataSet's declared
 * columns come first and its computed fields after, split at m_columnFields, and each value is
 * read from the query on demand. TranslationDataSet flattens key and text pairs into one row, with
 * shipped texts filling the keys the database lacks.
 */
#include "QueryDataSet.h"

#include "db/Field.h"
#include "db/Query.h"
#include "i18n/Language.h"

#include <QFile>
#include <QSet>

namespace print {

// m_columnFields is fixed at the declared count, so fields added later by addComputed index past
// it.
QueryDataSet::QueryDataSet(const QString& name, db::Query& query, const QStringList& fields, Rows rows)
    : m_name(name), m_query(query), m_fields(fields), m_rows(rows), m_columnFields(int(fields.size()))
{
}

void QueryDataSet::addComputed(const QString& name, std::function<QVariant()> value)
{
    Q_ASSERT(m_rows == Rows::Current); // the function reads the query's current row
    m_fields.append(name);
    m_computed.append(std::move(value));
}

int QueryDataSet::rowCount() const
{
    if (!m_query.isActive() || m_query.isEmpty())
        return 0;
    if (m_master && (!m_master->isActive() || m_master->isEmpty()))
        return 0;
    // In Current mode there is one row whatever the query's record count.
    return m_rows == Rows::Current ? 1 : m_query.recordCount();
}

QVariant QueryDataSet::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return QVariant();
    if (field >= m_columnFields)
        return m_computed[field - m_columnFields]();
    const int column = m_query.fieldIndex(m_fields[field]);
    if (column < 0)
        return QVariant();
    // In Current mode the row argument, which can only be 0 here, is ignored and the query's
    // current record is read.
    const int at = m_rows == Rows::Current ? m_query.recNo() : row;
    QVariant v = m_query.valueAt(at, column);
    if (v.isNull())
        return QVariant();
    // Dates print as dates and times as hours and minutes; the empty date prints nothing.
    switch (m_query.fieldAt(column).kind()) {
    case db::FieldKind::Date: {
        const QDate d = v.toDateTime().date();
        return d.isValid() && !db::isZeroDate(d) ? QVariant(d) : QVariant();
    }
    case db::FieldKind::Time: return v.toDateTime().time();
    case db::FieldKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A zero date at midnight is empty; a zero date with any other time still prints.
        return db::isZeroDate(dt.date()) && dt.time() == QTime(0, 0) ? QVariant() : QVariant(dt);
    }
    default: return v;
    }
}

void TranslationDataSet::reload(db::Query& languageQuery) { setTexts(i18n::readRows(languageQuery)); }

void TranslationDataSet::setTexts(const QList<QPair<QString, QString>>& rows)
{
    m_keys.clear();
    m_texts.clear();
    QHash<QString, int> at; // lower-case key
    for (const auto& [k, t] : rows) {
        // Keys match case-insensitively and the first of duplicate keys wins; an empty text shows
        // its key.
        if (k.isEmpty() || at.contains(k.toLower()))
            continue;
        at.insert(k.toLower(), int(m_keys.size()));
        m_keys << k;
        m_texts << (t.isEmpty() ? k : t);
    }
    // One language choice, made from the rows as a whole, holds for every shipped text.
    const bool inEnglish = i18n::writtenInEnglish(rows);
    for (const i18n::ShippedText& s : i18n::shippedTexts()) {
        if (at.contains(s.key.toLower()))
            continue;
        at.insert(s.key.toLower(), int(m_keys.size()));
        m_keys << s.key;
        m_texts << (inEnglish ? s.english : s.turkish);
    }
}

QVariant TranslationDataSet::value(int row, int field) const
{
    // The field indexes m_texts, kept parallel to m_keys; any row but 0 is empty.
    if (row != 0 || field < 0 || field >= m_texts.size())
        return QVariant();
    return m_texts[field];
}

} // namespace print
