#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// The database engines the program runs on: one SQLite file on the desk or a shared folder, or
// one PostgreSQL server for an office with several desks.
enum class Engine { SQLite, PostgreSQL };

// The one place that knows how our statements differ from what the engine understands.
// An office that moves to a database server teaches only this file the new dialect.
namespace SqlDialect {

// The engine a database location names: a "postgresql://" (or "postgres://") URL is a server,
// anything else a file.
Engine engineOf(const QString& location);

// "Select Top N ..." (Access form) becomes "Select ... LIMIT N"; everything else passes unchanged.
QString toEngine(const QString& sql);

// One term of an "Order by": an expression (with its COLLATE, if any) and its direction.
struct OrderTerm {
    QString expression;
    bool descending = false;
};
// Splits a statement's trailing top-level "Order by" off: the statement without it goes to
// `body`, its terms to `terms` (none when it has no such clause). Parentheses, quotes and
// comments are read, so an "order by" inside a subquery or a text stays in the body.
void splitOrderBy(const QString& sql, QString* body, QList<OrderTerm>* terms);
// The terms as an "Order by" clause ("" for none).
QString orderByClause(const QList<OrderTerm>& terms);

// Column types of Access-style DDL ("NvarChar(50)", "Integer IDENTITY (1,1) NOT NULL PRIMARY KEY")
// become the types of our layout (text columns compare without regard to case).
QString translateDdl(const QString& ddl);

// Pattern for "like" that matches `text` literally as a prefix ("%" and "_" in it match themselves).
QString literalPrefixPattern(const QString& text);
// Pattern for "like" that matches `text` literally and whole.
QString literalPattern(const QString& text);
// The escape character used by the two patterns above; statements say: like :p ESCAPE '\'
inline QChar likeEscape() { return QLatin1Char('\\'); }

// Letter case folded the way our "like" and our collation compare: ASCII and Turkish letters
// (I, ı, İ and i are one letter for searching; Ş/ş, Ğ/ğ, Ü/ü, Ö/ö, Ç/ç).
QString foldCase(const QString& text);

// True when `text` holds letters whose case SQLite's own NOCASE does not fold (non-ASCII letters).
bool needsUnicodeFolding(const QString& text);
// True when "=" (ASCII case folded) may miss a stored text that our folding matches: the text
// holds a Turkish letter, or an "i"/"I" that a stored "İ"/"ı" answers.
bool needsTurkishMatch(const QString& text);
// The start of `text` that "=" and ranges compare exactly as our folding does (up to the first
// letter that folding widens), for an index range in front of a folding like.
QString plainPrefix(const QString& text);
// Every text our folding takes for `text`, as "=" on a case-folded column (COLLATE NOCASE) tells
// them apart: "06 iz" gives "06 iz", "06 İz", "06 ız". Empty when there would be more than
// `limit` (then a folding like has to do).
QStringList foldVariants(const QString& text, int limit);
// A text above every text that starts with `prefix` (case folded) in both engines' order: the
// prefix and the highest character (the server's order puts punctuation before letters and
// digits, so "34 z" followed by "{" would fall below "34 z9"); empty for an empty prefix.
QString prefixUpperBound(const QString& prefix);

// Turkish alphabetical order, letter case folded (ties broken by the exact text): <0, 0, >0.
// The collation below compares with it, and so do lists sorted in memory.
int compareTurkish(const QString& a, const QString& b);
// The same order on UTF-8 bytes, read in place (the collation).
int compareTurkishUtf8(const char* a, int lengthA, const char* b, int lengthB);

// Name of the collation our connection registers: Turkish alphabetical order, case folded.
// PostgreSQL folds the unquoted name to "turkce", the ICU collation the layout creates there, so
// statements name it the same on both engines.
inline const char* turkishCollation() { return "TURKCE"; }

// `expression` compared byte for byte, every spelling apart (a list's grouping counts each
// spelling of a make on its own): SQLite's BINARY collation, the server's "C".
QString exactly(const QString& expression, Engine engine);

// The rows a prefix search may take, as `ranges` ranges of `column`'s index given by the
// parameters :loN and :hiN (N from `first`); the folding "like" decides. SQLite's index folds ASCII
// case only, so each spelling of a first letter is a range of its own; the server's folds every
// letter's case, and one range from the lowest start to the highest end holds them all while
// keeping the index's order, which the grouping reads instead of sorting.
QString indexRanges(const QString& column, int first, int ranges, Engine engine);
// True when a grouped search should group the rows of its ranges first and let the folding
// "like" judge each group once: on the server folding a row's text (in SQL) costs more than
// grouping it along the index; SQLite folds in the program, cheaply, and filters first.
bool groupBeforeFolding(Engine engine);

// The statement that starts a write transaction: on SQLite IMMEDIATE, so a second program copy
// waits for the file at once rather than failing at its first write; a server locks rows.
QString beginTransaction(Engine engine);

// "column equals its former value", nulls equal to each other, for a parameter that follows: an
// update that names the former values of what it writes changes nothing when another desk
// changed them first.
QString sameValue(const QString& column, Engine engine);

// A SELECT that also locks the rows it reads until the transaction ends: on a server another
// desk's write to them waits; SQLite needs nothing, its write transaction already holds the file.
QString lockingRead(const QString& select, Engine engine);

// An INSERT that gives back the key it stored as its one row (both engines understand RETURNING).
QString insertReturning(const QString& insert, const QString& keyColumn);

// Access-style DDL (see translateDdl) for the given engine.
QString translateDdl(const QString& ddl, Engine engine);

// Access-style DDL of the layout's upgrade at start-up (a column added to an older database) as
// the statements the engine runs: on PostgreSQL an added column also gets the comment that keeps
// its name's spelling, as the columns of a new database have.
QStringList upgradeStatements(const QString& ddl, Engine engine);

// A statement of the shipped layout (install/schema.sql, written for SQLite) for the given engine.
// On PostgreSQL: identity keys, the DATE and TIME kinds as text domains (the stored form stays the
// ISO text, an empty date NULL), DOUBLE PRECISION, BYTEA, and the comments that keep the names'
// spelling (the server folds unquoted names to lower case). Several statements may come back.
QStringList schemaStatement(const QString& statement, Engine engine);
// The whole layout for the engine. On PostgreSQL each index whose first column is a text also
// gets one on that column folded (motavek_fold), which serves a "like" on its start.
QStringList schemaFor(const QStringList& statements, Engine engine);
// What a new database needs before the layout: on PostgreSQL the collations, the Turkish
// folding function and the folding "like"; nothing on SQLite (the connection registers them).
QStringList engineSetup(Engine engine);
// The declared type of our layout ("VARCHAR(50)", "DATE", "DOUBLE", ...) for a PostgreSQL type
// as format_type() names it.
QString declaredTypeFromServer(const QString& serverType);

// A table's or column's name as a statement writes it, quoted, meaning what the same name
// unquoted means (the server folds an unquoted name's ASCII letters to lower case), so a name
// with a space or a reserved word works on both.
QString quotedName(const QString& name, Engine engine);
// A column type of our layout ("VARCHAR(255)", "DOUBLE", "DATE", "TIME", "BLOB", "INTEGER", "TEXT")
// as the engine declares it.
QString columnType(const QString& kind, Engine engine);
// After rows were written with their own numbers: the statement that makes the next number
// `column` of `table` gives follow the largest one stored (a row comes back on the server);
// empty on SQLite, whose AUTOINCREMENT follows by itself.
QString continueNumbering(const QString& table, const QString& column, Engine engine);
// Settings for writing many rows in one transaction (a larger page cache on SQLite).
QStringList bulkLoadSetup(Engine engine);

// A statement with "?", "?NNN", ":Name", "@Name" and "$Name" parameters written with the
// server's "$n" (outside quotes and comments; "::" is a cast), cut at its first ";". `names` gets
// each $n's name with its mark (empty for "?"); one name used twice is one parameter.
QString toPositional(const QString& sql, QStringList* names);
// The statements of a text, each with its ";" (quotes and comments read); blank ones dropped.
QStringList splitStatements(const QString& sql);

} // namespace SqlDialect
} // namespace db
