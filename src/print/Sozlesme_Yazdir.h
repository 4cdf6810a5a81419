#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace ctx {
class AppContext;
}

namespace print {
class ContractReport;
}

// The print window: one of the four contract layouts, previewed with the current contract or
// opened in the designer.
class TFormSoz_Yazdir : public QDialog {
    Q_OBJECT
public:
    // `report` holds the template loaded last and the data sets of the contract shown.
    TFormSoz_Yazdir(ctx::AppContext& context, print::ContractReport& report, QWidget* parent = nullptr);

    // A one-column list: the heading is its fixed row 0, the layouts rows 1 to 4.
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* BitBtn10 = nullptr; // preview
    QPushButton* BitBtn12 = nullptr; // design
    QPushButton* BitBtn11 = nullptr; // close

    // Row `row` as the list shows it (0: the heading).
    QString cellText(int row) const;
    // The layout number of the selected row, 1 to 4.
    int selectedLayout() const;
    void selectLayout(int number);
    // Sozlesme<N>.frf in the program's folder.
    QString layoutPath(int number) const;
    // What layout N is, in the office's language ("full contract with the terms", "file
    // missing"); empty for a layout the office made itself.
    QString layoutDescription(int number);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void BitBtn10Click();
    void BitBtn12Click();
    void BitBtn11Click();
    void StringGrid1DblClick();
    // Steps shared by preview and design: the chosen layout into the report, or the message
    // with its path when it is missing. False when the file could not be read (shown).
    bool loadChosen();

    ctx::AppContext& m_context;
    print::ContractReport& m_report;
};
