#pragma once

#include "DatePicker.h"
#include "DbEdit.h"

namespace ui {

// A date box bound to a field: the date box of DateEdit writing through the field. An empty box
// empties the field (the zero date is stored as empty).
class DbDateEdit : public DbEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);

    void setButtonTexts(const QString& today, const QString& clear);
    void showPopup() { m_picker.showPopup(); }
    bool isPopupVisible() const { return m_picker.isPopupVisible(); }

protected:
    QString textOf(const db::Field& field, bool editing) const override;
    QString pendingText() const override;

private:
    DatePicker m_picker;
};

} // namespace ui
