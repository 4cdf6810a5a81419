#include "DbEdit.h"

#include "Prompt.h"
#include "db/Field.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace ui {

namespace {
constexpr int kNoLimit = 32767; // QLineEdit's own default
}

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), m_link(this, *this, FieldLink::Kind::Line)
{
    connect(this, &QLineEdit::textChanged, &m_link, &FieldLink::textChanged);
    connect(&m_link, &FieldLink::left, this, &DbEdit::exited);
    // Installed after the link's own filter, so it sees a paste key first: a refused paste must
    // not start editing the row.
    installEventFilter(this);
}

bool DbEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress && inputMask().isEmpty()
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        event->accept();
        pasteChecked();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

void DbEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (inputMask().isEmpty()) {
        // The standard Paste entry carries the paste key after a tab.
        const QString key = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* paste : menu->actions()) {
            if (paste->objectName() != QLatin1String("edit-paste") && !paste->text().endsWith(key))
                continue;
            paste->setObjectName(QStringLiteral("edit-paste"));
            disconnect(paste, &QAction::triggered, nullptr, nullptr);
            connect(paste, &QAction::triggered, this, [this] { pasteChecked(); });
            break;
        }
    }
    menu->popup(event->globalPos());
}

int DbEdit::pastedLength(QString& clip) const
{
    clip = oneLine(clip);
    int from = cursorPosition();
    int to = from;
    if (hasSelectedText()) {
        from = selectionStart();
        to = from + int(selectedText().size());
    }
    const QString before = text().left(from);
    const QString after = text().mid(to);
    // In a box that drops its outer blanks, blanks copied with the text at its ends do not count.
    if (m_trimmed) {
        if (before.trimmed().isEmpty())
            while (clip.startsWith(QLatin1Char(' ')))
                clip.remove(0, 1);
        if (after.trimmed().isEmpty())
            while (clip.endsWith(QLatin1Char(' ')))
                clip.chop(1);
    }
    return int(before.size() + clip.size() + after.size());
}

bool DbEdit::pasteFits(int length)
{
    if (maxLength() >= kNoLimit || length <= maxLength())
        return true;
    QString message = uiText(QStringLiteral("Yapistirilan_Sigmiyor"),
                             QStringLiteral("The pasted text does not fit into this box: it takes at most %1 characters, "
                                            "and with the pasted text it would hold %2. Nothing was pasted."))
                          .arg(maxLength())
                          .arg(length);
    const QString caption = controlCaption(this);
    if (!caption.isEmpty())
        message = caption + QStringLiteral(": ") + message;
    prompts().message(window(), uiText(QStringLiteral("Paste"), QStringLiteral("Paste")), message, Icon::Warning);
    return false;
}

bool DbEdit::pasteChecked()
{
    if (isReadOnly())
        return false;
    const QString copied = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (copied.isEmpty())
        return false;
    QString clip = copied;
    // Checked before editing starts, so a refused paste leaves the row as it was.
    if (!pasteFits(pastedLength(clip)))
        return false;
    const QString shown = text();
    const int from = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selected = int(selectedText().size());
    if (!m_link.beginEdit())
        return false;
    // Starting to edit shows the field again, which drops the selection.
    if (text() == shown) {
        if (selected > 0)
            setSelection(from, selected);
        else
            setCursorPosition(from);
    }
    clip = copied;
    if (!pasteFits(pastedLength(clip)))
        return false;
    insert(clip);
    return true;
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
    const int limit = field && field->size() > 0 ? field->size() : kNoLimit;
    if (inputMask().isEmpty() && maxLength() != limit)
        setMaxLength(limit); // sets the text again, even to the same limit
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
    const QString kept = m_trimmed ? line.trimmed() : line;
    return m_form ? m_form(kept) : kept;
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
