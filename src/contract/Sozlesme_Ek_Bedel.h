#pragma once

#include <QDialog>

class QPushButton;
class TFormSozlesme;

namespace ui {
class DbComboBox;
class DbEdit;
} // namespace ui

// The extra charges of the current contract: five rows of charge mode, description and amount,
// and their running total. Edits the contract directly; computes nothing itself.
class TFormEk_Bedeller : public QDialog {
    Q_OBJECT
public:
    explicit TFormEk_Bedeller(TFormSozlesme& contractWindow);

    // Closing by any way (Escape too) writes what the box being typed in holds; a refused text
    // keeps the window open.
    void done(int result) override;

    ui::DbComboBox* DBComboBox1 = nullptr;
    ui::DbComboBox* DBComboBox2 = nullptr;
    ui::DbComboBox* DBComboBox3 = nullptr;
    ui::DbComboBox* DBComboBox4 = nullptr;
    ui::DbComboBox* DBComboBox5 = nullptr;
    ui::DbEdit* DBEdit1 = nullptr;
    ui::DbEdit* DBEdit2 = nullptr;
    ui::DbEdit* DBEdit3 = nullptr;
    ui::DbEdit* DBEdit4 = nullptr;
    ui::DbEdit* DBEdit5 = nullptr;
    ui::DbEdit* DBEdit6 = nullptr;
    ui::DbEdit* DBEdit7 = nullptr;
    ui::DbEdit* DBEdit8 = nullptr;
    ui::DbEdit* DBEdit10 = nullptr;
    ui::DbEdit* DBEdit11 = nullptr;
    ui::DbEdit* DBEdit9 = nullptr;
    QPushButton* BitBtn1 = nullptr;

private:
    void FormCreate();

    TFormSozlesme& m_contract;
};
