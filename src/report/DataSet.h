#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// Rows that a template's placeholders [Name.Field] read. Values are QString, double, qint64,
// bool, QDate, QDateTime, QTime, or QByteArray (pictures, RTF); a null QVariant prints empty.
class DataSet {
public:
    virtual ~DataSet() = default;
    virtual QString name() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // The field's index, letter case ignored; -1 when there is none.
    int fieldIndex(const QString& field) const;
    QVariant value(int row, const QString& field) const;
};

// Rows held in memory.
class TableDataSet : public DataSet {
public:
    TableDataSet(const QString& name, const QStringList& fields) : m_name(name), m_fields(fields) {}

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;
    using DataSet::value;

    // Appends a row; values beyond the fields are dropped, missing ones are null.
    void addRow(const QVariantList& values);
    // False when the row or the field does not exist.
    bool setValue(int row, const QString& field, const QVariant& value);
    void clear() { m_rows.clear(); }

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

} // namespace report
