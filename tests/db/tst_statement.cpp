// The one statement wrapper: binding each kind of value by number and by name, reading it back,
// failures that carry the statement and the engine's message, "busy" when another program holds
// the file, and statements finalized however their scope ends. The statement checks run on the
// engine the test run chose (testing::testEngine); those of the SQLite file itself on SQLite.
#include "support/TestSupport.h"

#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/SqlDialect.h"
#include "db/Statement.h"

#include <QtTest>
#include <functional>

using namespace db;
using testing::ScratchDatabase;
using testing::TestDatabase;

using Binder = std::function<void(Statement&)>;
using FileAction = std::function<void(DatabaseFile&)>;
using ScratchAction = std::function<void(ScratchDatabase&)>;
using ConnectionAction = std::function<void(Connection&)>;
using BusyAction = std::function<void(DatabaseFile&, Connection&)>;
// These declarations let QTest::addColumn and QFETCH carry the std::function types as row data.
Q_DECLARE_METATYPE(Binder)
Q_DECLARE_METATYPE(FileAction)
Q_DECLARE_METATYPE(ScratchAction)
Q_DECLARE_METATYPE(ConnectionAction)
Q_DECLARE_METATYPE(BusyAction)

namespace {

// Each call opens a fresh, empty SQLite database that lives only in memory, so a check that closes
// or copies it touches no file on disk.
DatabaseFile memory() { return DatabaseFile(QStringLiteral(":memory:"), DatabaseFile::Mode::ReadWrite); }

// True when the run was set to PostgreSQL. The helpers use it to pick the expected engine message,
// and the SQLite-only checks use it to skip.
bool onServer() { return testing::testEngine() == Engine::PostgreSQL; }

// The checks of the SQLite file itself (DatabaseFile) say so on the server's run.
#define SQLITE_FILE_ONLY()                                                                                             \
    do {                                                                                                               \
        if (onServer())                                                                                                \
            QSKIP("a check of the SQLite file (DatabaseFile), which a server has no counterpart of; the "              \
                  "SQLite run makes it");                                                                              \
    } while (false)

// What the engine stored for ?1: its type name and the value read back. The server has no
// typeof(); the type of its result column says the same.
QPair<QString, QVariant> roundTrip(ScratchDatabase& file, const Binder& bind)
{
    // PostgreSQL has no typeof(), so the column's Statement::Type is turned into the lowercase
    // names SQLite's typeof() gives, and one expected type column serves both engines.
    if (file.engine() == Engine::PostgreSQL) {
        Statement st = file.prepare(QStringLiteral("SELECT ?1"));
        bind(st);
        // With no row, an empty pair is returned, and the caller's type comparison then fails
        // against any expected name.
        if (!st.step())
            return {};
        // The array is indexed by the enum's numeric value, so its order has to follow the order
        // of Statement::Type's values.
        static const char* const names[] = {"null", "integer", "real", "text", "blob"};
        return {QString::fromLatin1(names[int(st.type(0))]), st.value(0)};
    }
    // typeof(?1) and ?1 name the same parameter, so the single bind made by `bind` fills both
    // columns.
    Statement st = file.prepare(QStringLiteral("SELECT typeof(?1), ?1"));
    bind(st);
    if (!st.step())
        return {};
    return {st.text(0), st.value(1)};
}

// The DbError `f` throws; fails the test when it throws none.
template <typename F>
DbError thrownBy(F&& f)
{
    // Only DbError is caught; any other exception leaves this helper and fails the test on its
    // own.
    try {
        f();
    } catch (const DbError& e) {
        return e;
    }
    return DbError(QStringLiteral("nothing was thrown"));
}

} // namespace

class TestStatement : public QObject {
    Q_OBJECT

private slots:
    // Each row binds one value to ?1 and gives the type name the engine should store it as, plus
    // the QVariant it should read back as.
    void bindsEachKind_data()
    {
        QTest::addColumn<Binder>("bind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        // The explicit length of 11 keeps the leading zero byte, which a plain C-string
        // constructor would stop at.
        const QByteArray bytes("\x00\xff\x10 picture", 11);
        const QString turkish = QStringLiteral("İstanbul Şişli Çağlayan ığüö");
        QTest::newRow("null") << Binder([](Statement& s) { s.bindNull(1); }) << "null" << QVariant();
        QTest::newRow("integer") << Binder([](Statement& s) { s.bindInt(1, 42); }) << "integer" << QVariant(qint64(42));
        // 9'007'199'254'740'993 is 2^53 + 1, which no double holds exactly, so a value passed
        // through floating point would come back different.
        QTest::newRow("integer beyond 32 bits")
            << Binder([](Statement& s) { s.bindInt(1, 9'007'199'254'740'993LL); }) << "integer"
            << QVariant(qint64(9'007'199'254'740'993LL));
        QTest::newRow("double") << Binder([](Statement& s) { s.bindDouble(1, 1234.5678); }) << "real" << QVariant(1234.5678);
        QTest::newRow("text") << Binder([=](Statement& s) { s.bindText(1, turkish); }) << "text" << QVariant(turkish);
        // A null QString is expected back as empty text, not SQL NULL, and as a non-null
        // QString("").
        QTest::newRow("empty text is text, not null")
            << Binder([](Statement& s) { s.bindText(1, QString()); }) << "text" << QVariant(QString(""));
        QTest::newRow("utf-8 bytes as text")
            << Binder([=](Statement& s) { s.bindUtf8(1, turkish.toUtf8()); }) << "text" << QVariant(turkish);
        QTest::newRow("blob keeps every byte") << Binder([=](Statement& s) { s.bindBlob(1, bytes); }) << "blob"
                                               << QVariant(bytes);
        // Likewise a null QByteArray must be stored as a zero-length blob and read back as a
        // non-null empty QByteArray.
        QTest::newRow("empty blob is a blob, not null")
            << Binder([](Statement& s) { s.bindBlob(1, QByteArray()); }) << "blob" << QVariant(QByteArray(""));
        QTest::newRow("variant: null") << Binder([](Statement& s) { s.bindValue(1, QVariant()); }) << "null" << QVariant();
        // A bool is stored as the integer 1 and read back as qint64, not as bool.
        QTest::newRow("variant: bool") << Binder([](Statement& s) { s.bindValue(1, true); }) << "integer"
                                       << QVariant(qint64(1));
        QTest::newRow("variant: int") << Binder([](Statement& s) { s.bindValue(1, -7); }) << "integer"
                                      << QVariant(qint64(-7));
        QTest::newRow("variant: double") << Binder([](Statement& s) { s.bindValue(1, 0.5); }) << "real" << QVariant(0.5);
        QTest::newRow("variant: bytes") << Binder([=](Statement& s) { s.bindValue(1, bytes); }) << "blob"
                                        << QVariant(bytes);
        QTest::newRow("variant: text") << Binder([=](Statement& s) { s.bindValue(1, turkish); }) << "text"
                                       << QVariant(turkish);
        // A QDate is bound as its ISO text, so 1 March 2024 reads back as the string "2024-03-01".
        QTest::newRow("variant: a date goes as its text")
            << Binder([](Statement& s) { s.bindValue(1, QDate(2024, 3, 1)); }) << "text" << QVariant(QString("2024-03-01"));
    }
    void bindsEachKind()
    {
        QFETCH(Binder, bind);
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        ScratchDatabase file;
        const auto [gotType, got] = roundTrip(file, bind);
        QCOMPARE(gotType, type);
        // Nullness is compared first because a null QVariant has no value type to compare.
        QCOMPARE(got.isNull(), value.isNull());
        if (!value.isNull()) {
            // The type id is checked separately because QVariant equality can hold across numeric
            // types, for example int against qint64.
            QCOMPARE(got.typeId(), value.typeId());
            QCOMPARE(got, value);
        }
    }

    void readsColumnsAsAskedFor()
    {
        ScratchDatabase file;
        // The two-byte blob 00 ff is written as a bytea hex escape on the server and as an x''
        // literal on SQLite.
        const QString bytes =
            file.engine() == Engine::PostgreSQL ? QStringLiteral("'\\x00ff'::bytea") : QStringLiteral("x'00ff'");
        Statement st =
            file.prepare(QStringLiteral("SELECT 7 AS n, 2.5 AS r, 'Şeker' AS t, %1 AS b, NULL AS z").arg(bytes));
        QVERIFY(st.step());
        QCOMPARE(st.columnCount(), 5);
        QCOMPARE(st.columnName(2), QStringLiteral("t"));
        QCOMPARE(st.type(0), Statement::Type::Integer);
        QCOMPARE(st.type(1), Statement::Type::Float);
        QCOMPARE(st.type(2), Statement::Type::Text);
        QCOMPARE(st.type(3), Statement::Type::Blob);
        QVERIFY(st.isNullAt(4));
        QCOMPARE(st.integer(0), qint64(7));
        QCOMPARE(st.real(1), 2.5);
        QCOMPARE(st.text(2), QStringLiteral("Şeker"));
        QCOMPARE(st.utf8(2), QStringLiteral("Şeker").toUtf8());
        QCOMPARE(st.blob(3), QByteArray("\x00\xff", 2));
        QVERIFY(st.declaredType(0).isNull()); // an expression has no declared type
        // The SELECT yields a single row, so a second step reports the end.
        QVERIFY(!st.step());
    }

    void describesTheColumnsOfATable()
    {
        ScratchDatabase file;
        // Made as the layout is made, which keeps the names' spelling on a server.
        for (const QString& sql : SqlDialect::schemaStatement(
                 QStringLiteral("CREATE TABLE Arac (Kimlik INTEGER PRIMARY KEY, Plaka VARCHAR(12))"), file.engine()))
            file.exec(sql);
        Statement st = file.prepare(QStringLiteral("SELECT Plaka AS p FROM Arac"));
        QVERIFY(!st.step()); // a server describes its columns once the statement has run
        // The alias p is the column's name, while the origin name and declared type come from the
        // table column Plaka behind it.
        QCOMPARE(st.declaredType(0), QStringLiteral("VARCHAR(12)"));
        QCOMPARE(st.tableName(0), QStringLiteral("Arac"));
        QCOMPARE(st.originName(0), QStringLiteral("Plaka"));
        QCOMPARE(st.columnName(0), QStringLiteral("p"));
    }

    void resetRunsAgainWithNewValues()
    {
        ScratchDatabase file;
        for (const QString& sql : SqlDialect::schemaStatement(
                 QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER, b TEXT)"),
                 file.engine()))
            file.exec(sql);
        Statement ins = file.prepare(QStringLiteral("INSERT INTO t (a, b) VALUES (?1, ?2)"));
        // The table starts empty with an autoincrement key, so the i-th insert gets key i, and
        // lastInsertId runs 1, 2, 3.
        for (int i = 1; i <= 3; ++i) {
            ins.bindInt(1, i);
            ins.bindText(2, QString::number(i * 10));
            ins.run();
            QCOMPARE(file.lastInsertId(), qint64(i));
            // Without a reset, the finished statement could not be run again for the next pair of
            // values.
            ins.reset();
        }
        // Bindings stay over a reset, and go with clearBindings.
        ins.run();
        // The run just before reused a=3 and b="30" as a fourth row. After clearBindings, both
        // parameters are NULL, so the next run adds a fifth row with no a and no b.
        ins.reset();
        ins.clearBindings();
        ins.run();
        Statement sum = file.prepare(QStringLiteral("SELECT count(*), sum(a), count(b) FROM t"));
        QVERIFY(sum.step());
        // Worked through: 5 rows in all. sum(a) skips the NULL, giving 1+2+3+3 = 9, and count(b)
        // counts only non-null b, giving 4.
        QCOMPARE(sum.integer(0), qint64(5));
        QCOMPARE(sum.integer(1), qint64(1 + 2 + 3 + 3));
        QCOMPARE(sum.integer(2), qint64(4));
    }

    // Each statement has exactly one distinct parameter, which the test looks up and binds by the
    // given spelling.
    void namedParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        QTest::newRow(":name, given bare") << "SELECT :Plaka" << "Plaka";
        // parameterIndex accepts a name either without its prefix mark or with it.
        QTest::newRow(":name, given with its mark") << "SELECT :Plaka" << ":Plaka";
        QTest::newRow("@name") << "SELECT @Plaka" << "Plaka";
        QTest::newRow("$name") << "SELECT $Plaka" << "Plaka";
        // A numbered parameter is looked up by its full "?1" spelling.
        QTest::newRow("numbered") << "SELECT ?1" << "?1";
        // A name written twice counts as one parameter, so parameterCount stays 1 and one bind
        // fills both places.
        QTest::newRow("a name used twice is one parameter") << "SELECT :p WHERE :p <> ''"
                                                            << "p";
    }
    void namedParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        ScratchDatabase file;
        Statement st = file.prepare(sql);
        QCOMPARE(st.parameterCount(), 1);
        QCOMPARE(st.parameterIndex(name), 1);
        st.bindText(name, QStringLiteral("48 AB 100"));
        QVERIFY(st.step());
        QCOMPARE(st.text(0), QStringLiteral("48 AB 100"));
    }

    void parameterNamesAreReadBack()
    {
        ScratchDatabase file;
        Statement st = file.prepare(QStringLiteral("SELECT :Ad, ?, @Soyad"));
        QCOMPARE(st.parameterCount(), 3);
        // Parameter indexes start at 1. Names come back with their prefix mark, and the anonymous
        // ? has an empty name.
        QCOMPARE(st.parameterName(1), QStringLiteral(":Ad"));
        QVERIFY(st.parameterName(2).isEmpty());
        QCOMPARE(st.parameterName(3), QStringLiteral("@Soyad"));
    }

    void anUnknownNameIsAnError()
    {
        ScratchDatabase file;
        Statement st = file.prepare(QStringLiteral("SELECT :Ad"));
        // Binding a name the statement lacks throws. The message must name the missing parameter,
        // and sql() must carry the statement.
        const DbError e = thrownBy([&] { st.bindText(QStringLiteral("Soyad"), QStringLiteral("x")); });
        QVERIFY2(e.message().contains(QLatin1String("Soyad")), qPrintable(e.message()));
        QCOMPARE(e.sql(), QStringLiteral("SELECT :Ad"));
    }

    void failuresCarryTheStatementAndTheEnginesMessage_data()
    {
        // Each row gives the failing action, the optional context that prefixes the message, the
        // statement text the error must carry, the engine's own message for this run, SQLite's
        // result code and the server's SQLSTATE.
        QTest::addColumn<ScratchAction>("action");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("code"); // SQLite's result code
        QTest::addColumn<QString>("state"); // the server's SQLSTATE
        using Action = ScratchAction;
        // `server` is read once, so each row expects the message text of the engine this run uses.
        const bool server = onServer();
        // A server sees the statement when it first runs: the refusal comes with the first step.
        QTest::newRow("prepare") << Action([](ScratchDatabase& f) { f.prepare(QStringLiteral("SELEC 1")).step(); })
                                 << QString() << "SELEC 1"
                                 << (server ? "syntax error at or near \"SELEC\"" : "near \"SELEC\": syntax error") << 1
                                 << "42601";
        // The second argument to prepare is the context, and the message becomes "ADOQuery1: "
        // followed by the engine's text.
        QTest::newRow("prepare, with a context")
            << Action([](ScratchDatabase& f) { f.prepare(QStringLiteral("SELECT * FROM Yok"), "ADOQuery1").step(); })
            << "ADOQuery1"
            << "SELECT * FROM Yok" << (server ? "relation \"yok\" does not exist" : "no such table: Yok") << 1
            << "42P01";
        // The NOT NULL violation appears only when the insert runs, so the failure comes from
        // run(), and sql() is the inserted statement.
        QTest::newRow("step") << Action([](ScratchDatabase& f) {
            Statement st = f.prepare(QStringLiteral("INSERT INTO t (a) VALUES (?1)"));
            st.bindNull(1);
            st.run();
        }) << QString() << "INSERT INTO t (a) VALUES (?1)"
                              << (server ? "null value in column \"a\" of relation \"t\" violates not-null constraint"
                                         : "NOT NULL constraint failed: t.a")
                              << 1299 /* SQLITE_CONSTRAINT_NOTNULL */ << "23502";
        // The first insert succeeds and the second collides on UNIQUE. sql() is that second
        // statement alone, without its leading newline and spaces but with its semicolon, and the
        // third insert is never reached.
        QTest::newRow("exec names the statement that failed")
            << Action([](ScratchDatabase& f) {
                   f.exec(QStringLiteral("INSERT INTO t VALUES (1);\n  INSERT INTO t VALUES (1);  INSERT INTO t VALUES (2)"));
               })
            << QString() << "INSERT INTO t VALUES (1);"
            << (server ? "duplicate key value violates unique constraint \"t_a_key\"" : "UNIQUE constraint failed: t.a")
            << 2067 /* _UNIQUE */ << "23505";
        // A context passed to exec prefixes the message just as one passed to prepare does.
        QTest::newRow("exec, with a context")
            << Action([](ScratchDatabase& f) { f.exec(QStringLiteral("DROP TABLE Yok"), QStringLiteral("Kur")); })
            << "Kur"
            << "DROP TABLE Yok" << (server ? "table \"yok\" does not exist" : "no such table: Yok") << 1 << "42P01";
    }
    void failuresCarryTheStatementAndTheEnginesMessage()
    {
        QFETCH(ScratchAction, action);
        QFETCH(QString, context);
        QFETCH(QString, sql);
        QFETCH(QString, engine);
        QFETCH(int, code);
        QFETCH(QString, state);
        ScratchDatabase file;
        // The table is created the same way for every row. Only the step and exec rows use its NOT
        // NULL and UNIQUE rules.
        file.exec(QStringLiteral("CREATE TABLE t (a INTEGER NOT NULL UNIQUE)"));
        const DbError e = thrownBy([&] { action(file); });
        QCOMPARE(e.engineMessage(), engine);
        // With no context, the message is the engine's text alone; otherwise it is "context:
        // engine text".
        QCOMPARE(e.message(), context.isEmpty() ? engine : context + QStringLiteral(": ") + engine);
        QCOMPARE(e.sql(), sql);
        // Each engine fills its own field: the server gives a SQLSTATE and some nonzero code,
        // while SQLite gives its result code and leaves the SQLSTATE empty.
        if (file.engine() == Engine::PostgreSQL) {
            QCOMPARE(e.sqlState(), state);
            QVERIFY(e.engineCode() != 0);
        } else {
            QCOMPARE(e.engineCode(), code);
            QVERIFY(e.sqlState().isEmpty());
        }
        QCOMPARE(e.reason(), DbError::Reason::Engine);
        // what() must give the same message, encoded as UTF-8.
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
    }

    void execRunsEveryStatementBeforeTheFailingOne()
    {
        ScratchDatabase file;
        // The comment between the two statements is skipped, not treated as a statement.
        file.exec(QStringLiteral("CREATE TABLE t (a INTEGER UNIQUE); -- a comment between\n INSERT INTO t VALUES (1);"));
        // exec stops at the failing insert without undoing the ones before it, so 2 stays and 3 is
        // never inserted.
        QVERIFY_THROWS_EXCEPTION(DbError, file.exec(QStringLiteral("INSERT INTO t VALUES (2); INSERT INTO t VALUES (1); "
                                                                   "INSERT INTO t VALUES (3)")));
        // The aggregate differs by engine, and both are expected to give "1,2": the 1 from setup
        // plus the 2 inserted before the failure.
        Statement st = file.prepare(file.engine() == Engine::PostgreSQL
                                        ? QStringLiteral("SELECT string_agg(a::text, ',' ORDER BY a) FROM t")
                                        : QStringLiteral("SELECT group_concat(a) FROM t"));
        QVERIFY(st.step());
        QCOMPARE(st.text(0), QStringLiteral("1,2"));
    }

    void aLongStatementIsCarriedByItsStart()
    {
        ScratchDatabase file;
        // "1, " repeated 500 times gives 1500 characters, plus "SELECT " and "FROM", 1511 in all,
        // and the dangling FROM makes it a syntax error.
        const QString sql = QStringLiteral("SELECT ") + QStringLiteral("1, ").repeated(500) + QStringLiteral("FROM");
        const DbError e = thrownBy([&] { file.prepare(sql).step(); });
        // The error carries fewer than 400 characters of the statement, and all but the last
        // carried character must be the statement's start.
        QVERIFY2(e.sql().size() < 400, qPrintable(QString::number(e.sql().size())));
        QVERIFY(sql.startsWith(e.sql().chopped(1)));
        // The message stays short because it holds the context and engine text, not the statement.
        QVERIFY(e.message().size() < 200); // the user is not shown the statement
    }

    void emptyTextIsANullStatement()
    {
        ScratchDatabase file;
        // Null text, blanks and a comment alone all prepare to a null statement with no
        // parameters, and stepping one throws.
        for (const QString& sql : {QString(), QStringLiteral("  "), QStringLiteral("-- nothing")}) {
            Statement st = file.prepare(sql);
            QVERIFY(st.isNull());
            QCOMPARE(st.parameterCount(), 0);
            QVERIFY_THROWS_EXCEPTION(DbError, st.step());
        }
        // Text holding only semicolons and a comment runs nothing through exec and does not fail.
        QVERIFY_THROWS_NO_EXCEPTION(file.exec(QStringLiteral(";; -- only a comment")));
    }

    // Another program holds the file: every way to the engine says "busy", so the window can say
    // so in the office's words, and the engine's message stays for the log.
    void anotherProgramHoldingTheFileIsBusy_data()
    {
        QTest::addColumn<BusyAction>("action");
        using Action = BusyAction;
        // The rows cover the ways in: exec and a prepared statement on a DatabaseFile, then
        // execute and a statement on a Connection.
        QTest::newRow("exec") << Action([](DatabaseFile& f, Connection&) {
            f.exec(QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi='y'"));
        });
        QTest::newRow("statement step") << Action([](DatabaseFile& f, Connection&) {
            Statement st = f.prepare(QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi=?1"));
            st.bindText(1, QStringLiteral("y"));
            st.run();
        });
        QTest::newRow("the program's connection") << Action([](DatabaseFile&, Connection& c) {
            c.execute(QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi='y'"));
        });
        QTest::newRow("a statement on the program's connection") << Action([](DatabaseFile&, Connection& c) {
            // Even a read through a Statement on the Connection is expected to report busy.
            Statement(c, QStringLiteral("SELECT count(*) FROM Firma_Bilgisi")).run();
        });
    }
    void anotherProgramHoldingTheFileIsBusy()
    {
        SQLITE_FILE_ONLY();
        QFETCH(BusyAction, action);
        TestDatabase db;
        DatabaseFile holder(db.path(), DatabaseFile::Mode::ReadWrite);
        // The holder takes an exclusive transaction and writes, keeping the file locked until its
        // ROLLBACK.
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE; UPDATE Firma_Bilgisi SET Firma_Adi='x'"));
        DatabaseFile waiting(db.path(), DatabaseFile::Mode::ReadWrite);
        // The 50 ms busy timeout keeps each refused attempt short.
        waiting.setBusyTimeout(50);
        Connection connection;
        connection.setDatabasePath(db.path());
        holder.exec(QStringLiteral("ROLLBACK")); // the program's connection opens while the file is free
        connection.open();
        connection.setBusyTimeout(50);
        // The file is locked again only after the Connection is open, so the action, not the
        // opening, meets the lock.
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE; UPDATE Firma_Bilgisi SET Firma_Adi='x'"));

        const DbError e = thrownBy([&] { action(waiting, connection); });
        QCOMPARE(e.reason(), DbError::Reason::Busy);
        QVERIFY2(e.message().contains(QLatin1String("locked")), qPrintable(e.message()));

        holder.exec(QStringLiteral("ROLLBACK"));
        // After the holder lets go, the same objects run the same action without error, so a busy
        // failure leaves nothing stuck behind.
        QVERIFY_THROWS_NO_EXCEPTION(action(waiting, connection));
    }

    // Another desk holds a row on the server: past the lock timeout (the busy timeout) every way
    // to it says "busy", and the row is there to write once the desk lets go.
    void anotherDeskHoldingARowIsBusy_data()
    {
        QTest::addColumn<ConnectionAction>("action");
        using Action = ConnectionAction;
        QTest::newRow("execute") << Action(
            [](Connection& c) { c.execute(QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi='y'")); });
        QTest::newRow("a statement") << Action([](Connection& c) {
            Statement st(c, QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi=?1"));
            st.bindText(1, QStringLiteral("y"));
            st.run();
        });
        // On failure, the transaction is rolled back before the rethrow, which the depth check
        // after the throw relies on.
        QTest::newRow("inside a transaction") << Action([](Connection& c) {
            c.begin();
            try {
                Statement(c, QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi='y'")).run();
            } catch (...) {
                c.rollback();
                throw;
            }
            c.commit();
        });
    }
    void anotherDeskHoldingARowIsBusy()
    {
        if (!onServer())
            QSKIP("a server's row lock; on SQLite the file lock is checked by anotherProgramHoldingTheFileIsBusy");
        QFETCH(ConnectionAction, action);
        TestDatabase db;
        // The holder's transaction stays open with its update uncommitted, so it holds the row
        // until its rollback below.
        Connection holder(QStringLiteral("holder"));
        holder.setDatabasePath(db.path());
        holder.begin();
        holder.execute(QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi='x'"));
        Connection connection;
        connection.setDatabasePath(db.path());
        connection.open();
        connection.setBusyTimeout(50);

        const DbError e = thrownBy([&] { action(connection); });
        QCOMPARE(e.reason(), DbError::Reason::Busy);
        QCOMPARE(e.sqlState(), QStringLiteral("55P03"));
        QVERIFY2(e.message().contains(QLatin1String("lock")), qPrintable(e.message()));
        // No failing action may leave a transaction open on the connection.
        QCOMPARE(connection.transactionDepth(), 0);

        holder.rollback();
        QVERIFY_THROWS_NO_EXCEPTION(action(connection));
        // The value is read back from the database file separately from the test's connection, so
        // the write must have been committed.
        QCOMPARE(testing::scalarIn(db.path(), QStringLiteral("SELECT Firma_Adi FROM Firma_Bilgisi")).toString(),
                 QStringLiteral("y"));
    }

    // A statement left alive keeps the file from closing: that is how these cases see that the
    // wrapper finalized its statement.
    void aLiveStatementKeepsTheFileFromClosing()
    {
        SQLITE_FILE_ONLY();
        DatabaseFile file = memory();
        Statement st = file.prepare(QStringLiteral("SELECT 1"));
        // `st` is still alive here, so close must refuse. The statement is finalized only when the
        // function returns.
        QVERIFY_THROWS_EXCEPTION(DbError, file.close());
    }

    void finalizedWhenItsScopeEnds_data()
    {
        QTest::addColumn<FileAction>("use");
        using Use = FileAction;
        // Stepping once of two rows leaves the statement mid-result when its scope ends.
        QTest::newRow("after its rows") << Use([](DatabaseFile& f) {
            Statement st = f.prepare(QStringLiteral("SELECT 1 UNION ALL SELECT 2"));
            QVERIFY(st.step());
        });
        // The NULL insert throws from run(), and `st` is destroyed while the exception unwinds.
        QTest::newRow("on an exception of its own") << Use([](DatabaseFile& f) {
            try {
                Statement st = f.prepare(QStringLiteral("INSERT INTO t VALUES (NULL)"));
                st.run();
                QFAIL("no exception");
            } catch (const DbError&) {
            }
        });
        // A foreign exception with a row still pending must finalize the statement too.
        QTest::newRow("on another exception mid-read") << Use([](DatabaseFile& f) {
            try {
                Statement st = f.prepare(QStringLiteral("SELECT 1"));
                QVERIFY(st.step());
                throw std::runtime_error("the window gave up");
            } catch (const std::runtime_error&) {
            }
        });
        // A prepare that fails on a missing table must leave no statement behind to block the
        // close.
        QTest::newRow("a failed prepare leaves nothing") << Use([](DatabaseFile& f) {
            QVERIFY_THROWS_EXCEPTION(DbError, f.prepare(QStringLiteral("SELECT * FROM Yok")));
        });
        QTest::newRow("moved out, then dropped") << Use([](DatabaseFile& f) {
            Statement a = f.prepare(QStringLiteral("SELECT 1"));
            // After the move, `a` is null, so only `b` finalizes the statement, and only once.
            Statement b = std::move(a);
            QVERIFY(a.isNull());
            QVERIFY(b.step());
            QCOMPARE(b.integer(0), qint64(1));
        });
        QTest::newRow("assigned over") << Use([](DatabaseFile& f) {
            Statement a = f.prepare(QStringLiteral("SELECT 1"));
            // Assigning over `a` finalizes its first statement. Assigning a default Statement then
            // finalizes the second and leaves `a` null.
            a = f.prepare(QStringLiteral("SELECT 2"));
            QVERIFY(a.step());
            QCOMPARE(a.integer(0), qint64(2));
            a = Statement();
            QVERIFY(a.isNull());
        });
    }
    void finalizedWhenItsScopeEnds()
    {
        SQLITE_FILE_ONLY();
        QFETCH(FileAction, use);
        DatabaseFile file = memory();
        // Table t exists for the row whose NULL insert must fail.
        file.exec(QStringLiteral("CREATE TABLE t (a INTEGER NOT NULL)"));
        use(file);
        // close succeeds only when every statement made in `use` has been finalized, as the
        // live-statement check above shows.
        QVERIFY_THROWS_NO_EXCEPTION(file.close());
        QVERIFY(!file.isOpen());
    }

    void openingSaysWhichFileAndWhy_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("made");
        // ReadOnly and ReadWrite open only an existing file; only Create makes a missing one.
        QTest::newRow("read-only: never made") << int(DatabaseFile::Mode::ReadOnly) << false;
        QTest::newRow("read-write: never made") << int(DatabaseFile::Mode::ReadWrite) << false;
        QTest::newRow("create") << int(DatabaseFile::Mode::Create) << true;
    }
    void openingSaysWhichFileAndWhy()
    {
        SQLITE_FILE_ONLY();
        QFETCH(int, mode);
        QFETCH(bool, made);
        // The temporary directory is empty, so the path names a file that does not exist yet.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("yok.mdb"));
        const QString context = QStringLiteral("\"%1\" cannot be opened").arg(path);
        if (made) {
            QVERIFY_THROWS_NO_EXCEPTION(DatabaseFile(path, DatabaseFile::Mode(mode), context));
            QVERIFY(QFile::exists(path));
            return;
        }
        const DbError e = thrownBy([&] { DatabaseFile(path, DatabaseFile::Mode(mode), context); });
        // The message is the caller's context followed by the engine's text.
        QCOMPARE(e.message(), context + QStringLiteral(": unable to open database file"));
        // Only the low byte is compared, which holds SQLite's primary result code even when an
        // extended code is returned.
        QCOMPARE(e.engineCode() & 0xff, 14); // SQLITE_CANTOPEN
        // A failed open must not leave a new, empty file behind.
        QVERIFY(!QFile::exists(path));
    }

    void serializeGivesTheFilesBytes()
    {
        SQLITE_FILE_ONLY();
        DatabaseFile file = memory();
        file.exec(QStringLiteral("PRAGMA application_id=1297372750; CREATE TABLE t (a)"));
        const QByteArray image = file.serialize();
        // The explicit length of 16 includes the zero byte that ends SQLite's header string.
        QVERIFY(image.startsWith(QByteArray("SQLite format 3\0", 16)));
        QCOMPARE(image.mid(68, 4), QByteArray::fromHex("4d54564e")); // 1297372750, big-endian
    }

    void copyFromTakesTheWholeDatabase()
    {
        SQLITE_FILE_ONLY();
        DatabaseFile source = memory();
        source.exec(QStringLiteral("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('Ağaç'), ('Işık')"));
        DatabaseFile copy = memory();
        copy.exec(QStringLiteral("CREATE TABLE old (b)"));
        // The copy's own table `old` must be gone afterwards, so copyFrom replaces the whole
        // database rather than merging into it.
        copy.copyFrom(source.handle());
        Statement st = copy.prepare(QStringLiteral("SELECT group_concat(a, '|') FROM t"));
        QVERIFY(st.step());
        QCOMPARE(st.text(0), QStringLiteral("Ağaç|Işık"));
        QVERIFY_THROWS_EXCEPTION(DbError, copy.prepare(QStringLiteral("SELECT * FROM old")));
    }
};

// The statement checks need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"
