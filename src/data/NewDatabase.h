#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace data {

struct LanguageRow {
    QString key;
    QString turkish;
    QString english;
};

// The statements of the shipped layout, in order (comments dropped).
QStringList schemaStatements();
// The statements of the layout that concern one table (its CREATE TABLE and its indexes).
QStringList schemaStatementsFor(const QString& table);
// The shipped translation rows.
QList<LanguageRow> languageRows();

struct NewDatabaseOptions {
    bool english = false;       // English texts in Language instead of Turkish
    bool translations = true;   // fill Language_Tbl
    bool companyRow = true;     // one empty company row
};

// Writes a new database file with the full current layout. Refuses to overwrite an existing
// file; a failure leaves no file behind. Throws db::DbError.
// Given a "postgresql://" URL, writes the layout (with the server's collations and folding
// functions) into that existing, empty database; refuses one that holds any of our tables, and
// a failure leaves it as it was.
void createNewDatabase(const QString& path, const NewDatabaseOptions& options = {});

// The pieces of a new database that the new-database path and the import share, written
// through the program's own connection, so one path serves the file and the server.

// The names of the layout's tables.
QStringList layoutTables();
// Refuses a database that already holds one of the layout's tables.
void refuseLayoutTables(db::Connection& connection);
// The layout, with what the engine needs before it (the server's collations and functions).
// Call it inside a transaction.
void writeLayout(db::Connection& connection);
// The translation rows (Language: Turkish, or English), leaving out the keys in `skip` (lower
// case). Gives the number of rows written. A failure names the key.
qint64 writeLanguageRows(db::Connection& connection, const QList<LanguageRow>& rows, bool english,
                         const QSet<QString>& skip = {});
// After a server database was written and committed: other programs on it (psql, reports) find
// the folding "like" too. Only the database's owner may say so; for anyone else it is left.
void shareFoldingLike(db::Connection& connection);

// The header mark (SQLite's application id, "MTVN") of a new database still being written: it
// comes off once the file has its final name, so a temporary that carries it (or an empty one)
// is a leftover of ours that may be removed; any other file of that name is someone else's.
constexpr quint32 kUnfinishedDatabaseMark = 0x4D54564E;
bool isUnfinishedDatabase(const QString& file);

} // namespace data
