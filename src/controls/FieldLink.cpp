#include "FieldLink.h"

#include "Guard.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QColor>
#include <QScopeGuard>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {

bool holdsNothing(const QLineEdit* box)
{
    const QString text = box->text();
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

class EmptyMaskStart : public QObject {
public:
    explicit EmptyMaskStart(QLineEdit* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusIn && holdsNothing(m_box)) {
            // After the click or the focus change has placed the cursor.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_box->hasFocus() && holdsNothing(m_box))
                        m_box->setCursorPosition(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QLineEdit* m_box;
};

} // namespace

namespace {
QHash<const QWidget*, FieldLink*>& links()
{
    static QHash<const QWidget*, FieldLink*> all;
    return all;
}
} // namespace

FieldLink::FieldLink(QWidget* control, FieldEditor& editor, Kind kind)
    : m_control(control), m_editor(editor), m_kind(kind)
{
    m_control->installEventFilter(this);
    links().insert(control, this);
}

FieldLink::~FieldLink()
{
    links().remove(m_control);
    unbind();
}

FieldLink* FieldLink::of(const QWidget* control) { return links().value(control); }

bool leaveFocusedControl(QWidget* window)
{
    QWidget* focused = window ? window->focusWidget() : nullptr;
    if (!focused)
        return true;
    focused->clearFocus();
    for (QWidget* w = focused; w && w != window; w = w->parentWidget()) {
        if (const FieldLink* link = FieldLink::of(w); link && link->isModified())
            return false;
    }
    return true;
}

void FieldLink::unbind()
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_source)
        m_source->removeLink(this);
    m_source = nullptr;
}

void FieldLink::bind(db::DataSource* source, const QString& fieldName)
{
    unbind();
    m_source = source;
    m_fieldName = fieldName;
    m_modified = false;
    if (source) {
        m_connections << connect(source, &db::DataSource::dataChanged, this, [this](db::Field* changed) {
            if (!changed || changed == field())
                refresh();
        });
        m_connections << connect(source, &db::DataSource::stateChanged, this, &FieldLink::refresh);
        source->addLink(this);
    }
    show();
}

db::Field* FieldLink::field() const
{
    if (!m_source || !m_source->dataSet() || m_fieldName.isEmpty())
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

bool FieldLink::beginEdit()
{
    const db::Field* f = field();
    if (!f || !f->isWritable() || !m_source)
        return false;
    if (f->dataSet().isEditing())
        return true;
    bool editing = false;
    // Starting may append a row whose defaults fail: that is reported, and the key refused.
    guarded(m_control->window(), [&] { editing = m_source->beginUserEdit(); });
    return editing;
}

void FieldLink::textChanged()
{
    if (m_loading || m_modified)
        return;
    // Mark first: a row appended by auto-edit must not replace what the user just put here.
    m_modified = true;
    if (!beginEdit()) {
        m_modified = false;
        // Undo the change once the control has finished making it.
        QMetaObject::invokeMethod(this, &FieldLink::show, Qt::QueuedConnection);
    }
}

bool FieldLink::choose(const std::function<void()>& apply)
{
    if (!beginEdit()) {
        refresh();
        return false;
    }
    m_loading = true;
    apply();
    m_loading = false;
    m_modified = true;
    return commit();
}

bool FieldLink::commit()
{
    // The refusal's own message box must not make the control "leave" again.
    if (!m_modified || m_committing)
        return true;
    m_committing = true;
    const auto done = qScopeGuard([this] { m_committing = false; });
    const bool written = guarded(m_control->window(), [this] { write(); });
    if (!written)
        refocusLater(m_control);
    return written;
}

void FieldLink::revert()
{
    m_modified = false;
    show();
}

void FieldLink::refresh()
{
    if (m_modified) {
        const db::Field* f = field();
        if (f && f->dataSet().isEditing())
            return; // the user's text wins until it is written
        m_modified = false; // the edit was cancelled or the data set closed
    }
    show();
}

void FieldLink::updateRecord()
{
    if (!m_modified)
        return;
    try {
        write();
    } catch (...) {
        refocusLater(m_control);
        throw;
    }
}

void FieldLink::show()
{
    m_loading = true;
    try {
        m_editor.showField(field(), m_control->hasFocus());
    } catch (const db::DbError&) {
        // A stored value this control cannot show (garbage in a date column) shows as empty.
        m_editor.showField(nullptr, m_control->hasFocus());
    }
    m_loading = false;
}

void FieldLink::write()
{
    db::Field* f = field();
    if (!f || (!f->dataSet().isEditing() && !(m_source && m_source->beginUserEdit()))) {
        m_modified = false;
        show();
        return;
    }
    try {
        f->setAsString(m_editor.pendingText());
    } catch (db::DbError& e) {
        // A refused value names the box it was typed in, never the column behind it.
        if (e.reason() != db::DbError::Reason::Engine && e.subject().isEmpty())
            e.setSubject(controlCaption(m_control));
        throw;
    }
    m_modified = false;
    show();
}

bool FieldLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (!m_modified)
            show(); // the plain edit text, before the control selects it
        break;
    case QEvent::FocusOut:
        // A context menu or the calendar opening is not leaving the control, nor is switching to
        // another program: the clerk comes back to the half-typed text.
        if (!isMereDeactivation(static_cast<QFocusEvent*>(event)->reason())) {
            const bool written = commit();
            if (!m_modified)
                show();
            if (written)
                emit left();
        }
        break;
    case QEvent::ShortcutOverride: {
        // Escape restores the field first; a window's Escape shortcut must not take it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_kind != Kind::Choice && m_escapeReverts && m_modified && key->key() == Qt::Key_Escape) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent*>(event));
    default:
        break;
    }
    return false;
}

bool FieldLink::keyPress(QKeyEvent* event)
{
    if (m_kind == Kind::Choice)
        return false;
    if (event->key() == Qt::Key_Escape && m_escapeReverts && m_modified) {
        revert();
        event->accept();
        return true;
    }
    if (m_editor.isReadOnlyEditor() || !changesText(event, m_kind == Kind::Lines))
        return false;
    if (beginEdit())
        return false;
    event->accept(); // refused: the control behaves as read-only
    return true;
}

bool changesText(const QKeyEvent* event, bool multiLine)
{
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Paste,           QKeySequence::Cut,
        QKeySequence::Delete,          QKeySequence::Backspace,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
        QKeySequence::Undo,            QKeySequence::Redo,
    };
    for (QKeySequence::StandardKey key : editing) {
        if (event->matches(key))
            return true;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return multiLine;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // Ctrl with a letter is a command; Ctrl+Alt (AltGr) types a character.
    const Qt::KeyboardModifiers mods = event->modifiers();
    return !(mods & (Qt::ControlModifier | Qt::MetaModifier)) || (mods & Qt::AltModifier);
}

QColor computedTint() { return QColor(249, 240, 134); }

void applyTint(QWidget* control, const QColor& color)
{
    if (color.isValid()) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::Base, color);
        control->setPalette(palette);
        control->setFocusPolicy(Qt::ClickFocus);
    } else {
        control->setPalette(QPalette());
        control->setFocusPolicy(Qt::StrongFocus);
    }
}

void startEmptyMaskAtFront(QLineEdit* box) { new EmptyMaskStart(box); }

bool isMereDeactivation(Qt::FocusReason reason)
{
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

QString controlCaption(const QWidget* control)
{
    QString caption = control->accessibleName();
    if (caption.isEmpty()) {
        for (const QLabel* label : control->window()->findChildren<QLabel*>()) {
            if (label->buddy() == control) {
                caption = label->text();
                break;
            }
        }
    }
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

void refocusLater(QWidget* control)
{
    QMetaObject::invokeMethod(
        control, [control] { control->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

} // namespace ui
