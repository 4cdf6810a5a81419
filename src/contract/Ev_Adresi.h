#pragma once

#include "SideForm.h"

namespace ui {
class DbEdit;
class DbMemo;
} // namespace ui

// The renter's other address and telephone, and passport number and country.
class TFormEv_Adresi : public SideForm {
    Q_OBJECT
public:
    explicit TFormEv_Adresi(TFormSozlesme& contractWindow);

    ui::DbEdit* DBEdit7 = nullptr;
    ui::DbMemo* DBMemo1 = nullptr;
    ui::DbEdit* DBEdit2 = nullptr;
    ui::DbEdit* DBEdit3 = nullptr;
};
