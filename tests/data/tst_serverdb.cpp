// A new database on a PostgreSQL server: the layout reads back as the file's does, a database
// already holding our tables is refused, a failure leaves nothing, a search's like is served by
// a folded index, and an unanswering server is given up on. The SQLite file's own new-database
// checks are in tst_newdb; this one runs on the server's pass (ctest -L engines).
#include "support/TestSupport.h"

#include "data/NewDatabase.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testing::ServerDatabase;

namespace {

// What a statement over the whole table says of each column.
QStringList describe(const QString& location, const QString& table)
{
    // A connection of its own, named for this helper, is opened on the location, whether a file
    // path or a server URL, so the file and the server are described by exactly the same code.
    db::Connection c(QStringLiteral("describe"));
    c.setDatabasePath(location);
    db::Statement st(c, QStringLiteral("SELECT * FROM %1").arg(table));
    // The result of the step is not checked: the list is built from the statement's column
    // metadata, so a table with no rows is described as well as a full one.
    st.step();
    QStringList out;
    // Each entry has the form "column declared-type table.origin-column", so a column whose
    // declared type, source table or source column differs on the server makes the two lists
    // unequal and the comparison fails.
    for (int i = 0; i < st.columnCount(); ++i)
        out << QStringLiteral("%1 %2 %3.%4")
                   .arg(st.columnName(i), st.declaredType(i), st.tableName(i), st.originName(i));
    return out;
}

// Runs the new-database tool with the given arguments and waits up to 60 seconds; on timeout it
// returns -1 and leaves out and err untouched, otherwise it fills both with the tool's output and
// returns its exit code.
int runTool(const QStringList& args, QString* out, QString* err)
{
    QProcess p;
    p.start(QStringLiteral(MOTAVEK_NEWDB), args);
    if (!p.waitForFinished(60000))
        return -1;
    *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitCode();
}

} // namespace

class TestServerDb : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // init runs before every test function, so each test here is skipped unless the run chose
        // PostgreSQL as its engine.
        if (testing::testEngine() != db::Engine::PostgreSQL)
            QSKIP("a new database on a server: this pass runs on SQLite (MOTAVEK_TEST_DB is not postgresql); "
                  "the file's are checked by tst_newdb");
    }

    // One data row per table, named after the table, so a failure names the table whose layout
    // differs.
    void theLayoutReadsBackAsTheFilesDoes_data()
    {
        QTest::addColumn<QString>("table");
        for (const char* table : {"Sozlesme", "Kira_Aksesuar", "Firma_Bilgisi", "Language_Tbl"})
            QTest::newRow(table) << QString::fromLatin1(table);
    }
    void theLayoutReadsBackAsTheFilesDoes()
    {
        QFETCH(QString, table);
        // The file copy is made in a temporary directory that is removed when the test ends, and
        // is built by the same createNewDatabase call that then builds the server copy.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("OtoFilo_Sozlesme.mdb"));
        data::createNewDatabase(file);
        ServerDatabase server;
        data::createNewDatabase(server.url());
        QCOMPARE(describe(server.url(), table), describe(file, table));

        db::Connection onFile;
        onFile.setDatabasePath(file);
        db::Connection onServer;
        onServer.setDatabasePath(server.url());
        // Both sides must also agree on the column names the connection itself reports, not only
        // on what a statement over the table describes.
        QCOMPARE(onServer.columnNames(table), onFile.columnNames(table));
        // The table name must appear exactly as written; on failure the message lists every table
        // the server connection reports.
        QVERIFY2(onServer.tableNames().contains(table), qPrintable(onServer.tableNames().join(u' ')));
        // Row counts are compared as well, so any rows that the layout seeds must come out the
        // same on both engines.
        QCOMPARE(testing::scalarIn(server.url(), QStringLiteral("SELECT count(*) FROM %1").arg(table)),
                 testing::scalarIn(file, QStringLiteral("SELECT count(*) FROM %1").arg(table)));
    }

    void aDatabaseHoldingOurTablesIsRefused()
    {
        ServerDatabase server;
        data::createNewDatabase(server.url());
        // A row is stored before the second attempt, so the test also shows that the refusal
        // leaves existing data as it was.
        testing::rowsIn(server.url(), QStringLiteral("INSERT INTO Sozlesme (Ad) VALUES ('Ayşe') RETURNING Kimlik"));
        try {
            data::createNewDatabase(server.url());
            QFAIL("a database holding our tables was written over");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QLatin1String("already holds the table Sozlesme")), qPrintable(e.message()));
        }
        // The row stored earlier is still there after the refused attempt.
        QCOMPARE(testing::scalarIn(server.url(), QStringLiteral("SELECT Ad FROM Sozlesme")).toString(),
                 QStringLiteral("Ayşe"));

        // The tool says the same, and names the server without a password.
        QUrl withPassword(server.url());
        // The password is put into the URL only so that the check below can show it never reaches
        // the tool's error output.
        withPassword.setPassword(QStringLiteral("gizli"));
        QString out;
        QString err;
        // A refusal gives exit code 1; a successful write gives 0, as the test after this one
        // shows.
        QCOMPARE(runTool({withPassword.toString()}, &out, &err), 1);
        QVERIFY2(err.contains(QLatin1String("already holds")), qPrintable(err));
        QVERIFY2(!err.contains(QLatin1String("gizli")), qPrintable(err));
    }

    void theToolWritesAnEmptyDatabase_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Turkish") << false;
        QTest::newRow("English") << true;
    }
    void theToolWritesAnEmptyDatabase()
    {
        QFETCH(bool, english);
        ServerDatabase server;
        QString out;
        QString err;
        // The flag is passed only in the "English" row; the server URL is always the first
        // argument.
        const QStringList args =
            english ? QStringList {server.url(), QStringLiteral("--english")} : QStringList {server.url()};
        QCOMPARE(runTool(args, &out, &err), 0);
        QVERIFY2(out.contains(QLatin1String("wrote")), qPrintable(out + err));
        // Firma_Bilgisi holds exactly one row after the tool has written an empty database.
        QCOMPARE(testing::scalarIn(server.url(), QStringLiteral("SELECT count(*) FROM Firma_Bilgisi")).toInt(), 1);
        // The value in the Language column is compared with the value in the English column for
        // the same Degisken, and they must be equal exactly when --english was given.
        const QString save =
            testing::scalarIn(server.url(),
                              QStringLiteral("SELECT Language FROM Language_Tbl WHERE Degisken = 'Kiralayan'"))
                .toString();
        const QString englishText =
            testing::scalarIn(server.url(),
                              QStringLiteral("SELECT English FROM Language_Tbl WHERE Degisken = 'Kiralayan'"))
                .toString();
        // The English text must not be empty, so that the equality below cannot hold merely
        // because both values are empty.
        QVERIFY(!englishText.isEmpty());
        QCOMPARE(save == englishText, english);
    }

    void aFailureLeavesTheDatabaseAsItWas()
    {
        ServerDatabase server;
        // Something of that name is in the way of the layout's collation halfway through.
        testing::rowsIn(server.url(), QStringLiteral("CREATE TABLE Kasa (x INTEGER)"));
        db::Connection c;
        c.setDatabasePath(server.url());
        // A function with this name already exists, so the layout's own creation of it fails
        // partway through, after earlier tables have been created.
        c.execute(QStringLiteral("CREATE FUNCTION motavek_fold(s text) RETURNS text LANGUAGE sql RETURN s"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, data::createNewDatabase(server.url()));
        // Only the table made before the attempt remains, in lower case because the server folds
        // unquoted names, so nothing the failed creation wrote was kept.
        QCOMPARE(c.tableNames(), QStringList {QStringLiteral("kasa")});
    }

    void aSearchLikeIsServedByTheFoldedIndex_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("renter's name") << "Ad";
        QTest::newRow("plate") << "Arac_Plaka";
        QTest::newRow("identity number") << "TC_Kimlik_No";
    }
    void aSearchLikeIsServedByTheFoldedIndex()
    {
        QFETCH(QString, column);
        ServerDatabase server;
        data::createNewDatabase(server.url());
        db::Connection c;
        c.setDatabasePath(server.url());
        // Planned as if the table were large.
        c.execute(QStringLiteral("SET enable_seqscan = off"));
        db::Statement plan(
            c, QStringLiteral("EXPLAIN SELECT Kimlik FROM Sozlesme WHERE %1 like :p ESCAPE '\\'").arg(column));
        // The pattern starts with a dotted capital I, so the plan is checked for a pattern that
        // only matches after Turkish case folding.
        plan.bindText(1, QStringLiteral("İst%"));
        QStringList lines;
        while (plan.step())
            lines << plan.text(0);
        // The plan must name an index containing "_fold"; on failure the whole plan is printed.
        QVERIFY2(lines.join(u'\n').contains(QLatin1String("_fold")), qPrintable(lines.join(u'\n')));
    }

    void anUnansweringServerIsGivenUpOn()
    {
        // A port that takes the connection and never says a word (a server hung or a firewall
        // that swallows the answer).
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        // The port is left at zero, so the system picks a free one; getsockname below reads that
        // port back into address.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        // listen lets the client's connect succeed, but nothing is ever accepted, read or written,
        // so the connection's open can only end by timing out.
        QCOMPARE(::listen(listener, 4), 0);
        QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        db::Connection c;
        c.setDatabasePath(QStringLiteral("postgresql://motavek@127.0.0.1:%1/motavek").arg(ntohs(address.sin_port)));
        try {
            // open must throw, and the error must mention a timeout rather than a refusal.
            c.open();
            QFAIL("a server that never answered was taken as open");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QLatin1String("timeout")), qPrintable(e.message()));
        }
        // After the failed open the connection does not report itself as open.
        QVERIFY(!c.isOpen());
        ::close(listener);
    }
};

QTEST_GUILESS_MAIN(TestServerDb)
#include "tst_serverdb.moc"
