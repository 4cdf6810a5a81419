#pragma once

#include <QDialog>

class QPushButton;
class TFormSozlesme;

namespace ui {
class DbGrid;
}

// The accessories of the current contract: one row per item with a tick for handed out and one
// for brought back. Rows are stored one by one as they are left, and as the window closes by
// any way, Escape included.
class TFormAksesuarlar : public QDialog {
    Q_OBJECT
public:
    explicit TFormAksesuarlar(TFormSozlesme& contractWindow);

    ui::DbGrid* dxDBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void done(int result) override;

private:
    TFormSozlesme& m_contract;
};
