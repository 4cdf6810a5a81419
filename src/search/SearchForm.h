#pragma once

#include "db/DataSource.h"
#include "db/Query.h"

#include <QDialog>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TFormSozlesme;

namespace ui {
class DbGrid;
struct GridColumn;
} // namespace ui

// Common frame of the search windows: boxes to search with, the list, OK and Cancel. The
// keyboard alone does it all: Down goes from a box into the list, the arrows move in it, Enter
// chooses, Escape cancels.
class SearchForm : public QDialog {
    Q_OBJECT
public:
    // The list the window leaves positioned on the chosen row.
    db::Query& list() { return m_list; }
    // True when the window closed with a row chosen (OK on an empty list chooses nothing).
    bool hasChoice() const { return result() == QDialog::Accepted && m_list.isActive() && !m_list.isEmpty(); }

    ui::DbGrid* dxDBGrid1 = nullptr;

protected:
    SearchForm(TFormSozlesme& contractWindow, const char* objectName, const char* captionKey, const char* queryName);

    // Builds the list with its columns under `top` (the boxes above it) and the buttons below.
    void buildList(QLayout* top, const QList<ui::GridColumn>& columns, bool groupPanel);
    // Down in a search box goes into the list.
    void watchSearchBox(QWidget* box);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QVBoxLayout* mainLayout() const { return m_box; }

    TFormSozlesme& m_contract;
    db::Query m_list;
    db::DataSource m_source;

private:
    QVBoxLayout* m_box;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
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
        const char* name;   // Edit1, Edit2, ...
        const char* column; // the column it searches
        int width;          // pixels, the same as its list column
    };
    PrefixSearchForm(TFormSozlesme& contractWindow, const char* objectName, const char* captionKey,
                     const char* queryName, const QStringList& columns);
    // Lays out the boxes over the list; call from the constructor of the concrete window.
    void buildPrefixSearch(const QList<Box>& boxes, const QList<ui::GridColumn>& gridColumns);
    // Translation and the first, unsorted list.
    void FormCreate();

    QList<QLineEdit*> m_boxes;
    QStringList m_columns;
};
