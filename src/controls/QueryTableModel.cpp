/*
 * Presents a db::Query as a table for Qt views. Each cell is read from the data set on demand, and
 * the model itself keeps only the row count, the current row and the insert state it last
 * reported. setQuery connects the data set's signals to the private slots. reset rebuilds
 * everything. rowsReset and rowAboutToBeRemoved turn a data-set change into a single-row insert or
 * remove where possible, so views keep their scroll position. resolveColumns maps each shown
 * column to a field index once, and fieldOf, rawValue and fieldChanged reuse that mapping.
 * m_changing stays raised during every structural notification.
 */
#include "QueryTableModel.h"

#include "db/DbError.h"
#include "db/Field.h"
#include "db/Format.h"
#include "db/Query.h"

#include <QBrush>
#include <QDateTime>
#include <QScopedValueRollback>

namespace ui {

QueryTableModel::QueryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

QueryTableModel::~QueryTableModel() = default;

// Old connections are dropped first, so a grid moved to another data set no longer reacts to the
// previous one's signals.
void QueryTableModel::setQuery(db::Query* query)
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_query = query;
    if (query) {
        m_connections << connect(query, &db::Query::rowsReset, this, &QueryTableModel::rowsReset);
        m_connections << connect(query, &db::Query::rowAboutToBeRemoved, this, &QueryTableModel::rowAboutToBeRemoved);
        m_connections << connect(query, &db::Query::recordChanged, this, &QueryTableModel::recordChanged);
        m_connections << connect(query, &db::Query::stateChanged, this, &QueryTableModel::stateChanged);
        m_connections << connect(query, &db::Query::fieldChanged, this, &QueryTableModel::fieldChanged);
        // A data set freed before the grid leaves an empty grid, not a dangling one.
        m_connections << connect(query, &QObject::destroyed, this, [this] {
            // The columns are kept, but each one is pointed at no field, so fieldOf returns null
            // and nothing reads from the freed data set.
            const QScopedValueRollback<bool> changing(m_changing, true);
            beginResetModel();
            m_rows = 0;
            m_current = -1;
            m_insertRow = m_active = false;
            m_fieldIndex.assign(static_cast<size_t>(m_columns.size()), -1);
            endResetModel();
        });
    }
    // currentRowChanged is emitted even when the row number is unchanged, because the rows behind
    // it are new.
    reset();
    emit currentRowChanged(m_current);
}

void QueryTableModel::setColumns(const QList<GridColumn>& columns)
{
    // The configured list is kept apart from m_columns, so an empty list falls back to one column
    // per field on every later reset.
    m_configured = columns;
    reset();
}

const GridColumn& QueryTableModel::column(int column) const { return m_columns.at(column); }

int QueryTableModel::columnOf(const QString& fieldName) const
{
    // The search ignores letter case, and the first match wins when two columns show the same
    // field.
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

db::Field* QueryTableModel::fieldOf(int column) const
{
    // The stored index may be -1 for a field the data set lacks, so it is checked against the live
    // field count as well.
    if (!m_query || column < 0 || column >= static_cast<int>(m_fieldIndex.size()))
        return nullptr;
    const int f = m_fieldIndex[static_cast<size_t>(column)];
    return f >= 0 && f < m_query->fieldCount() ? &m_query->fieldAt(f) : nullptr;
}

void QueryTableModel::setCaption(const QString& key, const QString& caption)
{
    // Captions are stored by key rather than by column, so every column sharing the key uses the
    // caption, and it survives a later setColumns. caption() falls back to the key itself.
    m_captions.insert(key, caption);
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).key() == key)
            emit headerDataChanged(Qt::Horizontal, c, c);
    }
}

QString QueryTableModel::caption(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const QString key = m_columns.at(column).key();
    return m_captions.value(key, key);
}

void QueryTableModel::setReadOnly(bool on)
{
    // Editability reaches views through flags, so the whole table is reported changed to make them
    // ask again. With no rows or no columns there is nothing to report.
    if (m_readOnly == on)
        return;
    m_readOnly = on;
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(m_columns.size()) - 1));
}

bool QueryTableModel::isCheckColumn(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns.at(column).checkBox;
}

bool QueryTableModel::isTicked(int row, int column) const
{
    // A cell is ticked when its stored text equals checkedText, ignoring case. For example, with
    // checkedText "Y", both "y" and "Y" tick, and a null value converts to empty text.
    return isCheckColumn(column)
           && rawValue(row, column).toString().compare(m_columns.at(column).checkedText, Qt::CaseInsensitive) == 0;
}

bool QueryTableModel::isWritableColumn(int column) const
{
    // A column is writable only when the model, the column and the underlying field all allow it.
    // A column whose field is missing is never writable.
    if (m_readOnly || column < 0 || column >= m_columns.size() || m_columns.at(column).readOnly)
        return false;
    const db::Field* f = fieldOf(column);
    return f && f->isWritable();
}

bool QueryTableModel::isEditableCell(int row, int column) const
{
    // Tick-box columns can be writable but are never editable, so the view toggles them instead of
    // opening an editor.
    return row >= 0 && row < m_rows && isWritableColumn(column) && !m_columns.at(column).checkBox;
}

QVariant QueryTableModel::rawValue(int row, int column) const
{
    // m_rows counts the insert row, so the edit buffer at m_rows - 1 is read like any record.
    if (!m_query || row < 0 || row >= m_rows || column < 0 || column >= static_cast<int>(m_fieldIndex.size()))
        return QVariant();
    try {
        return m_query->valueAt(row, m_fieldIndex[static_cast<size_t>(column)]);
    } catch (const db::DbError& e) {
        // A page the engine could not read shows empty; painting is no place for a message box.
        qWarning("%s", qPrintable(e.message()));
        return QVariant();
    }
}

QString QueryTableModel::displayText(int column, const QVariant& raw) const
{
    // Null or invalid values show blank for every field kind.
    if (raw.isNull() || !raw.isValid())
        return QString();
    const db::Field* f = fieldOf(column);
    if (!f)
        return raw.toString();
    // The same choices as Field::displayText, for a value of any row.
    switch (f->kind()) {
    case db::FieldKind::Double:
        return fmt::number(raw.toDouble(), f->displayFormat());
    case db::FieldKind::Integer:
        return QString::number(raw.toLongLong());
    case db::FieldKind::Date:
        return fmt::date(raw.toDateTime().date());
    case db::FieldKind::Time: {
        const QTime t = raw.toDateTime().time();
        // A display format of "hh:mm", in any letter case, goes through fmt::time. Every other
        // format shows seconds, e.g. 14:05:09.
        if (f->displayFormat().compare(QLatin1String("hh:mm"), Qt::CaseInsensitive) == 0)
            return fmt::time(t);
        return t.toString(QStringLiteral("HH:mm:ss"));
    }
    case db::FieldKind::DateTime: {
        const QDateTime dt = raw.toDateTime();
        QString s = fmt::date(dt.date());
        // A value at exactly midnight shows only the date.
        if (dt.time() != QTime(0, 0))
            s += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return s;
    }
    case db::FieldKind::Bytes:
        return QString();
    case db::FieldKind::Text:
    case db::FieldKind::Memo:
        break;
    }
    return raw.toString();
}

int QueryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    // Bounds are checked against the counts last reported to views, so a cell requested during a
    // change stays inside the table the views know.
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return QVariant();
    const int row = index.row();
    const int col = index.column();
    const GridColumn& c = m_columns.at(col);
    switch (role) {
    case Qt::DisplayRole:
        if (c.checkBox)
            return QVariant();
        return displayText(col, rawValue(row, col));
    case Qt::EditRole:
        // Only the current record is ever edited: the field's own edit text.
        if (row == m_current) {
            if (const db::Field* f = fieldOf(col))
                return f->editText();
        }
        // Rows other than the current one fall back to the text shown in the grid.
        return displayText(col, rawValue(row, col));
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return QVariant();
        return isTicked(row, col) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        return c.tint.isValid() ? QVariant(QBrush(c.tint)) : QVariant();
    case Qt::TextAlignmentRole: {
        if (c.checkBox)
            return int(Qt::AlignCenter);
        const db::Field* f = fieldOf(col);
        // Numeric fields are right-aligned. Columns without a field count as text.
        if (f && f->isNumeric())
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case RawValueRole:
        return rawValue(row, col);
    default:
        return QVariant();
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return caption(section);
        return QVariant();
    }
    // The row indicator: where the data set stands, and whether its row is being changed.
    if (role == Qt::DisplayRole) {
        // Only the current row carries a mark: one for Edit, one for Insert, and a third for any
        // other state.
        if (section != m_current || !m_query)
            return QString();
        switch (m_query->state()) {
        case db::Query::State::Edit:
            return QStringLiteral("\u270E");
        case db::Query::State::Insert:
            return QStringLiteral("\u2731");
        default:
            return QStringLiteral("\u25B6");
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Editability is judged per cell, so a row beyond m_rows or a tick-box column gets no editor.
    if (isEditableCell(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

int QueryTableModel::queryRows() const
{
    if (!m_query || !m_query->isActive())
        return 0;
    // A missing or inactive data set has no rows. In Insert state the edit buffer adds one, e.g.
    // 10 records give 11 rows.
    return m_query->recordCount() + (m_query->state() == db::Query::State::Insert ? 1 : 0);
}

int QueryTableModel::queryCurrent() const
{
    if (!m_query || !m_query->isActive())
        return -1;
    return m_query->recNo(); // while inserting: recordCount, the new row
}

void QueryTableModel::resolveColumns()
{
    // Configured columns win. With none configured and no query, m_columns keeps what it held, and
    // every index becomes -1.
    if (!m_configured.isEmpty()) {
        m_columns = m_configured;
    } else if (m_query) {
        // No columns of its own: one per field, in the data set's order.
        m_columns.clear();
        for (int i = 0; i < m_query->fieldCount(); ++i)
            m_columns << GridColumn::shown(m_query->fieldAt(i).name());
    }
    // Indexes are looked up by name on every reset, so a reopened data set with a different field
    // order still maps correctly.
    m_fieldIndex.assign(static_cast<size_t>(m_columns.size()), -1);
    for (int c = 0; c < m_columns.size(); ++c)
        m_fieldIndex[static_cast<size_t>(c)] = m_query ? m_query->fieldIndex(m_columns.at(c).fieldName) : -1;
}

void QueryTableModel::reset()
{
    // The rollback lowers m_changing again however reset is left.
    const QScopedValueRollback<bool> changing(m_changing, true);
    beginResetModel();
    resolveColumns();
    m_rows = queryRows();
    m_insertRow = m_query && m_query->state() == db::Query::State::Insert;
    m_active = m_query && m_query->isActive();
    m_current = queryCurrent();
    // A current row outside the counted rows becomes -1, so views never get an index outside the
    // table.
    if (m_current >= m_rows)
        m_current = -1;
    endResetModel();
}

void QueryTableModel::rowAboutToBeRemoved(int row)
{
    // The call is ignored when nothing is shown, when an insert row exists, while another removal
    // is pending, or for a row the views lack. In those cases rowsReset later settles the change
    // by itself.
    if (!m_active || m_insertRow || m_removing >= 0 || row < 0 || row >= m_rows)
        return;
    // Views see the row while it is announced, and the next row in its place once it is gone.
    m_changing = true;
    m_removing = row;
    beginRemoveRows(QModelIndex(), row, row);
}

void QueryTableModel::rowsReset()
{
    // A pending removal is closed first. If the data set's count now matches, nothing else
    // changed.
    if (m_removing >= 0) {
        m_rows = std::max(0, m_rows - 1);
        if (m_current >= m_removing)
            m_current = -1; // the data set reports its new row next
        m_removing = -1;
        endRemoveRows();
        m_changing = false;
        if (queryRows() == m_rows)
            return;
    }
    const int rows = queryRows();
    const bool inserting = m_query && m_query->state() == db::Query::State::Insert;
    // The cases that touch the last row need at least one row reported.
    const bool last = m_rows > 0;
    const QScopedValueRollback<bool> changing(m_changing, true);
    // Appending, storing or dropping a new row and deleting one change one row only: the
    // views keep their place and their scroll position. Anything else (opening, closing) resets.
    if (m_active && m_query && m_query->isActive()) {
        // Each case compares the new count and insert state with what views were told. Example:
        // with 10 rows, entering Insert with 11 rows appends row 10. Leaving Insert with 11 rows
        // repaints row 10 as a record. Leaving Insert with 10 rows removes row 10. Leaving 9 rows
        // without an insert removes the current row.
        if (inserting && !m_insertRow && rows == m_rows + 1) {
            beginInsertRows(QModelIndex(), m_rows, m_rows);
            m_rows = rows;
            m_insertRow = true;
            endInsertRows();
            return;
        }
        if (!inserting && m_insertRow && rows == m_rows && last) {
            m_insertRow = false; // stored: the new row became the last record
            rowChanged(m_rows - 1);
            return;
        }
        if (!inserting && m_insertRow && rows == m_rows - 1 && last) {
            beginRemoveRows(QModelIndex(), m_rows - 1, m_rows - 1);
            m_rows = rows;
            m_insertRow = false;
            if (m_current >= m_rows)
                m_current = -1;
            endRemoveRows();
            return;
        }
        if (!inserting && !m_insertRow && rows == m_rows - 1 && m_current >= 0 && m_current < m_rows) {
            beginRemoveRows(QModelIndex(), m_current, m_current);
            m_rows = rows;
            m_current = -1; // the data set reports its new row next
            endRemoveRows();
            return;
        }
    }
    reset();
}

void QueryTableModel::rowChanged(int row)
{
    // Out-of-range rows, including -1, are ignored, so callers may pass the current row unchecked.
    if (row < 0 || row >= m_rows)
        return;
    if (!m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, static_cast<int>(m_columns.size()) - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

void QueryTableModel::recordChanged()
{
    const int previous = m_current;
    m_current = queryCurrent();
    if (m_current >= m_rows)
        m_current = -1;
    // The old row and the new row are both repainted, so the indicator moves. When the two are the
    // same row, it is repainted once.
    if (previous != m_current)
        rowChanged(previous);
    rowChanged(m_current);
    // currentRowChanged is emitted on every call, even when the row is unchanged.
    emit currentRowChanged(m_current);
}

void QueryTableModel::stateChanged()
{
    // Only the indicator changes here; values follow with recordChanged and fieldChanged.
    const int row = queryCurrent();
    // Rows outside what views know, such as -1, get no header repaint.
    if (row >= 0 && row < m_rows)
        emit headerDataChanged(Qt::Vertical, row, row);
}

void QueryTableModel::fieldChanged(db::Field* field)
{
    const int row = queryCurrent();
    if (!field || row < 0 || row >= m_rows)
        return;
    // Only the current row is repainted, in every column that shows this field.
    for (int c = 0; c < static_cast<int>(m_fieldIndex.size()); ++c) {
        if (m_fieldIndex[static_cast<size_t>(c)] == field->index())
            emit dataChanged(index(row, c), index(row, c));
    }
}

} // namespace ui
