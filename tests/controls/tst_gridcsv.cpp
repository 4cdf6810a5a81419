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

class TestGridCsv : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void aSpreadsheetReadsTheListBack()
    {
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        testing::TestDatabase db;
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
        w.setWindowTitle("Liste");
        ui::DbGrid grid(&w);
        grid.setReadOnly(true);
        grid.setColumns({ui::GridColumn::shown("Ad", "Ad"), ui::GridColumn::shown("Soyad"), ui::GridColumn::shown("Gunluk"),
                         ui::GridColumn::shown("Cikis_Tarihi")});
        grid.setDataSource(&ds);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString path = db.folder() + "/liste.csv";
        ui::csvFileChooser() = [&](QWidget*, const QString&, const ui::Lookup&) { return path; };
        grid.setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));

        if (QStandardPaths::findExecutable("python3").isEmpty())
            QSKIP("python3 is needed to read the file as a spreadsheet would");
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
        const QList<QStringList> expected{
            {"Ad", "Soyad", "Gunluk", "Cikis_Tarihi"},
            {"Şükrü, Öztürk", "says \"hi\"", "1.234,50", "01.05.2026"},
            {"İlk satır\nikinci satır", "Çağ;la", ",50", ""},
        };
        QCOMPARE(rows, expected);

        // A target that cannot be written: said plainly, nothing else happens.
        ui::csvFileChooser() = [&](QWidget*, const QString&, const ui::Lookup&) { return db.folder() + "/no/such/folder/x.csv"; };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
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
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Shown first in Turkish; the locale of the moment of export is the one written.
        QLocale::setDefault(locale);
        auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); });
        const QString path = db.folder() + "/liste.csv";
        ui::csvFileChooser() = [&](QWidget*, const QString&, const ui::Lookup&) { return path; };
        ui::exportCsv(grid);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
    }

    void separatorFollowsTheLocale()
    {
        QCOMPARE(ui::csvSeparator(QLocale(QLocale::Turkish, QLocale::Turkey)), QChar(';'));
        QCOMPARE(ui::csvSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QChar(','));
    }
};

QTEST_MAIN(TestGridCsv)
#include "tst_gridcsv.moc"
