#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// The one place that knows how our statements differ from what the engine understands.
// An office that moves to a database server teaches only this file the new dialect.
namespace SqlDialect {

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

// A condition that holds when `column` still has the value bound to its "?" (nulls equal): an
// update that names the former values of what it writes changes nothing when another desk
// changed them first.
QString sameValue(const QString& column);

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
// The least text greater than every text that starts with `prefix` (case folded); empty when
// there is none.
QString prefixUpperBound(const QString& prefix);

// Turkish alphabetical order, letter case folded (ties broken by the exact text): <0, 0, >0.
// The collation below compares with it, and so do lists sorted in memory.
int compareTurkish(const QString& a, const QString& b);
// The same order on UTF-8 bytes, read in place (the collation).
int compareTurkishUtf8(const char* a, int lengthA, const char* b, int lengthB);

// Name of the collation our connection registers: Turkish alphabetical order, case folded.
inline const char* turkishCollation() { return "TURKCE"; }

} // namespace SqlDialect
} // namespace db
