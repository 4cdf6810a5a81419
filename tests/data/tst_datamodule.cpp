// The data module: the program's folder, the connection beside the program, and the layout
// upgrade of older databases (a file, or on the server run a database on the test server).
#include "support/TestSupport.h"

#include "data/DataModule.h"
#include "data/Schema.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using testing::TestDatabase;

// QSKIP ends the test function only when written in it.
#define SKIP_ON_SERVER(why)                                                                                            \
    do {                                                                                                               \
        if (testing::testEngine() == db::Engine::PostgreSQL)                                                           \
            QSKIP(why);                                                                                                \
    } while (false)

class TestDataModule : public QObject {
    Q_OBJECT

    // Each column's name and declared type, as the program's own connection reads them.
    static QStringList columnsOf(const TestDatabase& db, const QString& table)
    {
        // A second connection on the same file reads the layout back, apart from the data module's
        // own connection.
        db::Connection c(QStringLiteral("test"));
        c.setDatabasePath(db.path());
        db::Statement st(c, QStringLiteral("SELECT * FROM %1").arg(table));
        // Each column comes out as "name declared-type", for example "Kayit_no INTEGER", read
        // through the statement after one step; the comparisons below depend on this exact form.
        st.step();
        QStringList out;
        for (int i = 0; i < st.columnCount(); ++i)
            out << st.columnName(i) + QLatin1Char(' ') + st.declaredType(i);
        return out;
    }

    static bool hasTable(const TestDatabase& db, const QString& table)
    {
        db::Connection c(QStringLiteral("test"));
        c.setDatabasePath(db.path());
        // Matched without regard to letter case, as the data module itself treats table names.
        return c.tableNames().contains(table, Qt::CaseInsensitive);
    }

    static int indexes(const TestDatabase& db, const QString& name)
    {
        // Each engine lists its indexes in its own catalog; PostgreSQL folds unquoted names to
        // lower case, hence lower() on the server.
        if (testing::testEngine() == db::Engine::SQLite)
            return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='%1'").arg(name)).toInt();
        return db.scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname=lower('%1')").arg(name)).toInt();
    }


private slots:
    // Five starting layouts: current; without the accessories table; without all four added
    // Sozlesme columns; without only the two fuel columns; and without both the table and the
    // columns.
    void upgradeAddsOnlyWhatIsMissing_data()
    {
        QTest::addColumn<bool>("dropTable");
        QTest::addColumn<QStringList>("dropColumns");
        QTest::newRow("current layout") << false << QStringList{};
        QTest::newRow("no accessories table") << true << QStringList{};
        QTest::newRow("all four columns missing") << false << QStringList{"Cikis_Ist", "Donus_Ist", "Cikis_Ben", "Donus_Ben"};
        QTest::newRow("only the fuel columns missing") << false << QStringList{"Cikis_Ben", "Donus_Ben"};
        QTest::newRow("oldest layout") << true << QStringList{"Cikis_Ist", "Donus_Ist", "Cikis_Ben", "Donus_Ben"};
    }
    void upgradeAddsOnlyWhatIsMissing()
    {
        QFETCH(bool, dropTable);
        QFETCH(QStringList, dropColumns);
        TestDatabase db;
        // A row is stored before the drops, so the upgrade has to keep existing data; Cikis_Ist is
        // filled so that its value can be checked whenever that column survives.
        db.exec("INSERT INTO Sozlesme (Ad, Cikis_Ist) VALUES ('Ali', 'Havalimanı')");
        if (dropTable)
            db.exec("DROP TABLE Kira_Aksesuar");
        for (const QString& c : dropColumns)
            db.exec(QStringLiteral("ALTER TABLE Sozlesme DROP COLUMN %1").arg(c));

        // The data module is given a program path inside the database's folder; Program_Yolu must
        // come out as that folder, with native separators.
        TDataModule1 dm(db.folder() + "/MOTAVEK");
        dm.DataModuleCreate();

        QCOMPARE(dm.Program_Yolu, QDir::toNativeSeparators(db.folder()));
        // Whether it was dropped or kept, the accessories table must match the layout exactly, in
        // names and declared types.
        QCOMPARE(columnsOf(db, "Kira_Aksesuar"),
                 (QStringList{"Kayit_no INTEGER", "Islem_no INTEGER", "Aksesuar_Adi VARCHAR(255)", "Oncesi VARCHAR(5)",
                              "Sonrasi VARCHAR(5)"}));
        // Exactly one index of that name: not missing after the table was recreated, and not added
        // twice.
        QCOMPARE(indexes(db, "Aksesuar_Isl_Inx"), 1);
        const QStringList cols = columnsOf(db, "Sozlesme");
        for (const char* c : {"Cikis_Ist VARCHAR(50)", "Donus_Ist VARCHAR(50)", "Cikis_Ben VARCHAR(15)", "Donus_Ben VARCHAR(15)"})
            QVERIFY2(cols.contains(QString::fromUtf8(c)), c);
        // The column count equals the layout's own, so nothing was added twice or beyond the
        // layout.
        QCOMPARE(cols.size(), data::sozlesmeColumns().size());
        // What was there stays.
        QCOMPARE(db.scalar("SELECT Ad FROM Sozlesme").toString(), QStringLiteral("Ali"));
        // When Cikis_Ist was dropped, its stored value went with it, and the re-added column is
        // empty.
        if (!dropColumns.contains("Cikis_Ist"))
            QCOMPARE(db.scalar("SELECT Cikis_Ist FROM Sozlesme").toString(), QStringLiteral("Havalimanı"));
        // Added text columns compare without regard to case, like the rest of the layout.
        QCOMPARE(db.scalar("SELECT count(*) FROM Sozlesme WHERE Ad='ALI'").toInt(), 1);
        // Donus_Ben is filled only now because it may be a freshly added column; 'Dolu' must match
        // 'DOLU' just as the older columns match.
        db.exec("UPDATE Sozlesme SET Donus_Ben='Dolu'");
        QCOMPARE(db.scalar("SELECT count(*) FROM Sozlesme WHERE Donus_Ben='DOLU'").toInt(), 1);

        // A second start finds nothing to do.
        TDataModule1 again(db.folder() + "/MOTAVEK");
        again.DataModuleCreate();
        QCOMPARE(columnsOf(db, "Sozlesme"), cols);
    }

    void namesUnderAnotherLetterCaseCountAsPresent()
    {
        TestDatabase db;
        // The table comes back under upper-case letters with an unrelated column, and Cikis_Ist is
        // re-added in upper case, so a check that heeds letter case would try to add both again.
        db.exec("DROP TABLE Kira_Aksesuar; CREATE TABLE KIRA_AKSESUAR (Baska INTEGER)");
        db.exec("ALTER TABLE Sozlesme DROP COLUMN Cikis_Ist; ALTER TABLE Sozlesme ADD CIKIS_IST VARCHAR(50)");
        TDataModule1 dm(db.folder() + "/MOTAVEK");
        dm.DataModuleCreate(); // would fail with "duplicate column" / "already exists" if added again
        // Tablo_Eksik and Alan_Eksik answer false for names present under any letter case, and
        // true for a column that is absent.
        QVERIFY(!dm.Tablo_Eksik("kira_aksesuar"));
        QVERIFY(!dm.Alan_Eksik("sozlesme", "cikis_ist"));
        QVERIFY(dm.Alan_Eksik("Sozlesme", "Yok_Boyle"));
        QCOMPARE(columnsOf(db, "Kira_Aksesuar"), QStringList{"Baska INTEGER"}); // kept, whatever its columns
    }

    // A file made before an index of the layout gets it at start-up; one that cannot take it
    // still opens, as with a missing column.
    void missingIndexesAreAddedAtStart_data()
    {
        QTest::addColumn<QStringList>("drop");
        // One row drops a single index; the other drops indexes on two tables, so each table's
        // missing ones must be added.
        QTest::newRow("the state index") << QStringList {"Sozlesme_Dondu_Inx"};
        QTest::newRow("several tables") << QStringList {"Sozlesme_Dondu_Inx", "Sozlesme_Cikis_Inx",
                                                        "Language_Degisken_Inx"};
    }
    void missingIndexesAreAddedAtStart()
    {
        SKIP_ON_SERVER("reads the file's own catalog (sqlite_master)");
        QFETCH(QStringList, drop);
        TestDatabase db;
        // Lists each index as its name followed by the SQL after the first '(', that is its column
        // list, so runs compare on names and columns only. Rows with NULL sql, which SQLite keeps
        // for its automatic indexes, are left out.
        const auto indexes = [&db] {
            QStringList out;
            for (const auto& r :
                 db.rows("SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name"))
                out << r[0].toString() + QLatin1Char(' ') + r[1].toString().section(QLatin1Char('('), 1);
            return out;
        };
        // Taken before the drops: the fresh file has every index of the layout and is the
        // reference for what start-up must restore.
        const QStringList shipped = indexes();
        for (const QString& name : drop)
            db.exec(QStringLiteral("DROP INDEX %1").arg(name));

        TDataModule1 dm(db.folder() + "/MOTAVEK");
        dm.DataModuleCreate();
        QCOMPARE(indexes(), shipped); // the same names over the same columns
        // The integrity check confirms that the added indexes agree with the table contents.
        QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));

        // A second start must find every index present and create none, leaving the list
        // identical.
        TDataModule1 again(db.folder() + "/MOTAVEK");
        again.DataModuleCreate();
        QCOMPARE(indexes(), shipped);
    }

    void aFileThatCannotTakeAnIndexStillOpens()
    {
        SKIP_ON_SERVER("a read-only file and SQLite's view names: checks of the file's own");
        // Read-only: nothing is tried, and the clerk hears only that nothing can be stored.
        {
            TestDatabase db;
            db.exec("DROP INDEX Sozlesme_Dondu_Inx");
            TDataModule1 dm(db.folder() + "/MOTAVEK");
            // Forcing read-only on the connection makes the file unwritable to the module without
            // touching file permissions.
            dm.ADOConnection1.setForceReadOnly(true);
            try {
                dm.DataModuleCreate();
                QFAIL("a read-only database went unreported");
            } catch (const db::DbError& e) {
                QVERIFY2(e.message().contains("cannot be written"), qPrintable(e.message()));
            }
            QVERIFY(dm.ADOConnection1.isOpen());
            // The dropped index is still absent: nothing was created through the read-only
            // connection.
            QCOMPARE(db.scalar("SELECT count(*) FROM sqlite_master WHERE name='Sozlesme_Dondu_Inx'").toInt(), 0);
        }
        // Refused by the file (a view took the name): said once, the contracts still read, and
        // no other index of that step made.
        TestDatabase db;
        db.exec("INSERT INTO Sozlesme (Ad) VALUES ('Ali')");
        db.exec("DROP INDEX Sozlesme_Dondu_Inx; DROP INDEX Sozlesme_Cikis_Inx");
        // A view under the index's name makes CREATE INDEX for that name fail inside the file
        // itself.
        db.exec("CREATE VIEW Sozlesme_Dondu_Inx AS SELECT 1");
        TDataModule1 dm(db.folder() + "/MOTAVEK");
        try {
            dm.DataModuleCreate();
            QFAIL("the refused index went unreported");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains("Sozlesme_Dondu_Inx"), qPrintable(e.message()));
        }
        QVERIFY(dm.ADOConnection1.isOpen());
        // The refusal leaves the connection open and writable. The second dropped index,
        // Sozlesme_Cikis_Inx, stays missing because the failing step adds no other index.
        QVERIFY(!dm.ADOConnection1.isReadOnly());
        QCOMPARE(db.scalar("SELECT count(*) FROM sqlite_master WHERE name='Sozlesme_Cikis_Inx'").toInt(), 0);
        // The contract stored before start-up can still be read through a query on the module's
        // connection.
        db::Query q(dm.ADOConnection1, "ADOQuerySozlesme");
        q.setSql("Select Ad From Sozlesme");
        q.open();
        QCOMPARE(q.fieldByName("Ad").asString(), QStringLiteral("Ali"));
    }

    void theFileBesideTheProgramIsUsedFromAnyWorkingFolder()
    {
        SKIP_ON_SERVER("the database file beside the program: a check of the file's own (tst_desks reads the server's MOTAVEK.ini)");
        QTemporaryDir root;
        // A folder name with a space, two levels deep, so a plain relative file name cannot reach
        // the database.
        const QString folder = root.filePath("Oto Filo/Ofis 1");
        QVERIFY(QDir().mkpath(folder));
        data::createNewDatabase(folder + "/OtoFilo_Sozlesme.mdb");
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        // The working folder is moved elsewhere, so a file opened by relative name would be looked
        // for, or made, in the wrong place.
        QDir::setCurrent(elsewhere.path());
        TDataModule1 dm(folder + "/MOTAVEK");
        dm.DataModuleCreate();
        QDir::setCurrent(before);
        QCOMPARE(dm.Program_Yolu, QDir::toNativeSeparators(folder));
        QVERIFY(dm.ADOConnection1.isOpen());
        // No database appeared in the working folder, so the module used the file beside its
        // program path.
        QVERIFY(!QFile::exists(elsewhere.filePath("OtoFilo_Sozlesme.mdb")));
    }

    void aMissingFileIsReportedAndNeverMade()
    {
        SKIP_ON_SERVER("a missing database file: a check of the file's own");
        QTemporaryDir dir;
        // The folder is empty: there is no database file beside the program path.
        TDataModule1 dm(dir.filePath("MOTAVEK"));
        try {
            dm.DataModuleCreate();
            QFAIL("started without a database file");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains("OtoFilo_Sozlesme.mdb"), qPrintable(e.message()));
        }
        // The missing file is reported by name rather than created as a new empty database, and
        // the connection stays closed.
        QVERIFY(!QFile::exists(dir.filePath("OtoFilo_Sozlesme.mdb")));
        QVERIFY(!dm.ADOConnection1.isOpen());
    }

    void aFileThatCannotBeWrittenIsReportedOnce()
    {
        SKIP_ON_SERVER("a database file the system will not let us write: file permissions, which a server has not");
        TestDatabase db;
        // Dropping the table gives the upgrade a CREATE statement to run, which the read-only
        // connection then refuses.
        db.exec("DROP TABLE Kira_Aksesuar");
        TDataModule1 dm(db.folder() + "/MOTAVEK");
        dm.ADOConnection1.setForceReadOnly(true);
        try {
            dm.DataModuleCreate();
            QFAIL("the refused create statement went unreported");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains("readonly"), qPrintable(e.message())); // the engine's own message
        }
        QVERIFY(dm.ADOConnection1.isOpen()); // contracts can still be read
        // The refused statement left the table missing.
        QVERIFY(!hasTable(db, "Kira_Aksesuar"));

        // With nothing to upgrade the file is still reported, plainly.
        TestDatabase current;
        // With the current layout no statement is tried, yet the module still reports that the
        // file cannot be written.
        TDataModule1 dm2(current.folder() + "/MOTAVEK");
        dm2.ADOConnection1.setForceReadOnly(true);
        try {
            dm2.DataModuleCreate();
            QFAIL("a read-only database went unreported");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains("cannot be written"), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
