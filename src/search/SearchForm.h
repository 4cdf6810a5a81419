#pragma once

#include "db/DataSource.h"
#include "db/Query.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace ctx {
class AppContext;
}

namespace ui {
class DbGrid;
struct GridColumn;
} // namespace ui

// Common frame of the search windows: boxes to search with, the list, OK and Cancel. The
// keyboard alone does it all: Down goes from a box into the list, the arrows move in it, Enter
// chooses, Escape cancels. Only a row the clerk sees selected is ever chosen: OK or Enter on a
// group row opens or closes it, and Enter in a box that runs a search never chooses.
class SearchForm : public QDialog {
    Q_OBJECT
public:
    // The list the window leaves positioned on the chosen row.
    db::Query& list() { return m_list; }
    // True when the window closed with a row chosen (OK on an empty list chooses nothing).
    bool hasChoice() const { return result() == QDialog::Accepted && m_list.isActive() && !m_list.isEmpty(); }

    ui::DbGrid* dxDBGrid1 = nullptr;

protected:
    SearchForm(ctx::AppContext& context, QWidget* parent, const char* objectName, const char* captionKey, const char* queryName);

    // Builds the list with its columns under `top` (the boxes above it) and the buttons below.
    void buildList(QLayout* top, const QList<ui::GridColumn>& columns, bool groupPanel);
    // Down in a search box goes into the list.
    void watchSearchBox(QWidget* box);
    // Enter in `box` runs `action` (a date box first takes its typed date) instead of choosing
    // a row; the window stays open.
    void onEnter(QWidget* box, std::function<void()> action);
    // OK, Enter in the list and a double-click: closes with the row the list shows selected; on
    // a group row it opens or closes the group instead. An empty list closes choosing nothing.
    void choose();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Sizes the window to `height` and at least `minimumWidth`, wider when the list's columns
    // (as their captions made them) need it: a contract is read without scrolling sideways.
    void fitToList(int minimumWidth, int height);

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QVBoxLayout* mainLayout() const { return m_box; }

    ctx::AppContext& m_context;
    db::Query m_list;
    db::DataSource m_source;

private:
    QVBoxLayout* m_box;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QHash<QObject*, std::function<void()>> m_enterActions;
};

// A renter, driver or vehicle search: one box over each searched column; every keystroke lists
// the distinct combinations whose column begins with the typed text, sorted by it.
class PrefixSearchForm : public SearchForm {
    Q_OBJECT
public:
    // Rebuilds the list: rows whose `column` begins with `text`, sorted by it.
    void Listele(const QString& column, const QString& text);

protected:
    struct Box {
        const char* name;                 // Edit1, Edit2, ...
        const char* column;               // the column it searches
        int width;                        // pixels, the same as its list column
        const char* captionKey = nullptr; // a caption over the box, when it has one
    };
    // `firstOrder`: the columns the first list is sorted by, in Turkish alphabetical order.
    PrefixSearchForm(ctx::AppContext& context, QWidget* parent, const char* objectName, const char* captionKey,
                     const char* queryName, const QStringList& columns, const QStringList& firstOrder);
    // Lays out the boxes over the list; call from the constructor of the concrete window.
    void buildPrefixSearch(const QList<Box>& boxes, const QList<ui::GridColumn>& gridColumns);
    // Translation and the first list.
    void FormCreate();

    QList<QLineEdit*> m_boxes;
    QList<QLabel*> m_captions; // over the boxes, one for each (null: none)
    QStringList m_columns;
    QStringList m_firstOrder;

private:
    // The boxes follow the widths of the columns under them.
    void alignBoxes();
    QList<int> m_boxColumns;
    QSpacerItem* m_indent = nullptr;
    QSpacerItem* m_captionIndent = nullptr;
};
