#pragma once

#include "report/DataSet.h"

#include <QHash>
#include <QStringList>
#include <functional>

namespace db {
class Query;
}

namespace print {

// A report data set read live from a query: every declared column, the current row only or
// every row. A closed or empty query gives no row, so a template prints its fields empty.
class QueryDataSet : public report::DataSet {
public:
    enum class Rows { Current, All };

    QueryDataSet(const QString& name, db::Query& query, const QStringList& fields, Rows rows);

    // Rows are offered only while `master` holds a row (the accessories of no contract are none).
    void setMaster(const db::Query* master) { m_master = master; }
    // A field worked out from the current row rather than read from a column.
    void addComputed(const QString& name, std::function<QVariant()> value);

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    using report::DataSet::value;

private:
    QString m_name;
    db::Query& m_query;
    QStringList m_fields;
    Rows m_rows;
    const db::Query* m_master = nullptr;
    int m_columnFields = 0;
    QList<std::function<QVariant()>> m_computed;
};

// The translation table as one row whose fields are the language keys: templates write their
// captions as [Ceviri.Kiralayan] and print in the installation's language. Keys the database
// lacks (a database older than the layouts) take the shipped text of the database's language.
class TranslationDataSet : public report::DataSet {
public:
    explicit TranslationDataSet(const QString& name) : m_name(name) {}

    // Reads the table anew through `languageQuery` ("Select * From Language_Tbl").
    void reload(db::Query& languageQuery);
    // Fills from given rows alone (key, text); the shipped texts fill the rest.
    void setTexts(const QList<QPair<QString, QString>>& rows);

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_keys; }
    int rowCount() const override { return 1; }
    QVariant value(int row, int field) const override;
    using report::DataSet::value;

private:
    QString m_name;
    QStringList m_keys;
    QStringList m_texts;
};


} // namespace print
