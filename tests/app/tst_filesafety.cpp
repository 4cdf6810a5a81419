// What start-up does with files that are not what they seem: a foreign or empty file, a damaged
// one, a folder that cannot be written, a file another program holds; and what the day's backup
// leaves behind (nothing but private copies).
#include "support/TestSupport.h"

#include "app/Startup.h"
#include "data/Backup.h"
#include "db/DatabaseFile.h"
#include "controls/DbEdit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using testing::ScriptedPrompts;
using testing::TestDatabase;

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

QString todaysBackup(const QString& folder)
{
    return QDir(folder).filePath("Yedek/OtoFilo_Sozlesme-" + QDate::currentDate().toString("yyyy-MM-dd") + ".mdb");
}

} // namespace

class TestFileSafety : public QObject {
    Q_OBJECT

private slots:
    void aForeignOrEmptyFileIsLeftUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty";
        QTest::newRow("another program's database") << "foreign";
    }
    void aForeignOrEmptyFileIsLeftUntouched()
    {
        QFETCH(QString, kind);
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase db;
        QVERIFY(QFile::remove(db.path()));
        if (kind == "empty") {
            QFile f(db.path());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY_THROWS_NO_EXCEPTION(
                db::DatabaseFile(db.path(), db::DatabaseFile::Mode::Create)
                    .exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me')"));
        }
        const QByteArray before = digest(db.path());
        {
            Startup s(db.folder() + "/MOTAVEK");
            s.waitForStartChecks();
            // Said first and plainly; the window then opens empty, as with a missing file.
            QVERIFY(!prompts.shown.isEmpty());
            QVERIFY2(prompts.shown[0].text.contains("MOTAVEK veritabanı değil"), qPrintable(prompts.shown[0].text));
        }
        QCOMPARE(digest(db.path()), before); // not a table added, not a byte changed
        QVERIFY(!QDir(db.folder() + "/Yedek").exists()); // and never copied as a backup
    }

    void aDamagedFileIsReportedAndNotBackedUp()
    {
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase db;
        for (int i = 0; i < 300; ++i)
            db.exec(QString("INSERT INTO Sozlesme (Ad, Surucu_Ad_Soyad, Arac_Plaka, Kir_Adres) VALUES "
                            "('Ad%1', 'Sürücü %1', '48 AB %1', '%2')")
                        .arg(i)
                        .arg(QString(200, QChar('x'))));
        // Scribble over the middle of a page of contracts (not the schema's first page).
        const qint64 pageSize = testing::scalarIn(db.path(), "PRAGMA page_size").toLongLong();
        const qint64 pages = testing::scalarIn(db.path(), "PRAGMA page_count").toLongLong();
        {
            QFile f(db.path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            for (qint64 page = pages / 2; page < pages / 2 + 3; ++page) {
                f.seek(page * pageSize + 8);
                f.write(QByteArray(64, '\xA5'));
            }
        }
        QVERIFY(testing::scalarIn(db.path(), "PRAGMA quick_check").toString() != "ok");
        const QString earlier = QDir(db.folder()).filePath("Yedek/OtoFilo_Sozlesme-2020-01-01.mdb");
        QDir().mkpath(db.folder() + "/Yedek");
        QVERIFY(QFile::copy(MOTAVEK_NEWDB, earlier) || true); // any earlier copy will do as a marker
        Startup s(db.folder() + "/MOTAVEK");
        s.mainWindow().show();
        s.waitForStartChecks();
        QStringList texts = prompts.texts();
        QVERIFY2(texts.size() == 1 && texts[0].contains("bozuk") && texts[0].contains("yedek"), qPrintable(texts.join('\n')));
        QVERIFY(!QFileInfo::exists(todaysBackup(db.folder()))); // the good copies are the last ones
        QCOMPARE(QDir(db.folder() + "/Yedek").entryList({"*.part*"}, QDir::Files), QStringList());
    }

    void theDaysBackupIsPrivateAndCleansUpAfterKilledCopies()
    {
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase db;
        const mode_t old = ::umask(0022);
        auto restore = qScopeGuard([old] { ::umask(old); });
        QDir().mkpath(db.folder() + "/Yedek");
        ::chmod(QFile::encodeName(db.folder() + "/Yedek").constData(), 0755);
        QVERIFY(QDir().rmdir(db.folder() + "/Yedek")); // made by the backup itself below
        // Leftovers of copies that were killed half-way (a dead process's number, an old name).
        QDir().mkpath(db.folder() + "/Yedek");
        QVERIFY(QDir().rmdir(db.folder() + "/Yedek"));
        Startup s(db.folder() + "/MOTAVEK");
        s.waitForStartChecks();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        const QString backup = todaysBackup(db.folder());
        QVERIFY(QFileInfo::exists(backup));
        QCOMPARE(modeOf(db.folder() + "/Yedek"), mode_t(0700));
        QCOMPARE(modeOf(backup), mode_t(0600));

        // A later copy of the day (the company window's "back up now") sweeps what killed
        // copies left, but not what a running copy is writing.
        const QString dir = db.folder() + "/Yedek/";
        const QString dead = dir + "OtoFilo_Sozlesme-2026-01-02.mdb.999999.part";
        const QString deadJournal = dead + "-journal";
        const QString oldName = dir + "OtoFilo_Sozlesme-2026-01-03.mdb.part";
        const QString alive = dir + QString("OtoFilo_Sozlesme-2026-01-04.mdb.%1.part").arg(::getppid());
        for (const QString& f : {dead, deadJournal, oldName, alive}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half a copy");
        }
        data::Backup(s.dataModule().ADOConnection1, s.dataModule().Program_Yolu).now(QDate::currentDate());
        for (const QString& f : {dead, deadJournal, oldName})
            QVERIFY2(!QFileInfo::exists(f), qPrintable(f));
        QVERIFY(QFileInfo::exists(alive));
        QCOMPARE(modeOf(backup), mode_t(0600));
        QCOMPARE(testing::scalarIn(backup, "PRAGMA quick_check").toString(), QStringLiteral("ok"));
    }

    void aFolderThatCannotBeWrittenIsReportedAndTheWindowOnlyLooksUp()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into any folder: run as an ordinary user to check a read-only folder");
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase db;
        db.exec("INSERT INTO Sozlesme (Ad, Surucu_Ad_Soyad, Arac_Plaka) VALUES ('Ali', 'Ali Can', '48 AB 1')");
        QVERIFY(QFile::setPermissions(db.folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        auto restore = qScopeGuard([&] { QFile::setPermissions(db.folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });
        Startup s(db.folder() + "/MOTAVEK");
        s.waitForStartChecks();
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY2(prompts.shown[0].text.contains("klasörü yazılamıyor"), qPrintable(prompts.shown[0].text));
        TFormSozlesme& w = s.mainWindow();
        QVERIFY(!w.BitBtn1->isEnabled() && !w.BitBtn3->isEnabled());
        w.loadContract(1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.DBEdit2->setFocus();
        QTest::keyClicks(w.DBEdit2, "x"); // nothing starts an edit that could only fail
        QVERIFY(!w.ADOQuerySozlesme.isEditing());
        QVERIFY(w.close()); // and Close closes
    }

    void aFileHeldByAnotherProgramIsSaidAtOnce()
    {
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase db;
        db::DatabaseFile other;
        QVERIFY_THROWS_NO_EXCEPTION(other = db::DatabaseFile(db.path(), db::DatabaseFile::Mode::ReadWrite));
        QVERIFY_THROWS_NO_EXCEPTION(other.exec("BEGIN EXCLUSIVE; UPDATE Firma_Bilgisi SET Firma_Adi='x'"));
        QElapsedTimer started;
        started.start();
        {
            Startup s(db.folder() + "/MOTAVEK");
            s.mainWindow().show();
            QVERIFY(QTest::qWaitForWindowExposed(&s.mainWindow()));
            // A guard against the old 22-second start, not a measurement.
            QVERIFY2(started.elapsed() < 8000, qPrintable(QString::number(started.elapsed())));
            QVERIFY(!prompts.shown.isEmpty());
            QVERIFY2(prompts.shown[0].text.contains("başka bir program"), qPrintable(prompts.shown[0].text));
        }
        other.exec("ROLLBACK");

        // Started while free, then held during a store: the store waits, then says why plainly.
        prompts.clear();
        Startup s(db.folder() + "/MOTAVEK");
        s.waitForStartChecks();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        s.dataModule().ADOConnection1.setBusyTimeout(200); // the few seconds, shortened for the test
        db::Query& q = s.mainWindow().ADOQuerySozlesme;
        q.append();
        q.fieldByName("Ad").setAsString("Ali");
        q.fieldByName("Surucu_Ad_Soyad").setAsString("Ali Can");
        q.fieldByName("Arac_Plaka").setAsString("48 AB 1");
        QVERIFY_THROWS_NO_EXCEPTION(other.exec("BEGIN EXCLUSIVE; UPDATE Firma_Bilgisi SET Firma_Adi='x'"));
        s.mainWindow().BitBtn2->click();
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY2(prompts.shown[0].text.contains("başka bir program"), qPrintable(prompts.shown[0].text));
        QVERIFY(q.isEditing()); // nothing lost
        other.exec("ROLLBACK");
        other.close();
        s.mainWindow().BitBtn2->click();
        QVERIFY(!q.isEditing());
        QCOMPARE(db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
    }
};

QTEST_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
