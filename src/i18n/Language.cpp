/*
 * Decides which language the program runs in and applies it. The shipped texts are parsed once
 * from two Qt resource files into function-local statics. The key index built by shippedText
 * points into the list that shippedTexts returns, so that list must stay unchanged for the whole
 * run. readRows finds the key and text columns of Language_Tbl by their names, and
 * writtenInEnglish counts which shipped language those texts match. useLanguage then sets the
 * default locale and Qt's own translator, and keeps its choice in file-level state that
 * usingEnglish and shippedTextInUse read.
 */
#include "Language.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace i18n {

namespace {

// A resource that cannot be opened gives an empty list. Carriage returns are removed before
// splitting, so a file with CRLF line ends leaves no trailing "\r" on its last column.
QStringList resourceLines(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
}

bool g_english = false;
// True once useLanguage has set the default locale itself, so a later call may replace that locale
// again.
bool g_localeIsOurs = false;
// Qt's Turkish translator while it is installed, kept here so that the next useLanguage call can
// remove it.
std::unique_ptr<QTranslator> g_qtTranslator;

} // namespace

const QList<ShippedText>& shippedTexts()
{
    static const QList<ShippedText> rows = [] {
        QList<ShippedText> out;
        const QStringList lines = resourceLines(QStringLiteral(":/install/language.tsv"));
        for (int i = 1; i < lines.size(); ++i) { // the first line names the columns
            const QStringList cols = lines[i].split(QLatin1Char('\t'));
            // Lines with fewer than three tab-separated fields, or with an empty key, are skipped;
            // a trailing empty line is one example.
            if (cols.size() >= 3 && !cols[0].isEmpty())
                out.append({cols[0], cols[1], cols[2]});
        }
        return out;
    }();
    return rows;
}

const ShippedText* shippedText(const QString& key)
{
    // When two keys differ only in letter case, the first in file order wins. The pointers stay
    // valid because they point into a static list that is never modified.
    static const QHash<QString, const ShippedText*> byKey = [] {
        QHash<QString, const ShippedText*> out;
        for (const ShippedText& s : shippedTexts()) {
            if (!out.contains(s.key.toLower()))
                out.insert(s.key.toLower(), &s);
        }
        return out;
    }();
    return byKey.value(key.toLower());
}

const QStringList& upgradeKeys()
{
    static const QStringList keys = [] {
        QStringList out;
        for (const QString& line : resourceLines(QStringLiteral(":/install/language-upgrade.txt"))) {
            const QString key = line.trimmed();
            // Blank lines and lines starting with '#' are skipped. A repeated key, in any letter
            // case, keeps its first spelling.
            if (!key.isEmpty() && !key.startsWith(QLatin1Char('#')) && !out.contains(key, Qt::CaseInsensitive))
                out << key;
        }
        return out;
    }();
    return keys;
}

bool writtenInEnglish(const QList<QPair<QString, QString>>& rows)
{
    int english = 0, turkish = 0;
    for (const auto& [key, text] : rows) {
        const ShippedText* s = shippedText(key);
        // A key that is not shipped, or whose shipped English and Turkish texts are equal, cannot
        // tell the languages apart and is skipped.
        if (!s || s->english == s->turkish)
            continue;
        // Both counts are taken against texts that differ, so a row adds to at most one of them.
        // For example, 5 English and 5 Turkish matches give false: a tie stays Turkish.
        english += text == s->english;
        turkish += text == s->turkish;
    }
    return english > turkish;
}

QList<QPair<QString, QString>> readRows(db::Query& languageQuery)
{
    // Run bare on the query's connection: the data set's buffers and formats cost more than the
    // few hundred rows themselves, and this runs at every start.
    db::Statement all(languageQuery.connection(), QStringLiteral("Select * From Language_Tbl"), languageQuery.name());
    QList<QPair<QString, QString>> rows;
    int key = -1, text = -1;
    bool named = false;
    while (all.step()) {
        // Column positions are looked up once, on the first row, because names are read only after
        // a step. A missing column stays at -1, and every row then gets a null string in its
        // place.
        if (!named) {
            named = true;
            for (int c = 0; c < all.columnCount(); ++c) {
                const QString name = all.columnName(c);
                if (name.compare(QLatin1String("Degisken"), Qt::CaseInsensitive) == 0)
                    key = c;
                else if (name.compare(QLatin1String("Language"), Qt::CaseInsensitive) == 0)
                    text = c;
            }
        }
        rows.append(
            {key < 0 ? QString() : all.value(key).toString(), text < 0 ? QString() : all.value(text).toString()});
    }
    return rows;
}

void useLanguage(bool english)
{
    g_english = english;
    // A locale set on purpose (the desktop's, or a test's) is kept; "C" is no choice at all.
    if (g_localeIsOurs || QLocale().language() == QLocale::C) {
        QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                    : QLocale(QLocale::Turkish, QLocale::Turkey));
        g_localeIsOurs = true;
    }
    // Any translator from an earlier call is removed first, so a switch to English leaves Qt's own
    // texts untranslated.
    if (g_qtTranslator) {
        QCoreApplication::removeTranslator(g_qtTranslator.get());
        g_qtTranslator.reset();
    }
    // Without a QCoreApplication no translator is installed. A translation file that fails to load
    // leaves Qt's texts untranslated, and g_qtTranslator stays empty.
    if (!english && QCoreApplication::instance()) {
        auto t = std::make_unique<QTranslator>();
        if (t->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t.get());
            g_qtTranslator = std::move(t);
        }
    }
}

bool usingEnglish() { return g_english; }

bool useDatabaseLanguage(db::Query& languageQuery)
{
    // A DbError while reading, such as a missing table, leaves false, so the language falls back
    // to Turkish. Other exceptions pass on to the caller.
    bool english = false;
    try {
        english = writtenInEnglish(readRows(languageQuery));
    } catch (const db::DbError&) {
    }
    useLanguage(english);
    return english;
}

QString shippedTextInUse(const QString& key)
{
    const ShippedText* s = shippedText(key);
    // Gives a null string when the key is not shipped.
    return !s ? QString() : g_english ? s->english : s->turkish;
}

} // namespace i18n
