// Importing an older database: reading Access files, converting their values, and copying
// contracts, accessories, company and translations into a new file, all or nothing.
#include "support/TestSupport.h"

#include "import/AccessImport.h"
#include "import/MdbReader.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs SQL on a file of its own making (an "old" database), creating the file.
void execIn(const QString& path, const QString& sql)
{
    // A db::DbError becomes a test failure that carries its message. QVERIFY2 in a helper returns
    // from the helper only, so the calling test goes on after such a failure.
    QString msg;
    try {
        // Mode::Create lets the call build the file when it does not exist yet; the temporary
        // DatabaseFile ends with this statement.
        db::DatabaseFile(path, db::DatabaseFile::Mode::Create).exec(sql);
    } catch (const db::DbError& e) {
        msg = e.message();
    }
    QVERIFY2(msg.isEmpty(), qPrintable(msg));
}

QString accessFile(const QString& name)
{
    const QString dir = testing::fixturesDir();
    // An empty fixtures folder gives an empty path, which the callers test for before they skip.
    return dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("access/") + name);
}

// An old database shaped as the office's Access file was: column names in other letter case,
// dates as date-times, one column the new layout does not have, some it has missing.
const char* const kOldDatabase = R"SQL(
CREATE TABLE Sozlesme (KIMLIK INTEGER, ad VARCHAR(255), Soyad VARCHAR(255), Cikis_Tarihi DATE, Cikis_Saati DATE,
  Donus_Tarihi DATE, Donus_Saati DATE, Cikis_Km INTEGER, Gunluk DOUBLE, Genel_Toplam DOUBLE, Dondu VARCHAR(255),
  Dogum_Tar DATE, Eski_Not VARCHAR(255));
INSERT INTO Sozlesme VALUES (5, 'Şükrü', 'Öztürk', '2024-03-01', '1899-12-30 09:15:00', '2024-03-04 18:00:00',
  '2024-03-04 18:30:00', 120500, 0.1, 1234.5678, 'Döndü', NULL, 'eski');
INSERT INTO Sozlesme VALUES (9, 'İlkay', 'Işık', '2024-04-10', '1899-12-30 23:59:59', NULL, NULL, '98000', 45.25,
  NULL, 'Kirada', '1898-01-01', NULL);
CREATE TABLE Kira_Aksesuar (Kayit_no INTEGER, Islem_No INTEGER, Aksesuar_Adi VARCHAR(255), Oncesi VARCHAR(5),
  Sonrasi VARCHAR(5));
INSERT INTO Kira_Aksesuar VALUES (3, 5, 'Stepne', 'True', 'False');
INSERT INTO Kira_Aksesuar VALUES (4, 9, 'Zincir', 'False', 'False');
INSERT INTO Kira_Aksesuar VALUES (7, 6, 'Bebek koltuğu', 'True', 'True');
CREATE TABLE Firma_Bilgisi (Kimlik INTEGER, Firma_Adi VARCHAR(255), Logo BLOB, Sozlesme_Maddeleri TEXT,
  Vergi_Orani DOUBLE);
INSERT INTO Firma_Bilgisi VALUES (2, 'Öz Oto Kiralama', x'FFD8FF00E000104A', 'Madde 1.' || char(13,10) || 'Madde 2.', 18);
)SQL";

} // namespace

// Every file lives in the shared temporary folder m_dir, named per test or per data row so that
// one case's files do not meet another's.
class TestImport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Runs the built tool with args and waits at most 60 seconds; -1 marks a run that did not
    // finish, apart from the exit codes 1 and 2 the tests expect. Error and standard output are
    // read only after the process has ended.
    static int run(const QStringList& args, QString* err = nullptr, QString* out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(MOTAVEK_NEWDB), args);
        if (!p.waitForFinished(60000))
            return -1;
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError());
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.exitCode();
    }

    // Copies tables of an Access file into a new SQLite file through the import's own path.
    QString copyAccess(const QString& file, const QStringList& tables)
    {
        // The target is named after the Access file and removed first, so each call starts from a
        // new file; the data-driven test calls this once per row.
        const QString target = m_dir.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".sqlite"));
        QFile::remove(target);
        std::unique_ptr<data::RowSource> source = data::openAccessFile(file);
        // Creating and closing the file first lets the connection open an existing SQLite file.
        db::DatabaseFile(target, db::DatabaseFile::Mode::Create).close();
        db::Connection db;
        db.setDatabasePath(target);
        // All tables are copied inside one transaction, which is committed only after the last
        // table.
        db::Transaction transaction(db);
        for (const QString& t : tables)
            data::copyTableAs(*source, t, db, t);
        transaction.commit();
        return target;
    }

    QString oldDatabase(const QString& name, const QString& extra = QString())
    {
        // A file left by an earlier case is removed. The old layout is then built with extra run
        // after its inserts, so rows from extra come after those of kOldDatabase.
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        execIn(path, QString::fromUtf8(kOldDatabase) + extra);
        return path;
    }

private slots:
    // Access keeps a date as a count of days from its base day, with the fraction as the time of
    // day. 0.75 is 18:00 on the base day, and 2.5 is noon two days later. -1.25 is the day before
    // at 06:00, so below zero the fraction still counts forward from midnight. Zero gives an
    // invalid date, which is stored as empty.
    void accessDatesAreConvertedFromTheirDayCount_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("stored"); // as the import stores it; empty for the zero date
        QTest::newRow("zero date") << 0.0 << "";
        QTest::newRow("next day") << 1.0 << "1899-12-31 00:00:00";
        QTest::newRow("noon") << 2.5 << "1900-01-01 12:00:00";
        QTest::newRow("2000") << 36526.0 << "2000-01-01 00:00:00";
        QTest::newRow("time only") << 0.75 << "1899-12-30 18:00:00";
        QTest::newRow("before 1900") << -1.25 << "1899-12-29 06:00:00";
        // The fraction 0.99999999 is about 86399.999 seconds, which rounds up to a whole day and
        // lands on the next day at midnight.
        QTest::newRow("rounds to the next day") << 36526.99999999 << "2000-01-02 00:00:00";
        // 86399 / 86400 of a day is one second short of midnight: 23:59:59.
        QTest::newRow("last second") << (36526.0 + 86399.0 / 86400.0) << "2000-01-01 23:59:59";
    }
    void accessDatesAreConvertedFromTheirDayCount()
    {
        QFETCH(double, days);
        QFETCH(QString, stored);
        const QDateTime dt = data::accessDateTime(days);
        // An invalid result compares as an empty string, which matches the zero-date row.
        QCOMPARE(dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(), stored);
    }

    void oldAccessFormatKeepsTextDatesMemosAndPictures()
    {
        const QString file = accessFile(QStringLiteral("nwind.mdb"));
        if (file.isEmpty() || !QFile::exists(file))
            QSKIP("The shared fixtures (access/nwind.mdb) are not here.");
        // Umsätze puts a table name with a letter beyond ASCII through the copy.
        const QString db = copyAccess(file, {QStringLiteral("Employees"), QStringLiteral("Customers"), QStringLiteral("Umsätze"),
                                           QStringLiteral("Products")});

        const auto e = testing::rowsIn(db, "SELECT LastName, BirthDate, HireDate, Address, length(Photo), "
                                           "hex(substr(Photo, 1, 4)), substr(Notes, 1, 37), length(Notes), ReportsTo "
                                           "FROM Employees WHERE EmployeeID = 1");
        QCOMPARE(e.size(), 1);
        QCOMPARE(e[0][0].toString(), QStringLiteral("Davolio"));
        // Values without a time of day are stored as date text alone.
        QCOMPARE(e[0][1].toString(), QStringLiteral("1948-12-08"));
        QCOMPARE(e[0][2].toString(), QStringLiteral("1992-05-01"));
        // The text keeps its carriage return and line feed.
        QCOMPARE(e[0][3].toString(), QStringLiteral("507 - 20th Ave. E.\r\nApt. 2A"));
        // The photo's length and its first four bytes show the picture was copied byte for byte;
        // Notes is checked by its start and its length.
        QCOMPARE(e[0][4].toLongLong(), 21626);
        QCOMPARE(e[0][5].toString(), QStringLiteral("151C2F00"));
        QCOMPARE(e[0][6].toString(), QStringLiteral("Education includes a BA in psychology"));
        QCOMPARE(e[0][7].toLongLong(), 175);
        QCOMPARE(e[0][8].toLongLong(), 2);
        // An empty ReportsTo stays NULL and does not become 0.
        QVERIFY(testing::scalarIn(db, "SELECT ReportsTo FROM Employees WHERE EmployeeID = 2").isNull());

        // Reading a picture must not disturb the rows after it.
        QStringList names;
        // Rows read after a long picture must come complete and in order: nine names, and nine
        // photos over 20000 bytes, show that none was skipped or merged.
        for (const auto& r : testing::rowsIn(db, "SELECT LastName FROM Employees ORDER BY rowid"))
            names << r[0].toString();
        QCOMPARE(names, QStringList({"Davolio", "Fuller", "Leverling", "Peacock", "Buchanan", "Suyama", "King",
                                     "Callahan", "Dodsworth"}));
        QCOMPARE(testing::scalarIn(db, "SELECT count(*) FROM Employees WHERE length(Photo) > 20000").toInt(), 9);

        // Letters beyond ASCII, in values and in a table's name.
        QCOMPARE(testing::scalarIn(db, "SELECT CompanyName || '|' || City FROM Customers WHERE CustomerID = 'BERGS'").toString(),
                 QStringLiteral("Berglunds snabbköp|Luleå"));
        // The table name needs quotes in SQL because of its letter beyond ASCII; all 830 rows
        // arrived.
        QCOMPARE(testing::scalarIn(db, "SELECT count(*) FROM \"Umsätze\"").toInt(), 830);
        const auto o = testing::rowsIn(db, "SELECT ShipName, ShipCity, ShipRegion, OrderDate, Freight FROM \"Umsätze\" "
                                           "WHERE OrderID = 10332");
        QCOMPARE(o.size(), 1);
        QCOMPARE(o[0][0].toString(), QStringLiteral("Mère Paillarde"));
        QCOMPARE(o[0][1].toString(), QStringLiteral("Montréal"));
        QCOMPARE(o[0][2].toString(), QStringLiteral("Québec"));
        QCOMPARE(o[0][3].toString(), QStringLiteral("1994-11-17"));
        QCOMPARE(o[0][4].toDouble(), 52.84);

        // Money as its exact amount, yes/no as 1/0.
        const auto p = testing::rowsIn(db, "SELECT ProductID, UnitPrice, Discontinued FROM Products "
                                           "WHERE ProductID IN (1, 5) ORDER BY ProductID");
        QCOMPARE(p.size(), 2);
        // Money arrives as its exact decimal amount, and yes/no as the integers 0 and 1.
        QCOMPARE(p[0], QVariantList({qint64(1), 18.0, qint64(0)}));
        QCOMPARE(p[1], QVariantList({qint64(5), 21.35, qint64(1)}));
    }

    // Rows of the newer format with dates near the present, in the year 9999, before 1900 and
    // before 1000, and a text with a line break; the three date columns of a row hold different
    // days.
    void newAccessFormatKeepsDatesFarFromTodayAndLineBreaks_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("memo");
        QTest::newRow("today") << 1 << "2021-12-02" << "2021-12-02" << "2021-12-02" << "Hello";
        QTest::newRow("year 9999") << 2 << "9999-01-01" << "9999-01-01" << "9999-01-01" << "Year 9999";
        QTest::newRow("before 1900") << 3 << "1898-01-01" << "1899-01-01" << "1900-01-01" << "Pre-1900 years";
        // A year below 1000 is written with four digits, using a leading zero.
        QTest::newRow("before 1000") << 4 << "0632-01-01" << "0633-01-01" << "0634-01-01" << "Pre-1000 years";
        QTest::newRow("line break") << 6 << "2021-12-02" << "2021-12-02" << "2021-12-02" << "New line\r\nin field";
    }
    void newAccessFormatKeepsDatesFarFromTodayAndLineBreaks()
    {
        const QString file = accessFile(QStringLiteral("DateTestDatabase.mdb"));
        if (file.isEmpty() || !QFile::exists(file))
            QSKIP("The shared fixtures (access/DateTestDatabase.mdb) are not here.");
        QFETCH(int, id);
        QFETCH(QString, dateTime);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, memo);
        const QString db = copyAccess(file, {QStringLiteral("datetest")}); // letter case ignored
        // The table holds six rows; the data rows check five of them by IDCol.
        QCOMPARE(testing::scalarIn(db, "SELECT count(*) FROM datetest").toInt(), 6);
        const auto r = testing::rowsIn(db, QStringLiteral("SELECT DateTimeCol, DateCol, TimeCol, LongTextCol FROM datetest "
                                                          "WHERE IDCol = %1").arg(id));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][0].toString(), dateTime);
        QCOMPARE(r[0][1].toString(), date);
        QCOMPARE(r[0][2].toString(), time);
        QCOMPARE(r[0][3].toString(), memo);
    }

    void aFileThatIsNoAccessDatabaseIsRefusedClearly_data()
    {
        QTest::addColumn<QString>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "" << "does not exist";
        QTest::newRow("text") << "hello, this is no database\n" << "cannot be opened as an Access file";
    }
    void aFileThatIsNoAccessDatabaseIsRefusedClearly()
    {
        QFETCH(QString, content);
        QFETCH(QString, message);
        // The data tag keeps each row's files apart.
        const QString old = m_dir.filePath(QStringLiteral("bad-%1.mdb").arg(QTest::currentDataTag()));
        // For the missing case no file is written at all.
        if (!content.isEmpty()) {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        const QString target = m_dir.filePath(QStringLiteral("bad-%1-new.mdb").arg(QTest::currentDataTag()));
        try {
            data::importAccessFile(target, old);
            QFAIL("the import went through");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // A refused import leaves neither the target nor its temporary ".new" file.
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + ".new"));
    }

    void theOldFileIsToldByItsFirstBytes_data()
    {
        QTest::addColumn<QString>("made"); // how the old file is made: a fixture, "sqlite", "none", "folder" or its text
        QTest::addColumn<int>("kind");     // data::OldFileKind, or -1: refused
        QTest::addColumn<QString>("said"); // the refusal names the file and says this
        QTest::newRow("Access, Jet 3") << "access/nwind.mdb" << int(data::OldFileKind::Access) << "";
        QTest::newRow("Access, Jet 4") << "access/DateTestDatabase.mdb" << int(data::OldFileKind::Access) << "";
        QTest::newRow("SQLite under the Access name") << "sqlite" << int(data::OldFileKind::Sqlite) << "";
        QTest::newRow("empty file") << "" << -1 << "is empty";
        QTest::newRow("text file") << "Standard Jet DB, said a text\n" << -1 << "neither an Access nor a SQLite database";
        // A file that opens with an older SQLite's text is refused like any other text.
        QTest::newRow("older SQLite") << "** This file contains an SQLite 2.1 database **" << -1
                                      << "neither an Access nor a SQLite database";
        QTest::newRow("missing file") << "none" << -1 << "does not exist";
        QTest::newRow("folder") << "folder" << -1 << "is not a file";
    }
    void theOldFileIsToldByItsFirstBytes()
    {
        QFETCH(QString, made);
        QFETCH(int, kind);
        QFETCH(QString, said);
        // The data tag becomes a folder name, with spaces turned into underscores and commas
        // removed.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').remove(',');
        // The old file always carries the Access name, so its kind has to come from its content
        // and not from its extension.
        QString old = m_dir.filePath(QStringLiteral("kind-%1/OtoFilo_Sozlesme.mdb").arg(tag));
        QVERIFY(QDir().mkpath(QFileInfo(old).path()));
        // A fixture is copied in; "sqlite" builds a new database; "folder" makes a folder at the
        // file's path; "none" leaves nothing; any other text is written as the content, and empty
        // text gives an empty file.
        if (made.startsWith(QLatin1String("access/"))) {
            const QString dir = testing::fixturesDir();
            if (dir.isEmpty() || !QFile::exists(QDir(dir).filePath(made)))
                SKIP_UNLESS_CI("The shared fixtures (../shared/fixtures/access) are not here.");
            QVERIFY(QFile::copy(QDir(dir).filePath(made), old));
        } else if (made == QLatin1String("sqlite")) {
            data::createNewDatabase(old);
        } else if (made == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(old));
        } else if (made != QLatin1String("none")) {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(made.toUtf8());
        }
        // Accepted kinds stop here; a refused file is checked both through oldFileKind and through
        // the tool.
        if (kind >= 0) {
            QCOMPARE(int(data::oldFileKind(old)), kind);
            return;
        }
        try {
            data::oldFileKind(old);
            QFAIL("the file was taken for a database");
        } catch (const db::DbError& e) {
            // The message names the file's full path as well as the reason.
            QVERIFY2(e.message().contains(old) && e.message().contains(said), qPrintable(e.message()));
        }
        // The tool says the same and writes nothing.
        const QString target = m_dir.filePath(QStringLiteral("kind-%1-new.mdb").arg(tag));
        QString err;
        // The tool exits with 1, starts its message with its own name, and creates neither the
        // target nor its ".new" temporary.
        QCOMPARE(run({target, "--import", old}, &err), 1);
        QVERIFY2(err.startsWith("motavek-newdb: ") && err.contains(old) && err.contains(said), qPrintable(err));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + ".new"));
    }

    void anAccessFileWithoutContractsIsRefusedByTheTool()
    {
        const QString file = accessFile(QStringLiteral("nwind.mdb"));
        if (file.isEmpty() || !QFile::exists(file))
            QSKIP("The shared fixtures (access/nwind.mdb) are not here.");
        const QString target = m_dir.filePath(QStringLiteral("from-nwind.mdb"));
        QString err;
        QCOMPARE(run({target, "--import", file}, &err), 1);
        // nwind.mdb opens as an Access file but has no contract table, so the tool refuses it with
        // exit code 1 and writes nothing.
        QVERIFY2(err.contains("no table Sozlesme"), qPrintable(err));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + ".new"));
        // --import without a file name gives exit code 2, again without creating the target.
        QCOMPARE(run({target, "--import"}, &err), 2);
        QVERIFY(!QFile::exists(target));
    }

    void rowsKeepTheirNumbersAndValues()
    {
        // kOldDatabase gives column names in other letter case, dates as date-times, Eski_Not that
        // the new layout lacks, and no Ulke.
        const QString old = oldDatabase(QStringLiteral("old.sqlite"));
        const QString target = m_dir.filePath(QStringLiteral("imported.mdb"));
        std::unique_ptr<data::RowSource> source = data::openSqliteFile(old);
        const data::ImportSummary s = data::importDatabase(target, *source);

        // The old columns KIMLIK and ad land in Kimlik and Ad, because names are matched without
        // regard to letter case.
        const auto c = testing::rowsIn(target, "SELECT Kimlik, Ad, Soyad, Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Donus_Saati, "
                                               "Cikis_Km, Gunluk, Genel_Toplam, Dondu, Dogum_Tar, Ulke FROM Sozlesme ORDER BY Kimlik");
        QCOMPARE(c.size(), 2);
        QCOMPARE(c[0][0].toLongLong(), 5);
        QCOMPARE(c[0][1].toString(), QStringLiteral("Şükrü"));
        QCOMPARE(c[0][2].toString(), QStringLiteral("Öztürk"));
        QCOMPARE(c[0][3].toString(), QStringLiteral("2024-03-01"));
        // A time column keeps only the time of day of the stored date-time: 09:15 on the base day
        // becomes "09:15:00".
        QCOMPARE(c[0][4].toString(), QStringLiteral("09:15:00"));
        // A date column whose value has a time keeps both date and time.
        QCOMPARE(c[0][5].toString(), QStringLiteral("2024-03-04 18:00:00"));
        QCOMPARE(c[0][6].toString(), QStringLiteral("18:30:00")); // a time column takes the time of day
        QCOMPARE(c[0][7].toLongLong(), 120500);
        QCOMPARE(c[0][8].toDouble(), 0.1);
        QCOMPARE(c[0][9].toDouble(), 1234.5678);
        QCOMPARE(c[0][10].toString(), QStringLiteral("Döndü"));
        QVERIFY(c[0][11].isNull());
        QVERIFY(c[0][12].isNull()); // not in the old file: empty
        QCOMPARE(c[1][0].toLongLong(), 9);
        QCOMPARE(c[1][4].toString(), QStringLiteral("23:59:59"));
        QVERIFY(c[1][5].isNull());
        QCOMPARE(c[1][7].userType(), int(QMetaType::LongLong)); // a number kept as text becomes a number
        QCOMPARE(c[1][7].toLongLong(), 98000);
        // A birth date before 1900 is kept as it was.
        QCOMPARE(c[1][11].toString(), QStringLiteral("1898-01-01"));

        const auto a = testing::rowsIn(target, "SELECT Kayit_no, Islem_no, Aksesuar_Adi, Oncesi, Sonrasi FROM Kira_Aksesuar "
                                               "ORDER BY Kayit_no");
        QCOMPARE(a.size(), 3);
        // The yes/no words stay text: 'True' and 'False' are copied into Oncesi and Sonrasi as
        // strings.
        QCOMPARE(a[0], QVariantList({qint64(3), qint64(5), QString("Stepne"), QString("True"), QString("False")}));
        QCOMPARE(a[2][2].toString(), QStringLiteral("Bebek koltuğu"));

        const auto f = testing::rowsIn(target, "SELECT Kimlik, Firma_Adi, Logo, Sozlesme_Maddeleri, Vergi_Orani FROM Firma_Bilgisi");
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0][0].toLongLong(), 2);
        QCOMPARE(f[0][1].toString(), QStringLiteral("Öz Oto Kiralama"));
        // The logo bytes arrive unchanged, and the CRLF inside the terms text survives.
        QCOMPARE(f[0][2].toByteArray(), QByteArray::fromHex("FFD8FF00E000104A"));
        QCOMPARE(f[0][3].toString(), QStringLiteral("Madde 1.\r\nMadde 2."));
        // The stored integer 18 reads back as 18.0.
        QCOMPARE(f[0][4].toDouble(), 18.0);

        // New numbers continue after the highest imported one.
        execIn(target, "INSERT INTO Sozlesme (Ad) VALUES ('yeni'); INSERT INTO Kira_Aksesuar (Islem_no) VALUES (10);"
                       "INSERT INTO Firma_Bilgisi (Firma_Adi) VALUES ('x')");
        // Each table's next number follows its highest imported one: 9 leads to 10 for Sozlesme, 7
        // to 8 for Kira_Aksesuar, and 2 to 3 for Firma_Bilgisi.
        QCOMPARE(testing::scalarIn(target, "SELECT Kimlik FROM Sozlesme WHERE Ad = 'yeni'").toLongLong(), 10);
        QCOMPARE(testing::scalarIn(target, "SELECT Kayit_no FROM Kira_Aksesuar WHERE Islem_no = 10").toLongLong(), 8);
        QCOMPARE(testing::scalarIn(target, "SELECT Kimlik FROM Firma_Bilgisi WHERE Firma_Adi = 'x'").toLongLong(), 3);
        QCOMPARE(testing::scalarIn(target, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));

        // The summary: rows per table, what was left out, the accessory without its contract.
        const QString text = s.text();
        QVERIFY2(text.contains("Sozlesme: 2 rows copied."), qPrintable(text));
        QVERIFY2(text.contains("Kira_Aksesuar: 3 rows copied."), qPrintable(text));
        QVERIFY2(text.contains("Firma_Bilgisi: 1 rows copied."), qPrintable(text));
        QVERIFY2(text.contains("not in the new layout): Eski_Not"), qPrintable(text));
        // The accessory with Kayit_no 7 points at contract 6, which the old file lacks (its
        // contracts are 5 and 9), so one orphan is counted.
        QCOMPARE(s.orphanAccessories, 1);
        QVERIFY2(text.contains("1 rows belong to a contract that is not in the file"), qPrintable(text));
        // notInOld lists the layout's columns that the old file lacks; Kimlik exists there as
        // KIMLIK and so is not listed.
        QVERIFY(s.tables[0].notInOld.contains("Ulke"));
        QVERIFY(!s.tables[0].notInOld.contains("Kimlik"));
        // The old file has a company row, so none is added.
        QVERIFY(!s.companyRowAdded);
    }

    // Four cases: the old Language_Tbl present or absent, crossed with Turkish or English texts.
    void translationsComeFromTheOldFileAndTheShippedRowsFillTheGaps_data()
    {
        QTest::addColumn<bool>("oldHasTable");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("kaydet");  // text of a key the old file gives
        QTest::addColumn<QString>("dondu");   // text of a key only the shipped rows give
        QTest::newRow("old table, Turkish") << true << false << "Kaydet (eski)" << "Döndü";
        QTest::newRow("old table, English") << true << true << "Kaydet (eski)" << "Returned";
        QTest::newRow("no old table") << false << false << "Kaydet" << "Döndü";
        QTest::newRow("no old table, English") << false << true << "Save" << "Returned";
    }
    void translationsComeFromTheOldFileAndTheShippedRowsFillTheGaps()
    {
        QFETCH(bool, oldHasTable);
        QFETCH(bool, english);
        QFETCH(QString, kaydet);
        QFETCH(QString, dondu);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').remove(',');
        // The old table's key column is in upper case and its key 'kaydet' in lower case; it also
        // has Eski_Anahtar, a key the shipped rows lack.
        const QString old = oldDatabase(tag + ".sqlite",
                                        oldHasTable ? "CREATE TABLE Language_Tbl (DEGISKEN VARCHAR(150), English VARCHAR(255), "
                                                      "Language VARCHAR(255));"
                                                      "INSERT INTO Language_Tbl VALUES ('kaydet', 'Save', 'Kaydet (eski)');"
                                                      "INSERT INTO Language_Tbl VALUES ('Eski_Anahtar', 'Old', 'Eski');"
                                                    : "");
        const QString target = m_dir.filePath(tag + ".mdb");
        std::unique_ptr<data::RowSource> source = data::openSqliteFile(old);
        data::NewDatabaseOptions options;
        options.english = english;
        const data::ImportSummary s = data::importDatabase(target, *source, options);
        auto text = [&](const QString& key) {
            return testing::scalarIn(target, QStringLiteral("SELECT Language FROM Language_Tbl WHERE Degisken = '%1'").arg(key))
                .toString();
        };
        // An old text overrides the shipped one even when English is chosen, and 'kaydet' counts
        // as the shipped 'Kaydet'. Without the old table, the shipped Turkish or English text is
        // used.
        QCOMPARE(text("Kaydet"), kaydet);
        QCOMPARE(text("Dondu"), dondu);
        // Every shipped key once, plus what only the old file had.
        const int shipped = data::languageRows().size();
        QCOMPARE(testing::scalarIn(target, "SELECT count(*) FROM Language_Tbl").toInt(), shipped + (oldHasTable ? 1 : 0));
        // Counting distinct lower-cased keys shows that no key appears twice under different
        // letter case.
        QCOMPARE(testing::scalarIn(target, "SELECT count(DISTINCT lower(Degisken)) FROM Language_Tbl").toInt(),
                 shipped + (oldHasTable ? 1 : 0));
        QCOMPARE(s.languageRowsAdded, oldHasTable ? shipped - 1 : 0);
    }

    // kOldDatabase has two contracts and three accessories, so the extra row is contract row 3 or
    // accessory row 4. The message must name the table, the row and the column; for the non-number
    // it must also give the value and the column as spelled in the old file.
    void aFailureLeavesNoFileAndSaysWhere_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("said");
        // The number 5 is already taken by the first contract.
        QTest::newRow("contract number twice")
            << "INSERT INTO Sozlesme (KIMLIK, ad) VALUES (5, 'iki kez');" << QStringList({"Sozlesme", "row 3", "Kimlik"});
        QTest::newRow("contract number not a number")
            << "INSERT INTO Sozlesme (KIMLIK, ad) VALUES ('beş', 'x');" << QStringList({"Sozlesme", "row 3", "KIMLIK", "beş"});
        QTest::newRow("accessory number twice")
            << "INSERT INTO Kira_Aksesuar VALUES (3, 9, 'Yine', 'True', 'True');"
            << QStringList({"Kira_Aksesuar", "row 4", "Kayit_no"});
    }
    void aFailureLeavesNoFileAndSaysWhere()
    {
        QFETCH(QString, extra);
        QFETCH(QStringList, said);
        const QString old = oldDatabase(QStringLiteral("broken.sqlite"), extra);
        const QString target = m_dir.filePath(QStringLiteral("broken.mdb"));
        std::unique_ptr<data::RowSource> source = data::openSqliteFile(old);
        try {
            data::importDatabase(target, *source);
            QFAIL("the import went through");
        } catch (const db::DbError& e) {
            for (const QString& s : said)
                QVERIFY2(e.message().contains(s), qPrintable(e.message()));
        }
        // A failed import leaves no target, no ".new" temporary and no journal of that temporary.
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + ".new"));
        QVERIFY(!QFile::exists(target + ".new-journal"));
    }

    void anExistingFileIsNeverOverwritten()
    {
        const QString old = oldDatabase(QStringLiteral("old2.sqlite"));
        const QString target = m_dir.filePath(QStringLiteral("existing.mdb"));
        {
            // The existing target holds plain text, not a database.
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the office's own file");
        }
        std::unique_ptr<data::RowSource> source = data::openSqliteFile(old);
        try {
            data::importDatabase(target, *source);
            QFAIL("the import went through");
        } catch (const db::DbError& e) {
            // The refusal says the file already exists, and the file's bytes are left exactly as
            // they were.
            QVERIFY2(e.message().contains("already exists"), qPrintable(e.message()));
        }
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the office's own file"));

        const QString file = accessFile(QStringLiteral("DateTestDatabase.mdb"));
        // The tool's check needs the Access fixture and is left out without it.
        if (!file.isEmpty() && QFile::exists(file)) {
            QString err;
            QCOMPARE(run({target, "--import", file}, &err), 1);
            QVERIFY2(err.contains("already exists"), qPrintable(err));
            // f is still open from the first read; it is rewound to read the file again after the
            // tool ran.
            f.seek(0);
            QCOMPARE(f.readAll(), QByteArray("the office's own file"));
        }
    }

    // What an import killed half-way leaves: its temporary, marked in the header as unfinished
    // (SQLite's application id "MTVN"), and a hot journal beside it.
    void leftoversOfAnInterruptedImportAreRemovedAtTheNextTry()
    {
        const QString old = oldDatabase(QStringLiteral("old-left.sqlite"));
        const QString target = m_dir.filePath(QStringLiteral("left.mdb"));
        const QString temp = target + ".new";
        // A leftover temporary with the unfinished-import mark and one contract numbered 1.
        execIn(temp, "PRAGMA application_id=1297372750; CREATE TABLE Sozlesme (Kimlik INTEGER); INSERT INTO Sozlesme VALUES (1)");
        {
            // A 4096-byte journal beside it, as an interrupted import leaves.
            QFile j(temp + "-journal");
            QVERIFY(j.open(QIODevice::WriteOnly));
            j.write(QByteArray(4096, '\x5a'));
        }
        std::unique_ptr<data::RowSource> source = data::openSqliteFile(old);
        // The import removes both and starts over: it copies the two old contracts, and the Kimlik
        // list "5,9" shows the leftover row 1 was not kept.
        const data::ImportSummary s = data::importDatabase(target, *source);
        QCOMPARE(s.tables.first().rows, 2);
        QCOMPARE(testing::scalarIn(target, "SELECT group_concat(Kimlik) FROM (SELECT Kimlik FROM Sozlesme ORDER BY Kimlik)").toString(), QStringLiteral("5,9"));
        QVERIFY(!QFile::exists(temp));
        QVERIFY(!QFile::exists(temp + "-journal"));
        // The finished file no longer carries the mark, and only its owner may read it.
        QCOMPARE(testing::scalarIn(target, "PRAGMA application_id").toLongLong(), 0);
        // An application id of 0 means the mark is gone, and group and others have neither read
        // nor write permission.
        QCOMPARE(QFile::permissions(target) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        // The tool clears them before it reads the Access file, also when it then refuses it.
        const QString file = accessFile(QStringLiteral("nwind.mdb"));
        if (file.isEmpty() || !QFile::exists(file))
            QSKIP("The shared fixtures (access/nwind.mdb) are not here.");
        const QString target2 = m_dir.filePath(QStringLiteral("left2.mdb"));
        // Only a marked temporary this time; the tool removes it even though it then refuses
        // nwind.mdb.
        execIn(target2 + ".new", "PRAGMA application_id=1297372750; CREATE TABLE t (x)");
        QString err;
        QCOMPARE(run({target2, "--import", file}, &err), 1);
        QVERIFY2(err.contains("no table Sozlesme"), qPrintable(err));
        // The leftover is gone although the import itself was refused.
        QVERIFY(!QFile::exists(target2 + ".new"));
        QVERIFY(!QFile::exists(target2));
    }

    // Five files in the way: text, an empty file, a SQLite file without the mark, one with another
    // application id, and a journal without its database; none carries the mark of an unfinished
    // import.
    void aFileInTheWayThatIsNotOursIsNeverDeleted_data()
    {
        QTest::addColumn<QString>("suffix"); // the file in the way, after the target's name
        QTest::addColumn<QString>("sql");    // builds it as a SQLite file; empty: `bytes` as they are
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << ".new" << "" << QByteArray("the office's notes\n");
        QTest::newRow("empty") << ".new" << "" << QByteArray();
        QTest::newRow("finished database") << ".new" << "CREATE TABLE Sozlesme (Kimlik INTEGER); INSERT INTO Sozlesme VALUES (7)"
                                           << QByteArray();
        QTest::newRow("other program's database") << ".new" << "PRAGMA application_id=42; CREATE TABLE t (x)" << QByteArray();
        QTest::newRow("journal alone") << ".new-journal" << "" << QByteArray(600, '\x01');
    }
    void aFileInTheWayThatIsNotOursIsNeverDeleted()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, sql);
        QFETCH(QByteArray, bytes);
        // Apostrophes are stripped from the tag so that it can name files.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').remove('\'');
        const QString target = m_dir.filePath(tag + ".mdb");
        const QString inTheWay = target + suffix;
        if (sql.isEmpty()) {
            QFile f(inTheWay);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else {
            execIn(inTheWay, sql);
        }
        QFile f(inTheWay);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes are kept to prove afterwards that the file in the way was not changed.
        const QByteArray before = f.readAll();
        f.close();

        const QString old = oldDatabase(tag + "-old.sqlite");
        std::unique_ptr<data::RowSource> source = data::openSqliteFile(old);
        try {
            data::importDatabase(target, *source);
            QFAIL("the import went through");
        } catch (const db::DbError& e) {
            // The message names the path in the way and says it was not left by this tool; the
            // target is not created.
            QVERIFY2(e.message().contains(inTheWay) && e.message().contains("not left by this tool"), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(target));

        const QString file = accessFile(QStringLiteral("DateTestDatabase.mdb"));
        if (!file.isEmpty() && QFile::exists(file)) {
            QString err;
            QCOMPARE(run({target, "--import", file}, &err), 1);
            QVERIFY2(err.contains(inTheWay) && err.contains("not left by this tool"), qPrintable(err));
            QVERIFY(!QFile::exists(target));
        }
        // Reopened after both attempts, the file holds the same bytes as before.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void anOldFileWithoutCompanyRowGetsAnEmptyOne()
    {
        // The DELETE runs after kOldDatabase has inserted its company row, so the old file has
        // none.
        const QString old = oldDatabase(QStringLiteral("nocompany.sqlite"), "DELETE FROM Firma_Bilgisi;");
        const QString target = m_dir.filePath(QStringLiteral("nocompany.mdb"));
        std::unique_ptr<data::RowSource> source = data::openSqliteFile(old);
        const data::ImportSummary s = data::importDatabase(target, *source);
        // The import adds one empty company row, flags it in the summary, and says so in its text.
        QVERIFY(s.companyRowAdded);
        QCOMPARE(testing::scalarIn(target, "SELECT count(*) FROM Firma_Bilgisi").toInt(), 1);
        QVERIFY2(s.text().contains("no company row"), qPrintable(s.text()));
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
