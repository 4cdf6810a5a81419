#include "DateEdit.h"

#include "FieldLink.h"
#include "Prompt.h"
#include "db/DbError.h"
#include "db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace ui {

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent), m_picker(this)
{
    connect(this, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    connect(&m_picker, &DatePicker::picked, this, &DateEdit::apply);
}

QDate DateEdit::date() const
{
    if (m_modified) {
        try {
            return m_picker.typedDate();
        } catch (const db::DbError&) {
            // Not yet a date: the last one stands.
        }
    }
    return m_date;
}

void DateEdit::setDate(const QDate& date) { apply(date); }

void DateEdit::setButtonTexts(const QString& today, const QString& clear) { m_picker.setButtonTexts(today, clear); }

void DateEdit::apply(const QDate& date)
{
    const QDate value = db::isZeroDate(date) ? QDate() : date;
    m_modified = false;
    m_picker.showDate(value);
    if (value == m_date)
        return;
    m_date = value;
    emit dateChanged(m_date);
}

bool DateEdit::commit()
{
    if (!m_modified)
        return true;
    try {
        apply(m_picker.typedDate());
        return true;
    } catch (const db::DbError& e) {
        prompts().error(window(), e.message());
        refocusLater(this);
        return false;
    }
}

bool DateEdit::event(QEvent* event)
{
    // Escape restores the date first; a window's Escape shortcut must not take it.
    if (event->type() == QEvent::ShortcutOverride && m_modified
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    if (!isMereDeactivation(event->reason()))
        commit();
    QLineEdit::focusOutEvent(event);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_modified) {
        apply(m_date);
        event->accept();
        return;
    }
    // Enter takes the typed date before the window acts on it; a text that is no date stops it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !commit()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
