// Importing damaged Access files: copies of the shared fixtures, cut short, with pages zeroed or
// bytes flipped, go through the tool. Each is imported whole or refused with a message; none
// hangs, crashes or passes with rows missing.
#include "support/AccessFixtures.h"
#include "support/TestSupport.h"

#include "import/AccessImport.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Contracts {
    const char* fixture;
    QList<QPair<QByteArray, QByteArray>> renames; // same length, so the file's layout stays
    QList<QPair<QString, qint64>> rows;           // table of the new file: rows it must get
};

// The fixtures hold no contract tables: two of their tables are renamed in place to the names the
// import reads, so whole files go through the tool. Jet 4 keeps names as UTF-16, Jet 3 as bytes.
const QList<Contracts>& contractFiles()
{
    static const QList<Contracts> files = {
        {"DateTestDatabase.mdb",
         {{QByteArray(reinterpret_cast<const char*>(u"DateTest"), 16), QByteArray(reinterpret_cast<const char*>(u"Sozlesme"), 16)}},
         {{"Sozlesme", 6}}},
        {"nwind.mdb",
         {{"Products", "Sozlesme"}, {"Order Details", "Kira_Aksesuar"}},
         {{"Sozlesme", 77}, {"Kira_Aksesuar", 2155}}},
    };
    return files;
}

const Contracts* contractsOf(const QString& fixture)
{
    for (const Contracts& c : contractFiles()) {
        if (fixture == QLatin1String(c.fixture))
            return &c;
    }
    return nullptr;
}

// The fixture with its tables renamed; empty when the shared fixtures are not here.
QByteArray contractFile(const Contracts& c) { return testing::renamedAccessFixture(QLatin1String(c.fixture), c.renames); }

int pageSize(const QByteArray& file) { return file.size() > 0x14 && file.at(0x14) == 0 ? 2048 : 4096; }

QByteArray damaged(QByteArray bytes, const QString& kind, qint64 at)
{
    const int page = pageSize(bytes);
    if (kind == QLatin1String("cut"))
        bytes.truncate(at);
    else if (kind == QLatin1String("zero page"))
        bytes.replace(at * page, page, QByteArray(page, '\0'));
    else if (kind == QLatin1String("flip"))
        bytes[at] = static_cast<char>(~bytes.at(at));
    return bytes;
}

} // namespace

class TestImportDamaged : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Run {
        bool finished = false;
        int exitCode = -1;
        QProcess::ExitStatus status = QProcess::NormalExit;
        QString out, err;
    };

    // The tool on `old`, stopped when it overruns the time a hang would take.
    static Run importWithTool(const QString& target, const QString& old)
    {
        Run r;
        QProcess p;
        p.start(QStringLiteral(MOTAVEK_NEWDB), {target, QStringLiteral("--import"), old});
        r.finished = p.waitForFinished(60000);
        if (!r.finished) {
            p.kill();
            p.waitForFinished(5000);
        }
        r.exitCode = p.exitCode();
        r.status = p.exitStatus();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    QString writeOld(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void healthyContractFilesImportWhole_data()
    {
        QTest::addColumn<QString>("fixture");
        for (const Contracts& c : contractFiles())
            QTest::newRow(c.fixture) << QString::fromLatin1(c.fixture);
    }
    void healthyContractFilesImportWhole()
    {
        QFETCH(QString, fixture);
        const Contracts* c = contractsOf(fixture);
        const QByteArray good = contractFile(*c);
        if (good.isEmpty())
            QSKIP("The shared fixtures (../shared/fixtures/access) are not here.");
        const QString old = writeOld(QStringLiteral("healthy-") + fixture, good);
        const QString target = m_dir.filePath(QStringLiteral("healthy-new-") + fixture);
        const Run r = importWithTool(target, old);
        QVERIFY2(r.finished, "the import hung");
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err)); // libmdb said nothing of damage
        for (const auto& t : c->rows) {
            QCOMPARE(testing::scalarIn(target, QStringLiteral("SELECT count(*) FROM %1").arg(t.first)).toLongLong(), t.second);
            QVERIFY2(r.out.contains(QStringLiteral("%1: %2 rows copied.").arg(t.first).arg(t.second)), qPrintable(r.out));
        }
        QCOMPARE(QFile::permissions(target) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    void damagedCopiesAreImportedWholeOrRefused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("at"); // cut: the length kept; zero page: its number; flip: the byte
        QTest::addColumn<QString>("said"); // the refusal must say this (empty: any refusal, or a whole import)
        bool any = false;
        for (const Contracts& c : contractFiles()) {
            const QByteArray good = contractFile(c);
            if (good.isEmpty())
                continue;
            any = true;
            const qint64 size = good.size();
            const int page = pageSize(good);
            const qint64 pages = size / page;
            const QString f = QString::fromLatin1(c.fixture);
            for (qint64 at : {qint64(page), qint64(2 * page + 100), size / 20, size / 4, size / 2, 3 * size / 4,
                              9 * size / 10, size - page, size - 1})
                QTest::addRow("%s cut at %lld", c.fixture, at) << f << "cut" << at << QString();
            for (qint64 at : {qint64(1), qint64(2), qint64(3), pages / 4, pages / 2, 3 * pages / 4, pages - 1})
                QTest::addRow("%s zero page %lld", c.fixture, at) << f << "zero page" << at << QString();
            // With this page zeroed libmdb loops for ever in nwind's table list.
            if (f == QLatin1String("nwind.mdb") && pages > 736)
                QTest::addRow("%s zero page 736 (libmdb loops)", c.fixture) << f << "zero page" << qint64(736)
                                                                  << "stopped moving for 10 seconds while reading its table list";
            // The first pages hold the header, the catalog and table definitions; the rest rows.
            QRandomGenerator random(20261212);
            for (int i = 0; i < 12; ++i) {
                const qint64 at = i < 8 ? random.bounded(qint64(16) * page) : random.bounded(size);
                QTest::addRow("%s flip byte %lld", c.fixture, at) << f << "flip" << at << QString();
            }
        }
        if (!any)
            QTest::newRow("no fixtures") << QString() << QString() << qint64(0) << QString();
    }
    void damagedCopiesAreImportedWholeOrRefused()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, kind);
        QFETCH(qint64, at);
        QFETCH(QString, said);
        const Contracts* c = contractsOf(fixture);
        if (!c)
            QSKIP("The shared fixtures (../shared/fixtures/access) are not here.");
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString old = writeOld(tag + QStringLiteral(".mdb"), damaged(contractFile(*c), kind, at));
        QVERIFY(!old.isEmpty());
        const QString target = m_dir.filePath(tag + QStringLiteral("-new.mdb"));

        const Run r = importWithTool(target, old);
        QVERIFY2(r.finished, "the import hung");
        QVERIFY2(r.status == QProcess::NormalExit, qPrintable(QStringLiteral("the tool crashed: ") + r.err));
        QVERIFY2(said.isEmpty() || (r.exitCode == 1 && r.err.contains(said)), qPrintable(r.err));
        if (r.exitCode == 0) {
            for (const auto& t : c->rows)
                QCOMPARE(testing::scalarIn(target, QStringLiteral("SELECT count(*) FROM %1").arg(t.first)).toLongLong(), t.second);
            QCOMPARE(testing::scalarIn(target, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        } else {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.startsWith(QLatin1String("motavek-newdb: ")) && r.err.contains(QLatin1String("nothing was written")),
                     qPrintable(r.err));
            QVERIFY2(!r.err.contains(QLatin1String("unexpected error")), qPrintable(r.err));
            QVERIFY(!QFile::exists(target));
        }
        QVERIFY(!QFile::exists(target + QStringLiteral(".new")));
        QVERIFY(!QFile::exists(target + QStringLiteral(".new-journal")));
    }

    // The tool killed at some moment of its work (as by a power cut): whatever it left, the next
    // try imports the file whole and leaves nothing beside it.
    void theNextTryAfterAKilledImportSucceeds_data()
    {
        QTest::addColumn<int>("killAfterMs");
        for (int ms : {0, 5, 10, 15, 20, 30, 40, 60, 90, 120, 250})
            QTest::addRow("killed after %d ms", ms) << ms;
    }
    void theNextTryAfterAKilledImportSucceeds()
    {
        QFETCH(int, killAfterMs);
        const Contracts* c = contractsOf(QStringLiteral("nwind.mdb"));
        const QByteArray good = contractFile(*c);
        if (good.isEmpty())
            QSKIP("The shared fixtures (../shared/fixtures/access) are not here.");
        const QString old = writeOld(QStringLiteral("killed-old.mdb"), good);
        const QString target = m_dir.filePath(QStringLiteral("killed-%1.mdb").arg(killAfterMs));
        {
            QProcess p;
            p.start(QStringLiteral(MOTAVEK_NEWDB), {target, QStringLiteral("--import"), old});
            QVERIFY(p.waitForStarted());
            QTest::qWait(killAfterMs);
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                QVERIFY(p.waitForFinished(10000));
            }
        }
        if (QFile::exists(target)) // it finished before the kill
            return;
        const Run r = importWithTool(target, old);
        QVERIFY2(r.finished, "the import hung");
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(r.err));
        for (const auto& t : c->rows)
            QCOMPARE(testing::scalarIn(target, QStringLiteral("SELECT count(*) FROM %1").arg(t.first)).toLongLong(), t.second);
        QVERIFY(!QFile::exists(target + QStringLiteral(".new")));
        QVERIFY(!QFile::exists(target + QStringLiteral(".new-journal")));
    }
};

QTEST_GUILESS_MAIN(TestImportDamaged)
#include "tst_import_damaged.moc"
