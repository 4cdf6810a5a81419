#pragma once

#include "GridColumn.h"
#include "db/Query.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <vector>

namespace ui {

// The rows of a Query as a table, read lazily from the data set's rows (never copied), so a
// list of 100,000 contracts shows at once. One row more while a new row is being inserted: the
// data set's edit buffer. Follows every change of the data set and reports its current row.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // the stored value (QString, qint64, double, QDateTime)
    };

    explicit QueryTableModel(QObject* parent = nullptr);
    ~QueryTableModel() override;

    void setQuery(db::Query* query);
    db::Query* query() const { return m_query; }

    // Without columns of its own the model shows every field of the data set.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& configuredColumns() const { return m_configured; }
    const QList<GridColumn>& columns() const { return m_columns; } // as shown now
    const GridColumn& column(int column) const;
    int columnOf(const QString& fieldName) const; // -1 when no column shows that field
    db::Field* fieldOf(int column) const;         // null when the data set lacks the field

    // Caption shown for the columns of translation key `key` (GridColumn::key()).
    void setCaption(const QString& key, const QString& caption);
    QString caption(int column) const;

    // Read-only: no cell can be edited, whatever the columns say.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    // True while the model announces added, removed or replaced rows: the views then move
    // their own current row, which must not move the data set.
    bool isChangingRows() const { return m_changing; }

    // Model row of the data set's current record (the new row while inserting), -1 without one.
    int currentRow() const { return m_current; }
    bool isInsertRow(int row) const { return m_insertRow && row == m_rows - 1; }
    bool isCheckColumn(int column) const;
    bool isTicked(int row, int column) const;
    // A cell the user may type into (tick boxes are toggled, not typed into).
    bool isEditableCell(int row, int column) const;
    bool isWritableColumn(int column) const;

    QVariant rawValue(int row, int column) const;
    // A stored value of `column` as the grid shows it, through the program's formatters.
    QString displayText(int column, const QVariant& raw) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The data set's current record moved, or its rows were replaced.
    void currentRowChanged(int row);

private:
    void rowsReset();
    void rowAboutToBeRemoved(int row);
    void recordChanged();
    void stateChanged();
    void fieldChanged(db::Field* field);
    void reset();
    void resolveColumns();
    int queryRows() const;
    int queryCurrent() const;
    void rowChanged(int row);

    QPointer<db::Query> m_query;
    QList<QMetaObject::Connection> m_connections;
    QList<GridColumn> m_configured;
    QList<GridColumn> m_columns;   // configured, or one per field
    std::vector<int> m_fieldIndex; // per column: index in the data set, -1 when missing
    QHash<QString, QString> m_captions;
    bool m_readOnly = false;

    // What the views were last told.
    int m_rows = 0;
    int m_current = -1;
    bool m_insertRow = false;
    bool m_active = false;
    bool m_changing = false;
    int m_removing = -1; // a row announced as going, until the data set has taken it out
};

} // namespace ui
