#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db {
class Query;
}

namespace i18n {

// The shipped translation rows (key, Turkish, English) of install/language.tsv.
struct ShippedText {
    QString key, turkish, english;
};
const QList<ShippedText>& shippedTexts();
// The shipped row of `key` (letter case ignored); null when there is none.
const ShippedText* shippedText(const QString& key);

// Keys added after the first release (install/language-upgrade.txt): the start-up upgrade
// gives an older database those it lacks.
const QStringList& upgradeKeys();

// The language a set of (key, text) rows is written in: English when more of its texts are the
// shipped English ones than the shipped Turkish ones. Turkish otherwise (also for no rows).
bool writtenInEnglish(const QList<QPair<QString, QString>>& rows);
// Reads every row of Language_Tbl through `languageQuery`. Throws db::DbError.
QList<QPair<QString, QString>> readRows(db::Query& languageQuery);

// Puts the program in the office's language, known once the database can be read:
// - dates, times and amounts: the desktop's locale, unless the desktop has none (C or POSIX,
//   as on many desktops and every service); then the language's own (tr_TR, en_US);
// - Qt's own texts (context menus, file dialogs) in Turkish for a Turkish database.
// A call again (another database) re-decides what an earlier call decided.
void useLanguage(bool english);
// Reads the database's language through `languageQuery` and uses it; a table that cannot be
// read leaves Turkish. Returns true for English.
bool useDatabaseLanguage(db::Query& languageQuery);
// The shipped text of `key` in the language in use; empty when none is shipped.
QString shippedTextInUse(const QString& key);
// What useLanguage decided last (false before any call).
bool usingEnglish();

} // namespace i18n
