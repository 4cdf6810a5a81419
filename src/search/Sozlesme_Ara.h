#pragma once

#include "SearchForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ui {
class DateEdit;
}

// Past contracts, newest first, narrowed to those leaving or coming back within a date range,
// to one plate, to a contract number and to a renter's name; the chosen one is loaded into the
// contract window. A number typed and Enter opens that contract at once; "Who had it?" finds the
// contract that had a car at a given minute and closes this window with it chosen.
class TFormSozlesme_Ara : public SearchForm {
    Q_OBJECT
public:
    explicit TFormSozlesme_Ara(ctx::AppContext& context, QWidget* parent = nullptr);

    // The search: rebuilt from the filters each time.
    void BitBtn3Click();
    // The search as the clerk runs it (Filtre, Enter in a filter): then on into the list.
    void runFilter(QWidget* from);
    // Enter in the number box: the contract of that number is chosen and the window closes;
    // a number no contract has is said, and the window stays.
    void openNumber();
    // "Who had it?": its chosen contract becomes this window's choice.
    void whoHadIt();
    // The contract chosen (a row of the list, a number typed, or who had a car); 0 for none.
    qint64 chosenContract() const;

    db::Query& ADOQuerySozlesme_Ara = m_list;
    QCheckBox* CheckBox1 = nullptr;
    ui::DateEdit* dxDateEdit1 = nullptr;
    ui::DateEdit* dxDateEdit2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLineEdit* numberBox = nullptr; // EditNo
    QLineEdit* renterBox = nullptr; // EditKiralayan
    QPushButton* whoHadItButton = nullptr; // ButtonKim

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
    qint64 m_directChoice = 0; // chosen by number or by who had a car, not from the list
};
