#include "DbEdit.h"

#include "db/Field.h"

#include <algorithm>

namespace ui {

namespace {
constexpr int kNoLimit = 32767; // QLineEdit's own default
}

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), m_link(this, *this, FieldLink::Kind::Line)
{
    connect(this, &QLineEdit::textChanged, &m_link, &FieldLink::textChanged);
    connect(&m_link, &FieldLink::left, this, &DbEdit::exited);
}

void DbEdit::bind(db::DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }

void DbEdit::setTint(const QColor& color)
{
    m_tint = color;
    applyTint(this, color);
}

QString DbEdit::textOf(const db::Field& field, bool editing) const
{
    return editing ? field.editText() : field.displayText();
}

void DbEdit::showField(const db::Field* field, bool editing)
{
    // A box that held nothing or was wholly selected stays selected: typing then replaces it.
    // Otherwise a box showing the same text keeps its cursor, so the key that started editing
    // lands where the user put it.
    const QString before = displayText();
    const int cursor = cursorPosition();
    const bool replaceAll = std::none_of(before.cbegin(), before.cend(), [](QChar c) { return c.isLetterOrNumber(); })
                            || selectedText() == text();
    if (inputMask().isEmpty())
        setMaxLength(field && field->size() > 0 ? field->size() : kNoLimit);
    setText(field ? textOf(*field, editing) : QString());
    if (!hasFocus())
        return;
    if (replaceAll)
        selectAll();
    else if (displayText() == before)
        setCursorPosition(cursor);
}

QString DbEdit::pendingText() const { return text(); }

} // namespace ui
