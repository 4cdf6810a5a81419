/*
 * The cell editor, the header and the two views that a DbGrid shows its rows in, each handing the
 * user's keys, clicks and drags to the grid, which decides whether a cell may open, a row may
 * become current or text is written. GridDelegate edits cells in a one-line box and writes them
 * through the grid's commitEditor, closing the box only when that write succeeds. GridHeader sorts
 * on a plain click in the flat table, starts a drag toward the group panel when that panel is
 * shown, and ungroups a field the panel drops back on it. GridTable shows the rows flat and
 * GridTree shows them grouped through GridGroupModel. Both views ask the grid before taking a new
 * current index, and both act on a double-clicked row only once it has become current.
 */
#include "GridParts.h"

#include "DbGrid.h"
#include "GridGroupModel.h"
#include "GroupPanel.h"
#include "QueryTableModel.h"
#include "db/Field.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace ui::detail {

// ---- GridDelegate ----------------------------------------------------------------------------

GridDelegate::GridDelegate(DbGrid* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The editor is a plain one-line box whatever the column's type, so the event filter below,
    // which acts only on QLineEdit objects, sees every editor this delegate makes.
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // The column's width in characters bounds what can be typed, as in the form's boxes.
    if (const db::Field* f = m_grid->model()->fieldOf(index.column()); f && f->size() > 0)
        editor->setMaxLength(f->size());
    // The grid learns of each box as soon as it is made, before the view shows it or fills it
    // through setEditorData.
    m_grid->editorOpened(editor, index);
    return editor;
}

// The view calls this again whenever it refreshes the open cell. Returning early keeps the text of
// a box the user has changed. Otherwise the box gets the cell's EditRole text, and setText clears
// its modified flag again.
void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QLineEdit*>(editor);
    if (!box || box->isModified())
        return; // what the user typed wins until it is written
    box->setText(index.data(Qt::EditRole).toString());
}

// The view's editor and model are ignored: the grid writes the open box itself through
// commitEditor. Nothing is written once the grid is closing.
void GridDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    if (!m_grid->isClosing())
        m_grid->commitEditor();
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // There are three paths: a group row draws only its background and selection, a cell without a
    // tick box is painted normally, and a tick-box cell draws its background and then a centred
    // indicator.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (index.data(GridGroupModel::GroupRole).toBool()) {
        opt.text.clear(); // the tree writes the group's caption across the whole row
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Tick boxes sit in the middle of their narrow columns.
    QStyleOptionViewItem back(opt);
    // The background pass drops the indicator and the text, so that only the fill and the
    // selection are drawn under the box.
    back.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    back.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &back, painter, widget);
    QStyleOptionViewItem box(opt);
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    // The indicator keeps the size the style gives it but is centred in the cell. For example, a
    // 13-pixel indicator in a cell spanning x 100 to 179 is centred on 139, so its left edge lands
    // at 133.
    box.rect = QRect(QPoint(0, 0), indicator.size());
    box.rect.moveCenter(opt.rect.center());
    // Focus and any earlier check state are cleared, and the state is then set from checkState
    // alone, so a partly checked value is drawn as off.
    box.state &= ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

// Runs on the cell's box; returning true keeps the event from reaching the box. The filter does
// nothing while the grid is closing or for any other kind of widget.
bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (!editor || m_grid->isClosing())
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Escape belongs to the cell before any window shortcut (unless the window keeps it).
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_grid->escapeKeeps()) {
            // Accepting the override is what makes Qt deliver Escape to the box as an ordinary
            // KeyPress, handled below.
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The box closes only when the grid accepted its text. On a refusal the box stays open
            // with what was typed, and the key is eaten either way.
            if (m_grid->commitEditor())
                emit closeEditor(editor, NoHint);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // The grid is one Tab stop: Tab leaves it, after the text is written.
            if (!m_grid->commitEditor())
                return true;
            // The view passes its viewport as the box's parent, so the grandparent is the view
            // itself. The Tab is replayed there after the box closes, so the view's own Tab
            // handling moves focus on.
            QWidget* view = editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr;
            emit closeEditor(editor, NoHint);
            if (view) {
                QKeyEvent tab(QEvent::KeyPress, key->key(), key->modifiers());
                QCoreApplication::sendEvent(view, &tab);
            }
            return true;
        }
        case Qt::Key_Escape:
            if (m_grid->escapeKeeps())
                return false; // on to the window, which stores the cell's text as it closes
            // RevertModelCache closes the box without writing. The grid hears of it only after the
            // box has been closed.
            emit closeEditor(editor, RevertModelCache);
            m_grid->editorEscaped();
            return true;
        default:
            return false;
        }
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box or a menu opening is not leaving the cell.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // A click elsewhere in the grid: the move that follows writes the text (once).
        QWidget* now = QApplication::focusWidget();
        if (now && (now == m_grid || m_grid->isAncestorOf(now)))
            return false;
        // Focus leaving the grid altogether writes the text, and the box closes only if that write
        // succeeds. The event still goes on to the box.
        if (m_grid->commitEditor())
            emit closeEditor(editor, NoHint);
        return false;
    }
    default:
        return false;
    }
}

// ---- GridHeader ------------------------------------------------------------------------------

GridHeader::GridHeader(DbGrid* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
    // The header never takes focus, never moves sections and does no sorting of its own. Sorting
    // and dragging are handled in the mouse handlers below. Drops are accepted on the viewport as
    // well, because that is where they arrive.
    setFocusPolicy(Qt::NoFocus);
    setSectionsMovable(false);
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

QString GridHeader::fieldAt(int section) const
{
    // In the tree a section is a column of the group model, so the grid maps it to a field. In the
    // table a section is a QueryTableModel column. An out-of-range section gives an empty name,
    // which stops a drag from starting.
    if (qobject_cast<const QTreeView*>(parentWidget()))
        return m_grid->treeField(section);
    const QueryTableModel* model = m_grid->model();
    return section >= 0 && section < model->columnCount() ? model->column(section).fieldName : QString();
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    // Both marks are cleared first, so a press with another button or on a section's edge leaves
    // neither a sort click nor a drag.
    m_pressedSection = -1;
    m_clickedSection = -1;
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const int section = logicalIndexAt(pos);
        const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        const int start = sectionViewportPosition(section);
        // Near a section's edge the press resizes the column instead.
        if (section >= 0 && pos.x() > start + grip && pos.x() < start + sectionSize(section) - grip) {
            if (m_grid->isGroupPanelVisible())
                m_pressedSection = section;
            // Sorting by a click applies to the flat table only; in the tree a press can start a
            // drag and nothing else.
            if (qobject_cast<const QTableView*>(parentWidget()))
                m_clickedSection = section;
            m_pressPos = pos;
        }
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    if (m_clickedSection >= 0
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_clickedSection = -1; // a drag, not a click
    if (m_pressedSection >= 0 && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The mark is cleared before the drag, so each press starts at most one drag. exec blocks
        // until the drop ends, and the move is then not passed on to the header.
        const int section = m_pressedSection;
        m_pressedSection = -1;
        const QString field = fieldAt(section);
        if (!field.isEmpty()) {
            auto* drag = new QDrag(this);
            drag->setMimeData(GroupPanel::mimeFor(field, false));
            drag->setPixmap(viewport()->grab(QRect(sectionViewportPosition(section), 0, sectionSize(section), height())));
            drag->exec(Qt::MoveAction);
            return;
        }
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressedSection = -1;
    const int clicked = m_clickedSection;
    m_clickedSection = -1;
    // The base handler runs with both marks already cleared. The sort happens only if the button
    // is released over the same section it was pressed on.
    QHeaderView::mouseReleaseEvent(event);
    if (clicked >= 0 && event->button() == Qt::LeftButton && logicalIndexAt(event->position().toPoint()) == clicked)
        m_grid->sortByColumn(clicked);
}

void GridHeader::dragEnterEvent(QDragEnterEvent* event)
{
    const auto* source = qobject_cast<const QWidget*>(event->source());
    // Only drags carrying the group panel's data are taken, and only from a widget inside this
    // grid. The source is null when the drag comes from another application, and such drags are
    // taken too.
    if (GroupPanel::isFromPanel(event->mimeData()) && (!source || m_grid->isAncestorOf(source)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridHeader::dragMoveEvent(QDragMoveEvent* event)
{
    const auto* source = qobject_cast<const QWidget*>(event->source());
    if (GroupPanel::isFromPanel(event->mimeData()) && (!source || m_grid->isAncestorOf(source)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridHeader::dropEvent(QDropEvent* event)
{
    const QString field = GroupPanel::fieldOf(event->mimeData());
    if (!GroupPanel::isFromPanel(event->mimeData()) || field.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A field dragged from the panel back onto the header is removed from the grouping.
    m_grid->ungroup(field);
}

// ---- GridTable -------------------------------------------------------------------------------

GridTable::GridTable(DbGrid* grid) : QTableView(grid), m_grid(grid) {}

void GridTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (!m_grid->acceptTableCurrent(current))
        return; // refused: the grid already put the view back
    // On a refusal the base handler is skipped, so the view's own current-change work never runs
    // for the refused index.
    QTableView::currentChanged(current, previous);
}

bool GridTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_grid->isClosing())
        return false;
    // The same test the view makes before it opens an editor; the data set starts editing first.
    const bool opening = index.isValid() && state() != EditingState && (model()->flags(index) & Qt::ItemIsEditable)
                         && (trigger == AllEditTriggers || (editTriggers() & trigger));
    // Only a call that would really open an editor asks the grid, and a refusal keeps the cell
    // shut. Other calls, such as one made while already editing, go straight to the base.
    if (opening && !m_grid->beginCellEdit(index))
        return false;
    return QTableView::edit(index, trigger, event);
}

void GridTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // The grid is told only after the view has closed and released the box.
    m_grid->editorClosed(editor);
}

QModelIndex GridTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MoveHome && action != MoveEnd)
        return QTableView::moveCursor(action, modifiers);
    // Whole rows are selected: Home and End go to the first and the last row.
    const int rows = model()->rowCount();
    if (rows == 0)
        return QModelIndex();
    int column = currentIndex().column();
    // With no current column, or a hidden one, the first shown column is taken; for example, with
    // columns 0 and 1 hidden, column 2. If every column is hidden, the loop stops at columnCount.
    if (column < 0 || isColumnHidden(column)) {
        for (column = 0; column < model()->columnCount() && isColumnHidden(column); ++column) {
        }
    }
    return model()->index(action == MoveHome ? 0 : rows - 1, column);
}

void GridTable::keyPressEvent(QKeyEvent* event)
{
    if (m_grid->isClosing()) {
        QTableView::keyPressEvent(event);
        return;
    }
    // The keypad flag is masked out, so the keypad's Enter counts as an unmodified key.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const QModelIndex current = currentIndex();
    const int rows = model()->rowCount();
    const bool editable = m_grid->canEdit();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier)
            break;
        event->accept();
        // In a grid that cannot edit, Enter activates the current row. Otherwise it opens the
        // current cell through edit, which asks the grid first.
        if (!editable) {
            if (m_grid->currentRow() >= 0)
                emit m_grid->activated();
        } else if (current.isValid() && (model()->flags(current) & Qt::ItemIsEditable)) {
            edit(current, EditKeyPressed, event);
        }
        return;
    case Qt::Key_Escape:
        // Escape is taken here only when the grid cancels something. Otherwise the event is
        // ignored so that it travels on to the window.
        if (mods == Qt::NoModifier && !m_grid->escapeKeeps() && m_grid->cancelRow()) {
            event->accept();
            return;
        }
        event->ignore(); // the window's Escape
        return;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier && editable) {
            event->accept();
            m_grid->appendRow();
            return;
        }
        break;
    case Qt::Key_Delete:
        // Deleting a row needs Ctrl, so a plain Delete still reaches the view.
        if (mods == Qt::ControlModifier && editable) {
            event->accept();
            m_grid->deleteRow();
            return;
        }
        break;
    case Qt::Key_Space:
        // Space toggles only tick-box columns, and only while the grid allows editing.
        if (mods == Qt::NoModifier && editable && current.isValid() && m_grid->model()->isCheckColumn(current.column())) {
            event->accept();
            m_grid->toggle(current);
            return;
        }
        break;
    case Qt::Key_Down:
        // Down past the last row adds one, unless the last row is a new one nobody touched.
        if (mods == Qt::NoModifier && editable && (rows == 0 || current.row() == rows - 1)) {
            event->accept();
            // An untouched new last row eats the key without adding another row, so repeated Down
            // presses add at most one blank row.
            if (!m_grid->isUntouchedNewRow())
                m_grid->appendRow();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void GridTable::mousePressEvent(QMouseEvent* event)
{
    // A persistent index keeps the pressed cell right even if rows move before the release.
    m_pressed = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void GridTable::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler runs first, so a click that moves the current row has done so before the
    // test below. A row that refused to become current is never toggled.
    QTableView::mouseReleaseEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    const bool sameCell = at.isValid() && at == QModelIndex(m_pressed);
    m_pressed = QPersistentModelIndex();
    // A click on a tick box toggles it once the row has become current.
    if (event->button() == Qt::LeftButton && sameCell && !m_grid->isClosing() && m_grid->canEdit()
        && m_grid->model()->isCheckColumn(at.column()) && at.row() == m_grid->currentRow())
        m_grid->toggle(at);
}

void GridTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid() || m_grid->isClosing()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // Making the row current goes through currentChanged, where the grid may refuse it, so the row
    // is tested a second time.
    if (at.row() != m_grid->currentRow())
        setCurrentIndex(at);
    if (at.row() != m_grid->currentRow())
        return; // the row could not become current (its store was refused)
    // Only a row that is current gets the view's own double-click handling, which may open an
    // editor, and the grid's double-click notice.
    QTableView::mouseDoubleClickEvent(event);
    m_grid->emitDoubleClicked();
}

// ---- GridTree --------------------------------------------------------------------------------

GridTree::GridTree(DbGrid* grid) : QTreeView(grid), m_grid(grid) {}

void GridTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // As in the table, a refused index never reaches the base handler.
    if (!m_grid->acceptTreeCurrent(current))
        return;
    QTreeView::currentChanged(current, previous);
}

void GridTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // After the normal row, a group row gets its caption, the DisplayRole of column 0, in bold
    // across the whole viewport. It is indented one step per parent group plus one step for the
    // branch marker. For example, with one parent group and an indentation of 20, the text starts
    // (1+1)*20+4 = 44 pixels right of column 0's left edge.
    QTreeView::drawRow(painter, option, index);
    if (!m_grid->groupModel()->isGroup(index))
        return;
    int depth = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++depth;
    QRect text = option.rect;
    text.setLeft(columnViewportPosition(0) + (depth + 1) * indentation() + 4);
    text.setRight(viewport()->width() - 4);
    painter->save();
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The caption is cut with an ellipsis to the width left, and is drawn in the highlighted-text
    // colour on a selected row.
    const QString caption = QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    painter->restore();
}

void GridTree::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier || !current.isValid())
            break;
        event->accept();
        // Enter opens or closes a group row. On a data row it activates only in a grid that cannot
        // edit. The key is eaten either way once there is a current index.
        if (m_grid->groupModel()->isGroup(current))
            setExpanded(current, !isExpanded(current));
        else if (!m_grid->canEdit() && m_grid->currentRow() >= 0)
            emit m_grid->activated();
        return;
    case Qt::Key_Escape:
        // Escape follows the same rule as in the table.
        if (mods == Qt::NoModifier && !m_grid->escapeKeeps() && m_grid->cancelRow()) {
            event->accept();
            return;
        }
        event->ignore();
        return;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void GridTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && !m_grid->isClosing() && m_grid->groupModel()->isGroup(at) && at.column() > 0) {
        // The group's caption spans the row: a double-click anywhere on it opens or closes it
        // (the view itself would only answer on the first column).
        const QModelIndex group = at.siblingAtColumn(0);
        setExpanded(group, !isExpanded(group));
        event->accept();
        return;
    }
    if (!at.isValid() || m_grid->isClosing() || m_grid->groupModel()->isGroup(at)) {
        QTreeView::mouseDoubleClickEvent(event); // a group row opens or closes
        return;
    }
    // The tree index is turned into its source row so that it can be compared with the grid's
    // current row, which a group row never matches.
    const int row = m_grid->groupModel()->sourceRow(at);
    if (row != m_grid->currentRow())
        setCurrentIndex(at);
    if (row != m_grid->currentRow())
        return;
    QTreeView::mouseDoubleClickEvent(event);
    m_grid->emitDoubleClicked();
}

} // namespace ui::detail
