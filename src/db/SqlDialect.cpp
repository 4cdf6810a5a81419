#include "SqlDialect.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>

namespace db::SqlDialect {

QString toEngine(const QString& sql)
{
    // Only the leading "Select [Distinct] Top N" of a statement is Access's own.
    static const QRegularExpression top(QStringLiteral(R"(^(\s*select\s+(?:distinct\s+)?)top\s+(\d+)\s+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = top.match(sql);
    if (!m.hasMatch())
        return sql;
    QString body = m.captured(1) + sql.mid(m.capturedEnd(0));
    while (!body.isEmpty() && (body.back().isSpace() || body.back() == QLatin1Char(';')))
        body.chop(1);
    return body + QStringLiteral(" LIMIT ") + m.captured(2);
}

namespace {

// Offsets of the top-level (outside parentheses, quotes and comments) occurrences of the
// characters the caller asks about, and of the starts of words.
struct TopLevel {
    QList<int> commas;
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
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        ++j; // a doubled quote is a quote
                        continue;
                    }
                    break;
                }
            }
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

void splitOrderBy(const QString& sql, QString* body, QList<OrderTerm>* terms)
{
    *body = sql;
    terms->clear();
    const TopLevel top = scanTopLevel(sql);
    int orderAt = -1;
    int termsAt = -1;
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
        if (start > termsAt
            && (word.compare(QLatin1String("limit"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("offset"), Qt::CaseInsensitive) == 0))
            return;
    }
    *body = sql.left(orderAt).trimmed();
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
        while (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        text = text.trimmed();
        OrderTerm term;
        static const QRegularExpression direction(QStringLiteral(R"(\s+(asc|desc)$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const auto m = direction.match(text);
        if (m.hasMatch()) {
            term.descending = m.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            text = text.left(m.capturedStart(0)).trimmed();
        }
        term.expression = text;
        if (!text.isEmpty())
            terms->append(term);
    }
}

QString sameValue(const QString& column) { return column + QStringLiteral(" IS ?"); }

QString orderByClause(const QList<OrderTerm>& terms)
{
    QStringList parts;
    for (const OrderTerm& t : terms)
        parts << t.expression + (t.descending ? QStringLiteral(" DESC") : QString());
    return parts.isEmpty() ? QString() : QStringLiteral("Order by ") + parts.join(QStringLiteral(", "));
}

QString translateDdl(const QString& ddl)
{
    QString out = ddl;
    static const QRegularExpression identity(
        QStringLiteral(R"(\bInteger\s+IDENTITY\s*\(\s*1\s*,\s*1\s*\)\s+NOT\s+NULL\s+PRIMARY\s+KEY\b)"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(identity, QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    static const QRegularExpression nvarchar(QStringLiteral(R"(\bn?varchar\s*\(\s*(\d+)\s*\))"),
                                             QRegularExpression::CaseInsensitiveOption);
    out.replace(nvarchar, QStringLiteral("VARCHAR(\\1) COLLATE NOCASE"));
    return out;
}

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

QString foldCase(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = QChar(foldChar(c.unicode()));
    return out;
}

bool needsUnicodeFolding(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 && c.isLetter())
            return true;
    }
    return false;
}

static bool widenedByFolding(QChar c)
{
    return (c.unicode() >= 0x80 && c.isLetter()) || c == QLatin1Char('i') || c == QLatin1Char('I');
}

bool needsTurkishMatch(const QString& text) { return std::any_of(text.begin(), text.end(), widenedByFolding); }

QString plainPrefix(const QString& text)
{
    const auto end = std::find_if(text.begin(), text.end(), widenedByFolding);
    return text.left(int(end - text.begin()));
}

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
        static const QString alphabet = QStringLiteral("abcçdefgğhıijklmnoöpqrsştuüvwxyz");
        std::array<int, 0x180> t {};
        for (char32_t c = 0; c < t.size(); ++c) {
            char32_t l = c == u'I' ? char32_t(0x0131) : c == 0x0130 ? char32_t(u'i') : QChar::toLower(c);
            const qsizetype pos = alphabet.indexOf(QChar(char16_t(l)));
            t[c] = l < u'a' ? int(l) : pos >= 0 ? 0x100 + int(pos) : 0x200 + int(l);
        }
        return t;
    }();
    if (c < table.size())
        return table[c];
    return 0x200 + int(QChar::toLower(c));
}

// The characters of a text one at a time, read in place (a sort compares many thousand times).
struct Utf16Reader {
    const QChar* p;
    const QChar* end;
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
    a = startA;
    b = startB;
    while (a.next(ca) && b.next(cb)) {
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

} // namespace

int compareTurkish(const QString& a, const QString& b)
{
    const int c = compareReaders(Utf16Reader {a.constData(), a.constData() + a.size()},
                                 Utf16Reader {b.constData(), b.constData() + b.size()});
    if (c != 0)
        return c;
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

int compareTurkishUtf8(const char* a, int lengthA, const char* b, int lengthB)
{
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

QString prefixUpperBound(const QString& prefix)
{
    QString out = prefix.toLower(); // the columns compare ASCII letters folded to lower case
    while (!out.isEmpty()) {
        const char16_t last = out.back().unicode();
        if (last < 0x7F) {
            out.back() = QChar(char16_t(last + 1));
            return out;
        }
        out.chop(1); // nothing ASCII comes after it: widen the range by one character
    }
    return out;
}

} // namespace db::SqlDialect
