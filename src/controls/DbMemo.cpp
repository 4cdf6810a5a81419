/*
 * Binds a several-line plain-text editor to a field through a FieldLink of the Lines kind, and
 * keeps typed and pasted text within the column's size. showField records that size as the limit
 * and replaces the text only when it differs. room works out what can still go in place of the
 * selection, and keyPressEvent and insertFromMimeData refuse or cut input by it.
 */
#include "DbMemo.h"

#include "db/Field.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace ui {

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(this, *this, FieldLink::Kind::Lines)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, &m_link, &FieldLink::textChanged);
}

bool DbMemo::event(QEvent* event)
{
    // The frame as a one-line box draws it, with the focus shown: the frame of a scroll area
    // never shows where the typing goes.
    if (event->type() == QEvent::Paint && frameShape() != QFrame::NoFrame) {
        QPainter painter(this);
        QStyleOptionFrame option;
        option.initFrom(this);
        option.lineWidth = frameWidth();
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_FrameLineEdit, &option, &painter, this);
        return true;
    }
    return QPlainTextEdit::event(event);
}

void DbMemo::bind(db::DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }

void DbMemo::setTint(const QColor& color)
{
    m_tint = color;
    applyTint(this, color);
}

void DbMemo::showField(const db::Field* field, bool editing)
{
    // No field, or a size of zero or less, means no limit.
    m_maxLength = field && field->size() > 0 ? field->size() : 0;
    const QString text = field ? (editing ? field->editText() : field->displayText()) : QString();
    // Setting the same text again would reset the cursor and undo steps on a refresh that changes
    // nothing.
    if (text != toPlainText())
        setPlainText(text);
}

int DbMemo::room() const
{
    if (m_maxLength <= 0)
        return -1;
    const int selected = static_cast<int>(textCursor().selectedText().size());
    // The selection is replaced, so it counts as free: a limit of 10 with 8 characters and 3
    // selected leaves 5.
    return std::max(0, m_maxLength - static_cast<int>(toPlainText().size()) + selected);
}

void DbMemo::keyPressEvent(QKeyEvent* event)
{
    const bool inserts = !isReadOnly() && changesText(event, true) && !event->text().isEmpty()
                         && event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete;
    const int left = room();
    // Typed text that does not fit whole is swallowed; Backspace and Delete always pass, since
    // they never add characters.
    if (inserts && left >= 0 && left < event->text().size()) {
        event->accept(); // the column is full
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::insertFromMimeData(const QMimeData* source)
{
    const int left = room();
    if (left < 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData cut;
    // A paste is cut to what fits: with 2 left, "abcde" inserts "ab"; with 0 left nothing goes in.
    cut.setText(source->text().left(left));
    QPlainTextEdit::insertFromMimeData(&cut);
}

} // namespace ui
