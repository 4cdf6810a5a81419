// The connection's own "like": wildcards, the escape character and Turkish case folding, each
// case checked against a plain reference matcher and against the answer written in the table.
#include "support/TestSupport.h"

#include "db/Connection.h"
#include "db/SqlDialect.h"
#include "db/Statement.h"

#include <QtTest>
#include <vector>

using db::Connection;

namespace {

// The textbook definition: a table of "pattern up to i matches text up to j". Slow and obvious.
bool referenceLike(const QString& pattern, const QString& text, QChar esc)
{
    // Any stands for % (zero or more characters), One for _ (exactly one character), and Literal
    // for a character that must be equal after folding.
    struct Token {
        enum Kind { Any, One, Literal } kind;
        QChar ch;
    };
    // Pattern and text are folded with the same function the connection uses, so the reference and
    // the engine agree on letter case, Turkish letters included.
    const QString p = db::SqlDialect::foldCase(pattern);
    const QString t = db::SqlDialect::foldCase(text);
    std::vector<Token> tokens;
    // % and _ are tested before the escape character, and the escape takes the next character as a
    // literal; an escape as the last character falls through to the final branch and becomes a
    // literal of itself, e.g. "a\" matches "a\".
    for (int i = 0; i < p.size(); ++i) {
        if (p[i] == QLatin1Char('%'))
            tokens.push_back({Token::Any, {}});
        else if (p[i] == QLatin1Char('_'))
            tokens.push_back({Token::One, {}});
        else if (!esc.isNull() && p[i] == esc && i + 1 < p.size())
            tokens.push_back({Token::Literal, p[++i]});
        else
            tokens.push_back({Token::Literal, p[i]});
    }
    const size_t n = tokens.size();
    const size_t m = size_t(t.size());
    // ok[i][j] is 1 when the first i tokens match the first j characters of the text; row 0 is 1
    // only at column 0, since an empty pattern matches only empty text.
    std::vector<std::vector<char>> ok(n + 1, std::vector<char>(m + 1, 0));
    ok[0][0] = 1;
    for (size_t i = 1; i <= n; ++i) {
        const Token& k = tokens[i - 1];
        for (size_t j = 0; j <= m; ++j) {
            // % either matches nothing (the row above) or takes one more character (the cell to
            // the left), e.g. "%_" against "x": ok[1][0]=1, ok[1][1]=1, ok[2][1]=ok[1][0]=1, so it
            // matches.
            if (k.kind == Token::Any)
                ok[i][j] = ok[i - 1][j] || (j > 0 && ok[i][j - 1]);
            else if (j > 0)
                ok[i][j] = ok[i - 1][j - 1] && (k.kind == Token::One || k.ch == t[int(j - 1)]);
        }
    }
    // The answer is the cell for all tokens against the whole text.
    return ok[n][m];
}

} // namespace

class TestLike : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> m_db;
    // Opened in init and reset in cleanup, so each test function gets a fresh connection to a
    // fresh database.
    std::unique_ptr<Connection> m_conn;

    // Runs "text LIKE pattern [ESCAPE esc]" on the program's connection: 1, 0, NULL (-1) or an
    // error (-2).
    int sqlLike(const QString& pattern, const QString& text, const QString& esc, QString* error = nullptr)
    {
        return sqlResult(esc.isEmpty() ? "SELECT ?2 LIKE ?1" : "SELECT ?2 LIKE ?1 ESCAPE ?3", pattern, text, esc, error);
    }
    int sqlResult(const char* sql, const QString& pattern, const QString& text, const QString& esc, QString* error = nullptr)
    {
        try {
            db::Statement st(m_conn->handle(), QString::fromUtf8(sql));
            // A statement may leave some of them out (NULL in their place).
            const QStringList values{pattern, text, esc};
            // Binding stops at the statement's parameter count, so statements such as "?2 LIKE
            // NULL" get only the values they use, and the escape is never bound when none is
            // given.
            for (int i = 1; i <= st.parameterCount() && !(i == 3 && esc.isEmpty()); ++i)
                st.bindText(i, values[i - 1]);
            // A statement that yields no row is reported as -2, the same as an error.
            if (!st.step())
                return -2;
            // The NULL check comes first, because reading the value as an integer would not tell
            // NULL from 0.
            return st.isNullAt(0) ? -1 : static_cast<int>(st.integer(0));
        } catch (const db::DbError& e) {
            if (error)
                *error = e.message();
            return -2;
        }
    }

private slots:
    void init()
    {
        m_db = std::make_unique<testing::TestDatabase>();
        m_conn = std::make_unique<Connection>();
        m_conn->setDatabasePath(m_db->path());
        m_conn->open();
    }
    void cleanup()
    {
        // The connection is released before the test database, so the database is never removed
        // while a connection still uses it.
        m_conn.reset();
        m_db.reset();
    }

    void matchesAsTheReferenceDoes_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escape"); // empty: no ESCAPE clause
        QTest::addColumn<bool>("matches");
        // The empty string in the escape column means sqlLike uses the form without an ESCAPE
        // clause.
        const QString none = QStringLiteral("");
        const QString bs = QStringLiteral("\\");
        // Wildcards.
        QTest::newRow("exact") << "Ali" << "Ali" << none << true;
        QTest::newRow("exact, text longer") << "Ali" << "Alim" << none << false;
        QTest::newRow("prefix") << "meh%" << "Mehmet" << none << true;
        QTest::newRow("suffix") << "%met" << "Mehmet" << none << true;
        QTest::newRow("suffix misses") << "%mek" << "Mehmet" << none << false;
        QTest::newRow("inside") << "%hm%" << "Mehmet" << none << true;
        QTest::newRow("underscore") << "A_i" << "Ali" << none << true;
        QTest::newRow("underscore needs a character") << "Ali_" << "Ali" << none << false;
        QTest::newRow("underscores count") << "___" << "Ali" << none << true;
        QTest::newRow("underscores too many") << "____" << "Ali" << none << false;
        QTest::newRow("percent then underscore") << "%_" << "x" << none << true;
        QTest::newRow("percent then underscore, empty") << "%_" << "" << none << false;
        // The text contains "ab" twice; the first "%" may stop at either one, and only the choice
        // where the second "%" leaves exactly "ac" at the end matches.
        QTest::newRow("last percent must move back") << "%ab%ac" << "abxabac" << none << true;
        QTest::newRow("repeated prefix of the tail") << "%aab" << "aaaab" << none << true;
        QTest::newRow("star then mismatch at end") << "a%b" << "acbd" << none << false;
        QTest::newRow("several percents in order") << "%a%b%c%" << "xaybzc" << none << true;
        QTest::newRow("several percents out of order") << "%c%b%a%" << "xaybzc" << none << false;
        QTest::newRow("trailing percent") << "Ali%" << "Ali" << none << true;
        QTest::newRow("consecutive percents") << "A%%i" << "Ali" << none << true;
        QTest::newRow("only percents") << "%%%" << "" << none << true;
        QTest::newRow("empty pattern, empty text") << "" << "" << none << true;
        QTest::newRow("empty pattern, text") << "" << "a" << none << false;
        QTest::newRow("pattern, empty text") << "a" << "" << none << false;
        QTest::newRow("percent, empty text") << "%" << "" << none << true;
        // Escapes.
        QTest::newRow("escaped percent is a percent") << "50\\%" << "50%" << bs << true;
        QTest::newRow("escaped percent is not a wildcard") << "50\\%" << "500" << bs << false;
        QTest::newRow("escaped underscore") << "a\\_b" << "a_b" << bs << true;
        QTest::newRow("escaped underscore is not a wildcard") << "a\\_b" << "axb" << bs << false;
        // The pattern is a, backslash, backslash, b: the first backslash escapes the second, which
        // then matches a single backslash in the text.
        QTest::newRow("escaped escape") << "a\\\\b" << "a\\b" << bs << true;
        QTest::newRow("escape at the end is itself") << "a\\" << "a\\" << bs << true;
        QTest::newRow("escaped percent after a percent") << "%\\%" << "100%" << bs << true;
        QTest::newRow("escaped percent after a percent, none") << "%\\%" << "100" << bs << false;
        QTest::newRow("escaped prefix with wildcard") << "o\\_n%" << "O_NEIL" << bs << true;
        QTest::newRow("another escape character") << "a!%%" << "a%bc" << "!" << true;
        QTest::newRow("another escape character, no percent") << "a!%%" << "abc" << "!" << false;
        // With no ESCAPE clause the backslash is an ordinary character and the % after it is still
        // a wildcard, so "a\%" matches "a\bc".
        QTest::newRow("backslash without ESCAPE is a letter") << "a\\%" << "a\\bc" << none << true;
        // Letter case, Turkish letters included.
        QTest::newRow("ascii case") << "MEHMET" << "mehmet" << none << true;
        QTest::newRow("Ş/ş") << "şah%" << "ŞAHİN" << none << true;
        QTest::newRow("İ/i") << "ist%" << "İSTANBUL" << none << true;
        QTest::newRow("I/ı") << "ışık" << "IŞIK" << none << true;
        // After folding, dotless ı and i count as one letter, so "işik" matches "IŞIK".
        QTest::newRow("ı/i are one letter") << "işik" << "IŞIK" << none << true;
        QTest::newRow("Ğ Ü Ö Ç") << "ğüöç" << "ĞÜÖÇ" << none << true;
        // s and ş stay different after folding.
        QTest::newRow("s is not ş") << "sah%" << "Şahin" << none << false;
        QTest::newRow("Turkish letter under a wildcard") << "%_ğ%" << "DAĞ" << none << true;
        QTest::newRow("escaped Turkish letter") << "\\Ş%" << "şule" << bs << true;
        // Long names with many wildcards: still answered, and rightly.
        const QString longName = QString(120, QLatin1Char('a'));
        QTest::newRow("many percents, no match") << "%a%a%a%a%a%a%a%a%a%a%x" << longName << none << false;
        QTest::newRow("many percents, match") << "%a%a%a%a%a%a%a%a%a%a%a" << longName << none << true;
        QTest::newRow("many percents, long") << "%a%a%a%a%a%a%x" << QString(1000, QLatin1Char('a')) + 'x' << none << true;
    }
    void matchesAsTheReferenceDoes()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, escape);
        QFETCH(bool, matches);
        // Only the first character of the escape column is used by the reference; a longer escape
        // is covered by the NULL and bad-escape test.
        const QChar esc = escape.isEmpty() ? QChar() : escape.at(0);
        // The expected value in the table is first checked against the reference matcher, so a
        // wrong expected value cannot pass unnoticed.
        QCOMPARE(referenceLike(pattern, text, esc), matches); // the table itself is right
        QString error;
        QCOMPARE(sqlLike(pattern, text, escape, &error), matches ? 1 : 0);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The same on generated patterns over a small alphabet, where backtracking mistakes show.
    void generatedPatternsAgreeWithTheReference()
    {
        const QString letters = QStringLiteral("aIı%_\\");
        const QString textLetters = QStringLiteral("aiIİı_%\\");
        // A fixed seed and a linear congruential step give the same 3000 cases on every run; bits
        // 16 and up are used, as the low bits of such a generator repeat quickly.
        quint32 seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % quint32(n));
        };
        for (int round = 0; round < 3000; ++round) {
            QString pattern, text;
            // Patterns are 0 to 6 characters long and texts 0 to 8, so the empty cases are
            // included.
            for (int i = next(7); i > 0; --i)
                pattern += letters[next(letters.size())];
            for (int i = next(9); i > 0; --i)
                text += textLetters[next(textLetters.size())];
            // Each generated pair is tried both without an ESCAPE clause and with backslash as the
            // escape.
            for (const QString& escape : {QString(), QStringLiteral("\\")}) {
                const bool expected = referenceLike(pattern, text, escape.isEmpty() ? QChar() : escape.at(0));
                QString error;
                const int got = sqlLike(pattern, text, escape, &error);
                QVERIFY2(got == (expected ? 1 : 0), qPrintable(QStringLiteral("'%1' LIKE '%2' ESCAPE '%3': %4, expected %5 %6")
                                                                   .arg(text, pattern, escape)
                                                                   .arg(got)
                                                                   .arg(expected)
                                                                   .arg(error)));
            }
        }
    }

    void nullGivesNullAndABadEscapeIsRefused()
    {
        // A NULL pattern or a NULL text gives NULL (-1), but ESCAPE NULL is expected to match as
        // if no escape were given.
        QCOMPARE(sqlResult("SELECT ?2 LIKE NULL", QStringLiteral("a"), QStringLiteral("a"), QString()), -1);
        QCOMPARE(sqlResult("SELECT NULL LIKE ?1", QStringLiteral("a"), QStringLiteral("a"), QString()), -1);
        QCOMPARE(sqlResult("SELECT ?2 LIKE ?1 ESCAPE NULL", QStringLiteral("a"), QStringLiteral("a"), QString()), 1);
        QString error;
        // An escape of two characters is refused with an error that names ESCAPE.
        QCOMPARE(sqlLike(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("!!"), &error), -2);
        QVERIFY2(error.contains(QStringLiteral("ESCAPE")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestLike)
#include "tst_like.moc"
