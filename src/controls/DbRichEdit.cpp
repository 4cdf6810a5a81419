#include "DbRichEdit.h"

#include "db/Field.h"
#include "text/RtfReader.h"
#include "text/RtfWriter.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace ui {

DbRichEdit::DbRichEdit(QWidget* parent) : QTextEdit(parent), m_link(this, *this, FieldLink::Kind::Lines)
{
    setTabChangesFocus(true);
    setAcceptRichText(true);
    m_link.setEscapeReverts(false);
    // New text starts in a size that reads well on screen and on the printed terms page; stored
    // text keeps the sizes it carries.
    QFont base = document()->defaultFont();
    base.setPointSizeF(10);
    document()->setDefaultFont(base);
    connect(this, &QTextEdit::textChanged, &m_link, &FieldLink::textChanged);
}

void DbRichEdit::bind(db::DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }

void DbRichEdit::showField(const db::Field* field, bool /*editing*/)
{
    const QString stored = field && field->dataSet().isActive() && !field->dataSet().isEmpty() ? field->asString()
                                                                                              : QString();
    if (stored == m_shown && !document()->isModified())
        return;
    m_shown = stored;
    m_warning.clear();
    m_unreadable = false;
    if (stored.isEmpty()) {
        clear();
    } else {
        const QByteArray bytes = stored.toUtf8();
        // Any repair or omission counts: the text shown would be written back without it.
        m_unreadable = !text::RtfReader::toDocument(bytes, document(), &m_warning)
                       || (text::RtfReader::isRtf(bytes) && !m_warning.isEmpty());
        if (m_unreadable) {
            if (m_warning.isEmpty())
                m_warning = QStringLiteral("The stored text could not be read as rich text.");
            setPlainText(stored);
        }
    }
    if (m_unreadable && !isReadOnly()) {
        setReadOnly(true);
        m_lockedHere = true;
    } else if (!m_unreadable && m_lockedHere) {
        setReadOnly(false);
        m_lockedHere = false;
    }
    document()->setModified(false);
    document()->clearUndoRedoStacks();
    moveCursor(QTextCursor::Start);
}

QString DbRichEdit::pendingText() const
{
    // Text that could not be read goes back exactly as it came.
    if (m_unreadable) {
        document()->setModified(false);
        return m_shown;
    }
    // Rich text is plain ASCII: Turkish letters are written as escapes.
    m_shown = QString::fromLatin1(text::RtfWriter::fromDocument(*document()));
    document()->setModified(false);
    return m_shown;
}

bool DbRichEdit::mergeFormat(const QTextCharFormat& format)
{
    if (isReadOnly() || !m_link.beginEdit())
        return false;
    mergeCurrentCharFormat(format);
    return true;
}

bool DbRichEdit::setAlignment(Qt::Alignment alignment)
{
    if (isReadOnly() || !m_link.beginEdit())
        return false;
    QTextEdit::setAlignment(alignment);
    return true;
}

QString DbRichEdit::richTextMime(const QMimeData* source)
{
    for (const char* type : {"text/rtf", "application/rtf", "text/richtext"}) {
        if (source->hasFormat(QLatin1String(type)))
            return QLatin1String(type);
    }
    return QString();
}

bool DbRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return !richTextMime(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
}

void DbRichEdit::insertFromMimeData(const QMimeData* source)
{
    // Rich text first: it is the form the articles are kept in, so what was pasted is what is
    // stored. HTML and plain text are the editor's own business.
    const QString rtf = richTextMime(source);
    if (!rtf.isEmpty()) {
        QTextDocument pasted;
        pasted.setDefaultFont(document()->defaultFont());
        if (text::RtfReader::toDocument(source->data(rtf), &pasted) && !pasted.isEmpty()) {
            textCursor().insertFragment(QTextDocumentFragment(&pasted));
            ensureCursorVisible();
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

} // namespace ui
