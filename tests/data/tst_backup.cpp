// The daily copy of the database.
#include "support/TestSupport.h"

#include "data/Backup.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <atomic>
#include <thread>

class TestBackup : public QObject {
    Q_OBJECT

private slots:
    // The backup runs while a second connection holds an open write transaction with an
    // uncommitted row; the copy has to be intact and hold only the two committed contracts.
    void aCopyWhileAnotherCopyWritesIsConsistent()
    {
        testing::TestDatabase db;
        db.exec("INSERT INTO Sozlesme (Ad) VALUES ('stored 1'), ('stored 2')");
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        // holding tells this thread that the writer's row is inserted but not committed; done lets
        // the writer commit. The writer commits only after done is set, and done is set only after
        // daily() returns, so daily() must finish while the transaction is still open, or the test
        // never ends.
        std::atomic<bool> holding{false}, done{false};
        std::thread other([&] {
            db::Connection c2;
            c2.setDatabasePath(db.path());
            c2.open();
            db::Transaction t(c2);
            c2.execute("INSERT INTO Sozlesme (Ad) VALUES ('not yet stored')");
            holding = true;
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            t.commit();
        });
        // Without this wait the backup could run before the writer's transaction has begun, and
        // nothing concurrent would be tested.
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        data::Backup b(c, db.folder());
        QVERIFY(b.daily(QDate(2026, 12, 12)));
        done = true;
        other.join();
        const QString copy = b.fileFor(QDate(2026, 12, 12));
        QCOMPARE(testing::scalarIn(copy, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(testing::scalarIn(copy, "SELECT count(*) FROM Sozlesme").toInt(), 2);
        // The translation rows are compared with the live database, so the copy holds whole tables
        // and not only the contracts.
        QCOMPARE(testing::scalarIn(copy, "SELECT count(*) FROM Language_Tbl").toInt(),
                 db.scalar("SELECT count(*) FROM Language_Tbl").toInt());
        // No file with the .part suffix may remain beside the finished copy.
        QVERIFY(!QFile::exists(copy + ".part"));
        QVERIFY(!b.daily(QDate(2026, 12, 12))); // not twice a day

        // A copy on request later that day replaces the morning's with the newer state.
        c.execute("INSERT INTO Sozlesme (Ad) VALUES ('stored 4')");
        // now() writes under the same name that fileFor() gives for that date. The copy then
        // counts four contracts: the two first rows, the writer's row committed after the morning
        // copy, and 'stored 4'. The folder still holds a single file.
        b.now(QDate(2026, 12, 12));
        QCOMPARE(testing::scalarIn(copy, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(testing::scalarIn(copy, "SELECT count(*) FROM Sozlesme").toInt(), 4);
        QCOMPARE(QDir(b.folder()).entryList(QDir::Files).size(), 1);
    }

    // Thirty empty backups for consecutive days plus one foreign file; one more daily copy would
    // make thirty-one of ours, so the oldest goes.
    void theLastThirtyAreKept()
    {
        testing::TestDatabase db;
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        data::Backup b(c, db.folder());
        QDir().mkpath(b.folder());
        const QDate first(2026, 11, 1);
        for (int i = 0; i < 30; ++i) {
            QFile f(b.fileFor(first.addDays(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile other(QDir(b.folder()).filePath("notes.txt")); // not ours: left alone
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QVERIFY(b.daily(QDate(2026, 12, 12)));
        const QStringList left = QDir(b.folder()).entryList(QDir::Files, QDir::Name);
        // Thirty backups (the second through the new one) plus notes.txt give the 31 files counted
        // here.
        QCOMPARE(left.size(), 31);
        QVERIFY(!left.contains("OtoFilo_Sozlesme-2026-11-01.mdb"));
        QVERIFY(left.contains("OtoFilo_Sozlesme-2026-11-02.mdb"));
        QVERIFY(left.contains("OtoFilo_Sozlesme-2026-12-12.mdb"));
        QVERIFY(left.contains("notes.txt"));
    }

    void aFolderThatCannotBeMadeIsSaidPlainly()
    {
        testing::TestDatabase db;
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        QFile blocker(db.folder() + "/Yedek"); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        data::Backup b(c, db.folder());
        // A plain file at the backup folder's path makes creating the folder fail. daily() must
        // then throw a db::DbError that mentions the backup folder, and must not return as if the
        // copy were made.
        try {
            b.daily(QDate(2026, 12, 12));
            QFAIL("a backup without its folder was reported as made");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains("backup folder"), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
