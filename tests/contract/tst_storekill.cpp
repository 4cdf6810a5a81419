// A contract is stored with its six accessories or not at all: the program is killed at each
// write to the disk in turn while it stores one, and every database file left behind is checked.
//
// Run as `tst_storekill --store FOLDER` it is the program side: it opens the contract window on
// FOLDER's database, types a new contract and stores it, and exits 0 once it is stored.
#include "app/Startup.h"
#include "contract/Sozlesme_Giris.h"
#include "controls/DbEdit.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {

constexpr int kStored = 0;
constexpr int kNotStored = 2;

// Types `text` into the window's box bound to `field` and leaves it, as the clerk does.
bool typeInto(TFormSozlesme& w, const QString& field, const QString& text)
{
    for (ui::DbEdit* box : w.findChildren<ui::DbEdit*>()) {
        if (box->fieldName() != field || !box->isVisible() || !box->isEnabled())
            continue;
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        return true;
    }
    std::fprintf(stderr, "no box for %s\n", qPrintable(field));
    return false;
}

// The program side: one new contract stored through the window.
int storeOne(const QString& folder)
{
    testing::ScriptedPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    try {
        Startup startup(folder + QStringLiteral("/MOTAVEK"));
        TFormSozlesme& w = startup.mainWindow();
        w.show();
        QApplication::setActiveWindow(&w);
        if (!QTest::qWaitForWindowActive(&w))
            std::fprintf(stderr, "the contract window did not become active\n");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        if (!typeInto(w, QStringLiteral("Ad"), QStringLiteral("Kesinti Deneme"))
            || !typeInto(w, QStringLiteral("Surucu_Ad_Soyad"), QStringLiteral("Kesinti Surucu"))
            || !typeInto(w, QStringLiteral("Arac_Plaka"), QStringLiteral("48 AB 100")))
            return kNotStored;
        w.BitBtn2->setFocus();
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        const bool stored = w.ADOQuerySozlesme.state() == db::Query::State::Browse
                            && w.ADOQuerySozlesme.fieldByName(QStringLiteral("Kimlik")).asInteger() > 0;
        for (const QString& text : prompts.texts())
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return stored ? kStored : kNotStored;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "failed\n");
    }
    return kNotStored;
}

// Copies the files of `from` (one level of folders) into `to`.
bool copyFolder(const QString& from, const QString& to)
{
    QDir source(from);
    for (const QFileInfo& f : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(f.fileName());
        if (f.isDir()) {
            if (!QDir().mkpath(target) || !copyFolder(f.filePath(), target))
                return false;
        } else if (!QFile::copy(f.filePath(), target)) {
            return false;
        }
    }
    return true;
}

struct Run {
    bool killed = false;
    bool finished = false; // exited by itself with the contract stored
    QString output;
};

Run runChild(const QString& strace, const QStringList& straceArgs, const QString& folder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = straceArgs;
    args << QCoreApplication::applicationFilePath() << QStringLiteral("--store") << folder;
#ifdef MOTAVEK_SANITIZED
    // LeakSanitizer stops the program's threads with ptrace at exit, which a program under strace
    // cannot allow; the store's leaks are looked for by the tests without strace.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    p.setProcessEnvironment(env);
#endif
    p.start(strace, args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.output = QStringLiteral("did not finish in two minutes");
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    // strace ends the way its program ended: killed by the same signal.
    r.killed = p.exitStatus() == QProcess::CrashExit || p.exitCode() == 128 + 9;
    r.finished = !r.killed && p.exitStatus() == QProcess::NormalExit && p.exitCode() == kStored;
    if (!r.killed && !r.finished)
        r.output += QStringLiteral("\nexit code %1").arg(p.exitCode());
    return r;
}

} // namespace

class TestStoreKill : public QObject {
    Q_OBJECT

    QString m_strace;

private slots:
    void initTestCase()
    {
        m_strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (m_strace.isEmpty())
            SKIP_UNLESS_CI("strace is not installed (scripts/packages.sh installs it); the store cannot be interrupted.");
        QProcess probe;
        probe.start(m_strace, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("strace cannot trace here (ptrace is not permitted); the store cannot be interrupted.");
    }

    // Each row interrupts a different kind of disk write: the pages written to the journal and
    // the database, the flushes to the disk, and the journal's deletion that commits. (SQLite
    // writes its files with pwrite64 and flushes with fdatasync on Linux; strace -c shows it.)
    void killedAtEachWriteLeavesWholeContracts_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("pwrite64") << "pwrite64";
        QTest::newRow("fdatasync") << "fdatasync";
        QTest::newRow("unlink") << "unlink";
    }
    void killedAtEachWriteLeavesWholeContracts()
    {
        QFETCH(QString, call);
        testing::TestDatabase db;
        db.exec("UPDATE Firma_Bilgisi SET Vergi_Orani=20, Para_Birimi='TL'");
        // Today's backup is there already (and tomorrow's, for a run that passes midnight): the
        // start-up leaves the file alone, so the only writes are those of the store.
        const QString backups = QDir(db.folder()).filePath(QStringLiteral("Yedek"));
        QVERIFY(QDir().mkpath(backups));
        for (const QDate& day : {QDate::currentDate(), QDate::currentDate().addDays(1)}) {
            QFile mark(QDir(backups).filePath(
                QStringLiteral("OtoFilo_Sozlesme-%1.mdb").arg(day.toString(QStringLiteral("yyyy-MM-dd")))));
            QVERIFY(mark.open(QIODevice::WriteOnly));
        }
        QCOMPARE(testing::scalarIn(db.path(), "SELECT count(*) FROM Sozlesme").toInt(), 0);

        int killed = 0;
        int killedAfterCommit = 0;
        bool finished = false;
        for (int n = 1; n <= 2000 && !finished; ++n) {
            QTemporaryDir run;
            QVERIFY(run.isValid());
            QVERIFY(copyFolder(db.folder(), run.path()));
            const QString file = QDir(run.path()).filePath(QFileInfo(db.path()).fileName());
            // The call must be traced for strace to tamper with it (with trace=none it does not).
            const Run r = runChild(m_strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                                    QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=") + call,
                                    QStringLiteral("-e"), QStringLiteral("signal=none"), QStringLiteral("-e"),
                                    QStringLiteral("inject=%1:signal=KILL:when=%2").arg(call).arg(n)},
                                   run.path());
            QVERIFY2(r.killed || r.finished, qPrintable(QStringLiteral("run %1: %2").arg(n).arg(r.output)));
            finished = r.finished;
            killed += r.killed ? 1 : 0;

            const QString context = QStringLiteral("%1 #%2 (%3)").arg(call).arg(n).arg(r.killed ? "killed" : "finished");
            QCOMPARE(testing::scalarIn(file, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            const QList<QVariantList> contracts = testing::rowsIn(
                file, "SELECT s.Kimlik, (SELECT count(*) FROM Kira_Aksesuar a WHERE a.Islem_no = s.Kimlik) "
                      "FROM Sozlesme s ORDER BY s.Kimlik");
            for (const QVariantList& c : contracts)
                QVERIFY2(c.at(1).toInt() == 6, qPrintable(QStringLiteral("%1: contract %2 has %3 accessories")
                                                              .arg(context, c.at(0).toString(), c.at(1).toString())));
            QCOMPARE(testing::scalarIn(file, "SELECT count(*) FROM Kira_Aksesuar WHERE Islem_no NOT IN "
                                             "(SELECT Kimlik FROM Sozlesme)")
                         .toInt(),
                     0);
            if (r.finished)
                QVERIFY2(contracts.size() == 1, qPrintable(context + ": the stored contract is missing"));
            else if (!contracts.isEmpty())
                ++killedAfterCommit;
            QVERIFY2(contracts.size() <= 1, qPrintable(context));
        }
        QVERIFY2(finished, "the program was still being killed after 2000 writes");
        // The store does make this call: otherwise the row interrupted nothing.
        QVERIFY2(killed > 0, qPrintable(call + " was never called"));
        qInfo("%s: %d kill points, %d of them after the contract was committed", qPrintable(call), killed,
              killedAfterCommit);
    }
};

int main(int argc, char** argv)
{
    const QStringList args = [&] {
        QStringList a;
        for (int i = 0; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    const int store = int(args.indexOf(QStringLiteral("--store")));
    if (store > 0 && store + 1 < args.size()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        return storeOne(args.at(store + 1));
    }
    QApplication app(argc, argv);
    TestStoreKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storekill.moc"
