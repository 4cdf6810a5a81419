#pragma once

#include "FieldLink.h"

#include <QTextEdit>

namespace ui {

// Formatted text bound to a field that holds it as rich text (RTF). Stored text that is not
// rich text shows as plain text. Rich text that cannot be read whole (damaged, or with parts the
// reader leaves out) shows exactly as it is stored, as plain text, and cannot be edited: writing
// back what was read would replace the stored text with less.
// Pasted formatted text keeps its formatting (rich text and HTML from other programs).
// Like a memo, Tab leaves it and Enter starts a new paragraph; what was typed is written when
// the focus leaves it or the row is stored. Escape never throws typed text away.
class DbRichEdit : public QTextEdit, protected FieldEditor {
    Q_OBJECT
public:
    explicit DbRichEdit(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    QString fieldName() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }
    bool hasPendingText() const { return m_link.isModified(); }

    // What the reader left out or repaired when the stored text was shown; empty when all of
    // it was read.
    QString readWarning() const { return m_warning; }
    // True while the stored text could not be read whole: it is shown as stored, read-only.
    bool isUnreadable() const { return m_unreadable; }

    // Formatting of the selection (or of what is typed next), as the formatting bar sets it.
    // Each change starts editing the row first; false when it cannot be edited.
    bool mergeFormat(const QTextCharFormat& format);
    bool setAlignment(Qt::Alignment alignment);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

    void showField(const db::Field* field, bool editing) override;
    QString pendingText() const override;
    bool isReadOnlyEditor() const override { return isReadOnly(); }

private:
    static QString richTextMime(const QMimeData* source);

    FieldLink m_link;
    // The stored text the editor shows (or has just written): showing it again would only
    // lose the cursor, the selection and the undo steps.
    mutable QString m_shown;
    QString m_warning;
    bool m_unreadable = false;
    // The editor was made read-only here (and not by its window), so a readable text unlocks it.
    bool m_lockedHere = false;
};

} // namespace ui
