#pragma once

#include "db/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QColor;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace db {
class Field;
}

namespace ui {

// What a data-aware control offers the link that binds it to a field.
class FieldEditor {
public:
    virtual ~FieldEditor() = default;
    // Shows the field (null: no such field), as edited while `editing`, else as displayed.
    virtual void showField(const db::Field* field, bool editing) = 0;
    // The user's text as the field reads it; throws db::DbError when the control itself can
    // tell that the text cannot be read (a half-typed date).
    virtual QString pendingText() const = 0;
    // The control's own read-only switch: such a control never starts editing.
    virtual bool isReadOnlyEditor() const = 0;
};

// Binds one control to a field of a DataSource by field name. The Field is looked up on every
// use, so a reopened query never leaves the control holding a stale one. Starts editing on the
// first change (auto-edit), keeps what the user typed until the control loses focus, then
// writes it; refused text is reported and the focus goes back to the control.
class FieldLink : public QObject, public db::DataLink {
    Q_OBJECT
public:
    enum class Kind {
        Line,      // one line of text: typed keys start editing, Escape restores
        Lines,     // several lines: Enter inserts a line too
        Choice,    // a choice written at once (list, calendar): keys are left to the control
    };

    FieldLink(QWidget* control, FieldEditor& editor, Kind kind);
    ~FieldLink() override;

    void bind(db::DataSource* source, const QString& fieldName);
    db::DataSource* dataSource() const { return m_source; }
    QString fieldName() const { return m_fieldName; }
    db::Field* field() const;

    // Whether Escape throws away what was typed since the control took the focus (on by
    // default; a page of formatted text is too much to lose to one key).
    void setEscapeReverts(bool on) { m_escapeReverts = on; }

    // True while the control holds text the user changed and has not yet written.
    bool isModified() const { return m_modified; }

    // Makes the data set editable for a change the user is about to make; false refuses it.
    bool beginEdit();
    // The control's text changed; a change the user made marks it pending (or is undone when
    // the data set cannot be edited).
    void textChanged();
    // The user chose a value (list item, calendar day): `apply` shows it, and it is written at once.
    bool choose(const std::function<void()>& apply);
    // Writes pending text; a refusal is shown and the focus goes back. False when refused.
    bool commit();
    // Drops pending text and shows the field again.
    void revert();
    // Shows the field, unless the user's pending text must be kept.
    void refresh();

    // db::DataLink: writes pending text before a store; a refusal propagates (the store stops).
    void updateRecord() override;

    // The link of a bound control (null for any other widget).
    static FieldLink* of(const QWidget* control);

signals:
    // The focus left the control and what was typed is written (or nothing was typed).
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void unbind();
    void show();
    void write();
    bool keyPress(QKeyEvent* event);

    QWidget* m_control;
    FieldEditor& m_editor;
    Kind m_kind;
    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
    bool m_loading = false;
    bool m_committing = false;
    bool m_escapeReverts = true;
    QList<QMetaObject::Connection> m_connections;
};

// True when the key would change the text of an editor (typing, deleting, pasting, cutting,
// undo); navigation keys never do. `multiLine`: Enter inserts a line.
bool changesText(const QKeyEvent* event, bool multiLine);

// Background of computed fields, which the Tab key passes by.
QColor computedTint();
// Paints the control's background in `color` and takes it out of the Tab order (it can still be
// clicked into); an invalid colour restores the normal look and Tab stop.
void applyTint(QWidget* control, const QColor& color);

// True when losing the focus for `reason` is not leaving the control: a popup (context menu,
// calendar) opened, or the window lost the activation (the clerk switched to another program, or
// a message box came up); the control keeps what was typed until the focus really moves.
bool isMereDeactivation(Qt::FocusReason reason);

// What the user calls a control: its accessible name, else the text of the label it is the buddy
// of ("Ehliyet Ver. Yeri"); empty when neither says.
QString controlCaption(const QWidget* control);

// Leaves the control that has the focus in `window`, as moving to another control would: its
// typed text is written and its leaving rules run (a window closing, a command run by its key).
// False when the text was refused (shown; the control takes the focus back and keeps it).
bool leaveFocusedControl(QWidget* window);

// Puts the focus back into `control` once the current focus change has finished.
void refocusLater(QWidget* control);

// A masked box (date, time) that holds nothing yet gets its cursor at the start whenever it takes
// the focus, however it took it, so the first digit typed lands in the first blank.
void startEmptyMaskAtFront(QLineEdit* box);

} // namespace ui
