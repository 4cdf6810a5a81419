// Importing an office's old database (an Access file, or the program's own SQLite file under the
// same name) through motavek-newdb into a new database of the engine under test: a new file, or
// an empty database on the server. Every row and number is kept, the next number follows the
// largest, and a failure leaves the target as it was.
#include "support/AccessFixtures.h"
#include "support/TestSupport.h"

#include "import/AccessImport.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// nwind's products become contracts and its order lines accessories; three columns take names of
// our layout, so a text, a sum and the accessories' contract numbers go through.
const testing::Renames kNwindContracts = {
    {"Products", "Sozlesme"},         {"Order Details", "Kira_Aksesuar"}, {"ProductName", "Kefil_Adres"},
    {"UnitsInStock", "Genel_Toplam"}, {"Quantity", "Islem_no"},
};

// The picture of the company: every byte value, a JPEG's start and a zero in the middle.
QByteArray logoBytes()
{
    // The hex prefix comes first, then 2048 bytes counting 0 to 255 eight times over. Each call
    // builds the same bytes, so a fresh call serves as the expected logo when it is read back.
    QByteArray b = QByteArray::fromHex("FFD8FFE000104A464946000101");
    for (int i = 0; i < 2048; ++i)
        b.append(static_cast<char>(i % 256));
    return b;
}

// The rows of a table, ordered by `order`, through a connection of their own (file or server).
QList<QVariantList> rowsOf(const QString& location, const QString& table, const QString& order)
{
    // The table and order are put into the SQL text as they are, so they must be plain
    // identifiers. Ordering both databases by the same key lets them be compared row by row.
    return testing::rowsIn(location, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order));
}

// A new row stored by the program's own data layer (db::Query's insert path); its number.
qint64 storeRow(const QString& location, const QString& table, const QString& key, const QString& field,
                const QVariant& value)
{
    // Each call opens its own connection to the target, so the row goes through the same
    // append/post path the program uses on either engine.
    db::Connection connection;
    connection.setDatabasePath(location);
    db::Query q(connection, QStringLiteral("ADOQuery") + table);
    q.setUpdateTable(table, key);
    q.setSql(QStringLiteral("Select * From %1 Where %2 = :Key").arg(table, key));
    // The tests only ever store positive numbers, so keying the select on -1 opens an empty set,
    // and append() starts the only row.
    q.setParam(QStringLiteral("Key"), qint64(-1));
    q.open();
    q.append();
    q.fieldByName(field).setValue(value);
    q.post();
    // The key is read after post(), so it is the number the database gave the row. The tests
    // expect the largest imported number plus one, e.g. 4000 gives 4001.
    return q.fieldByName(key).asInteger();
}

} // namespace

// Old files for every slot live in m_dir for the whole run, while init() gives each slot (and each
// data row) a target of its own. Each test then runs the tool and reads the target back.
class TestImportEngines : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Where the import writes: a file not yet made, or an empty database on the test server.
    std::unique_ptr<testing::ServerDatabase> m_server;
    // This is a file path on SQLite or the server database's url, and it is always the tool's
    // first argument.
    QString m_target;

    // exitCode stays -1 for a hang or a crash, so it never equals the 0 or 1 the tests expect.
    struct Run {
        int exitCode = -1;
        QString out, err;
    };

    // The tool gets two minutes. On a hang it is killed and given five more seconds to end, and
    // only err is filled.
    static Run tool(const QStringList& args)
    {
        Run r;
        QProcess p;
        p.start(QStringLiteral(MOTAVEK_NEWDB), args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(5000);
            r.err = QStringLiteral("the tool hung");
            return r;
        }
        // After a crash exitCode() means nothing, so any exit other than a normal one is reported
        // as -1.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // init() sets m_server only when the engine under test is PostgreSQL.
    bool onServer() const { return m_server != nullptr; }

    // The target holds nothing of ours: no file (nor its temporary), or no table and none of the
    // server's collations and functions.
    void verifyTargetUntouched()
    {
        // On the file engine, the check covers the target and the two side files named after it
        // with .new and .new-journal; none of the three may exist.
        if (!onServer()) {
            QVERIFY(!QFile::exists(m_target));
            QVERIFY(!QFile::exists(m_target + QStringLiteral(".new")));
            QVERIFY(!QFile::exists(m_target + QStringLiteral(".new-journal")));
            return;
        }
        db::Connection connection;
        connection.setDatabasePath(m_target);
        // The server database starts empty from init(), so after a refused import it must still
        // list no tables, and the function and collations checked below must not have been
        // created.
        QCOMPARE(connection.tableNames(), QStringList());
        QCOMPARE(
            testing::scalarIn(m_target, "SELECT count(*) FROM pg_proc WHERE proname = 'motavek_fold'").toLongLong(), 0);
        QCOMPARE(testing::scalarIn(m_target, "SELECT count(*) FROM pg_collation WHERE collname IN ('nocase', 'turkce')")
                     .toLongLong(),
                 0);
    }

    // An empty path means the open failed or fewer bytes were written than given.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // An office's SQLite file, made by the program's own new-database path under the old Access
    // file's name, with contracts, accessories, a company logo and translations of its own.
    QString officeFile(const QString& folder)
    {
        // Each folder holds its own OtoFilo_Sozlesme.mdb, so the Turkish and English rows, or each
        // failure tag, never share an old file.
        QDir(m_dir.path()).mkpath(folder);
        const QString path = QDir(m_dir.filePath(folder)).filePath(QStringLiteral("OtoFilo_Sozlesme.mdb"));
        // The program's new-database path first lays down the full layout and shipped rows. That
        // is why Firma_Bilgisi and Language_Tbl are updated below rather than filled from nothing.
        data::createNewDatabase(path);
        db::DatabaseFile file(path, db::DatabaseFile::Mode::ReadWrite);
        // The rows carry edge cases: numbers 7, 12 and 4000 with gaps, Turkish letters, a doubled
        // quote, NULLs, a CR LF inside text, an empty string, % _ and backslash, 1e-7 beside
        // 99999999.99, a negative sum and far-apart dates. The largest numbers are 4000, 90 and
        // company 5.
        file.exec(QStringLiteral(
            "INSERT INTO Sozlesme (Kimlik, Ad, Soyad, Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Gunluk, Genel_Toplam, "
            "Cikis_Km, "
            "Dondu, Aciklama) VALUES "
            "(7, 'Şükrü', 'Öztürk', '2024-03-01', '09:15:00', '2024-03-04', 0.1, 1234.5678, 120500, 'Döndü', NULL),"
            "(12, 'O''Brien', 'İğdır', NULL, NULL, NULL, 1e-7, 99999999.99, 0, 'Kirada', 'satır 1' || char(13,10) || "
            "'satır 2'),"
            "(4000, '', 'Işık', '1898-01-01', '23:59:59', '2031-12-31', 45.25, -17.5, 98000, '', '%_\\');"
            "INSERT INTO Kira_Aksesuar (Kayit_no, Islem_no, Aksesuar_Adi, Oncesi, Sonrasi) VALUES "
            "(3, 7, 'Stepne', 'True', 'False'), (5, 12, 'Bebek koltuğu', 'False', 'True'), (90, 4000, 'Zincir', "
            "'True', 'True');"
            "UPDATE Firma_Bilgisi SET Kimlik = 5, Firma_Adi = 'Öz Oto Kiralama', Vergi_Orani = 18,"
            "  Sozlesme_Maddeleri = '{\\rtf1 Madde 1.\\par Madde 2.}';"
            "UPDATE Language_Tbl SET Language = 'Kaydet (ofis)' WHERE Degisken = 'Kaydet';"
            "DELETE FROM Language_Tbl WHERE Degisken = 'Dondu';"
            "INSERT INTO Language_Tbl (Degisken, English, Language) VALUES ('Ofis_Notu', 'Office note', 'Ofis "
            "notu');"));
        {
            // The logo is bound as a blob rather than written as a literal. The braces end the
            // statement before close() runs.
            db::Statement logo = file.prepare(QStringLiteral("UPDATE Firma_Bilgisi SET Logo = ?1"));
            logo.bindBlob(1, logoBytes());
            logo.run();
        }
        file.close();
        return path;
    }

    // An old SQLite file shaped by hand, for rows the program would never have written.
    QString handMadeFile(const QString& name, const QString& sql)
    {
        // Any earlier file is removed so Create starts empty. The SQL may declare any columns, not
        // the program's layout.
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        db::DatabaseFile(path, db::DatabaseFile::Mode::Create).exec(sql);
        return path;
    }

private slots:
    void init()
    {
        // On the server, each test gets a fresh ServerDatabase whose url is the target. On files,
        // the name comes from the test function, or from the data tag with spaces made
        // underscores, e.g. new-contract_number_twice.mdb.
        if (testing::testEngine() == db::Engine::PostgreSQL) {
            m_server = std::make_unique<testing::ServerDatabase>();
            m_target = m_server->url();
        } else {
            m_server.reset();
            m_target =
                m_dir.filePath(QStringLiteral("new-%1.mdb").arg(QString::fromLatin1(QTest::currentTestFunction())));
            const QString tag = QString::fromLatin1(QTest::currentDataTag());
            if (!tag.isEmpty())
                m_target =
                    m_dir.filePath(QStringLiteral("new-%1.mdb").arg(tag).replace(QLatin1Char(' '), QLatin1Char('_')));
        }
    }
    // Dropping the server object after each test means the next init() starts from a new one; file
    // runs reset it in init() as well.
    void cleanup() { m_server.reset(); }

    void anAccessFileKeepsEveryRowAndTheNumbersGoOn()
    {
        // The fixture comes with kNwindContracts' renames applied. Empty bytes mean it is not
        // present, and SKIP_UNLESS_CI decides what happens then.
        const QByteArray bytes = testing::renamedAccessFixture(QStringLiteral("nwind.mdb"), kNwindContracts);
        if (bytes.isEmpty())
            SKIP_UNLESS_CI("The shared fixtures (../shared/fixtures/access/nwind.mdb) are not here.");
        const QString old = writeFile(QStringLiteral("nwind-contracts.mdb"), bytes);

        // What the file holds, read on its own.
        QStringList names;
        double stock = 0;
        qint64 quantities = 0;
        qint64 lines = 0;
        {
            // The Access file is read directly, apart from the tool, to get the expected values:
            // names in row order, the total of Genel_Toplam, and the count and sum of the
            // accessories' Islem_no.
            std::unique_ptr<data::RowSource> source = data::openAccessFile(old);
            std::unique_ptr<data::TableReader> products = source->openTable(QStringLiteral("Sozlesme"));
            QVERIFY(products);
            const QList<data::SourceColumn> cols = products->columns();
            int name = -1, units = -1;
            // Columns are found by their new names. An index stays -1 if a rename did not apply,
            // and the QVERIFY below then stops the test.
            for (int i = 0; i < cols.size(); ++i) {
                name = cols[i].name == QLatin1String("Kefil_Adres") ? i : name;
                units = cols[i].name == QLatin1String("Genel_Toplam") ? i : units;
            }
            QVERIFY(name >= 0 && units >= 0);
            QVariantList row;
            while (products->next(row)) {
                names << row[name].toString();
                stock += row[units].toDouble();
            }
            std::unique_ptr<data::TableReader> details = source->openTable(QStringLiteral("Kira_Aksesuar"));
            QVERIFY(details);
            int quantity = -1;
            for (int i = 0; i < details->columns().size(); ++i)
                quantity = details->columns()[i].name == QLatin1String("Islem_no") ? i : quantity;
            QVERIFY(quantity >= 0);
            while (details->next(row)) {
                quantities += row[quantity].toLongLong();
                ++lines;
            }
        }
        // These are the fixture's own counts, and the tool's report below must give the same
        // numbers.
        QCOMPARE(names.size(), 77);
        QCOMPARE(lines, 2155);

        const Run r = tool({m_target, QStringLiteral("--import"), old});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Sozlesme: 77 rows copied.")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Kira_Aksesuar: 2155 rows copied.")), qPrintable(r.out));

        const auto sums = testing::rowsIn(m_target, "SELECT count(*), sum(Genel_Toplam), max(Kimlik) FROM Sozlesme");
        // The largest Kimlik equals the count (77), and the largest Kayit_no equals the number of
        // lines.
        QCOMPARE(sums[0][0].toLongLong(), 77);
        QCOMPARE(sums[0][1].toDouble(), stock);
        QCOMPARE(sums[0][2].toLongLong(), 77);
        QStringList got;
        for (const QVariantList& row : testing::rowsIn(m_target, "SELECT Kefil_Adres FROM Sozlesme ORDER BY Kimlik"))
            got << row[0].toString();
        // Names read in Kimlik order must match the source's row order, so numbering follows the
        // order the file was read in.
        QCOMPARE(got, names);
        const auto lineSums =
            testing::rowsIn(m_target, "SELECT count(*), sum(Islem_no), max(Kayit_no) FROM Kira_Aksesuar");
        QCOMPARE(lineSums[0][0].toLongLong(), lines);
        QCOMPARE(lineSums[0][1].toLongLong(), quantities);
        QCOMPARE(lineSums[0][2].toLongLong(), lines);
        // The file had no translations and no company: the shipped ones and an empty company row.
        QCOMPARE(testing::scalarIn(m_target, "SELECT count(*) FROM Language_Tbl").toLongLong(),
                 data::languageRows().size());
        QCOMPARE(testing::scalarIn(m_target, "SELECT count(*) FROM Firma_Bilgisi").toLongLong(), 1);

        // 77 + 1 gives 78. The accessory's next number is lines + 1, i.e. 2156 for this fixture.
        QCOMPARE(storeRow(m_target, "Sozlesme", "Kimlik", "Ad", QStringLiteral("Yeni")), 78);
        QCOMPARE(storeRow(m_target, "Kira_Aksesuar", "Kayit_no", "Aksesuar_Adi", QStringLiteral("Stepne")), lines + 1);
    }

    void anOfficesSqliteFileKeepsEveryValueAndNumber_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Turkish") << false;
        QTest::newRow("English") << true;
    }
    void anOfficesSqliteFileKeepsEveryValueAndNumber()
    {
        QFETCH(bool, english);
        // Each data row makes its own office file under a folder named after its tag. --english
        // only decides the language of keys the old file lacks.
        const QString old = officeFile(QString::fromLatin1(QTest::currentDataTag()));
        QStringList args = {m_target, QStringLiteral("--import"), old};
        if (english)
            args << QStringLiteral("--english");
        const Run r = tool(args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        // Every value of every row as stored, column by column.
        const QList<QPair<QString, QString>> tables = {
            {QStringLiteral("Sozlesme"), QStringLiteral("Kimlik")},
            {QStringLiteral("Kira_Aksesuar"), QStringLiteral("Kayit_no")},
            {QStringLiteral("Firma_Bilgisi"), QStringLiteral("Kimlik")},
        };
        // Each table's old and new rows are compared cell by cell in key order. Nullness is
        // checked beside equality, so a NULL that turns into an empty text or a zero fails.
        for (const auto& t : tables) {
            const auto was = rowsOf(old, t.first, t.second);
            const auto is = rowsOf(m_target, t.first, t.second);
            QCOMPARE(is.size(), was.size());
            for (int i = 0; i < was.size(); ++i) {
                QCOMPARE(is[i].size(), was[i].size());
                for (int c = 0; c < was[i].size(); ++c) {
                    const QVariant& a = was[i][c];
                    const QVariant& b = is[i][c];
                    QVERIFY2(a.isNull() == b.isNull() && a == b,
                             qPrintable(QStringLiteral("%1 row %2 column %3: %4 became %5")
                                            .arg(t.first)
                                            .arg(i)
                                            .arg(c)
                                            .arg(a.toString(), b.toString())));
                }
            }
        }
        // The logo is checked byte for byte against a fresh logoBytes(), zeros included.
        QCOMPARE(testing::scalarIn(m_target, "SELECT Logo FROM Firma_Bilgisi").toByteArray(), logoBytes());
        const auto sums = testing::rowsIn(m_target, "SELECT count(*), sum(Genel_Toplam), sum(Gunluk) FROM Sozlesme");
        const auto oldSums = testing::rowsIn(old, "SELECT count(*), sum(Genel_Toplam), sum(Gunluk) FROM Sozlesme");
        // The count and both sums are compared as whole rows, covering 1e-7, 99999999.99 and the
        // negative total.
        QCOMPARE(sums, oldSums);

        // The office's translations stay; the key it lacked comes in the database's language.
        auto text = [&](const char* key) {
            // The key is put inside quotes in the SQL, so only plain keys like those below can be
            // looked up.
            return testing::scalarIn(m_target, QStringLiteral("SELECT Language FROM Language_Tbl WHERE Degisken = '%1'")
                                                   .arg(QLatin1String(key)))
                .toString();
        };
        QCOMPARE(text("Kaydet"), QStringLiteral("Kaydet (ofis)"));
        QCOMPARE(text("Ofis_Notu"), QStringLiteral("Ofis notu"));
        // Dondu was deleted from the office's file, so it returns from the shipped rows in the
        // chosen language. The count is shipped rows + 1: Kaydet keeps its row with the office's
        // text, and only Ofis_Notu is extra.
        QCOMPARE(text("Dondu"), english ? QStringLiteral("Returned") : QStringLiteral("Döndü"));
        QCOMPARE(testing::scalarIn(m_target, "SELECT count(*) FROM Language_Tbl").toLongLong(),
                 data::languageRows().size() + 1);
        QVERIFY2(r.out.contains(QStringLiteral("Language_Tbl: 1 keys the old file lacked were added")),
                 qPrintable(r.out));

        // The next contract, accessory and company row follow the largest imported numbers.
        QCOMPARE(storeRow(m_target, "Sozlesme", "Kimlik", "Ad", QStringLiteral("Yeni")), 4001);
        // The next numbers are 90 + 1 for the accessory and, for the company row, 5 + 1.
        QCOMPARE(storeRow(m_target, "Kira_Aksesuar", "Kayit_no", "Aksesuar_Adi", QStringLiteral("Stepne")), 91);
        QCOMPARE(storeRow(m_target, "Firma_Bilgisi", "Kimlik", "Firma_Adi", QStringLiteral("Şube")), 6);
    }

    void aFailureLeavesTheTargetAsItWasAndNamesTheFile_data()
    {
        QTest::addColumn<QString>("kind"); // sql: a hand-made file; cut: the office's file cut short; access
        QTest::addColumn<QString>("detail"); // the file's statements, or how much of it is kept (per mille)
        QTest::addColumn<QStringList>("said");
        // This minimal layout holds contracts 5 and 6 and an empty accessory table, and each row
        // below adds one bad statement. "row 3" is the third Sozlesme row, the added one.
        const QString contracts = QStringLiteral(
            "CREATE TABLE Sozlesme (Kimlik INTEGER, Ad VARCHAR(255));"
            "INSERT INTO Sozlesme VALUES (5, 'Ayşe'), (6, 'Ali');"
            "CREATE TABLE Kira_Aksesuar (Kayit_no INTEGER, Islem_no INTEGER, Aksesuar_Adi VARCHAR(255));");
        QTest::newRow("contract number twice")
            << "sql" << contracts + "INSERT INTO Sozlesme VALUES (5, 'iki kez');" << QStringList({"Sozlesme", "row 3"});
        // The message must quote the value that is not a number.
        QTest::newRow("contract number no number") << "sql" << contracts + "INSERT INTO Sozlesme VALUES ('beş', 'x');"
                                                   << QStringList({"Sozlesme", "row 3", "beş"});
        // The contracts copy without trouble before the second accessory numbered 1 fails, so the
        // target must still end up untouched.
        QTest::newRow("accessory number twice, after the contracts")
            << "sql" << contracts + "INSERT INTO Kira_Aksesuar VALUES (1, 5, 'a'), (1, 6, 'b');"
            << QStringList({"Kira_Aksesuar", "row 2"});
        QTest::newRow("no contract table")
            << "sql"
            << "CREATE TABLE Musteri (Ad VARCHAR(20));" << QStringList({"no table Sozlesme"});
        // "500" keeps 500 per mille of the file: half of it, in both cut cases.
        QTest::newRow("office file cut short") << "cut"
                                               << "500" << QStringList({"cannot be read, the file is damaged"});
        QTest::newRow("access file cut short") << "access"
                                               << "500" << QStringList({"damaged"});
    }
    void aFailureLeavesTheTargetAsItWasAndNamesTheFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, detail);
        QFETCH(QStringList, said);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        QString old;
        if (kind == QLatin1String("sql")) {
            old = handMadeFile(tag + QStringLiteral(".mdb"), detail);
        } else if (kind == QLatin1String("cut")) {
            const QString whole = officeFile(tag);
            // Enough contracts that half the file cuts through their pages.
            {
                db::DatabaseFile file(whole, db::DatabaseFile::Mode::ReadWrite);
                // Contracts 5000 to 7000 (2001 rows, each with 200 characters of text) make the
                // file large enough that the cut falls among their pages.
                file.exec(
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 5000 UNION ALL SELECT i + 1 FROM n WHERE i < 7000) "
                                   "INSERT INTO Sozlesme (Kimlik, Ad, Aciklama) SELECT i, 'Ad ' || i, "
                                   "printf('%.200c', 'x') FROM n"));
            }
            QFile f(whole);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // For example, a file of 1,000,000 bytes keeps its first 500,000.
            old = writeFile(tag + QStringLiteral(".mdb"), bytes.left(bytes.size() * detail.toInt() / 1000));
        } else {
            const QByteArray bytes = testing::renamedAccessFixture(QStringLiteral("nwind.mdb"), kNwindContracts);
            if (bytes.isEmpty())
                SKIP_UNLESS_CI("The shared fixtures (../shared/fixtures/access/nwind.mdb) are not here.");
            old = writeFile(tag + QStringLiteral(".mdb"), bytes.left(bytes.size() * detail.toInt() / 1000));
        }
        // writeFile and handMadeFile return an empty path when they fail, and that is caught here
        // before the tool runs.
        QVERIFY(!old.isEmpty());

        const Run r = tool({m_target, QStringLiteral("--import"), old});
        // stderr must be exactly two lines. The first starts with the tool's name, names the old
        // file and holds every expected phrase; the second says nothing was written.
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.err.trimmed().split(QLatin1Char('\n'));
        QVERIFY2(lines.size() == 2 && lines[0].startsWith(QLatin1String("motavek-newdb: ")) && lines[0].contains(old),
                 qPrintable(r.err));
        for (const QString& s : said)
            QVERIFY2(lines[0].contains(s), qPrintable(r.err));
        QVERIFY2(lines[1].contains(QLatin1String("nothing was written")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("unexpected error")), qPrintable(r.err));
        verifyTargetUntouched();
    }

    // SQLite keeps what the old file holds as it is; the server's columns hold their declared
    // kind and length only, so there the import is refused, naming the column, and nothing changed.
    void valuesOnlyAFileKeepsAreRefusedByTheServerByName_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value"); // as SQL
        QTest::addColumn<QVariant>("kept"); // in a new file
        QTest::addColumn<QString>("said"); // by the server
        QTest::newRow("text longer than its column")
            << "Ulke"
            << "'" + QString(60, QLatin1Char('T')) + "'" << QVariant(QString(60, QLatin1Char('T')))
            << "longer than the 50 characters";
        QTest::newRow("fraction in a whole-number column")
            << "Cikis_Km"
            << "120500.5" << QVariant(120500.5) << "120500.5 is not a whole number";
    }
    void valuesOnlyAFileKeepsAreRefusedByTheServerByName()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QVariant, kept);
        QFETCH(QString, said);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        // Declaring the column as DOUBLE lets SQLite keep the 60-character text or the fraction
        // exactly as given.
        const QString old = handMadeFile(
            tag + QStringLiteral(".mdb"),
            QStringLiteral(
                "CREATE TABLE Sozlesme (Kimlik INTEGER, %1 DOUBLE); INSERT INTO Sozlesme VALUES (3, 1), (4, %2);")
                .arg(column, value));
        const Run r = tool({m_target, QStringLiteral("--import"), old});
        // On a file target, the import succeeds, and Kimlik 4 reads back as kept: 60 Ts or
        // 120500.5.
        if (!onServer()) {
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QCOMPARE(
                testing::scalarIn(m_target, QStringLiteral("SELECT %1 FROM Sozlesme WHERE Kimlik = 4").arg(column)),
                kept);
            return;
        }
        QCOMPARE(r.exitCode, 1);
        // "row 2" is Kimlik 4, the second row inserted. The message must also name the old file
        // and the server's reason.
        QVERIFY2(r.err.contains(old) && r.err.contains(QStringLiteral("Sozlesme, row 2: column %1").arg(column))
                     && r.err.contains(said),
                 qPrintable(r.err));
        verifyTargetUntouched();
    }

    void aDatabaseWithOurTablesIsRefused()
    {
        // Run with only a target, the tool makes a fresh database, and the stored row gives it
        // data of its own to protect.
        Run r = tool({m_target});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const qint64 mine = storeRow(m_target, "Sozlesme", "Kimlik", "Ad", QStringLiteral("Benim"));
        const QString old = officeFile(QStringLiteral("refused"));

        // The engines word the refusal differently. Afterwards Sozlesme must hold only the one row
        // stored before.
        r = tool({m_target, QStringLiteral("--import"), old});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(
            r.err.contains(onServer() ? QStringLiteral("already holds the table") : QStringLiteral("already exists")),
            qPrintable(r.err));
        QVERIFY2(r.err.contains(QLatin1String("left as it is")), qPrintable(r.err));
        QCOMPARE(testing::rowsIn(m_target, "SELECT Kimlik, Ad FROM Sozlesme"),
                 QList<QVariantList>({{mine, QString("Benim")}}));
    }
};

QTEST_GUILESS_MAIN(TestImportEngines)
#include "tst_import_engines.moc"
