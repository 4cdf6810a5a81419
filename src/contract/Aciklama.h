#pragma once

#include "SideForm.h"

namespace ui {
class DbMemo;
}

// Free notes on the current contract; Enter starts a new line here.
class TFormMemo : public SideForm {
    Q_OBJECT
public:
    explicit TFormMemo(TFormSozlesme& contractWindow);

    ui::DbMemo* DBMemo1 = nullptr;
};
