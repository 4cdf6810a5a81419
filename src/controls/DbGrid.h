#pragma once

#include "GridColumn.h"
#include "db/DataSource.h"
#include "i18n/Translatable.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QLineEdit;
class QModelIndex;
class QStackedWidget;
class QTableView;
class QTreeView;

namespace db {
class Query;
}

namespace ui {

class GridGroupModel;
class GroupPanel;
class QueryTableModel;

namespace detail {
class GridDelegate;
class GridHeader;
class GridTable;
class GridTree;
} // namespace detail

// The program's data grid: the rows of a DataSource's data set in a table, one Tab stop, whole
// rows selected, a row indicator, configured columns, and an optional group panel that shows the
// rows as a tree grouped by the columns dragged onto it.
//
// Read-only (the search lists): Enter and a double-click choose the current row.
// Editable (the accessories list): typing or F2 edits a cell, Space or a click toggles a tick
// box, Insert or Down past the last row adds a row, Ctrl+Delete asks and deletes, Escape drops
// the pending change (unless the window keeps it: setEscapeKeeps), and moving to another row
// stores the row being left.
class DbGrid : public QWidget, public db::DataLink, public i18n::Translatable {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    db::Query* dataSet() const;

    // Without columns the grid shows every field of the data set, captioned by its name.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const;
    int columnOf(const QString& fieldName) const; // model column, -1 when not shown
    QString caption(const QString& fieldName) const;

    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // Escape is left to the window, which closes and stores what was typed: an open cell keeps
    // its text and the row its change (a side window, where Escape never drops typing).
    void setEscapeKeeps(bool on) { m_escapeKeeps = on; }
    bool escapeKeeps() const { return m_escapeKeeps; }
    // Cells, rows and tick boxes can be changed: not read-only, on a data set that edits.
    bool canEdit() const;

    // The question asked before Ctrl+Delete removes a row.
    void setDeleteQuestion(const QString& title, const QString& text);
    QString deleteTitle() const { return m_deleteTitle; }
    QString deleteText() const { return m_deleteText; }

    void setGroupPanelVisible(bool on);
    bool isGroupPanelVisible() const;
    // The panel's hint while nothing is grouped; also its translation key.
    void setGroupPanelHint(const QString& text);
    QString groupPanelHint() const;
    // Groups the rows by `fieldName` at `level` (0: outermost; -1: innermost).
    void groupBy(const QString& fieldName, int level = -1);
    void ungroup(const QString& fieldName);
    void clearGrouping();
    QStringList groupFields() const { return m_groupFields; }
    bool isGrouped() const { return !m_groupFields.isEmpty(); }

    // Model row of the data set's current record (the new row while inserting), -1 without one.
    int currentRow() const;

    // A list read by pages sorts in the database by a clicked column header: up, then down.
    bool canSort() const;
    void sortByColumn(int column);

    // What the row the clerk sees selected is: a row of the data set (the data set stands on
    // it), a group row of the grouped list, or nothing to choose (an empty list, or no row
    // selected that can be seen).
    enum class Selected { Nothing, Group, Row };
    Selected selected() const;
    // Opens or closes the group row the grouped list stands on; false when it stands on none.
    bool toggleSelectedGroup();
    // Stores the row being edited or inserted, an open cell's text included (the window calls it
    // when the grid is left and when it closes). A refusal is shown; false then.
    bool commitPending();
    bool isEditingCell() const { return !m_editor.isNull(); }

    QTableView* tableView() const;
    QTreeView* treeView() const;
    QueryTableModel* model() const { return m_model; }
    GridGroupModel* groupModel() const { return m_groups; }
    GroupPanel* groupPanel() const { return m_panel; }

    // db::DataLink: an open cell writes its text before the row is stored.
    void updateRecord() override;
    // i18n::Translatable: column captions by their keys, then the group panel's hint.
    void translateCaptions(const std::function<QString(const QString&)>& lookup) override;

signals:
    void doubleClicked(); // on a row, after it became current
    void activated();     // Enter on a read-only grid: the current row is chosen
    void exited();        // the focus went to another control of the window

private:
    friend class detail::GridDelegate;
    friend class detail::GridHeader;
    friend class detail::GridTable;
    friend class detail::GridTree;

    // Views and delegate call these.
    bool acceptTableCurrent(const QModelIndex& current);
    bool acceptTreeCurrent(const QModelIndex& current);
    bool moveDataSet(int row);
    bool beginCellEdit(const QModelIndex& index);
    void editorOpened(QLineEdit* editor, const QModelIndex& index);
    void editorClosed(QWidget* editor);
    bool commitEditor();
    bool leaveEditor(); // writes an open cell and closes it; false when its text is refused
    void writeEditor();
    void editorEscaped();
    void toggle(const QModelIndex& index);
    void appendRow();
    void deleteRow();
    bool cancelRow();
    bool isUntouchedNewRow() const;
    void emitDoubleClicked();
    void showSortIndicator();
    QString treeField(int section) const; // field of a column of the grouped tree
    bool isClosing() const { return m_closing; }

    void syncView();
    void setViewCurrent(QWidget* view, const QModelIndex& index);
    void closeEditor(bool revert);
    void applyColumnLayout(bool widths);
    void fitCaptions();
    void applyTreeWidths();
    void applyGrouping();
    void applyEditTriggers();
    void rememberExpanded();
    void restoreExpanded();
    void dataSetStateChanged();

    QPointer<db::DataSource> m_source;
    QList<QMetaObject::Connection> m_sourceConnections;
    QueryTableModel* m_model;
    GridGroupModel* m_groups;
    GroupPanel* m_panel;
    QStackedWidget* m_stack;
    detail::GridTable* m_table;
    detail::GridTree* m_tree;
    detail::GridDelegate* m_delegate;
    QPointer<QLineEdit> m_editor;
    QPersistentModelIndex m_editorIndex;
    QMetaObject::Connection m_focusConnection;

    bool m_readOnly = false;
    bool m_escapeKeeps = false;
    QString m_deleteTitle;
    QString m_deleteText;
    QString m_hintKey;
    QStringList m_groupFields;
    QStringList m_expanded;         // group paths open before the groups were rebuilt
    QStringList m_expandedGrouping; // the grouping they belong to
    QStringList m_builtGrouping;    // the grouping the tree shows
    int m_laidOutColumns = -1;      // columns the table's widths were set for
    int m_syncing = 0;              // the grid itself moves the views' current row
    bool m_moving = false;          // the grid itself moves the data set
    bool m_closing = false;
    QAction* m_csvAction = nullptr;
};

} // namespace ui
