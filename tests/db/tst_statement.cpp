// The one statement wrapper: binding each kind of value by number and by name, reading it back,
// failures that carry the statement and the engine's message, "busy" when another program holds
// the file, and statements finalized however their scope ends.
#include "support/TestSupport.h"

#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QtTest>
#include <functional>

using namespace db;
using testing::TestDatabase;

using Binder = std::function<void(Statement&)>;
using FileAction = std::function<void(DatabaseFile&)>;
using BusyAction = std::function<void(DatabaseFile&, Connection&)>;
Q_DECLARE_METATYPE(Binder)
Q_DECLARE_METATYPE(FileAction)
Q_DECLARE_METATYPE(BusyAction)

namespace {

DatabaseFile memory() { return DatabaseFile(QStringLiteral(":memory:"), DatabaseFile::Mode::ReadWrite); }

// What the engine stored for ?1: its type name and the value read back.
QPair<QString, QVariant> roundTrip(DatabaseFile& file, const Binder& bind)
{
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
    void bindsEachKind_data()
    {
        QTest::addColumn<Binder>("bind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        const QByteArray bytes("\x00\xff\x10 picture", 11);
        const QString turkish = QStringLiteral("İstanbul Şişli Çağlayan ığüö");
        QTest::newRow("null") << Binder([](Statement& s) { s.bindNull(1); }) << "null" << QVariant();
        QTest::newRow("integer") << Binder([](Statement& s) { s.bindInt(1, 42); }) << "integer" << QVariant(qint64(42));
        QTest::newRow("integer beyond 32 bits")
            << Binder([](Statement& s) { s.bindInt(1, 9'007'199'254'740'993LL); }) << "integer"
            << QVariant(qint64(9'007'199'254'740'993LL));
        QTest::newRow("double") << Binder([](Statement& s) { s.bindDouble(1, 1234.5678); }) << "real" << QVariant(1234.5678);
        QTest::newRow("text") << Binder([=](Statement& s) { s.bindText(1, turkish); }) << "text" << QVariant(turkish);
        QTest::newRow("empty text is text, not null")
            << Binder([](Statement& s) { s.bindText(1, QString()); }) << "text" << QVariant(QString(""));
        QTest::newRow("utf-8 bytes as text")
            << Binder([=](Statement& s) { s.bindUtf8(1, turkish.toUtf8()); }) << "text" << QVariant(turkish);
        QTest::newRow("blob keeps every byte") << Binder([=](Statement& s) { s.bindBlob(1, bytes); }) << "blob"
                                               << QVariant(bytes);
        QTest::newRow("empty blob is a blob, not null")
            << Binder([](Statement& s) { s.bindBlob(1, QByteArray()); }) << "blob" << QVariant(QByteArray(""));
        QTest::newRow("variant: null") << Binder([](Statement& s) { s.bindValue(1, QVariant()); }) << "null" << QVariant();
        QTest::newRow("variant: bool") << Binder([](Statement& s) { s.bindValue(1, true); }) << "integer"
                                       << QVariant(qint64(1));
        QTest::newRow("variant: int") << Binder([](Statement& s) { s.bindValue(1, -7); }) << "integer"
                                      << QVariant(qint64(-7));
        QTest::newRow("variant: double") << Binder([](Statement& s) { s.bindValue(1, 0.5); }) << "real" << QVariant(0.5);
        QTest::newRow("variant: bytes") << Binder([=](Statement& s) { s.bindValue(1, bytes); }) << "blob"
                                        << QVariant(bytes);
        QTest::newRow("variant: text") << Binder([=](Statement& s) { s.bindValue(1, turkish); }) << "text"
                                       << QVariant(turkish);
        QTest::newRow("variant: a date goes as its text")
            << Binder([](Statement& s) { s.bindValue(1, QDate(2024, 3, 1)); }) << "text" << QVariant(QString("2024-03-01"));
    }
    void bindsEachKind()
    {
        QFETCH(Binder, bind);
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        DatabaseFile file = memory();
        const auto [gotType, got] = roundTrip(file, bind);
        QCOMPARE(gotType, type);
        QCOMPARE(got.isNull(), value.isNull());
        if (!value.isNull()) {
            QCOMPARE(got.typeId(), value.typeId());
            QCOMPARE(got, value);
        }
    }

    void readsColumnsAsAskedFor()
    {
        DatabaseFile file = memory();
        Statement st = file.prepare(QStringLiteral("SELECT 7 AS n, 2.5 AS r, 'Şeker' AS t, x'00ff' AS b, NULL AS z"));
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
        QVERIFY(!st.step());
    }

    void describesTheColumnsOfATable()
    {
        DatabaseFile file = memory();
        file.exec(QStringLiteral("CREATE TABLE Arac (Kimlik INTEGER PRIMARY KEY, Plaka VARCHAR(12))"));
        Statement st = file.prepare(QStringLiteral("SELECT Plaka AS p FROM Arac"));
        QCOMPARE(st.declaredType(0), QStringLiteral("VARCHAR(12)"));
        QCOMPARE(st.tableName(0), QStringLiteral("Arac"));
        QCOMPARE(st.originName(0), QStringLiteral("Plaka"));
        QCOMPARE(st.columnName(0), QStringLiteral("p"));
    }

    void resetRunsAgainWithNewValues()
    {
        DatabaseFile file = memory();
        file.exec(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT)"));
        Statement ins = file.prepare(QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
        for (int i = 1; i <= 3; ++i) {
            ins.bindInt(1, i);
            ins.bindText(2, QString::number(i * 10));
            ins.run();
            QCOMPARE(file.lastInsertId(), qint64(i));
            ins.reset();
        }
        // Bindings stay over a reset, and go with clearBindings.
        ins.run();
        ins.reset();
        ins.clearBindings();
        ins.run();
        Statement sum = file.prepare(QStringLiteral("SELECT count(*), sum(a), count(b) FROM t"));
        QVERIFY(sum.step());
        QCOMPARE(sum.integer(0), qint64(5));
        QCOMPARE(sum.integer(1), qint64(1 + 2 + 3 + 3));
        QCOMPARE(sum.integer(2), qint64(4));
    }

    void namedParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        QTest::newRow(":name, given bare") << "SELECT :Plaka" << "Plaka";
        QTest::newRow(":name, given with its mark") << "SELECT :Plaka" << ":Plaka";
        QTest::newRow("@name") << "SELECT @Plaka" << "Plaka";
        QTest::newRow("$name") << "SELECT $Plaka" << "Plaka";
        QTest::newRow("numbered") << "SELECT ?1" << "?1";
        QTest::newRow("a name used twice is one parameter") << "SELECT :p WHERE :p IS NOT NULL" << "p";
    }
    void namedParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        DatabaseFile file = memory();
        Statement st = file.prepare(sql);
        QCOMPARE(st.parameterCount(), 1);
        QCOMPARE(st.parameterIndex(name), 1);
        st.bindText(name, QStringLiteral("48 AB 100"));
        QVERIFY(st.step());
        QCOMPARE(st.text(0), QStringLiteral("48 AB 100"));
    }

    void parameterNamesAreReadBack()
    {
        DatabaseFile file = memory();
        Statement st = file.prepare(QStringLiteral("SELECT :Ad, ?, @Soyad"));
        QCOMPARE(st.parameterCount(), 3);
        QCOMPARE(st.parameterName(1), QStringLiteral(":Ad"));
        QVERIFY(st.parameterName(2).isEmpty());
        QCOMPARE(st.parameterName(3), QStringLiteral("@Soyad"));
    }

    void anUnknownNameIsAnError()
    {
        DatabaseFile file = memory();
        Statement st = file.prepare(QStringLiteral("SELECT :Ad"));
        const DbError e = thrownBy([&] { st.bindText(QStringLiteral("Soyad"), QStringLiteral("x")); });
        QVERIFY2(e.message().contains(QLatin1String("Soyad")), qPrintable(e.message()));
        QCOMPARE(e.sql(), QStringLiteral("SELECT :Ad"));
    }

    void failuresCarryTheStatementAndTheEnginesMessage_data()
    {
        QTest::addColumn<FileAction>("action");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("code");
        using Action = FileAction;
        QTest::newRow("prepare") << Action([](DatabaseFile& f) { f.prepare(QStringLiteral("SELEC 1")); }) << QString()
                                 << "SELEC 1" << "near \"SELEC\": syntax error" << 1;
        QTest::newRow("prepare, with a context")
            << Action([](DatabaseFile& f) { Statement(f.handle(), QStringLiteral("SELECT * FROM Yok"), "ADOQuery1"); })
            << "ADOQuery1" << "SELECT * FROM Yok" << "no such table: Yok" << 1;
        QTest::newRow("step") << Action([](DatabaseFile& f) {
            Statement st = f.prepare(QStringLiteral("INSERT INTO t (a) VALUES (?1)"));
            st.bindNull(1);
            st.run();
        }) << QString() << "INSERT INTO t (a) VALUES (?1)"
                              << "NOT NULL constraint failed: t.a" << 1299; // SQLITE_CONSTRAINT_NOTNULL
        QTest::newRow("exec names the statement that failed")
            << Action([](DatabaseFile& f) {
                   f.exec(QStringLiteral("INSERT INTO t VALUES (1);\n  INSERT INTO t VALUES (1);  INSERT INTO t VALUES (2)"));
               })
            << QString() << "INSERT INTO t VALUES (1);" << "UNIQUE constraint failed: t.a" << 2067; // _UNIQUE
        QTest::newRow("exec, with a context")
            << Action([](DatabaseFile& f) { exec(f.handle(), QStringLiteral("DROP TABLE Yok"), QStringLiteral("Kur")); })
            << "Kur" << "DROP TABLE Yok" << "no such table: Yok" << 1;
    }
    void failuresCarryTheStatementAndTheEnginesMessage()
    {
        QFETCH(FileAction, action);
        QFETCH(QString, context);
        QFETCH(QString, sql);
        QFETCH(QString, engine);
        QFETCH(int, code);
        DatabaseFile file = memory();
        file.exec(QStringLiteral("CREATE TABLE t (a INTEGER NOT NULL UNIQUE)"));
        const DbError e = thrownBy([&] { action(file); });
        QCOMPARE(e.engineMessage(), engine);
        QCOMPARE(e.message(), context.isEmpty() ? engine : context + QStringLiteral(": ") + engine);
        QCOMPARE(e.sql(), sql);
        QCOMPARE(e.engineCode(), code);
        QCOMPARE(e.reason(), DbError::Reason::Engine);
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
    }

    void execRunsEveryStatementBeforeTheFailingOne()
    {
        DatabaseFile file = memory();
        file.exec(QStringLiteral("CREATE TABLE t (a INTEGER UNIQUE); -- a comment between\n INSERT INTO t VALUES (1);"));
        QVERIFY_THROWS_EXCEPTION(DbError, file.exec(QStringLiteral("INSERT INTO t VALUES (2); INSERT INTO t VALUES (1); "
                                                                   "INSERT INTO t VALUES (3)")));
        Statement st = file.prepare(QStringLiteral("SELECT group_concat(a) FROM t"));
        QVERIFY(st.step());
        QCOMPARE(st.text(0), QStringLiteral("1,2"));
    }

    void aLongStatementIsCarriedByItsStart()
    {
        DatabaseFile file = memory();
        const QString sql = QStringLiteral("SELECT ") + QStringLiteral("1, ").repeated(500) + QStringLiteral("FROM");
        const DbError e = thrownBy([&] { file.prepare(sql); });
        QVERIFY2(e.sql().size() < 400, qPrintable(QString::number(e.sql().size())));
        QVERIFY(sql.startsWith(e.sql().chopped(1)));
        QVERIFY(e.message().size() < 200); // the user is not shown the statement
    }

    void emptyTextIsANullStatement()
    {
        DatabaseFile file = memory();
        for (const QString& sql : {QString(), QStringLiteral("  "), QStringLiteral("-- nothing")}) {
            Statement st = file.prepare(sql);
            QVERIFY(st.isNull());
            QCOMPARE(st.parameterCount(), 0);
            QVERIFY_THROWS_EXCEPTION(DbError, st.step());
        }
        QVERIFY_THROWS_NO_EXCEPTION(file.exec(QStringLiteral(";; -- only a comment")));
    }

    // Another program holds the file: every way to the engine says "busy", so the window can say
    // so in the office's words, and the engine's message stays for the log.
    void anotherProgramHoldingTheFileIsBusy_data()
    {
        QTest::addColumn<BusyAction>("action");
        using Action = BusyAction;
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
            Statement(c, QStringLiteral("SELECT count(*) FROM Firma_Bilgisi")).run();
        });
    }
    void anotherProgramHoldingTheFileIsBusy()
    {
        QFETCH(BusyAction, action);
        TestDatabase db;
        DatabaseFile holder(db.path(), DatabaseFile::Mode::ReadWrite);
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE; UPDATE Firma_Bilgisi SET Firma_Adi='x'"));
        DatabaseFile waiting(db.path(), DatabaseFile::Mode::ReadWrite);
        waiting.setBusyTimeout(50);
        Connection connection;
        connection.setDatabasePath(db.path());
        holder.exec(QStringLiteral("ROLLBACK")); // the program's connection opens while the file is free
        connection.open();
        connection.setBusyTimeout(50);
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE; UPDATE Firma_Bilgisi SET Firma_Adi='x'"));

        const DbError e = thrownBy([&] { action(waiting, connection); });
        QCOMPARE(e.reason(), DbError::Reason::Busy);
        QVERIFY2(e.message().contains(QLatin1String("locked")), qPrintable(e.message()));

        holder.exec(QStringLiteral("ROLLBACK"));
        QVERIFY_THROWS_NO_EXCEPTION(action(waiting, connection));
    }

    // A statement left alive keeps the file from closing: that is how these cases see that the
    // wrapper finalized its statement.
    void aLiveStatementKeepsTheFileFromClosing()
    {
        DatabaseFile file = memory();
        Statement st = file.prepare(QStringLiteral("SELECT 1"));
        QVERIFY_THROWS_EXCEPTION(DbError, file.close());
    }

    void finalizedWhenItsScopeEnds_data()
    {
        QTest::addColumn<FileAction>("use");
        using Use = FileAction;
        QTest::newRow("after its rows") << Use([](DatabaseFile& f) {
            Statement st = f.prepare(QStringLiteral("SELECT 1 UNION ALL SELECT 2"));
            QVERIFY(st.step());
        });
        QTest::newRow("on an exception of its own") << Use([](DatabaseFile& f) {
            try {
                Statement st = f.prepare(QStringLiteral("INSERT INTO t VALUES (NULL)"));
                st.run();
                QFAIL("no exception");
            } catch (const DbError&) {
            }
        });
        QTest::newRow("on another exception mid-read") << Use([](DatabaseFile& f) {
            try {
                Statement st = f.prepare(QStringLiteral("SELECT 1"));
                QVERIFY(st.step());
                throw std::runtime_error("the window gave up");
            } catch (const std::runtime_error&) {
            }
        });
        QTest::newRow("a failed prepare leaves nothing") << Use([](DatabaseFile& f) {
            QVERIFY_THROWS_EXCEPTION(DbError, f.prepare(QStringLiteral("SELECT * FROM Yok")));
        });
        QTest::newRow("moved out, then dropped") << Use([](DatabaseFile& f) {
            Statement a = f.prepare(QStringLiteral("SELECT 1"));
            Statement b = std::move(a);
            QVERIFY(a.isNull());
            QVERIFY(b.step());
            QCOMPARE(b.integer(0), qint64(1));
        });
        QTest::newRow("assigned over") << Use([](DatabaseFile& f) {
            Statement a = f.prepare(QStringLiteral("SELECT 1"));
            a = f.prepare(QStringLiteral("SELECT 2"));
            QVERIFY(a.step());
            QCOMPARE(a.integer(0), qint64(2));
            a = Statement();
            QVERIFY(a.isNull());
        });
    }
    void finalizedWhenItsScopeEnds()
    {
        QFETCH(FileAction, use);
        DatabaseFile file = memory();
        file.exec(QStringLiteral("CREATE TABLE t (a INTEGER NOT NULL)"));
        use(file);
        QVERIFY_THROWS_NO_EXCEPTION(file.close());
        QVERIFY(!file.isOpen());
    }

    void openingSaysWhichFileAndWhy_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("made");
        QTest::newRow("read-only: never made") << int(DatabaseFile::Mode::ReadOnly) << false;
        QTest::newRow("read-write: never made") << int(DatabaseFile::Mode::ReadWrite) << false;
        QTest::newRow("create") << int(DatabaseFile::Mode::Create) << true;
    }
    void openingSaysWhichFileAndWhy()
    {
        QFETCH(int, mode);
        QFETCH(bool, made);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("yok.mdb"));
        const QString context = QStringLiteral("\"%1\" cannot be opened").arg(path);
        if (made) {
            QVERIFY_THROWS_NO_EXCEPTION(DatabaseFile(path, DatabaseFile::Mode(mode), context));
            QVERIFY(QFile::exists(path));
            return;
        }
        const DbError e = thrownBy([&] { DatabaseFile(path, DatabaseFile::Mode(mode), context); });
        QCOMPARE(e.message(), context + QStringLiteral(": unable to open database file"));
        QCOMPARE(e.engineCode() & 0xff, 14); // SQLITE_CANTOPEN
        QVERIFY(!QFile::exists(path));
    }

    void serializeGivesTheFilesBytes()
    {
        DatabaseFile file = memory();
        file.exec(QStringLiteral("PRAGMA application_id=1297372750; CREATE TABLE t (a)"));
        const QByteArray image = file.serialize();
        QVERIFY(image.startsWith(QByteArray("SQLite format 3\0", 16)));
        QCOMPARE(image.mid(68, 4), QByteArray::fromHex("4d54564e")); // 1297372750, big-endian
    }

    void copyFromTakesTheWholeDatabase()
    {
        DatabaseFile source = memory();
        source.exec(QStringLiteral("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('Ağaç'), ('Işık')"));
        DatabaseFile copy = memory();
        copy.exec(QStringLiteral("CREATE TABLE old (b)"));
        copy.copyFrom(source.handle());
        Statement st = copy.prepare(QStringLiteral("SELECT group_concat(a, '|') FROM t"));
        QVERIFY(st.step());
        QCOMPARE(st.text(0), QStringLiteral("Ağaç|Işık"));
        QVERIFY_THROWS_EXCEPTION(DbError, copy.prepare(QStringLiteral("SELECT * FROM old")));
    }
};

QTEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"
