// Lists to a spreadsheet: the file a spreadsheet program reads back exactly.
#include "support/TestSupport.h"

#include "controls/DbGrid.h"
#include "controls/GridCsv.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/Query.h"

#include <QFile>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Returns only the low twelve permission bits (special bits plus read, write and execute for
// owner, group and others), so a file created 0600 compares as 0600 whatever its file-type bits
// are. It returns -1 when stat fails, for example on a missing file.
int modeOf(const QString& path)
{
    struct stat st {};
    // QFile::encodeName turns the path into the file system's own encoding, so a path holding
    // Turkish letters reaches stat as the file system stores it.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The rows of a CSV file as Python's csv module reads them (";" separated); empty without python3.
QList<QStringList> readAsSpreadsheet(const QString& path)
{
    QProcess py;
    // utf-8-sig drops a leading byte-order mark, so the first header cell reads "Ad". newline=''
    // lets quoted cells keep the line breaks inside them. The rows are printed as JSON, so each
    // row comes back as an array of strings.
    py.start("python3", {"-c", "import csv,sys,json; r=list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), delimiter=';')); print(json.dumps(r))", path});
    // If python3 cannot start or does not finish within 20 seconds, the result is empty. A
    // caller's row-count check then fails instead of comparing nothing.
    if (!py.waitForFinished(20000))
        return {};
    QList<QStringList> rows;
    // Output that is not a JSON array yields an empty array here, so no rows.
    for (const QJsonValue& r : QJsonDocument::fromJson(py.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& v : r.toArray())
            cells << v.toString();
        rows << cells;
    }
    return rows;
}

// A read-only grid over "Ad, Soyad, Gunluk (money), Gun" of every contract, exported to `path`.
void exportContracts(const testing::TestDatabase& db, const QString& path)
{
    // A connection of its own on the test database file, opened after the caller's inserts, so the
    // grid lists exactly what the test stored.
    db::Connection c;
    c.setDatabasePath(db.path());
    c.open();
    db::Query q(c, "q");
    q.setSql("Select Ad, Soyad, Gunluk, Gun From Sozlesme Order by Kimlik");
    // The formatted values the callers expect follow from this format under the Turkish locale:
    // 1234.5 becomes "1.234,50", -12.5 becomes "-12,50" and 2 becomes "2,00".
    q.setDisplayFormat("Gunluk", "#.0,0");
    db::DataSource ds(&q, "ds");
    q.open();
    QWidget w;
    ui::DbGrid grid(&w);
    grid.setReadOnly(true);
    // The header row read back is the field names in this order. The callers compare cells by this
    // column order.
    grid.setColumns({ui::GridColumn::shown("Ad", "Ad"), ui::GridColumn::shown("Soyad"), ui::GridColumn::shown("Gunluk"),
                     ui::GridColumn::shown("Gun")});
    grid.setDataSource(&ds);
    // The lambda captures `path` by value because the hook stays installed after this function
    // returns, and a captured reference would then dangle. Each caller sets the hook again before
    // exporting.
    ui::csvFileChooser() = [path](QWidget*, const QString&, const ui::Lookup&) { return path; };
    // Called directly rather than through Ctrl+E, so no window has to be shown or made active.
    ui::exportCsv(grid);
}

} // namespace

// Every slot assumes the Turkish default locale set in initTestCase: ';' as separator, "1.234,50"
// amounts and "dd.MM.yyyy" dates.
class TestGridCsv : public QObject {
    Q_OBJECT

private slots:
    // csvTakesTheDefaultLocaleAtExport changes this locale for one export and puts it back through
    // a scope guard.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // The export goes through the grid's Ctrl+E key, and the file is read back with Python's csv
    // reader. Then an unwritable target is tried.
    void aSpreadsheetReadsTheListBack()
    {
        testing::ScriptedPrompts prompts;
        // While `scope` lives, prompts go to the scripted recorder. prompts.shown then lists what
        // the user would have been told.
        ui::ScopedPrompts scope(prompts);
        testing::TestDatabase db;
        // Each cell needs quoting to survive a spreadsheet reader: a comma, double quotes, the ';'
        // separator and a line break. The second row's NULL date must come back as an empty cell.
        db.exec("INSERT INTO Sozlesme (Ad, Soyad, Gunluk, Cikis_Tarihi) VALUES"
                "('Şükrü, Öztürk', 'says \"hi\"', 1234.5, '2026-05-01'),"
                "('İlk satır\nikinci satır', 'Çağ;la', 0.5, NULL)");
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        db::Query q(c, "q");
        q.setSql("Select Ad, Soyad, Gunluk, Cikis_Tarihi From Sozlesme Order by Kimlik");
        q.setDisplayFormat("Gunluk", "#.0,0");
        db::DataSource ds(&q, "ds");
        q.open();
        QWidget w;
        // The failure message checked at the end begins with this title.
        w.setWindowTitle("Liste");
        ui::DbGrid grid(&w);
        grid.setReadOnly(true);
        grid.setColumns({ui::GridColumn::shown("Ad", "Ad"), ui::GridColumn::shown("Soyad"), ui::GridColumn::shown("Gunluk"),
                         ui::GridColumn::shown("Cikis_Tarihi")});
        grid.setDataSource(&ds);
        w.show();
        // Ctrl+E reaches the grid only through the focus widget of an active window, so the keys
        // wait until the window is active.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString path = db.folder() + "/liste.csv";
        ui::csvFileChooser() = [&](QWidget*, const QString&, const ui::Lookup&) { return path; };
        grid.setFocus();
        // The key goes to whichever widget holds focus after grid.setFocus(). That may be a child
        // of the grid rather than the grid itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file must begin with the UTF-8 byte-order mark. The utf-8-sig read below strips it
        // again.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));

        if (QStandardPaths::findExecutable("python3").isEmpty())
            SKIP_UNLESS_CI("python3 is needed to read the file as a spreadsheet would");
        QProcess py;
        py.start("python3", {"-c", "import csv,sys,json; r=list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), delimiter=';')); print(json.dumps(r))", path});
        QVERIFY(py.waitForFinished(20000));
        const QJsonArray read = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
        QList<QStringList> rows;
        for (const QJsonValue& r : read) {
            QStringList cells;
            for (const QJsonValue& v : r.toArray())
                cells << v.toString();
            rows << cells;
        }
        // Worked values: 1234.5 gives "1.234,50" and 0.5 gives ",50", with no digit before the
        // comma. '2026-05-01' is written "01.05.2026", and NULL is written as an empty cell.
        const QList<QStringList> expected{
            {"Ad", "Soyad", "Gunluk", "Cikis_Tarihi"},
            {"Şükrü, Öztürk", "says \"hi\"", "1.234,50", "01.05.2026"},
            {"İlk satır\nikinci satır", "Çağ;la", ",50", ""},
        };
        QCOMPARE(rows, expected);

        // A target that cannot be written: said plainly, nothing else happens.
        ui::csvFileChooser() = [&](QWidget*, const QString&, const ui::Lookup&) { return db.folder() + "/no/such/folder/x.csv"; };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        // Exactly one prompt: the failure itself, with no further message from the same key.
        QCOMPARE(prompts.shown.size(), 1);
        // In the database's language (Turkish here), naming the file.
        QVERIFY2(prompts.shown[0].text.startsWith("Liste \"") && prompts.shown[0].text.contains("yazılamadı")
                     && prompts.shown[0].text.contains("x.csv"),
                 qPrintable(prompts.shown[0].text));
    }

    void csvTakesTheDefaultLocaleAtExport_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("expected");
        // The separator, the amount and the date follow the locale in force when exportCsv runs.
        // Lines end in CRLF, and the file starts with the byte-order mark.
        QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey)
                                 << QByteArray("\xEF\xBB\xBF" "Ad;Gunluk;Cikis_Tarihi\r\nAyşe;1.234,50;17.12.2026\r\n");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QByteArray("\xEF\xBB\xBF" "Ad,Gunluk,Cikis_Tarihi\r\nAyşe,\"1,234.50\",12/17/2026\r\n");
    }

    void csvTakesTheDefaultLocaleAtExport()
    {
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, expected);
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        testing::TestDatabase db;
        db.exec("INSERT INTO Sozlesme (Ad, Gunluk, Cikis_Tarihi) VALUES ('Ayşe', 1234.5, '2026-12-17')");
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        db::Query q(c, "q");
        q.setSql("Select Ad, Gunluk, Cikis_Tarihi From Sozlesme");
        q.setDisplayFormat("Gunluk", "#.0,0");
        db::DataSource ds(&q, "ds");
        q.open();
        QWidget w;
        ui::DbGrid grid(&w);
        grid.setReadOnly(true);
        grid.setColumns({ui::GridColumn::shown("Ad", "Ad"), ui::GridColumn::shown("Gunluk"), ui::GridColumn::shown("Cikis_Tarihi")});
        grid.setDataSource(&ds);
        w.show();
        // Exposure is enough here because no key is sent; exportCsv is called directly.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Shown first in Turkish; the locale of the moment of export is the one written.
        QLocale::setDefault(locale);
        // The guard restores Turkish even when a later check returns early, so the remaining slots
        // keep their Turkish expectations.
        auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); });
        const QString path = db.folder() + "/liste.csv";
        ui::csvFileChooser() = [&](QWidget*, const QString&, const ui::Lookup&) { return path; };
        ui::exportCsv(grid);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte, including the byte-order mark and the CRLF line endings.
        QCOMPARE(f.readAll(), expected);
    }

    // A name typed as "=HYPERLINK(...)" must not run when the office opens the list: text cells a
    // spreadsheet would take for a formula get an apostrophe; numbers stay numbers.
    void formulaCellsAreWrittenAsText_data()
    {
        // Each row gives the Ad text, the Gunluk amount and the Gun days. The expected list is
        // that row as read back, with Soyad empty.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("equals") << "=HYPERLINK(\"http://x.test/?a\",\"Ali\")" << 10.0 << 1
                                << QStringList{"'=HYPERLINK(\"http://x.test/?a\",\"Ali\")", "", "10,00", "1"};
        // A leading + gets an apostrophe, even though the text reads like a phone number.
        QTest::newRow("plus") << "+90 532 111 22 33" << 1.0 << 0 << QStringList{"'+90 532 111 22 33", "", "1,00", "0"};
        // "-2+3" starts with a minus but comes from a text column, so it is prefixed.
        QTest::newRow("minus") << "-2+3" << 1.0 << 0 << QStringList{"'-2+3", "", "1,00", "0"};
        QTest::newRow("at") << "@SUM(A1:A9)" << 1.0 << 0 << QStringList{"'@SUM(A1:A9)", "", "1,00", "0"};
        // A leading tab or carriage return is treated like "=" and also gets an apostrophe in
        // front of it.
        QTest::newRow("tab") << "\t=1+1" << 1.0 << 0 << QStringList{"'\t=1+1", "", "1,00", "0"};
        QTest::newRow("carriage return") << "\r=1+1" << 1.0 << 0 << QStringList{"'\r=1+1", "", "1,00", "0"};
        // Amounts and days come from numeric columns, so -12.5 stays "-12,50" and -3 stays "-3"
        // with no apostrophe.
        QTest::newRow("negative numbers stay numbers") << "Ali" << -12.5 << -3 << QStringList{"Ali", "", "-12,50", "-3"};
        QTest::newRow("large amount") << "Ayşe" << 1234.5 << 7 << QStringList{"Ayşe", "", "1.234,50", "7"};
        // Only the first character counts: an "=" further in leaves the text unchanged.
        QTest::newRow("equals inside") << "Ali=Veli" << 1.0 << 1 << QStringList{"Ali=Veli", "", "1,00", "1"};
        // A text already starting with an apostrophe gets no second one.
        QTest::newRow("apostrophe already") << "'=1" << 1.0 << 1 << QStringList{"'=1", "", "1,00", "1"};
        QTest::newRow("empty") << "" << 1.0 << 1 << QStringList{"", "", "1,00", "1"};
    }
    void formulaCellsAreWrittenAsText()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QFETCH(int, days);
        QFETCH(QStringList, expected);
        // Checked before any database work, since every check below reads the file with Python.
        if (QStandardPaths::findExecutable("python3").isEmpty())
            SKIP_UNLESS_CI("python3 is needed to read the file as a spreadsheet would");
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        testing::TestDatabase db;
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        db::Query ins(c, "ins");
        // Bound parameters carry the texts, including quotes, tabs and carriage returns, into the
        // column unchanged.
        ins.setSql("INSERT INTO Sozlesme (Ad, Gunluk, Gun) VALUES (:a, :g, :d)");
        ins.setParam("a", text);
        ins.setParam("g", amount);
        ins.setParam("d", days);
        ins.execSql();
        // A text column holding what looks like a negative amount is text all the same.
        db.exec("INSERT INTO Sozlesme (Ad, Soyad, Gunluk, Gun) VALUES ('Veli', '-12,50', 2, 2)");
        const QString path = db.folder() + "/liste.csv";
        exportContracts(db, path);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        const QList<QStringList> rows = readAsSpreadsheet(path);
        // A header and two rows. Ordering by Kimlik puts the parameter row first.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (QStringList{"Ad", "Soyad", "Gunluk", "Gun"}));
        QCOMPARE(rows[1], expected);
        QCOMPARE(rows[2], (QStringList{"Veli", "'-12,50", "2,00", "2"}));
    }

    // The list holds names and identity numbers: only its owner may read the file, whatever the
    // umask, and an earlier file of the same name keeps no wider mode.
    void theListIsTheOwnersAlone_data()
    {
        QTest::addColumn<int>("mask");
        // The data rows combine umask 022 and 0 with no earlier file and with earlier files whose
        // modes are wider than 0600.
        QTest::addColumn<int>("earlierMode"); // -1: no earlier file
        QTest::newRow("umask 022, new file") << 022 << -1;
        QTest::newRow("umask 0, new file") << 0 << -1;
        // Even an earlier 0666 file under umask 0 must end at 0600. Keeping the old file's mode,
        // or letting the umask decide, would fail this row.
        QTest::newRow("umask 0, over a 0666 file") << 0 << 0666;
        QTest::newRow("umask 022, over a 0644 file") << 022 << 0644;
        QTest::newRow("umask 0, over a 0640 file") << 0 << 0640;
    }
    void theListIsTheOwnersAlone()
    {
        QFETCH(int, mask);
        QFETCH(int, earlierMode);
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        testing::TestDatabase db;
        db.exec("INSERT INTO Sozlesme (Ad, Soyad, Gunluk, Gun) VALUES ('Ayşe', 'Yılmaz', 1, 1)");
        const QString path = db.folder() + "/liste.csv";
        // The earlier file is chmod-ed explicitly, because creating it only yields the mode the
        // current umask allows.
        if (earlierMode >= 0) {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("old");
            earlier.close();
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(earlierMode)), 0);
        }
        // The umask belongs to the whole process. It is set only around the export, and the guard
        // puts it back even if a check fails.
        const mode_t before = ::umask(mode_t(mask));
        auto restore = qScopeGuard([before] { ::umask(before); });
        exportContracts(db, path);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QCOMPARE(modeOf(path), 0600);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The content is the new list, not the earlier "old" text.
        QVERIFY(f.readAll().contains("Ayşe;Yılmaz"));
        // Nothing of the writing is left behind.
        QCOMPARE(QDir(db.folder()).entryList({"*liste*"}, QDir::Files | QDir::Hidden), QStringList{"liste.csv"});
    }

    void separatorFollowsTheLocale()
    {
        // Turkish writes decimals with a comma, so its separator is ';'. English keeps ','.
        QCOMPARE(ui::csvSeparator(QLocale(QLocale::Turkish, QLocale::Turkey)), QChar(';'));
        QCOMPARE(ui::csvSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QChar(','));
    }
};

QTEST_MAIN(TestGridCsv)
#include "tst_gridcsv.moc"
