#include "SqlDialect.h"

#include <QRegularExpression>
#include <algorithm>

namespace db::SqlDialect {

QString toEngine(const QString& sql)
{
    // Only the leading "Select [Distinct] Top N" of a statement is Access's own.
    static const QRegularExpression top(
        QStringLiteral(R"(^(\s*select\s+(?:distinct\s+)?)top\s+(\d+)\s+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = top.match(sql);
    if (!m.hasMatch())
        return sql;
    QString body = m.captured(1) + sql.mid(m.capturedEnd(0));
    while (!body.isEmpty() && (body.back().isSpace() || body.back() == QLatin1Char(';')))
        body.chop(1);
    return body + QStringLiteral(" LIMIT ") + m.captured(2);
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
    case u'I': case u'i': case 0x0130 /* İ */: case 0x0131 /* ı */: return u'i';
    case 0x015E: return 0x015F; // Ş -> ş
    case 0x011E: return 0x011F; // Ğ -> ğ
    case 0x00DC: return 0x00FC; // Ü -> ü
    case 0x00D6: return 0x00F6; // Ö -> ö
    case 0x00C7: return 0x00E7; // Ç -> ç
    default: break;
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

bool needsTurkishMatch(const QString& text)
{
    return std::any_of(text.begin(), text.end(), widenedByFolding);
}

QString plainPrefix(const QString& text)
{
    const auto end = std::find_if(text.begin(), text.end(), widenedByFolding);
    return text.left(int(end - text.begin()));
}

QStringList foldVariants(const QString& text, int limit)
{
    QStringList out{QString()};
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

// Turkish alphabetical order with letter case folded; other characters after the letters.
static int turkishWeight(QChar ch)
{
    static const QString alphabet = QStringLiteral("abcçdefgğhıijklmnoöpqrsştuüvwxyz");
    char16_t c = ch.unicode();
    if (c == u'I')
        c = 0x0131;
    else if (c == 0x0130)
        c = u'i';
    else
        c = QChar(c).toLower().unicode();
    if (c < u'a' && c < 0x80)
        return c; // digits, blanks and punctuation before letters
    const int pos = alphabet.indexOf(QChar(c));
    if (pos >= 0)
        return 0x100 + pos;
    return 0x200 + c;
}

int compareTurkish(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int wa = turkishWeight(a.at(i));
        const int wb = turkishWeight(b.at(i));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b); // same letters: keep a total order
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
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
