/*
 * Adapts SQL written in an Access-like dialect to SQLite or to a PostgreSQL server, and supplies
 * the Turkish-aware case folding and ordering the program matches and sorts text with. Three
 * hand-written scanners (scanTopLevel, toPositional, splitStatements) walk statements left to
 * right, stepping over quoted runs and comments so that only real syntax is rewritten or split.
 * engineOf picks an Engine from a location string, and most builders branch on it: SQLite gets its
 * input or a short form, while the server gets rewritten types, column comments, collations and
 * extra fold indexes. The server objects that engineSetup creates (the nocase collation,
 * motavek_fold, the LIKE operators and the date domains) are named by the DDL and SQL the other
 * builders produce, so they must exist before that DDL runs. foldCase, foldVariants and
 * compareTurkish share one view of the letters: I, ı, İ and i count as one for matching but keep
 * their Turkish alphabet places when sorting.
 */
#include "SqlDialect.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>

namespace db::SqlDialect {

// Moves a leading "Top N" to a trailing LIMIT, e.g. "select distinct top 5 name from t;" gives
// captured(1) "select distinct ", a remainder of "name from t;" and a result of "select distinct
// name from t LIMIT 5". Text without that leading form is returned unchanged.
QString toEngine(const QString& sql)
{
    // Only the leading "Select [Distinct] Top N" of a statement is Access's own.
    static const QRegularExpression top(QStringLiteral(R"(^(\s*select\s+(?:distinct\s+)?)top\s+(\d+)\s+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = top.match(sql);
    if (!m.hasMatch())
        return sql;
    QString body = m.captured(1) + sql.mid(m.capturedEnd(0));
    // Trailing blanks and semicolons are stripped so that LIMIT lands inside the statement and not
    // after its terminator.
    while (!body.isEmpty() && (body.back().isSpace() || body.back() == QLatin1Char(';')))
        body.chop(1);
    return body + QStringLiteral(" LIMIT ") + m.captured(2);
}

namespace {

// Offsets of the top-level (outside parentheses, quotes and comments) occurrences of the
// characters the caller asks about, and of the starts of words.
struct TopLevel {
    // Offsets of commas at parenthesis depth zero, in ascending order, which splitOrderBy uses to
    // cut the ORDER BY list into terms.
    QList<int> commas;
    // A word starts with a letter or underscore and runs on over letters, digits and underscores,
    // so bare numbers never form one.
    QList<QPair<int, int>> words; // start, length
};

TopLevel scanTopLevel(const QString& sql)
{
    TopLevel out;
    int depth = 0;
    const int n = static_cast<int>(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            for (; j < n; ++j) {
                if (sql.at(j) == close) {
                    // Inside [...] the first ']' always ends the run; for the three quote
                    // characters a doubled quote is stepped over so the run goes on.
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        ++j; // a doubled quote is a quote
                        continue;
                    }
                    break;
                }
            }
            // An unclosed run leaves j at n, so i goes past the end and the loop stops.
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            out.commas << i;
        } else if (depth == 0 && (c.isLetter() || c == QLatin1Char('_'))) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            out.words.append({i, j - i});
            i = j;
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace

// Body is the text before the last top-level "order by", and terms are its comma-separated items
// with a trailing ASC or DESC parsed off. Example: "select a from t order by a desc, b;" gives the
// body "select a from t" and the terms {a, descending} and {b, ascending}. Without a top-level
// "order by", or when LIMIT or OFFSET follows it, body stays the whole statement and terms stays
// empty.
void splitOrderBy(const QString& sql, QString* body, QList<OrderTerm>* terms)
{
    *body = sql;
    terms->clear();
    const TopLevel top = scanTopLevel(sql);
    int orderAt = -1;
    int termsAt = -1;
    // The loop does not stop at a match, so the last top-level "order by" pair wins.
    for (int w = 0; w + 1 < top.words.size(); ++w) {
        const auto word = [&](int k) { return QStringView(sql).mid(top.words[k].first, top.words[k].second); };
        if (word(w).compare(QLatin1String("order"), Qt::CaseInsensitive) == 0
            && word(w + 1).compare(QLatin1String("by"), Qt::CaseInsensitive) == 0) {
            orderAt = top.words[w].first;
            termsAt = top.words[w + 1].first + top.words[w + 1].second;
        }
    }
    if (orderAt < 0)
        return;
    // A limit after the order belongs to the statement, which then is no list to page.
    for (const auto& [start, length] : top.words) {
        const QStringView word = QStringView(sql).mid(start, length);
        // Only words after "by" count, so a column named limit earlier in the statement does not
        // stop the split.
        if (start > termsAt
            && (word.compare(QLatin1String("limit"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("offset"), Qt::CaseInsensitive) == 0))
            return;
    }
    *body = sql.left(orderAt).trimmed();
    // Each term runs from the previous cut to the next top-level comma after the keyword; the text
    // length is added as the last cut so the final term runs to the end.
    int from = termsAt;
    QList<int> cuts;
    for (int comma : top.commas) {
        if (comma > termsAt)
            cuts << comma;
    }
    cuts << static_cast<int>(sql.size());
    for (int cut : cuts) {
        QString text = sql.mid(from, cut - from).trimmed();
        from = cut + 1;
        // The statement terminator sticks to the last term, e.g. "b;" becomes "b".
        while (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        text = text.trimmed();
        OrderTerm term;
        // Only a direction at the very end, after whitespace, is taken, and either keyword sets
        // descending explicitly.
        static const QRegularExpression direction(QStringLiteral(R"(\s+(asc|desc)$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const auto m = direction.match(text);
        if (m.hasMatch()) {
            term.descending = m.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            text = text.left(m.capturedStart(0)).trimmed();
        }
        term.expression = text;
        // Empty items, as from "order by a,," or a bare ";", are dropped.
        if (!text.isEmpty())
            terms->append(term);
    }
}

// Rebuilds a clause from terms: ascending ones get no keyword, so {a descending, b} gives "Order
// by a DESC, b". An empty list gives an empty string, never a bare "Order by".
QString orderByClause(const QList<OrderTerm>& terms)
{
    QStringList parts;
    for (const OrderTerm& t : terms)
        parts << t.expression + (t.descending ? QStringLiteral(" DESC") : QString());
    return parts.isEmpty() ? QString() : QStringLiteral("Order by ") + parts.join(QStringLiteral(", "));
}

// Turns Access-style DDL into SQLite's. Only the exact IDENTITY(1,1) NOT NULL PRIMARY KEY phrase
// becomes an autoincrement key.
QString translateDdl(const QString& ddl)
{
    QString out = ddl;
    static const QRegularExpression identity(
        QStringLiteral(R"(\bInteger\s+IDENTITY\s*\(\s*1\s*,\s*1\s*\)\s+NOT\s+NULL\s+PRIMARY\s+KEY\b)"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(identity, QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    static const QRegularExpression nvarchar(QStringLiteral(R"(\bn?varchar\s*\(\s*(\d+)\s*\))"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Example: "Name nvarchar(50)" becomes "Name VARCHAR(50) COLLATE NOCASE", so that column
    // compares text without regard to ASCII letter case in SQLite.
    out.replace(nvarchar, QStringLiteral("VARCHAR(\\1) COLLATE NOCASE"));
    return out;
}

// Puts likeEscape() before each '%', '_' and likeEscape() itself. Escaping the escape character
// too keeps a literal one from being read as escaping the character after it.
static QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == likeEscape())
            out += likeEscape();
        out += c;
    }
    return out;
}

// Example: "ab_" gives "ab", the escape, "_" and then "%", matching every text that starts with
// the literal "ab_".
QString literalPrefixPattern(const QString& text) { return escapeLike(text) + QLatin1Char('%'); }
QString literalPattern(const QString& text) { return escapeLike(text); }

static inline char16_t foldChar(char16_t c)
{
    switch (c) {
    case u'I':
    case u'i':
    case 0x0130 /* İ */:
    case 0x0131 /* ı */:
        return u'i';
    case 0x015E:
        return 0x015F; // Ş -> ş
    case 0x011E:
        return 0x011F; // Ğ -> ğ
    case 0x00DC:
        return 0x00FC; // Ü -> ü
    case 0x00D6:
        return 0x00F6; // Ö -> ö
    case 0x00C7:
        return 0x00E7; // Ç -> ç
    default:
        break;
    }
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    if (c < 0x80)
        return c;
    return QChar(c).toLower().unicode();
}

// Each unit maps to exactly one unit, so the result has the same length and positions carry over.
QString foldCase(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = QChar(foldChar(c.unicode()));
    return out;
}

// True as soon as one letter outside ASCII appears. Example: "Çay" and "café" give true, while
// "abc 123" gives false.
bool needsUnicodeFolding(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 && c.isLetter())
            return true;
    }
    return false;
}

// Characters whose set of matching spellings grows under foldCase: every non-ASCII letter, plus i
// and I, which also match İ and ı.
static bool widenedByFolding(QChar c)
{
    return (c.unicode() >= 0x80 && c.isLetter()) || c == QLatin1Char('i') || c == QLatin1Char('I');
}

// Unlike needsUnicodeFolding, this is true for plain ASCII text holding an i or I, e.g. "Kitap".
bool needsTurkishMatch(const QString& text) { return std::any_of(text.begin(), text.end(), widenedByFolding); }

// The longest leading run with no such character. Example: "Kitap" gives "K", "Bağ" gives "Ba",
// and "İzmir" gives an empty string.
QString plainPrefix(const QString& text)
{
    const auto end = std::find_if(text.begin(), text.end(), widenedByFolding);
    return text.left(int(end - text.begin()));
}

// Lists every spelling that foldCase treats as the same text. Starting from one empty string, each
// character multiplies the list by its forms. Example: "Işık" gives 3×2×3×1 = 18 variants. When
// the next product would pass limit the result is an empty list, so with a limit of 10 "Işık"
// stops at 6×3 and returns {}. An empty text gives a list holding one empty string.
QStringList foldVariants(const QString& text, int limit)
{
    QStringList out {QString()};
    for (const QChar c : text) {
        QList<QChar> forms;
        if (c == QLatin1Char('i') || c == QLatin1Char('I') || c == QChar(0x130) || c == QChar(0x131))
            forms = {QLatin1Char('i'), QChar(0x130), QChar(0x131)}; // "I" is "i" to NOCASE
        else if (c.unicode() >= 0x80 && c.isLetter() && c.toLower() != c.toUpper())
            forms = {c.toLower(), c.toUpper()};
        else
            forms = {c};
        // The check comes before the list is built, so an oversized product is never allocated.
        if (out.size() * forms.size() > limit)
            return {};
        QStringList next;
        next.reserve(out.size() * forms.size());
        for (const QString& start : std::as_const(out)) {
            for (const QChar f : std::as_const(forms))
                next << start + f;
        }
        out = next;
    }
    return out;
}

namespace {

// Turkish alphabetical order with letter case folded; other characters after the letters.
int turkishWeight(char32_t c)
{
    // The first letters (Latin-1 and Latin Extended-A hold every Turkish one) from a table.
    static const std::array<int, 0x180> table = [] {
        // Letter positions give weights 0x100 upward: c is 0x102 and ç 0x103, so ç sorts between c
        // and d, and ı (0x10A) sorts before i (0x10B).
        static const QString alphabet = QStringLiteral("abcçdefgğhıijklmnoöpqrsştuüvwxyz");
        std::array<int, 0x180> t {};
        for (char32_t c = 0; c < t.size(); ++c) {
            char32_t l = c == u'I' ? char32_t(0x0131) : c == 0x0130 ? char32_t(u'i') : QChar::toLower(c);
            const qsizetype pos = alphabet.indexOf(QChar(char16_t(l)));
            // Three bands: characters whose lower case is below 'a' (digits, punctuation, blanks)
            // weigh their own code, letters of the alphabet weigh 0x100 plus their position, and
            // the rest weigh 0x200 plus their lower case.
            t[c] = l < u'a' ? int(l) : pos >= 0 ? 0x100 + int(pos) : 0x200 + int(l);
        }
        return t;
    }();
    // Code points beyond the table land in the last band, after every Turkish letter.
    if (c < table.size())
        return table[c];
    return 0x200 + int(QChar::toLower(c));
}

// The characters of a text one at a time, read in place (a sort compares many thousand times).
struct Utf16Reader {
    // The reader is a pair of plain pointers, so copying it saves a position; compareReaders
    // relies on this to read both texts a second time.
    const QChar* p;
    const QChar* end;
    // A high surrogate followed by a low one becomes one code point; a lone surrogate is returned
    // as it stands.
    bool next(char32_t& c)
    {
        if (p == end)
            return false;
        c = p->unicode();
        ++p;
        if (QChar::isHighSurrogate(c) && p != end && p->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), p->unicode());
            ++p;
        }
        return true;
    }
};

struct Utf8Reader {
    const unsigned char* p;
    const unsigned char* end;
    // Decodes one sequence by the count of continuation bytes its lead byte announces. An invalid
    // lead consumes only that byte; a short or broken tail yields U+FFFD and leaves the offending
    // byte for the next call.
    bool next(char32_t& c)
    {
        if (p == end)
            return false;
        const unsigned char b = *p++;
        int more = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            more = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            more = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            more = 3;
        } else {
            c = 0xFFFD; // not UTF-8: the bytes decide below
            return true;
        }
        for (; more > 0; --more) {
            if (p == end || (*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                return true;
            }
            c = (c << 6) | (*p++ & 0x3F);
        }
        return true;
    }
};

// Letters first (folded), then the length, then the exact characters: a total order.
template <typename Reader>
int compareReaders(Reader a, Reader b)
{
    const Reader startA = a;
    const Reader startB = b;
    char32_t ca = 0;
    char32_t cb = 0;
    for (;;) {
        const bool moreA = a.next(ca);
        const bool moreB = b.next(cb);
        if (!moreA || !moreB) {
            if (moreA != moreB)
                return moreA ? 1 : -1;
            break;
        }
        const int wa = turkishWeight(ca);
        const int wb = turkishWeight(cb);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    // The copies taken before the first pass put both readers back at their starts.
    a = startA;
    b = startB;
    while (a.next(ca) && b.next(cb)) {
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

} // namespace

// Results are always -1, 0 or 1.
int compareTurkish(const QString& a, const QString& b)
{
    const int c = compareReaders(Utf16Reader {a.constData(), a.constData() + a.size()},
                                 Utf16Reader {b.constData(), b.constData() + b.size()});
    if (c != 0)
        return c;
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

// Gives the same order over UTF-8 byte ranges, reading the bytes in place with no QString built.
int compareTurkishUtf8(const char* a, int lengthA, const char* b, int lengthB)
{
    // A column of few values (the rental state) compares equal texts most of the time.
    if (lengthA == lengthB && std::memcmp(a, b, size_t(lengthA)) == 0)
        return 0;
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    const int c = compareReaders(Utf8Reader {ua, ua + lengthA}, Utf8Reader {ub, ub + lengthB});
    if (c != 0)
        return c;
    // Bytes that are no UTF-8 still have a place of their own.
    const int n = std::memcmp(a, b, size_t(std::min(lengthA, lengthB)));
    if (n != 0)
        return n < 0 ? -1 : 1;
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// An empty prefix comes back empty. Otherwise the lower-cased prefix is followed by U+10FFFF, the
// highest code point, stored as two UTF-16 units, e.g. "Ka" gives "ka" and then that character.
QString prefixUpperBound(const QString& prefix)
{
    if (prefix.isEmpty())
        return prefix;
    return prefix.toLower() + QString::fromUcs4(U"\U0010FFFF");
}

} // namespace db::SqlDialect

namespace db::SqlDialect {

Engine engineOf(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
                   || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)
               ? Engine::PostgreSQL
               : Engine::SQLite;
}

// Forces a code-order comparison that overrides a column's NOCASE collation, e.g. "name" becomes
// name COLLATE "C" on the server.
QString exactly(const QString& expression, Engine engine)
{
    return expression + (engine == Engine::SQLite ? QStringLiteral(" COLLATE BINARY") : QStringLiteral(" COLLATE \"C\""));
}

// Builds a match over half-open ranges bound as :lo<i> and :hi<i>, for i from first up to but not
// including first + ranges. Example on SQLite with column t.Name, first 0 and ranges 2:
// "(t.Name>=:lo0 and t.Name<:hi0) or (t.Name>=:lo1 and t.Name<:hi1)".
QString indexRanges(const QString& column, int first, int ranges, Engine engine)
{
    QStringList lows;
    QStringList highs;
    QStringList each;
    for (int i = first; i < first + ranges; ++i) {
        lows << QStringLiteral(":lo%1 COLLATE nocase").arg(i);
        highs << QStringLiteral(":hi%1 COLLATE nocase").arg(i);
        each << QStringLiteral("(%1>=:lo%2 and %1<:hi%2)").arg(column).arg(i);
    }
    // With several ranges on the server, one span from the least low to the greatest high is used
    // instead, which matches a superset of the separate ranges.
    if (engine == Engine::SQLite || ranges == 1)
        return each.join(QStringLiteral(" or "));
    // Ranges side by side the server would read as a bitmap, out of the index's order.
    return QStringLiteral("%1>=least(%2) and %1<greatest(%3)")
        .arg(column, lows.join(QStringLiteral(", ")), highs.join(QStringLiteral(", ")));
}

bool groupBeforeFolding(Engine engine) { return engine != Engine::SQLite; }

// SQLite's IMMEDIATE takes the write lock at the start, which is also what lockingRead relies on
// there.
QString beginTransaction(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

// Null-safe equality: both forms are true when the column and the bound value are both null, where
// "=" would give null.
QString sameValue(const QString& column, Engine engine)
{
    return engine == Engine::SQLite ? column + QStringLiteral(" IS ?")
                                    : column + QStringLiteral(" IS NOT DISTINCT FROM ?");
}

// The server locks the selected rows until the transaction ends; SQLite has no row locks, so the
// text stays unchanged.
QString lockingRead(const QString& select, Engine engine)
{
    return engine == Engine::SQLite ? select : select + QStringLiteral(" FOR UPDATE");
}

// The same text for every engine; the new key comes back as the result row of the insert.
QString insertReturning(const QString& insert, const QString& keyColumn)
{
    return insert + QStringLiteral(" RETURNING ") + keyColumn;
}

namespace {

// The kinds of our layout and of Access-style DDL, as the server names them. Dates and times
// stay the ISO text the program stores, in domains the declared type is read back from.
QString serverType(const QString& kind)
{
    // Matching ignores case, and unknown kinds come back in their original spelling, so "Currency"
    // gives DOUBLE PRECISION while "VARCHAR" and "INTEGER" pass through.
    const QString k = kind.toUpper();
    if (k == QLatin1String("DATE") || k == QLatin1String("DATETIME"))
        return QStringLiteral("motavek_date");
    if (k == QLatin1String("TIME"))
        return QStringLiteral("motavek_time");
    if (k == QLatin1String("DOUBLE") || k == QLatin1String("MONEY") || k == QLatin1String("CURRENCY")
        || k == QLatin1String("FLOAT") || k == QLatin1String("REAL"))
        return QStringLiteral("DOUBLE PRECISION");
    if (k == QLatin1String("BLOB") || k == QLatin1String("IMAGE") || k == QLatin1String("LONGBINARY"))
        return QStringLiteral("BYTEA");
    if (k == QLatin1String("MEMO") || k == QLatin1String("LONGTEXT"))
        return QStringLiteral("TEXT");
    if (k == QLatin1String("COUNTER") || k == QLatin1String("AUTOINCREMENT"))
        return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY");
    return kind;
}

// A column definition "Name TYPE rest": the type turned into the server's.
QString serverColumn(const QString& definition)
{
    // Group 1 is the name with its following blanks, group 2 the type word and group 3 the rest.
    // The type is matched only as \w+, so "VARCHAR(50)" keeps "(50)" in the rest, and a definition
    // without a second word is returned unchanged.
    static const QRegularExpression column(QStringLiteral(R"(^(\s*\w+\s+)(\w+)\b(.*)$)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const auto m = column.match(definition);
    if (!m.hasMatch())
        return definition;
    QString rest = m.captured(3);
    static const QRegularExpression autoKey(QStringLiteral(R"(\bPRIMARY\s+KEY\s+AUTOINCREMENT\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Example: "Id INTEGER PRIMARY KEY AUTOINCREMENT" gives "Id INTEGER GENERATED BY DEFAULT AS
    // IDENTITY PRIMARY KEY"; the phrase is removed from the rest and the leading blanks left
    // behind are dropped.
    if (rest.contains(autoKey))
        return m.captured(1) + QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
               + rest.replace(autoKey, QString()).remove(QRegularExpression(QStringLiteral(R"(^\s+)")));
    return m.captured(1) + serverType(m.captured(2)) + rest;
}

// Makes a SQL string literal, doubling inner quotes, so O'Neil becomes 'O''Neil'.
QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

// For the server, identity columns become GENERATED BY DEFAULT AS IDENTITY. The COLLATE NOCASE
// that varchar columns get names the nondeterministic nocase collation from engineSetup, since the
// server folds the unquoted name to lower case.
QString translateDdl(const QString& ddl, Engine engine)
{
    if (engine == Engine::SQLite)
        return translateDdl(ddl);
    QString out = ddl;
    static const QRegularExpression identity(
        QStringLiteral(R"(\bInteger\s+IDENTITY\s*\(\s*1\s*,\s*1\s*\)\s+NOT\s+NULL\s+PRIMARY\s+KEY\b)"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(identity, QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    static const QRegularExpression nvarchar(QStringLiteral(R"(\bn?varchar\s*\(\s*(\d+)\s*\))"),
                                             QRegularExpression::CaseInsensitiveOption);
    out.replace(nvarchar, QStringLiteral("VARCHAR(\\1) COLLATE NOCASE"));
    // "ALTER TABLE t ADD column TYPE": the one column's type.
    static const QRegularExpression addColumn(
        QStringLiteral(R"(^(\s*ALTER\s+TABLE\s+\w+\s+ADD\s+)(?:COLUMN\s+)?(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // An ALTER TABLE ADD, with or without COLUMN, always comes out with COLUMN and a translated
    // definition, e.g. "ALTER TABLE Cars ADD Note MEMO" becomes "ALTER TABLE Cars ADD COLUMN Note
    // TEXT".
    if (const auto m = addColumn.match(out); m.hasMatch())
        return m.captured(1) + QStringLiteral("COLUMN ") + serverColumn(m.captured(2));
    return out;
}

QStringList upgradeStatements(const QString& ddl, Engine engine)
{
    const QString translated = translateDdl(ddl, engine);
    if (engine == Engine::SQLite)
        return {translated};
    static const QRegularExpression added(QStringLiteral(R"(^\s*ALTER\s+TABLE\s+(\w+)\s+ADD\s+COLUMN\s+(\w+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = added.match(translated);
    if (!m.hasMatch())
        return {translated};
    // The comment keeps the column name as written, e.g. "COMMENT ON COLUMN Cars.Note IS 'Note'",
    // a spelling that the server's unquoted identifiers lose to lower case.
    return {translated, QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(m.captured(1), m.captured(2), quoted(m.captured(2)))};
}

// On the server a CREATE TABLE is rebuilt with one translated column per line, followed by a
// comment on the table and on each column that holds its name as written; any other statement goes
// through translateDdl.
QStringList schemaStatement(const QString& statement, Engine engine)
{
    if (engine == Engine::SQLite)
        return {statement};
    static const QRegularExpression createTable(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(\w+)\s*\((.*)\)\s*$)"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
    // The greedy (.*) takes everything between the first "(" after the name and the final ")", so
    // a VARCHAR(10) inside stays whole.
    const auto m = createTable.match(statement);
    if (!m.hasMatch())
        return {translateDdl(statement, engine)};
    // Column types pass only through serverColumn here, so "Plate VARCHAR(10)" keeps VARCHAR(10)
    // with no collation added.
    const QString table = m.captured(1);
    QStringList columns;
    QStringList comments {QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(table, quoted(table))};
    // Our layout holds no parentheses with commas inside a column's definition.
    for (const QString& definition : m.captured(2).split(QLatin1Char(','))) {
        const QString d = definition.trimmed();
        if (d.isEmpty())
            continue;
        columns << QStringLiteral("  ") + serverColumn(d);
        // The column name is the first blank-separated word of the definition.
        const QString name = d.section(QRegularExpression(QStringLiteral(R"(\s+)")), 0, 0);
        comments << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(table, name, quoted(name));
    }
    return QStringList {QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(table, columns.join(QStringLiteral(",\n")))}
           + comments;
}

// Translates a whole schema in order. A CREATE TABLE records its VARCHAR columns as
// "table.column". A later CREATE INDEX whose first column is one of them also gets a fold index,
// added once per column. A table must come before its indexes in the list for this to happen.
QStringList schemaFor(const QStringList& statements, Engine engine)
{
    if (engine == Engine::SQLite)
        return statements;
    // A VARCHAR column is a word directly after the start, a "(" or a ",", followed by VARCHAR;
    // TEXT or MEMO columns are not matched.
    static const QRegularExpression textColumn(QStringLiteral(R"((?:^|[(,])\s*(\w+)\s+VARCHAR\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(QStringLiteral(R"(^\s*CREATE\s+INDEX\s+(\w+)\s+ON\s+(\w+)\s*\(\s*(\w+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList texts; // "table.column", lower case
    QStringList folded;
    QStringList out;
    for (const QString& s : statements) {
        static const QRegularExpression tableName(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(\w+))"),
                                                  QRegularExpression::CaseInsensitiveOption);
        if (const auto t = tableName.match(s); t.hasMatch()) {
            for (auto it = textColumn.globalMatch(s); it.hasNext();)
                texts << (t.captured(1) + QLatin1Char('.') + it.next().captured(1)).toLower();
        }
        out += schemaStatement(s, engine);
        const auto m = index.match(s);
        // On a failed match the captures are empty and column is ".", which the hasMatch test
        // below keeps from being used.
        const QString column = (m.captured(2) + QLatin1Char('.') + m.captured(3)).toLower();
        if (m.hasMatch() && texts.contains(column) && !folded.contains(column)) {
            folded << column;
            // Example: "CREATE INDEX Cars_Plate ON Cars (Plate)" adds "CREATE INDEX
            // Cars_Plate_Fold ON Cars ((motavek_fold(Plate) COLLATE "C") text_pattern_ops)", the
            // form the inlined motavek_like prefix test can use.
            out << QStringLiteral("CREATE INDEX %1_Fold ON %2 ((motavek_fold(%3) COLLATE \"C\") text_pattern_ops)")
                       .arg(m.captured(1), m.captured(2), m.captured(3));
        }
    }
    return out;
}

QStringList engineSetup(Engine engine)
{
    // SQLite needs none of these objects. On the server each entry is one statement; serverType's
    // DATE, DATETIME and TIME kinds become the two domains at the end, and declaredTypeFromServer
    // maps them back.
    if (engine == Engine::SQLite)
        return {};
    return {
        // "=" on texts folds letter case, as SQLite's NOCASE columns do.
        QStringLiteral("CREATE COLLATION nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"),
        // Upper case first among spellings of one word, as compareTurkish breaks such ties.
        QStringLiteral("CREATE COLLATION turkce (provider = icu, locale = 'tr-TR-u-kf-upper')"),
        // foldCase(): I, ı, İ and i are one letter, every other letter its lower case.
        QStringLiteral("CREATE FUNCTION motavek_fold(s text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                       "RETURN lower(translate(s COLLATE \"C\", 'Iİı', 'iii') COLLATE \"und-x-icu\") COLLATE \"C\""),
        // "like" folds both sides, as the function SQLite is given does; found before the
        // built-in one because the connection puts this schema first on its search path. Being
        // plain SQL it is inlined, so an index on motavek_fold(column) serves a prefix.
        QStringLiteral("CREATE FUNCTION motavek_like(s text, p text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT "
                       "PARALLEL SAFE RETURN motavek_fold(s) COLLATE \"C\" OPERATOR(pg_catalog.~~) motavek_fold(p) "
                       "COLLATE \"C\""),
        QStringLiteral("CREATE FUNCTION motavek_not_like(s text, p text) RETURNS boolean LANGUAGE sql IMMUTABLE "
                       "STRICT PARALLEL SAFE RETURN NOT (motavek_fold(s) COLLATE \"C\" OPERATOR(pg_catalog.~~) "
                       "motavek_fold(p) COLLATE \"C\")"),
        QStringLiteral("CREATE OPERATOR public.~~ (FUNCTION = motavek_like, LEFTARG = text, RIGHTARG = text, "
                       "NEGATOR = OPERATOR(public.!~~))"),
        QStringLiteral("CREATE OPERATOR public.!~~ (FUNCTION = motavek_not_like, LEFTARG = text, RIGHTARG = text, "
                       "NEGATOR = OPERATOR(public.~~))"),
        QStringLiteral("CREATE DOMAIN motavek_date AS text"),
        QStringLiteral("CREATE DOMAIN motavek_time AS text"),
    };
}

QString quotedName(const QString& name, Engine engine)
{
    QString n = name;
    // On the server only ASCII A-Z are lowered, matching how it folds unquoted names, so "Cars"
    // gives "cars" in double quotes while SQLite keeps "Cars". Inner double quotes are doubled for
    // every engine.
    if (engine == Engine::PostgreSQL) {
        for (QChar& c : n) {
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = c.toLower();
        }
    }
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString columnType(const QString& kind, Engine engine)
{
    return engine == Engine::SQLite ? kind : serverType(kind);
}

// Builds a statement that makes a table's identity continue after its largest key. With false as
// the third setval argument, the next generated value is exactly the one given: max 41 gives 42,
// and an empty table gives 1 through coalesce. For table Cars and column Id the result is
// setval(pg_get_serial_sequence('"cars"', 'id'), …) over "cars".
QString continueNumbering(const QString& table, const QString& column, Engine engine)
{
    if (engine == Engine::SQLite)
        return {};
    // pg_get_serial_sequence reads the table as a name (folded) and the column literally.
    const QString col = quotedName(column, engine);
    return QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), greatest(coalesce(max(%3), 0), 0) + 1, false) "
                          "FROM %4")
        .arg(quoted(quotedName(table, engine)), quoted(col.mid(1, col.size() - 2)), col, quotedName(table, engine));
}

QStringList bulkLoadSetup(Engine engine)
{
    // A negative cache_size is a size in KiB, so this asks for 64 MiB of page cache.
    if (engine == Engine::SQLite)
        return {QStringLiteral("PRAGMA cache_size=-65536")}; // the contract indexes stay off the disk
    return {};
}

// Maps the server's type names back to the program's kinds; "character varying(20)" gives
// VARCHAR(20), any numeric gives DOUBLE, and an unknown name comes back upper-cased, e.g.
// "boolean" gives BOOLEAN. DATETIME columns come back as DATE.
QString declaredTypeFromServer(const QString& serverType)
{
    static const QRegularExpression varchar(QStringLiteral(R"(^character varying\((\d+)\)$)"));
    if (const auto m = varchar.match(serverType); m.hasMatch())
        return QStringLiteral("VARCHAR(%1)").arg(m.captured(1));
    if (serverType == QLatin1String("motavek_date"))
        return QStringLiteral("DATE");
    if (serverType == QLatin1String("motavek_time"))
        return QStringLiteral("TIME");
    if (serverType == QLatin1String("double precision") || serverType == QLatin1String("real")
        || serverType.startsWith(QLatin1String("numeric")))
        return QStringLiteral("DOUBLE");
    if (serverType == QLatin1String("bytea"))
        return QStringLiteral("BLOB");
    if (serverType == QLatin1String("integer") || serverType == QLatin1String("bigint")
        || serverType == QLatin1String("smallint"))
        return QStringLiteral("INTEGER");
    if (serverType == QLatin1String("character varying") || serverType == QLatin1String("text"))
        return QStringLiteral("TEXT");
    return serverType.toUpper();
}

// Rewrites placeholders as $n for the server and fills names with each number's name, an empty
// string for a bare "?". Quoted runs, comments and "::" casts are copied unchanged, and text from
// the first ";" on is dropped. Example: "a=:x and b=? and c=:x" gives "a=$1 and b=$2 and c=$1"
// with names {":x", ""}.
QString toPositional(const QString& sql, QStringList* names)
{
    names->clear();
    QString out;
    out.reserve(sql.size() + 8);
    const int n = static_cast<int>(sql.size());
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // A repeated name reuses its first number; an empty name always takes a new one.
    auto numberFor = [&](const QString& name) {
        if (!name.isEmpty()) {
            const int at = static_cast<int>(names->indexOf(name));
            if (at >= 0)
                return at + 1;
        }
        names->append(name);
        return static_cast<int>(names->size());
    };
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            for (; j < n; ++j) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            // std::min keeps an unclosed quote from reading past the end.
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1Char('\n'), i));
            const int to = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, to - i);
            i = to;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
            const int to = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, to - i);
            i = to;
            continue;
        }
        if (c == QLatin1Char(';'))
            break; // the first statement only
        if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            out += QStringLiteral("::"); // a cast
            i += 2;
            continue;
        }
        if (c == QLatin1Char('?')) {
            int j = i + 1;
            while (j < n && sql.at(j).isDigit())
                ++j;
            int number;
            if (j > i + 1) {
                number = sql.mid(i + 1, j - i - 1).toInt();
                // "?N" takes slot N, padding skipped slots with empty names; a bare "?" always
                // appends after the current last slot.
                while (names->size() < number)
                    names->append(QString());
                (*names)[number - 1] = sql.mid(i, j - i); // "?1" is named so, as SQLite names it
            } else {
                names->append(QString());
                number = static_cast<int>(names->size());
            }
            out += QLatin1Char('$') + QString::number(number);
            i = j;
            continue;
        }
        // A prefix right after a letter, digit or underscore is part of a name, and one followed
        // by a digit, as in an existing "$1", is copied as it stands.
        if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) && i + 1 < n
            && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))
            && (i == 0 || !isNameChar(sql.at(i - 1)))) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            out += QLatin1Char('$') + QString::number(numberFor(sql.mid(i, j - i)));
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out.trimmed();
}

} // namespace db::SqlDialect

namespace db::SqlDialect {

// Splits a script at top-level semicolons; each statement keeps its ";" and is trimmed. A ";"
// inside quotes, comments or a dollar-quoted body does not split.
QStringList splitStatements(const QString& sql)
{
    QStringList out;
    const int n = static_cast<int>(sql.size());
    int start = 0;
    auto cut = [&](int end) {
        const QString one = sql.mid(start, end - start).trimmed();
        // Only blanks, comments or a lone ";" make no statement.
        static const QRegularExpression nothing(QStringLiteral(R"(^(\s|;|--[^\n]*(\n|$)|/\*.*?\*/)*$)"),
                                                QRegularExpression::DotMatchesEverythingOption);
        if (!nothing.match(one).hasMatch())
            out << one;
        start = end;
    };
    // Example: "create table a(x); create function f() ... $$ select 1; $$;" gives two statements;
    // the ";" inside $$ stays in the second.
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        // The loop stops at a lone closing quote and steps over doubled ones two at a time.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && !(sql.at(j) == c && !(j + 1 < n && sql.at(j + 1) == c)))
                j += sql.at(j) == c ? 2 : 1;
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('$')
                   && (i == 0 || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == QLatin1Char('_')))) {
            // A server's dollar quote ($$ ... $$, $body$ ... $body$): a function's text.
            int j = i + 1;
            // A tag holds only letters and underscores, so "$1" is no quote and scanning resumes
            // at the digit.
            while (j < n && (sql.at(j).isLetter() || sql.at(j) == QLatin1Char('_')))
                ++j;
            // The body ends at the next occurrence of the same tag, e.g. "$body$"; an unclosed
            // body runs to the end.
            if (j < n && sql.at(j) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = static_cast<int>(sql.indexOf(tag, j + 1));
                i = end < 0 ? n : end + static_cast<int>(tag.size());
            } else {
                i = j;
            }
        } else if (c == QLatin1Char(';')) {
            // The cut is made after the ";", so the terminator stays with its statement.
            ++i;
            cut(i);
        } else {
            ++i;
        }
    }
    // Text after the last ";" becomes a final statement unless it holds only blanks or comments.
    cut(n);
    return out;
}

} // namespace db::SqlDialect
