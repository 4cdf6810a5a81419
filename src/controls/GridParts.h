#pragma once

#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

namespace ui {

class DbGrid;

// The inner parts of a DbGrid; each hands what the user does to the grid, which decides.
namespace detail {

// Cells: a one-line editor that writes its text into the field, and centred tick boxes.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(DbGrid* grid, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DbGrid* m_grid;
};

// Column headers: dragging one onto the group panel groups by it; a chip dropped here ungroups.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(DbGrid* grid, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString fieldAt(int section) const;

    DbGrid* m_grid;
    int m_pressedSection = -1;
    int m_clickedSection = -1; // pressed and not dragged: a click that sorts
    QPoint m_pressPos;
};

// The plain table.
class GridTable : public QTableView {
    Q_OBJECT
public:
    explicit GridTable(DbGrid* grid);

    void keyboardSearch(const QString&) override {} // letters type into cells, they do not search

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DbGrid* m_grid;
    QPersistentModelIndex m_pressed;
};

// The grouped rows: group rows span the width and open and close; data rows choose as in the table.
class GridTree : public QTreeView {
    Q_OBJECT
public:
    explicit GridTree(DbGrid* grid);

    void keyboardSearch(const QString&) override {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DbGrid* m_grid;
};

} // namespace detail
} // namespace ui
