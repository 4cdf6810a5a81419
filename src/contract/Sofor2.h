#pragma once

#include "SideForm.h"

namespace ui {
class DbDateEdit;
class DbEdit;
} // namespace ui

// The second driver of the current contract; the driver's number fills the rest from history.
class TFormSofor2 : public SideForm {
    Q_OBJECT
public:
    explicit TFormSofor2(TFormSozlesme& contractWindow);

    ui::DbEdit* DBEdit6 = nullptr;
    ui::DbEdit* DBEdit4 = nullptr;
    ui::DbEdit* DBEdit5 = nullptr;
    ui::DbDateEdit* dxDBDateEdit1 = nullptr;
    ui::DbEdit* DBEdit8 = nullptr;
    ui::DbEdit* DBEdit9 = nullptr;
    ui::DbDateEdit* dxDBDateEdit2 = nullptr;
    ui::DbDateEdit* dxDBDateEdit5 = nullptr;
};
