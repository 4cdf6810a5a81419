/*
 * Resolves field names to column indexes for any data set and keeps the in-memory table's rows
 * rectangular. Every row of TableDataSet holds exactly as many values as there are fields, so a
 * read or write by field index only needs the row checked.
 */
#include "DataSet.h"

namespace report {

// Scans a copy of fieldNames() from the start, so with both "Total" and "TOTAL" present, a lookup
// of "total" returns 0.
int DataSet::fieldIndex(const QString& field) const
{
    const QStringList fields = fieldNames();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataSet::value(int row, const QString& field) const
{
    const int i = fieldIndex(field);
    // The row is checked against rowCount() here, so a subclass's value(int, int) is only reached
    // with a row in range; an unknown field or row gives a null QVariant, which prints empty.
    if (i < 0 || row < 0 || row >= rowCount())
        return QVariant();
    return value(row, i);
}

QVariant TableDataSet::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows[row].size())
        return QVariant();
    return m_rows[row][field];
}

void TableDataSet::addRow(const QVariantList& values)
{
    // mid() cuts the extra values and the loop pads with nulls: with three fields, {a, b} is
    // stored as {a, b, null} and {a, b, c, d} as {a, b, c}.
    QVariantList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size())
        row.append(QVariant());
    m_rows.append(row);
}

bool TableDataSet::setValue(int row, const QString& field, const QVariant& value)
{
    const int i = fieldIndex(field);
    if (i < 0 || row < 0 || row >= m_rows.size())
        return false;
    m_rows[row][i] = value;
    return true;
}

} // namespace report
