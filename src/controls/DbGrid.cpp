/*
 * Hosts two views of one QueryTableModel over a data set: a flat table, and a tree over
 * GridGroupModel, swapped in a stacked widget whenever grouping fields are set from the group
 * panel or from code. Current rows are kept in step both ways: a view reports a new current
 * through acceptTableCurrent or acceptTreeCurrent, which move the data set, and the data set's row
 * comes back to the view through syncView; m_syncing and m_moving stop the echo. An open table
 * cell is tracked in m_editor and written into its field before the cursor, grouping or sort
 * changes, with failing calls run through guarded.
 */
#include "DbGrid.h"

#include "GridCsv.h"

#include <QAction>

#include "FieldLink.h"
#include "GridGroupModel.h"
#include "GridParts.h"
#include "GroupPanel.h"
#include "Guard.h"
#include "Prompt.h"
#include "QueryTableModel.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

// groupHint supplies English words for this key only.
const QString defaultHintKey = QStringLiteral("Grup_Paneli");
QString groupHint(const QString& key, const QString& translated)
{
    // A key the table lacks reads as the program's own words, never as the key.
    if (translated != key)
        return translated;
    // uiText gets the key and a fallback: the built-in sentence for the default key, and the key
    // itself for any other.
    return uiText(key, key == defaultHintKey ? QStringLiteral("Drag a column header here to group by that column") : key);
}

// Rows as compact as the text allows: a clerk sees many accessories or contracts at once.
int rowHeight(const QWidget* widget) { return widget->fontMetrics().height() + 4; }

} // namespace

DbGrid::DbGrid(QWidget* parent)
    : QWidget(parent),
      m_deleteTitle(QStringLiteral("Delete")),
      m_deleteText(QStringLiteral("Delete this row?")),
      m_hintKey(defaultHintKey)
{
    setFocusPolicy(Qt::StrongFocus);
    // The model comes first: the group model wraps it, and the views and the panel's acceptor read
    // it.
    m_model = new QueryTableModel(this);
    m_groups = new GridGroupModel(m_model, this);

    m_panel = new GroupPanel(this);
    m_panel->setHint(groupHint(m_hintKey, m_hintKey));
    // The panel takes a drop only for a field that is a visible column.
    m_panel->setAcceptor([this](const QString& field) {
        const int c = m_model->columnOf(field);
        return c >= 0 && m_model->column(c).visible;
    });
    m_panel->hide();
    // level is the place among the existing groups where the field is dropped; see groupBy.
    connect(m_panel, &GroupPanel::groupRequested, this, [this](const QString& field, int level) { groupBy(field, level); });
    connect(m_panel, &GroupPanel::ungroupRequested, this, &DbGrid::ungroup);

    m_stack = new QStackedWidget(this);
    m_table = new detail::GridTable(this);
    m_tree = new detail::GridTree(this);
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_tree);
    // Only the table's delegate is kept: closeEditor closes cells through it. The tree gets its
    // own delegate but has no edit triggers.
    m_delegate = new detail::GridDelegate(this, this);

    // Every list can go to a spreadsheet: the context menu, or Ctrl+E.
    m_csvAction = new QAction(QStringLiteral("Excel_Aktar"), this);
    m_csvAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Ctrl+E works only while the focus is inside this grid, so each grid in a window answers only
    // for itself.
    m_csvAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_csvAction, &QAction::triggered, this, [this] { exportCsv(*this); });
    addAction(m_csvAction);
    // The grid's actions, here the export, become its context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel);
    layout->addWidget(m_stack, 1);

    // Rows follow the font: a 13-pixel font height gives 17-pixel rows and a row indicator 17
    // pixels wide.
    const int height = rowHeight(this);
    m_table->setHorizontalHeader(new detail::GridHeader(this, m_table));
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(false);
    // Tab leaves the grid instead of stepping through cells.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(false);
    m_table->setFocusPolicy(Qt::StrongFocus);
    QHeaderView* indicator = m_table->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setMinimumSectionSize(height);
    indicator->setDefaultSectionSize(height);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    indicator->setHighlightSections(false);
    indicator->setFocusPolicy(Qt::NoFocus);
    indicator->setFixedWidth(height);

    m_tree->setHeader(new detail::GridHeader(this, m_tree));
    m_tree->setModel(m_groups);
    m_tree->setItemDelegate(new detail::GridDelegate(this, m_tree));
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setAlternatingRowColors(false);
    m_tree->setExpandsOnDoubleClick(true);
    m_tree->setFocusPolicy(Qt::StrongFocus);

    // The grid is one Tab stop; the view shown takes the focus for it.
    setFocusProxy(m_table);
    // Edit triggers depend on m_readOnly and the source's autoEdit, and are set again whenever
    // either changes.
    applyEditTriggers();

    connect(m_model, &QueryTableModel::currentRowChanged, this, [this] {
        // Inside moveDataSet the view is not synced at each row change; moveDataSet syncs once,
        // after the move has settled.
        if (!m_moving)
            syncView();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Visibility is applied on every reset, but widths only when the column count differs from
        // the last layout, so a reopened query keeps widths the user dragged; setColumns forces
        // widths by setting m_laidOutColumns to -1.
        applyColumnLayout(m_model->columnCount() != m_laidOutColumns);
        showSortIndicator();
        syncView();
    });
    // A group closed over the selected row: the group row is what the clerk sees selected now.
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& group) {
        // The loop walks up through the parents of the current index; when the collapsed group is
        // one of them, the group becomes current.
        for (QModelIndex p = m_tree->currentIndex().parent(); p.isValid(); p = p.parent()) {
            if (p == group) {
                m_tree->setCurrentIndex(group);
                return;
            }
        }
    });
    // A reset of the group model loses what was expanded, so it is remembered before and restored
    // after.
    connect(m_groups, &QAbstractItemModel::modelAboutToBeReset, this, &DbGrid::rememberExpanded);
    connect(m_groups, &QAbstractItemModel::modelReset, this, [this] {
        applyTreeWidths();
        restoreExpanded();
        // Inside a move or a row change the data set's row is not settled yet; it follows.
        if (!m_moving && !m_model->isChangingRows())
            syncView();
    });
    // The signal is application-wide, so the connection is kept and cut first in the destructor.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (m_closing || !old || !now)
            return;
        // The grid itself or any widget inside it: views, headers, an open cell.
        const auto inside = [this](const QWidget* w) { return w == this || isAncestorOf(w); };
        // Another control of the same window: leaving the grid (a message box is not).
        if (inside(old) && !inside(now) && now->window() == window())
            emit exited();
    });
}

DbGrid::~DbGrid()
{
    // Set first, so focus, sync and commit callbacks during teardown return early.
    m_closing = true;
    disconnect(m_focusConnection);
    for (const QMetaObject::Connection& c : std::as_const(m_sourceConnections))
        disconnect(c);
    if (m_source)
        m_source->removeLink(this);
    // The views go first, while the grid they call back is still whole.
    delete m_stack;
    // The views were children of the stack and are gone; the null pointers make rememberExpanded
    // return early.
    m_stack = nullptr;
    m_table = nullptr;
    m_tree = nullptr;
}

db::Query* DbGrid::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

QTableView* DbGrid::tableView() const { return m_table; }

QTreeView* DbGrid::treeView() const { return m_tree; }

void DbGrid::setDataSource(db::DataSource* source)
{
    // A new source discards an open cell's text.
    if (m_editor)
        closeEditor(true);
    // Connections to the old query are cut, so its state changes no longer reach this grid.
    for (const QMetaObject::Connection& c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    if (m_source)
        m_source->removeLink(this);
    m_source = source;
    db::Query* query = dataSet();
    if (source) {
        source->addLink(this);
        if (query)
            m_sourceConnections << connect(query, &db::Query::stateChanged, this, &DbGrid::dataSetStateChanged);
    }
    m_model->setQuery(query);
    // Read-only state now follows the new source's autoEdit.
    applyEditTriggers();
}

void DbGrid::setColumns(const QList<GridColumn>& columns)
{
    if (m_editor)
        closeEditor(true);
    // -1 never equals a column count, so the next layout after a model reset applies configured
    // widths.
    m_laidOutColumns = -1; // new columns take their configured widths
    m_model->setColumns(columns);
    // Groupings by columns no longer shown go.
    QStringList kept = m_groupFields;
    // Grouping by a field that is now hidden or gone is dropped; applyGrouping runs only if the
    // list changed.
    kept.removeIf([this](const QString& field) {
        const int c = m_model->columnOf(field);
        return c < 0 || !m_model->column(c).visible;
    });
    if (kept != m_groupFields) {
        m_groupFields = kept;
        applyGrouping();
    }
}

QList<GridColumn> DbGrid::columns() const { return m_model->columns(); }

int DbGrid::columnOf(const QString& fieldName) const { return m_model->columnOf(fieldName); }

QString DbGrid::caption(const QString& fieldName) const { return m_model->caption(m_model->columnOf(fieldName)); }

void DbGrid::setReadOnly(bool on)
{
    // Going read-only writes an open cell's text first, then closes the cell whether or not the
    // write succeeded.
    if (on && m_editor) {
        commitEditor();
        closeEditor(true);
    }
    m_readOnly = on;
    applyEditTriggers();
}

bool DbGrid::canEdit() const
{
    const db::Query* query = dataSet();
    return !m_readOnly && m_source && m_source->autoEdit() && query && query->isActive();
}

void DbGrid::setDeleteQuestion(const QString& title, const QString& text)
{
    m_deleteTitle = title;
    m_deleteText = text;
}

void DbGrid::setGroupPanelVisible(bool on) { m_panel->setVisible(on); }

bool DbGrid::isGroupPanelVisible() const { return !m_panel->isHidden(); }

void DbGrid::setGroupPanelHint(const QString& text)
{
    m_hintKey = text;
    m_panel->setHint(text);
}

QString DbGrid::groupPanelHint() const { return m_panel->hint(); }

void DbGrid::groupBy(const QString& fieldName, int level)
{
    const int column = m_model->columnOf(fieldName);
    // An open cell's text is written first; if the field refuses it, the grouping stays as it was.
    if (column < 0 || !m_model->column(column).visible || !leaveEditor())
        return;
    const QString name = m_model->column(column).fieldName;
    QStringList fields = m_groupFields;
    // Moving a field that is already grouped: its removal shifts the later levels down. For
    // [A,B,C], dropping A at level 2 removes it, level becomes 1, and the result is [B,A,C].
    const int from = fields.indexOf(name);
    if (from >= 0) {
        fields.removeAt(from);
        if (level > from)
            --level;
    }
    // A negative or too large level, such as -1, appends at the end.
    if (level < 0 || level > fields.size())
        level = static_cast<int>(fields.size());
    fields.insert(level, name);
    if (fields == m_groupFields)
        return;
    m_groupFields = fields;
    applyGrouping();
}

void DbGrid::ungroup(const QString& fieldName)
{
    QStringList fields = m_groupFields;
    // Matches the name ignoring case, unlike groupBy, which uses the model column's field name.
    fields.removeIf([&](const QString& f) { return f.compare(fieldName, Qt::CaseInsensitive) == 0; });
    // The editor is left only when something would change.
    if (fields == m_groupFields || !leaveEditor())
        return;
    m_groupFields = fields;
    applyGrouping();
}

void DbGrid::clearGrouping()
{
    if (m_groupFields.isEmpty() || !leaveEditor())
        return;
    m_groupFields.clear();
    applyGrouping();
}

void DbGrid::applyGrouping()
{
    // The views are rebuilt, so an open cell's text is discarded.
    if (m_editor)
        closeEditor(true);
    m_groups->setGroupFields(m_groupFields);
    QList<QPair<QString, QString>> chips;
    for (const QString& field : std::as_const(m_groupFields))
        chips.append({field, caption(field)});
    m_panel->setGroups(chips);

    QAbstractItemView* shown = isGrouped() ? static_cast<QAbstractItemView*>(m_tree) : m_table;
    QAbstractItemView* hidden = isGrouped() ? static_cast<QAbstractItemView*>(m_table) : m_tree;
    if (m_stack->currentWidget() != shown) {
        // Focus moves to the shown view only when the hidden view or its editor held it, so
        // switching never takes the focus from another control.
        const bool hadFocus = hidden->hasFocus() || hidden->isAncestorOf(QApplication::focusWidget());
        // The shown view keeps the Tab stop the window gave the grid.
        shown->setFocusPolicy(hidden->focusPolicy());
        setFocusProxy(shown);
        m_stack->setCurrentWidget(shown);
        if (hadFocus)
            shown->setFocus(Qt::OtherFocusReason);
    }
    applyTreeWidths();
    // The newly shown view's current follows the data set's row.
    syncView();
}

int DbGrid::currentRow() const { return m_model->currentRow(); }

DbGrid::Selected DbGrid::selected() const
{
    const db::Query* query = dataSet();
    const int row = m_model->currentRow();
    if (!query || !query->isActive() || m_model->rowCount() == 0)
        return Selected::Nothing;
    // Flat: a row counts only when the table's current is on the data set's row.
    if (!isGrouped())
        return row >= 0 && m_table->currentIndex().row() == row ? Selected::Row : Selected::Nothing;
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return Selected::Nothing;
    if (m_groups->isGroup(current))
        return Selected::Group;
    // A tree data row must map to the data set's current row.
    if (row < 0 || m_groups->sourceRow(current) != row)
        return Selected::Nothing;
    // A row inside a closed group is not seen: it is not chosen.
    for (QModelIndex p = current.parent(); p.isValid(); p = p.parent()) {
        if (!m_tree->isExpanded(p))
            return Selected::Nothing;
    }
    return Selected::Row;
}

bool DbGrid::toggleSelectedGroup()
{
    if (!isGrouped())
        return false;
    const QModelIndex current = m_tree->currentIndex();
    if (!m_groups->isGroup(current))
        return false;
    // Returns false when the tree's current index is not a group, and does nothing then.
    m_tree->setExpanded(current, !m_tree->isExpanded(current));
    return true;
}

bool DbGrid::commitPending()
{
    if (m_closing)
        return true;
    db::Query* query = dataSet();
    // When the row is not being edited, only an open cell's text needs writing.
    if (!query || !query->isEditing())
        return commitEditor();
    // A new row nobody typed in (Insert, then away) is dropped, never stored without a name.
    if (isUntouchedNewRow()) {
        if (m_editor)
            closeEditor(false);
        guarded(window(), [query] { query->cancel(); });
        return true;
    }
    // The cell is closed only after a successful post; a refused post leaves it open with its
    // text.
    const bool stored = guarded(window(), [query] { query->post(); });
    if (stored && m_editor)
        closeEditor(false);
    return stored;
}

void DbGrid::updateRecord()
{
    if (m_closing)
        return;
    // Unlike commitEditor, the field's refusal reaches the caller as an exception, after the focus
    // is set to go back to the cell.
    try {
        writeEditor();
    } catch (...) {
        if (m_editor)
            refocusLater(m_editor);
        throw;
    }
}

void DbGrid::translateCaptions(const std::function<QString(const QString&)>& lookup)
{
    const QList<GridColumn> shown = m_model->columns();
    for (const GridColumn& column : shown)
        m_model->setCaption(column.key(), lookup(column.key()));
    m_panel->setHint(groupHint(m_hintKey, lookup(m_hintKey)));
    m_csvAction->setText(lookup(QStringLiteral("Excel_Aktar")));
    // Translated captions may be wider; fitCaptions widens columns to fit them.
    fitCaptions();
    if (isGrouped()) {
        // The chips are rebuilt so that they show the new captions.
        QList<QPair<QString, QString>> chips;
        for (const QString& field : std::as_const(m_groupFields))
            chips.append({field, caption(field)});
        m_panel->setGroups(chips);
    }
}

// ---- what the views report -------------------------------------------------------------------

bool DbGrid::acceptTableCurrent(const QModelIndex& current)
{
    // While closing, syncing or changing rows, the change is the grid's own echo: it is accepted
    // without moving the data set.
    if (m_closing || m_syncing > 0 || m_model->isChangingRows())
        return true;
    // An open cell keeps the cursor until its text is written.
    if (m_editor && m_editorIndex.isValid() && current != QModelIndex(m_editorIndex)) {
        if (!commitEditor()) {
            // The view's current goes back to the cell being edited, and false is returned to the
            // view.
            setViewCurrent(m_table, m_editorIndex);
            return false;
        }
    }
    // Another column of the same row needs no move.
    if (!current.isValid() || current.row() == m_model->currentRow())
        return true;
    return moveDataSet(current.row());
}

bool DbGrid::acceptTreeCurrent(const QModelIndex& current)
{
    if (m_closing || m_syncing > 0 || m_model->isChangingRows())
        return true;
    const int row = m_groups->sourceRow(current);
    if (row < 0 || row == m_model->currentRow())
        return true; // a group row: the data set stays where it is
    return moveDataSet(row);
}

bool DbGrid::moveDataSet(int row)
{
    db::Query* query = dataSet();
    if (!query || !query->isActive())
        return true;
    bool moved = false;
    {
        // m_moving stops syncView from running at each row change inside the move; the rollback
        // restores it even if moveTo throws.
        const QScopedValueRollback<bool> moving(m_moving, true);
        // Leaving a row stores it (or drops a new row nobody touched): the data set does that.
        moved = guarded(window(), [&] { query->moveTo(row); });
    }
    // The result is whether the data set stands on the asked row, not whether moveTo ran without
    // error.
    const bool landed = m_model->currentRow() == row;
    syncView(); // where the data set stands: back there when the move was refused
    // A refused move sends the focus back to the open cell, whose text stays for the user to
    // correct.
    if (!moved && m_editor)
        refocusLater(m_editor);
    return landed;
}

bool DbGrid::beginCellEdit(const QModelIndex& index)
{
    // Editing is allowed only on the data set's current row.
    if (m_closing || !canEdit() || !index.isValid() || index.row() != m_model->currentRow())
        return false;
    db::Query* query = dataSet();
    // A row that is already being edited just opens the cell.
    if (query->isEditing())
        return true;
    bool editing = false;
    guarded(window(), [&] { editing = m_source->beginUserEdit(); });
    return editing;
}

void DbGrid::editorOpened(QLineEdit* editor, const QModelIndex& index)
{
    m_editor = editor;
    m_editorIndex = index;
}

void DbGrid::editorClosed(QWidget* editor)
{
    // A close for an editor other than the tracked one leaves the tracking alone; a matching
    // editor, or none tracked, clears it.
    if (m_editor == editor || !m_editor) {
        m_editor = nullptr;
        m_editorIndex = QPersistentModelIndex();
    }
}

bool DbGrid::leaveEditor()
{
    if (!m_editor)
        return true;
    if (!commitEditor())
        return false; // the refused text stays in its cell
    closeEditor(false);
    return true;
}

bool DbGrid::commitEditor()
{
    // With no typed text there is nothing to write, so the result is true.
    if (m_closing || !m_editor || !m_editor->isModified())
        return true;
    const bool written = guarded(window(), [this] { writeEditor(); });
    if (!written && m_editor)
        refocusLater(m_editor); // the refused text stays for the user to correct
    return written;
}

void DbGrid::writeEditor()
{
    QLineEdit* editor = m_editor;
    if (!editor || !editor->isModified())
        return;
    db::Field* field = m_model->fieldOf(m_editorIndex.column());
    db::Query* query = dataSet();
    // The cell's field is gone or the cell is off the current row: clearing the modified flag
    // drops the text, so later commits skip it.
    if (!field || !query || !m_editorIndex.isValid() || m_editorIndex.row() != m_model->currentRow()) {
        editor->setModified(false);
        return;
    }
    // Editing of the row starts here if needed; if the source refuses, the text is dropped the
    // same way.
    if (!query->isEditing() && !(m_source && m_source->beginUserEdit())) {
        editor->setModified(false);
        return;
    }
    field->setAsString(editor->text()); // throws the field's refusal
    // Re-checked after the field is set: the cell may have been closed in the meantime. An editor
    // that is still open shows the field's edit text and counts as written.
    if (m_editor == editor) {
        editor->setText(field->editText());
        editor->setModified(false);
    }
}

void DbGrid::editorEscaped()
{
    // A row whose editing only this cell began, and nothing was written: nothing to keep.
    db::Query* query = dataSet();
    // Editing is under way but no field was written, so the row is cancelled.
    if (query && query->isEditing() && !query->isModified())
        guarded(window(), [query] { query->cancel(); });
}

void DbGrid::toggle(const QModelIndex& index)
{
    // Only a writable check column on the current row of an editable grid can toggle.
    if (!canEdit() || !index.isValid() || !m_model->isCheckColumn(index.column())
        || !m_model->isWritableColumn(index.column()) || index.row() != m_model->currentRow())
        return;
    const int row = index.row();
    const int column = index.column();
    const QString checked = m_model->column(column).checkedText;
    const QString unchecked = m_model->column(column).uncheckedText;
    guarded(window(), [&] {
        writeEditor(); // another cell's text goes first
        db::Query* query = dataSet();
        if (!query->isEditing() && !m_source->beginUserEdit())
            return;
        db::Field* field = m_model->fieldOf(column);
        // Writes the opposite of the current tick as the column's checked or unchecked text.
        if (field)
            field->setAsString(m_model->isTicked(row, column) ? unchecked : checked);
    });
}

void DbGrid::appendRow()
{
    if (!canEdit())
        return;
    db::Query* query = dataSet();
    guarded(window(), [query] { query->append(); }); // the data set fills the new row's defaults
}

void DbGrid::deleteRow()
{
    if (!canEdit())
        return;
    db::Query* query = dataSet();
    // An empty data set that is not inserting has no row to delete; a new row on an empty set can
    // still be removed.
    if (query->isEmpty() && query->state() != db::Query::State::Insert)
        return;
    // The question uses the title and text set by setDeleteQuestion; only Yes deletes.
    if (prompts().question(window(), m_deleteTitle, m_deleteText) != Answer::Yes)
        return;
    guarded(window(), [query] { query->remove(); });
}

bool DbGrid::cancelRow()
{
    db::Query* query = dataSet();
    if (!canEdit() || !query->isEditing())
        return false;
    guarded(window(), [query] { query->cancel(); });
    return true;
}

bool DbGrid::isUntouchedNewRow() const
{
    const db::Query* query = dataSet();
    // Untouched means the data set is inserting, no field is modified, and the open cell holds no
    // typed text either.
    return query && query->state() == db::Query::State::Insert && !query->isModified()
           && !(m_editor && m_editor->isModified());
}

void DbGrid::emitDoubleClicked() { emit doubleClicked(); }

bool DbGrid::canSort() const
{
    const db::Query* query = dataSet();
    return query && query->isPaged() && query->isActive();
}

void DbGrid::sortByColumn(int column)
{
    db::Query* query = dataSet();
    if (!canSort() || column < 0 || column >= m_model->columnCount() || !leaveEditor())
        return;
    const QString field = m_model->column(column).fieldName;
    // The first click sorts up, the next one down.
    const bool descending = query->sortField().compare(field, Qt::CaseInsensitive) == 0 && !query->isSortedDescending();
    if (guarded(window(), [&] { query->sortBy(field, descending); }))
        showSortIndicator();
}

void DbGrid::showSortIndicator()
{
    const db::Query* query = dataSet();
    // The indicator shows only for paged queries, and only when the sort field is one of the
    // columns.
    const int column = query && query->isPaged() ? m_model->columnOf(query->sortField()) : -1;
    QHeaderView* header = m_table->horizontalHeader();
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, query->isSortedDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

QString DbGrid::treeField(int section) const
{
    const int column = m_groups->sourceColumn(section);
    // A tree section without a source column gives an empty field name.
    return column >= 0 ? m_model->column(column).fieldName : QString();
}

// ---- keeping the views in step ---------------------------------------------------------------

void DbGrid::setViewCurrent(QWidget* view, const QModelIndex& index)
{
    auto* itemView = static_cast<QAbstractItemView*>(view);
    // m_syncing counts the grid's own current changes, so acceptTableCurrent and acceptTreeCurrent
    // let them pass.
    ++m_syncing;
    if (index.isValid())
        itemView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        itemView->selectionModel()->clear();
    --m_syncing;
}

void DbGrid::syncView()
{
    if (m_closing)
        return;
    const int row = m_model->currentRow();
    if (isGrouped()) {
        const QModelIndex index = m_groups->revealSourceRow(row);
        // Row -1 clears the tree's current; a row that cannot be revealed leaves the current as it
        // is.
        if (index.isValid() || row < 0)
            setViewCurrent(m_tree, index);
        if (index.isValid())
            m_tree->scrollTo(index); // opens its groups
        return;
    }
    if (row < 0) {
        setViewCurrent(m_table, QModelIndex());
        return;
    }
    // The table's current column is kept across rows; when there is none, or it is hidden, the
    // first visible column is taken.
    int column = m_table->currentIndex().column();
    if (column < 0 || m_table->isColumnHidden(column)) {
        for (column = 0; column < m_model->columnCount() && m_table->isColumnHidden(column); ++column) {
        }
    }
    const QModelIndex index = m_model->index(row, column);
    // The current is set only when it differs or the row is not selected.
    if (m_table->currentIndex() != index || !m_table->selectionModel()->isRowSelected(row, QModelIndex()))
        setViewCurrent(m_table, index);
    m_table->scrollTo(index);
}

void DbGrid::closeEditor(bool revert)
{
    // The delegate's closeEditor signal makes the table close the cell: revert discards the cell's
    // text, NoHint does not.
    if (m_editor)
        emit m_delegate->closeEditor(m_editor, revert ? QAbstractItemDelegate::RevertModelCache
                                                      : QAbstractItemDelegate::NoHint);
    m_editor = nullptr;
    // Cleared at once, without waiting for editorClosed.
    m_editorIndex = QPersistentModelIndex();
}

void DbGrid::dataSetStateChanged()
{
    // Stored or dropped elsewhere: an open cell has nothing left to write.
    const db::Query* query = dataSet();
    if (m_editor && (!query || !query->isEditing()))
        closeEditor(true);
}

void DbGrid::applyColumnLayout(bool widths)
{
    const int count = m_model->columnCount();
    for (int c = 0; c < count; ++c) {
        const GridColumn& column = m_model->column(c);
        m_table->setColumnHidden(c, !column.visible);
        // A configured width of 0 or less keeps the view's width.
        if (widths && column.width > 0)
            m_table->setColumnWidth(c, column.width);
    }
    if (widths) {
        // The count is recorded, so a later reset with the same count keeps the current widths.
        m_laidOutColumns = count;
        fitCaptions();
    }
}

void DbGrid::fitCaptions()
{
    // Every caption shows whole, in either language; a column is never narrower than its data
    // width.
    QHeaderView* header = m_table->horizontalHeader();
    const int count = m_model->columnCount();
    for (int c = 0; c < count; ++c) {
        const GridColumn& column = m_model->column(c);
        if (!column.visible)
            continue;
        // A 60-pixel column whose caption needs 85 pixels gets 85; a column without a configured
        // width starts from the header's default size.
        const int base = column.width > 0 ? column.width : header->defaultSectionSize();
        m_table->setColumnWidth(c, std::max(base, header->sectionSizeHint(c)));
    }
    applyTreeWidths();
}

void DbGrid::applyTreeWidths()
{
    if (!isGrouped())
        return;
    for (int c = 0; c < m_groups->columnCount(); ++c) {
        // Tree columns copy the table's widths; the first one is widened by one indentation per
        // group level, so two groups with an indentation of 20 add 40 pixels.
        int width = m_table->columnWidth(m_groups->sourceColumn(c));
        if (c == 0)
            width += m_tree->indentation() * static_cast<int>(m_groupFields.size());
        m_tree->setColumnWidth(c, width);
    }
}

void DbGrid::applyEditTriggers()
{
    // A source with autoEdit off makes the grid read-only as well.
    const bool readOnly = m_readOnly || (m_source && !m_source->autoEdit());
    m_model->setReadOnly(readOnly);
    m_table->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                            | QAbstractItemView::DoubleClicked);
}

void DbGrid::rememberExpanded()
{
    // An empty tree (the data set closed for a new search) keeps what was open before it.
    if (m_closing || !m_tree || m_groups->rowCount() == 0)
        return;
    m_expanded.clear();
    // The grouping the remembered paths belong to.
    m_expandedGrouping = m_builtGrouping;
    // Only open groups are walked: a closed one hides whatever is below it.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        const int rows = m_groups->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = m_groups->index(r, 0, parent);
            // The walk of a level stops at its first data row.
            if (!m_groups->isGroup(index))
                return;
            if (m_tree->isExpanded(index)) {
                m_expanded << m_groups->groupPath(index);
                walk(index);
            }
        }
    };
    walk(QModelIndex());
}

void DbGrid::restoreExpanded()
{
    m_builtGrouping = m_groups->groupFields();
    // Paths are kept only while the grouping matches the one they were remembered under; otherwise
    // they would name other groups.
    if (m_closing || !m_tree || m_expandedGrouping != m_builtGrouping) {
        m_expanded.clear();
        return;
    }
    // An empty tree keeps the paths for the next reset.
    if (m_groups->rowCount() == 0)
        return;
    for (const QString& path : std::as_const(m_expanded)) {
        const QModelIndex index = m_groups->groupByPath(path);
        if (index.isValid())
            m_tree->expand(index);
    }
    // Cleared once applied, so a later reset cannot reopen groups the user has closed since.
    m_expanded.clear();
}

} // namespace ui
