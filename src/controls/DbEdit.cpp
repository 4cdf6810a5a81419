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

QString DbEdit::pendingText() const
{
    const QString line = oneLine(text());
    return m_trimmed ? line.trimmed() : line;
}

QString oneLine(const QString& text)
{
    auto isBreak = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar(0x2028)
               || c == QChar(0x2029);
    };
    if (std::none_of(text.begin(), text.end(), isBreak))
        return text;
    int from = 0;
    int to = int(text.size());
    while (from < to && (isBreak(text.at(from)) || text.at(from) == QLatin1Char(' ')))
        ++from;
    while (to > from && (isBreak(text.at(to - 1)) || text.at(to - 1) == QLatin1Char(' ')))
        --to;
    QString out;
    out.reserve(to - from);
    for (int i = from; i < to; ++i) {
        if (!isBreak(text.at(i)))
            out += text.at(i);
        else if (!out.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
    }
    return out;
}

} // namespace ui
