#include "DbDateEdit.h"

#include "db/Field.h"

namespace ui {

DbDateEdit::DbDateEdit(QWidget* parent) : DbEdit(parent), m_picker(this)
{
    connect(&m_picker, &DatePicker::picked, this,
            [this](const QDate& date) { link().choose([&] { m_picker.showDate(date); }); });
}

void DbDateEdit::setButtonTexts(const QString& today, const QString& clear)
{
    m_picker.setButtonTexts(today, clear);
}

QString DbDateEdit::textOf(const db::Field& field, bool) const { return m_picker.text(field.asDate()); }

QString DbDateEdit::pendingText() const
{
    // The field reads the box's form back; an empty box empties it.
    return m_picker.text(m_picker.typedDate());
}

} // namespace ui
