// The program's file dialogs: its own (not the desktop's), titled and labelled in the language
// of the office's database, driven as a clerk drives them.
#include "support/TestSupport.h"
#include "support/VisibleTexts.h"

#include "company/Firma_Bilgileri.h"
#include "support/ContractWindow.h"
#include "controls/DbGrid.h"
#include "controls/FileDialog.h"
#include "controls/GridCsv.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "i18n/Translator.h"
#include "report/DataSet.h"
#include "report/PreviewWindow.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTranslator>
#include <QtTest>

namespace {

// What a file dialog showed while it was open.
struct Seen {
    bool shown = false;
    QString title;
    QMap<int, QString> labels; // by QFileDialog::DialogLabel
    QStringList filters;
    QStringList foreign;
    bool nativeDesktopDialog = true;
};

// Looks at the file dialog the next step opens, then types `answer` as its file name and
// presses Enter (or cancels when `answer` is empty).
void inNextFileDialog(Seen& seen, bool english, const QString& answer = QString())
{
    // The zero-delay timer fires only once the event loop runs, which happens inside the modal
    // loop of the dialog the next step opens, so this must be called just before that step; `seen`
    // is captured by reference and must still be alive when the timer fires.
    QTimer::singleShot(0, [&seen, english, answer] {
        // When the active modal widget is not a file dialog, nothing is recorded and `seen.shown`
        // stays false, which the tests check. QPointer lets the check after Enter see whether
        // pressing it already destroyed the dialog.
        QPointer<QFileDialog> d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        seen.shown = true;
        seen.title = d->windowTitle();
        for (auto l : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept,
                       QFileDialog::Reject})
            seen.labels[l] = d->labelText(l);
        seen.filters = d->nameFilters();
        seen.foreign = testing::foreignTexts(d, english);
        // DontUseNativeDialog marks Qt's widget-based dialog, the only kind whose child widgets
        // can be found and typed into below.
        seen.nativeDesktopDialog = !d->testOption(QFileDialog::DontUseNativeDialog);
        if (answer.isEmpty()) {
            d->reject();
            return;
        }
        // "fileNameEdit" is the object name of the file name field in Qt's widget-based dialog; a
        // native dialog has no such child, so QVERIFY fails here.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setFocus();
        name->setText(answer);
        // Return presses the accept button, which closes the dialog and ends the nested loop of
        // the call under test, letting it return the chosen path.
        QTest::keyClick(name, Qt::Key_Return);
        if (d && d->isVisible())
            d->reject(); // not taken: the test fails on the result, not by waiting here
    });
}

// The database's translation table, read as the program reads it.
ui::Lookup tableLookup(db::Connection& connection)
{
    // The lambda keeps a reference to `connection`, which must outlive the lookup; each key builds
    // a fresh query and Translator, so every lookup reads the table's current rows.
    return [&connection](const QString& key) {
        db::Query language(connection, QStringLiteral("ADOQueryCeviri"));
        return i18n::Translator(language).Ceviri_Bul(key);
    };
}

} // namespace

// Each test sets Qt's own language to match the database it creates, opens one dialog through the
// program, and checks what the callback above recorded; cleanup sets English back after every
// test.
class TestFileDialog : public QObject {
    Q_OBJECT

private:
    // Qt's own words (list headers, tool tips, context menu) in Turkish, as the program loads
    // them for a Turkish database.
    QTranslator m_qtTurkish;

    void speak(bool english)
    {
        // Removing first keeps repeated calls from stacking the translator, and leaving it out
        // gives Qt's untranslated English words.
        QCoreApplication::removeTranslator(&m_qtTurkish);
        if (!english)
            QCoreApplication::installTranslator(&m_qtTurkish);
    }

private slots:
    void initTestCase()
    {
        // Without Qt's Turkish catalogue the Turkish rows could not be told apart from English, so
        // the whole case stops here.
        QVERIFY(m_qtTurkish.load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    }

    // Resetting after each test keeps a Turkish row's translator from changing the words an
    // English row or a later test sees.
    void cleanup() { speak(true); }

    void labelsAndButtonsFollowTheTable_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("saving");
        // The five labels are kept in this order, which the comparison in the test rebuilds from
        // `seen.labels`.
        QTest::addColumn<QStringList>("labels"); // look in, file name, type, accept, reject
        QTest::addColumn<QString>("filter");
        QTest::newRow("Turkish, save") << false << true
                                       << QStringList{"Konum:", "Dosya adı:", "Dosya türü:", "Kaydet", "İptal"}
                                       << "Rapor şablonları (*.frf *.xml)";
        QTest::newRow("Turkish, open") << false << false
                                       << QStringList{"Konum:", "Dosya adı:", "Dosya türü:", "Aç", "İptal"}
                                       << "Rapor şablonları (*.frf *.xml)";
        QTest::newRow("English, save") << true << true
                                       << QStringList{"Look in:", "File name:", "Files of type:", "Save", "Cancel"}
                                       << "Report templates (*.frf *.xml)";
        QTest::newRow("English, open") << true << false
                                       << QStringList{"Look in:", "File name:", "Files of type:", "Open", "Cancel"}
                                       << "Report templates (*.frf *.xml)";
    }

    void labelsAndButtonsFollowTheTable()
    {
        QFETCH(bool, english);
        QFETCH(bool, saving);
        QFETCH(QStringList, labels);
        QFETCH(QString, filter);
        speak(english);
        data::NewDatabaseOptions options;
        options.english = english;
        testing::TestDatabase db(options);
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        const ui::Lookup lookup = tableLookup(c);
        Seen seen;
        inNextFileDialog(seen, english);
        // The expected first filter is the table's wording of "Report templates" with its patterns
        // unchanged, e.g. "Rapor şablonları (*.frf *.xml)" for a Turkish database.
        const QString filters = ui::fileFilter(lookup, {{"Report templates", "*.frf *.xml"}, {"All files", "*"}});
        // No answer is given, so the callback cancels and an empty path is the expected result for
        // both open and save.
        QVERIFY(ui::chooseFile(nullptr, lookup, "Başlık", db.folder() + "/x.frf", filters, saving).isEmpty());
        QVERIFY(seen.shown);
        QVERIFY(!seen.nativeDesktopDialog);
        QCOMPARE(seen.title, QStringLiteral("Başlık"));
        QCOMPARE((QStringList{seen.labels[QFileDialog::LookIn], seen.labels[QFileDialog::FileName],
                              seen.labels[QFileDialog::FileType], seen.labels[QFileDialog::Accept],
                              seen.labels[QFileDialog::Reject]}),
                 labels);
        QCOMPARE(seen.filters.value(0), filter);
        QVERIFY2(seen.foreign.isEmpty(), qPrintable(seen.foreign.join('\n')));
    }

    void aTableWithoutTheKeysKeepsQtsWords()
    {
        // An older database before its upgrade: no raw key ever shows.
        testing::TestDatabase db;
        // Removing these four keys leaves the Cancel key in place, so the dialog mixes Qt's own
        // words with one word from the table.
        db.exec("DELETE FROM Language_Tbl WHERE Degisken IN ('Konum', 'Dosya_Adi', 'Dosya_Turu', 'Ac')");
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        Seen seen;
        inNextFileDialog(seen, false);
        QVERIFY(ui::chooseFile(nullptr, tableLookup(c), "Aç", db.folder(), "CSV (*.csv)", false).isEmpty());
        QVERIFY(seen.shown);
        // A dialog built now, with the same translators installed, reports Qt's default word,
        // which is what a missing key must fall back to.
        QCOMPARE(seen.labels[QFileDialog::FileName], QFileDialog().labelText(QFileDialog::FileName));
        QCOMPARE(seen.labels[QFileDialog::Reject], QStringLiteral("İptal"));
        // An underscore or the bare "Ac" would mean a key name was shown in place of a
        // translation.
        for (const QString& l : seen.labels)
            QVERIFY2(!l.contains('_') && l != "Ac", qPrintable(l));
    }

    void aTypedNameGetsTheFiltersExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::newRow("no extension") << "Sözleşme 12" << "Sözleşme 12.pdf";
        // With "PDF (*.pdf)" as the only filter, "Sözleşme 12" is saved as "Sözleşme 12.pdf",
        // while "rapor.pdf" already has the filter's extension and gets nothing added.
        QTest::newRow("its own extension") << "rapor.pdf" << "rapor.pdf";
    }

    void aTypedNameGetsTheFiltersExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QTemporaryDir dir;
        Seen seen;
        inNextFileDialog(seen, true, typed);
        // The empty lookup gives no translations, so this case checks only how the name is
        // completed.
        const QString chosen = ui::chooseFile(nullptr, {}, "PDF", dir.filePath("x.pdf"), "PDF (*.pdf)", true);
        QCOMPARE(chosen, dir.filePath(file));
    }

    void previewExportsThroughItsDialog_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("accept");
        QTest::newRow("Turkish") << false << "PDF olarak kaydet" << "Kaydet";
        QTest::newRow("English") << true << "Export to PDF" << "Save";
    }

    void previewExportsThroughItsDialog()
    {
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, accept);
        speak(english);
        data::NewDatabaseOptions options;
        options.english = english;
        testing::TestDatabase db(options);
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        report::TableDataSet rows("D", {"N"});
        rows.addRow({qint64(7)});
        report::Template t = report::Template::loadFromData(
            R"(<report version="1"><band type="title" height="10"><text x="0" y="0" width="50" height="8">No [D.N]</text></band></report>)");
        // The template's file name places it in the database folder, where the typed relative name
        // "çıktı" is expected to be saved as "çıktı.pdf".
        t.setFileName(db.folder() + "/Sozlesme1.frf");
        report::PreviewWindow w(t, {&rows});
        w.translateCaptions(tableLookup(c));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Seen seen;
        inNextFileDialog(seen, english, "çıktı");
        QVERIFY(w.exportPdf());
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.labels[QFileDialog::Accept], accept);
        QVERIFY2(seen.foreign.isEmpty(), qPrintable(seen.foreign.join('\n')));
        // A size above 500 bytes is taken as a sign that real PDF content was written, not an
        // empty file.
        QVERIFY(QFileInfo(db.folder() + "/çıktı.pdf").size() > 500);
    }

    void listExportAsksInTheListsDatabaseLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("Turkish") << false << "Listeyi Kaydet" << "Dosya adı:";
        QTest::newRow("English") << true << "Save List" << "File name:";
    }

    void listExportAsksInTheListsDatabaseLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        speak(english);
        // The scripted prompts record any message box that export opens; none may appear while the
        // file is saved.
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        data::NewDatabaseOptions options;
        options.english = english;
        testing::TestDatabase db(options);
        db.exec("INSERT INTO Sozlesme (Ad) VALUES ('Ayşe')");
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        db::Query q(c, "q");
        q.setSql("Select Ad From Sozlesme");
        db::DataSource ds(&q, "ds");
        q.open();
        QWidget w;
        w.setWindowTitle("Liste");
        ui::DbGrid grid(&w);
        grid.setReadOnly(true);
        grid.setColumns({ui::GridColumn::shown("Ad", "Ad")});
        grid.setDataSource(&ds);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto previous = ui::csvFileChooser();
        // The chooser slot is assignable, so the guard writes the earlier value back on scope exit
        // and nothing set during this test carries into later ones.
        auto restore = qScopeGuard([&] { ui::csvFileChooser() = previous; });
        Seen seen;
        // An absolute path without an extension is typed; the export is expected to add ".csv".
        inNextFileDialog(seen, english, db.folder() + "/liste");
        ui::exportCsv(grid);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.labels[QFileDialog::FileName], fileName);
        QVERIFY2(seen.foreign.isEmpty(), qPrintable(seen.foreign.join('\n')));
        QVERIFY(QFile::exists(db.folder() + "/liste.csv"));
    }

    void logoPickerInTheDatabasesLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("Turkish") << false << "Logo Yükle"
                                 << QStringList{"JPEG resimleri (*.jpg)", "JPEG resimleri (*.jpeg)", "BMP resimleri (*.bmp)"};
        QTest::newRow("English") << true << "Load Logo"
                                 << QStringList{"JPEG pictures (*.jpg)", "JPEG pictures (*.jpeg)", "BMP pictures (*.bmp)"};
    }

    void logoPickerInTheDatabasesLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QStringList, filters);
        speak(english);
        data::NewDatabaseOptions options;
        options.english = english;
        testing::ContractWindow cw(options);
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Seen seen;
        inNextFileDialog(seen, english);
        // The window's own dialog, as its load button opens it.
        QVERIFY(f.OpenPictureDialog1(&f).isEmpty());
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.filters, filters);
        // Only the Accept label is checked here, and it must be the open-mode word in the
        // database's language.
        QCOMPARE(seen.labels[QFileDialog::Accept], english ? QStringLiteral("Open") : QStringLiteral("Aç"));
        QVERIFY2(seen.foreign.isEmpty(), qPrintable(seen.foreign.join('\n')));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and modal dialogs need.
QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
