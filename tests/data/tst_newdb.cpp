// The new-database tool and the shipped layout and translation rows.
#include "support/TestSupport.h"

#include "data/NewDatabase.h"
#include "data/Schema.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QScopeGuard>
#include <QtTest>
#include <sys/stat.h>

// New databases are made both by running the tool as a child process and by calling
// createNewDatabase in-process, and are then checked through the program's connection and plain
// SQL.
class TestNewDb : public QObject {
    Q_OBJECT

    static int run(const QStringList& args, QString* err = nullptr)
    {
        // The result is -1 if the tool runs past 30 seconds. stderr is read only when err is
        // given.
        QProcess p;
        p.start(QStringLiteral(MOTAVEK_NEWDB), args);
        if (!p.waitForFinished(30000))
            return -1;
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    }

private slots:
    void aTemporaryInTheWayIsRemovedOnlyWhenOurs_data()
    {
        // Two rows are temporaries the program could have left behind; the other two are files it
        // could not have made.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ours");
        QTest::newRow("empty, killed before its first page") << "empty" << true;
        QTest::newRow("marked, killed half-way") << "marked" << true;
        QTest::newRow("a text file") << "text" << false;
        QTest::newRow("another program's database") << "foreign" << false;
    }
    void aTemporaryInTheWayIsRemovedOnlyWhenOurs()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ours);
        QTemporaryDir dir;
        const QString path = dir.filePath("OtoFilo_Sozlesme.mdb");
        const QString temp = path + ".new";
        // "empty" and "text" are written as plain files. The others are SQLite files: one with
        // application_id set and a table called half, one with an unrelated table and row.
        if (kind == "empty" || kind == "text") {
            QFile f(temp);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "text")
                f.write("the office's notes");
        } else {
            const QString sql = kind == "marked" ? QStringLiteral("PRAGMA application_id=1297372750; CREATE TABLE half(a)")
                                                 : QStringLiteral("CREATE TABLE notes(a); INSERT INTO notes VALUES (1)");
            QVERIFY_THROWS_NO_EXCEPTION(db::DatabaseFile(temp, db::DatabaseFile::Mode::Create).exec(sql));
        }
        QFile in(temp);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The bytes are kept so a refused temporary can be shown to be unchanged.
        const QByteArray before = in.readAll();
        in.close();
        if (ours) {
            // A temporary that counts as ours is removed and the database completed. The finished
            // file reads application_id 0 and holds the translation rows.
            data::createNewDatabase(path, {});
            QVERIFY(!QFile::exists(temp));
            QCOMPARE(testing::scalarIn(path, "PRAGMA application_id").toInt(), 0);
            QVERIFY(testing::scalarIn(path, "SELECT count(*) FROM Language_Tbl").toInt() > 0);
        } else {
            // A file that is not ours makes the call throw before the target exists.
            QVERIFY_THROWS_EXCEPTION(db::DbError, data::createNewDatabase(path, {}));
            QVERIFY(!QFile::exists(path));
            QFile after(temp);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), before); // left exactly as it was
        }
    }

    void toolWritesANewDatabaseAndRefusesToOverwrite()
    {
        QTemporaryDir dir;
        const QString tr = dir.filePath("tr.mdb");
        const QString en = dir.filePath("en.mdb");
        QCOMPARE(run({tr}), 0);
        QCOMPARE(run({en, "--english"}), 0);

        auto languageOf = [](const QString& path, const QString& key) {
            return testing::scalarIn(path, QStringLiteral("SELECT Language FROM Language_Tbl WHERE Degisken='%1'").arg(key)).toString();
        };
        // The language column differs with --english, e.g. Kaydet becomes Save, and a Turkish
        // database has Döndü for Dondu.
        QCOMPARE(languageOf(tr, "Kaydet"), QStringLiteral("Kaydet"));
        QCOMPARE(languageOf(en, "Kaydet"), QStringLiteral("Save"));
        QCOMPARE(languageOf(tr, "Dondu"), QStringLiteral("Döndü"));

        QFile f(tr);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        QString err;
        // A second run on an existing file exits 1 and leaves every byte as it was.
        QCOMPARE(run({tr}, &err), 1);
        QVERIFY2(err.contains("already exists"), qPrintable(err));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        // Exit code 2 means no arguments. A missing folder gives 1 and leaves no .new behind.
        QCOMPARE(run({}), 2);
        QCOMPARE(run({dir.filePath("no/such/folder/x.mdb")}, &err), 1);
        QVERIFY(!QFile::exists(dir.filePath("no/such/folder/x.mdb.new")));
    }

    // Contracts hold names and identity numbers: the file and its journal are the owner's alone,
    // whatever umask the office's session runs with.
    void theDatabaseAndItsJournalAreTheOwnersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 0") << 0;
        QTest::newRow("umask 077") << 077;
    }
    void theDatabaseAndItsJournalAreTheOwnersAlone()
    {
        QFETCH(int, mask);
        // The umask applies to this whole process; the scope guard restores it even when a
        // QCOMPARE returns early.
        const mode_t before = ::umask(mode_t(mask));
        auto restore = qScopeGuard([before] { ::umask(before); });
        auto modeOf = [](const QString& path) {
            struct stat st {};
            // Masking with 07777 keeps only the permission bits, and a failed stat gives -1, which
            // never equals 0600.
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        QTemporaryDir dir;
        const QString inProcess = dir.filePath("a.mdb");
        data::createNewDatabase(inProcess);
        QCOMPARE(modeOf(inProcess), 0600);
        const QString byTool = dir.filePath("b.mdb");
        QCOMPARE(run({byTool}), 0); // the tool inherits the umask
        QCOMPARE(modeOf(byTool), 0600);

        // The journal of a write on the program's own connection.
        db::Connection c;
        c.setDatabasePath(inProcess);
        c.open();
        // The insert inside an open transaction makes the journal exist so its mode can be read;
        // rollback then discards the row.
        c.begin();
        db::Query ins(c, "ins");
        ins.setSql("INSERT INTO Sozlesme (Ad) VALUES ('Ayşe')");
        ins.execSql();
        QVERIFY(QFile::exists(inProcess + "-journal"));
        QCOMPARE(modeOf(inProcess + "-journal"), 0600);
        c.rollback();
    }

    void theLayoutHasEveryContractColumnInOrder()
    {
        testing::TestDatabase db;
        QStringList names;
        for (const auto& r : db.rows("SELECT name FROM pragma_table_info('Sozlesme')"))
            names << r[0].toString();
        // Column names must match data::sozlesmeColumns() in order as well as by name.
        QCOMPARE(names, data::sozlesmeColumns());
        QCOMPARE(db.scalar("SELECT count(*) FROM Firma_Bilgisi").toInt(), 1);
        // Auto-numbers are never given twice.
        db.exec("INSERT INTO Sozlesme (Ad) VALUES ('a'); DELETE FROM Sozlesme; INSERT INTO Sozlesme (Ad) VALUES ('b')");
        QCOMPARE(db.scalar("SELECT Kimlik FROM Sozlesme").toInt(), 2);
        QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    void historyLookupsAndListsUseIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("renter") << "SELECT * FROM Sozlesme WHERE TC_Kimlik_No='1' ORDER BY Kimlik DESC LIMIT 1";
        QTest::newRow("driver") << "SELECT * FROM Sozlesme WHERE Surucu_TC_Kimlik='1' ORDER BY Kimlik DESC LIMIT 1";
        QTest::newRow("second driver") << "SELECT * FROM Sozlesme WHERE Sofor2_TC_Kimlik='1' ORDER BY Kimlik DESC LIMIT 1";
        QTest::newRow("plate") << "SELECT * FROM Sozlesme WHERE Arac_Plaka='34AB12' ORDER BY Kimlik DESC LIMIT 1";
        QTest::newRow("accessories") << "SELECT * FROM Kira_Aksesuar WHERE Islem_No=5";
        QTest::newRow("translation") << "SELECT * FROM Language_Tbl WHERE Degisken='Kaydet'";
        QTest::newRow("out date") << "SELECT * FROM Sozlesme WHERE Cikis_Tarihi BETWEEN '2026-01-01' AND '2026-01-07'";
    }
    void historyLookupsAndListsUseIndexes()
    {
        QFETCH(QString, sql);
        testing::TestDatabase db;
        QString plan;
        for (const auto& r : db.rows("EXPLAIN QUERY PLAN " + sql))
            plan += r.last().toString() + '\n';
        QVERIFY2(plan.contains("USING INDEX") || plan.contains("USING COVERING INDEX"), qPrintable(plan));
    }

    void translationRowsAreCompleteAndUnique()
    {
        const auto rows = data::languageRows();
        QSet<QString> keys;
        for (const auto& r : rows) {
            QVERIFY2(!r.key.isEmpty() && !r.turkish.isEmpty() && !r.english.isEmpty(), qPrintable(r.key));
            // Keys are compared lowercased, so two keys that differ only in case count as the same
            // key twice.
            QVERIFY2(!keys.contains(r.key.toLower()), qPrintable("twice: " + r.key));
            keys.insert(r.key.toLower());
        }
        for (const char* k : {"MOTAVEK", "Sigorta", "Radyo_Teyp", "Benzin_Bedeli", "Kriko", "Zincir", "Trafik_Seti", "Stepne",
                              "Anahtarlik", "Kirada", "Dondu", "Rezervasyon", "Delete_Soru", "Delete_Baslik", "Gunluk",
                              "Sabit", "Ozel_Sofor", "Bebek_Koltugu", "Kiralayan_Eksik_Baslik", "Kiralayan_Eksik",
                              "Surucu_Eksik_Baslik", "Surucu_Eksik", "Araba_Eksik_Baslik", "Araba_Eksik", "Boş Sözleşme",
                              "İptal", "Iptal", "OK"})
            QVERIFY2(keys.contains(QString::fromUtf8(k).toLower()), k);
    }
};

QTEST_GUILESS_MAIN(TestNewDb)
#include "tst_newdb.moc"
