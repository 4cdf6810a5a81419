/*
 * Collects every text a window can show and checks it against the shipped language table to find
 * texts of the wrong language or raw keys. The table is read once from the resource file and kept
 * for the process; readableTexts() gathers widget and action texts as "class object: text", and
 * foreignTexts() strips that prefix, tries each reading of the text, and matches it against the
 * other language's own texts and against keys.
 */
#include "VisibleTexts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QWidget>

namespace testing {

namespace {

struct Row {
    QString key, turkish, english;
};

const QList<Row>& rows()
{
    // Parsed once on first use; a missing resource aborts the whole test run rather than letting
    // every check pass empty.
    static const QList<Row> all = [] {
        QList<Row> out;
        QFile f(QStringLiteral(":/install/language.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("the shipped language rows are missing");
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The first line is a header and is skipped; carriage returns are dropped, and lines
        // without exactly three columns, such as a trailing empty one, are ignored.
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList cols = QString(lines[i]).remove(QLatin1Char('\r')).split(QLatin1Char('\t'));
            if (cols.size() == 3)
                out.append({cols[0], cols[1], cols[2]});
        }
        return out;
    }();
    return all;
}

// A caption, a tool tip "Undo (Ctrl+Z)" and a label "Look in:" are read as their words.
QStringList readings(QString text)
{
    // Mnemonic ampersands go first: "&Undo (Ctrl+Z)" gives "Undo (Ctrl+Z)" and "Undo"; "Look in:"
    // gives "Look in:" and "Look in".
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    QStringList out{text};
    if (text.endsWith(QLatin1Char(')')) && text.contains(QStringLiteral(" (")))
        out << text.left(text.lastIndexOf(QStringLiteral(" ("))).trimmed();
    if (text.endsWith(QLatin1Char(':')))
        out << text.chopped(1).trimmed();
    return out;
}

} // namespace

QStringList readableTexts(QWidget* root)
{
    QStringList out;
    // Blank texts are skipped; each entry is prefixed with the class and object name for locating
    // it.
    auto add = [&out](const QObject* where, const QString& text) {
        if (!text.trimmed().isEmpty())
            out << QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(where->metaObject()->className()),
                                                  where->objectName(), text);
    };
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(widgets)) {
        if (w->isWindow())
            add(w, w->windowTitle());
        add(w, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(w, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            add(w, group->title());
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(w, combo->itemText(i));
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(w, tabs->tabText(i));
        // Headers are read through their model and only while shown, since hidden headers are not
        // readable.
        if (auto* header = qobject_cast<QHeaderView*>(w); header && !header->isHidden() && header->model())
            for (int i = 0; i < header->count(); ++i)
                add(w, header->model()->headerData(i, header->orientation()).toString());
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            add(w, edit->placeholderText());
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            add(w, spin->prefix());
            add(w, spin->suffix());
        }
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
            add(w, spin->prefix());
            add(w, spin->suffix());
        }
        // A double spin box matches here as well as above, so its special value text is also
        // collected.
        if (auto* box = qobject_cast<QAbstractSpinBox*>(w))
            add(w, box->specialValueText());
        if (auto* menu = qobject_cast<QMenu*>(w))
            add(w, menu->title());
    }
    // Actions owned below root, plus those only attached to its widgets, each taken once.
    QList<QAction*> actions = root->findChildren<QAction*>();
    for (QWidget* w : std::as_const(widgets))
        for (QAction* a : w->actions())
            if (!actions.contains(a))
                actions << a;
    for (QAction* a : std::as_const(actions)) {
        if (a->isSeparator())
            continue;
        add(a, a->text());
        add(a, a->toolTip());
    }
    return out;
}

QSet<QString> shippedOnlyIn(bool english)
{
    QSet<QString> own, other;
    for (const Row& r : rows()) {
        // Texts identical in both languages are set aside here and added to the other set below.
        if (r.english == r.turkish)
            continue;
        (english ? own : other) << r.english;
        (english ? other : own) << r.turkish;
    }
    for (const Row& r : rows()) // a text both languages write (Model, A4) is no one's own
        if (r.english == r.turkish)
            other << r.english;
    QSet<QString> out;
    for (const QString& t : std::as_const(own))
        if (!other.contains(t) && t.size() > 1)
            out << t;
    return out;
}

// The key is matched case-insensitively against each row in order, the first match wins, and a key
// without a row is returned unchanged.
std::function<QString(const QString&)> shippedLookup(bool english)
{
    return [english](const QString& key) {
        for (const Row& r : rows())
            if (r.key.compare(key, Qt::CaseInsensitive) == 0)
                return english ? r.english : r.turkish;
        return key;
    };
}

QStringList foreignTexts(QWidget* root, bool english)
{
    const QSet<QString> foreign = shippedOnlyIn(!english);
    // Only underscored keys that differ from both of their texts count, so a key that is also a
    // real word is not reported.
    QSet<QString> rawKeys; // a key shown as it is: its row was missing when the window asked
    for (const Row& r : rows())
        if (r.key.contains(QLatin1Char('_')) && r.key != r.turkish && r.key != r.english)
            rawKeys << r.key;
    QStringList out;
    for (const QString& shown : readableTexts(root)) {
        // Everything after the first ": " is the shown text, which keeps a text that itself
        // contains ": " whole.
        const QString text = shown.section(QStringLiteral(": "), 1, -1);
        for (const QString& reading : readings(text))
            if (foreign.contains(reading) || rawKeys.contains(reading)) {
                out << shown;
                // Each entry is reported once even when several of its readings match.
                break;
            }
    }
    return out;
}

} // namespace testing
