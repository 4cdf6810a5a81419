#pragma once

#include "FieldLink.h"

#include <QColor>
#include <QLineEdit>
#include <functional>

namespace ui {

// A one-line box bound to a field: shows the display format ("#.0,0", "hh:mm") unless focused,
// the plain value while focused; starts editing on the first change and writes on leaving.
// A paste (keys or context menu) that would not fit the column is refused whole, with a message,
// rather than cut short where the clerk may not see it.
class DbEdit : public QLineEdit, protected FieldEditor {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    QString fieldName() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }
    // Typed text not yet written into the field.
    bool hasPendingText() const { return m_link.isModified(); }

    // Background of computed fields (see computedTint()); such a box leaves the Tab order but can
    // still be clicked into. An invalid colour restores the normal box.
    void setTint(const QColor& color);
    QColor tint() const { return m_tint; }

    // Drops leading and trailing blanks before the field is written (identity numbers, plates:
    // a blank copied with the number must not hide the history).
    void setTrimmed(bool on) { m_trimmed = on; }
    // The form the field is written in (a plate's stored form), applied to the typed text.
    void setTextForm(std::function<QString(const QString&)> form) { m_form = std::move(form); }

    // Pastes the clipboard's text in place of the selection, as one line; a text that would not
    // fit is refused with a message and the box stays as it was. False when nothing was pasted.
    bool pasteChecked();

signals:
    // The focus left the box after its text was written (the rules that follow a field run here).
    void exited();

protected:
    // The text shown for `field` (editing: while focused).
    virtual QString textOf(const db::Field& field, bool editing) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    void showField(const db::Field* field, bool editing) override;
    QString pendingText() const override;
    bool isReadOnlyEditor() const override { return isReadOnly(); }

    FieldLink& link() { return m_link; }

private:
    // The length the box would hold with `clip` pasted over the selection; `clip` becomes what
    // would be inserted.
    int pastedLength(QString& clip) const;
    // True when that length fits the column; otherwise says so.
    bool pasteFits(int length);

    FieldLink m_link;
    QColor m_tint;
    bool m_trimmed = false;
    std::function<QString(const QString&)> m_form;
};

// One line of text as a one-line box stores it: a pasted spreadsheet cell's line break or tab
// never reaches the column ("111\n" -> "111"; breaks inside become a blank).
QString oneLine(const QString& text);

} // namespace ui
