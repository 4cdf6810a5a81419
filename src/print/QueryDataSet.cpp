#include "QueryDataSet.h"

#include "db/Field.h"
#include "db/Query.h"

#include <QFile>
#include <QSet>

namespace print {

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
    const int at = m_rows == Rows::Current ? m_query.recNo() : row;
    const QVariant v = m_query.valueAt(at, column);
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
        return db::isZeroDate(dt.date()) && dt.time() == QTime(0, 0) ? QVariant() : QVariant(dt);
    }
    default: return v;
    }
}

const QList<ShippedText>& shippedTexts()
{
    static const QList<ShippedText> rows = [] {
        QList<ShippedText> out;
        QFile f(QStringLiteral(":/install/language.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        bool header = true;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (header) {
                header = false;
                continue;
            }
            const QStringList cols = QString::fromUtf8(line).remove(QLatin1Char('\r')).split(QLatin1Char('\t'));
            if (cols.size() >= 3 && !cols[0].isEmpty())
                out.append({cols[0], cols[1], cols[2]});
        }
        return out;
    }();
    return rows;
}

void TranslationDataSet::reload(db::Query& languageQuery)
{
    languageQuery.close();
    languageQuery.clearSql();
    languageQuery.addLine(QStringLiteral("Select * From Language_Tbl"));
    languageQuery.open();
    QList<QPair<QString, QString>> rows;
    const int key = languageQuery.fieldIndex(QStringLiteral("Degisken"));
    const int text = languageQuery.fieldIndex(QStringLiteral("Language"));
    for (int r = 0; r < languageQuery.recordCount(); ++r)
        rows.append({languageQuery.valueAt(r, key).toString(), languageQuery.valueAt(r, text).toString()});
    setTexts(rows);
}

void TranslationDataSet::setTexts(const QList<QPair<QString, QString>>& rows)
{
    m_keys.clear();
    m_texts.clear();
    QHash<QString, int> at; // lower-case key
    int english = 0, turkish = 0;
    QHash<QString, const ShippedText*> shipped;
    for (const ShippedText& s : shippedTexts())
        shipped.insert(s.key.toLower(), &s);
    for (const auto& [k, t] : rows) {
        if (k.isEmpty() || at.contains(k.toLower()))
            continue;
        at.insert(k.toLower(), int(m_keys.size()));
        m_keys << k;
        m_texts << (t.isEmpty() ? k : t);
        if (const ShippedText* s = shipped.value(k.toLower())) {
            if (s->english != s->turkish) {
                english += t == s->english;
                turkish += t == s->turkish;
            }
        }
    }
    // The database's language is the one most of its texts are written in.
    const bool inEnglish = english > turkish;
    for (const ShippedText& s : shippedTexts()) {
        if (at.contains(s.key.toLower()))
            continue;
        at.insert(s.key.toLower(), int(m_keys.size()));
        m_keys << s.key;
        m_texts << (inEnglish ? s.english : s.turkish);
    }
}

QVariant TranslationDataSet::value(int row, int field) const
{
    if (row != 0 || field < 0 || field >= m_texts.size())
        return QVariant();
    return m_texts[field];
}

} // namespace print
