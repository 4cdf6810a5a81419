#pragma once

#include "SearchForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ui {
class DateEdit;
}

// Past contracts, newest first, narrowed to those leaving or coming back within a date range
// and to one plate; the chosen one is loaded into the contract window.
class TFormSozlesme_Ara : public SearchForm {
    Q_OBJECT
public:
    explicit TFormSozlesme_Ara(ctx::AppContext& context, QWidget* parent = nullptr);

    // The search: rebuilt from the filters each time.
    void BitBtn3Click();
    // The search as the clerk runs it (Filtre, Enter in a filter): then on into the list.
    void runFilter(QWidget* from);

    db::Query& ADOQuerySozlesme_Ara = m_list;
    QCheckBox* CheckBox1 = nullptr;
    ui::DateEdit* dxDateEdit1 = nullptr;
    ui::DateEdit* dxDateEdit2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};
