// Contract printing: the print window, the blank contract, the report data sets and the shipped
// layouts, checked by what the prepared pages say.
#include "support/ContractWindow.h"
#include "support/FullContract.h"
#include "support/Pictures.h"
#include "support/VisibleTexts.h"

#include "controls/DbEdit.h"
#include "data/Schema.h"
#include "db/DbError.h"
#include "db/Format.h"
#include "print/ContractReport.h"
#include "print/Sozlesme_Yazdir.h"
#include "report/DesignerFieldList.h"
#include "report/DesignerProperties.h"
#include "report/DesignerView.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"
#include "text/RtfWriter.h"

#include <QAction>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <QTranslator>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>

using testing::ContractWindow;
using namespace testing::full;

namespace {

// Joins the texts of every page with line breaks. Tests search the result with contains, so a
// value matches anywhere inside any item.
QString allTexts(const report::Document& doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        out << doc.pageTexts(p);
    return out.join(QLatin1Char('\n'));
}

// Tick boxes of a field across the pages: how many, how many ticked.
QPair<int, int> ticks(const report::Document& doc, const QString& field)
{
    // The tick state is added as a bool, so ticked grows by one for each ticked box. The result is
    // (boxes found, boxes ticked).
    int all = 0, ticked = 0;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::PageItem& item : doc.items(p))
            if (item.object->type == report::ObjectType::TickBox && item.object->text.contains(field)) {
                ++all;
                ticked += item.ticked;
            }
    return {all, ticked};
}

// What a preview showed.
struct Shown {
    // Counts every preview. The other fields describe only the last preview shown.
    int count = 0;
    QString file;
    QString texts;
    QStringList warnings;
    int pages = 0;
    // Tick boxes mentioning "Oncesi" and "Sonrasi": (how many, how many ticked).
    QPair<int, int> handedOut, returned;
    // Stays -1 until a preview runs, so a test can tell "never shown" apart from a data set with
    // no rows.
    int contractRows = -1;
    QString printCaption;
    int accessoryRows = -1;
};

// Replaces the report's preview hook so that each preview fills `shown` instead of opening a
// window. The data-set row counts are read at preview time, which is when the blank form has
// emptied them. Both `shown` and `cw` are captured by reference and must outlive every preview.
void capturePreviews(ContractWindow& cw, Shown& shown)
{
    cw.w().printing().showPreview = [&shown, &cw](report::PreviewWindow& w) {
        ++shown.count;
        shown.file = w.reportTemplate().fileName();
        shown.texts = allTexts(w.document());
        shown.warnings = w.document().warnings();
        shown.pages = w.document().pageCount();
        shown.handedOut = ticks(w.document(), QStringLiteral("Oncesi"));
        shown.returned = ticks(w.document(), QStringLiteral("Sonrasi"));
        shown.contractRows = cw.w().printing().frDBDataSetSozlesme.rowCount();
        shown.accessoryRows = cw.w().printing().frDBDataSetAkseusar.rowCount();
        // The caption stays empty when the preview has no action named "Print".
        if (auto* print = w.findChild<QAction*>(QStringLiteral("Print")))
            shown.printCaption = print->text();
        // When MOTAVEK_PRINTS_DIR is set, each preview is also saved as a PDF named after its
        // layout, to be looked at.
        if (!qEnvironmentVariableIsEmpty("MOTAVEK_PRINTS_DIR")) // to look at
            w.document().exportPdf(qEnvironmentVariable("MOTAVEK_PRINTS_DIR") + QStringLiteral("/preview-")
                                   + QFileInfo(shown.file).completeBaseName() + QStringLiteral(".pdf"));
    };
}

// Sets the working folder for one test and puts it back afterwards.
struct WorkingFolder {
    // The current folder is saved before it is changed. The blank contract finds Sozlesme.frf
    // relative to the working folder.
    explicit WorkingFolder(const QString& path) : previous(QDir::currentPath()) { QDir::setCurrent(path); }
    // Restores the folder even when a QVERIFY leaves the test early.
    ~WorkingFolder() { QDir::setCurrent(previous); }
    QString previous;
};

} // namespace

class TestPrint : public QObject {
    Q_OBJECT

private slots:
    // Turkish forms by default, so money prints as "12.633,00". Tests that change the locale
    // restore this with a scope guard.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void previewFillsTheStoredContract_data()
    {
        // Three ways of opening the preview for the layout chosen in the print window.
        QTest::addColumn<QString>("how");
        QTest::newRow("preview button") << "button";
        QTest::newRow("double-click") << "dblclick";
        QTest::newRow("Enter") << "enter";
    }

    void previewFillsTheStoredContract()
    {
        QFETCH(QString, how);
        // Default options give a Turkish database. The layouts are copied into its folder, where
        // the print window looks for them.
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        // Keeps the stored contract's Kimlik, which must appear on the page.
        const qint64 kimlik = storeFullContract(cw);
        Shown shown;
        capturePreviews(cw, shown);
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) {
            // Layout 1 is chosen when the window opens. Layout 2's row says what it holds and
            // names its file.
            QCOMPARE(f.selectedLayout(), 1);
            QCOMPARE(f.cellText(0), QStringLiteral("Kira Sözleşmesi"));
            QCOMPARE(f.cellText(2), QStringLiteral("Sözleşme Şablonu #2 — tek sayfalık sözleşme (Sozlesme2.frf)"));
            f.selectLayout(2);
            if (how == QLatin1String("button")) {
                QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
            } else if (how == QLatin1String("dblclick")) {
                // After selectLayout(2), layout 2 sits in grid row 1, which is the cell clicked
                // here.
                QTableWidget* grid = f.StringGrid1;
                const QPoint at = grid->visualItemRect(grid->item(1, 0)).center();
                // A click first makes the row current; the double-click then opens its preview.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            } else {
                f.StringGrid1->setFocus();
                QTest::keyClick(f.StringGrid1, Qt::Key_Return);
            }
        });
        // Exactly one preview, whichever way it was opened.
        QCOMPARE(shown.count, 1);
        QCOMPARE(shown.file, cw.db.folder() + QStringLiteral("/Sozlesme2.frf"));
        QVERIFY2(shown.warnings.isEmpty(), qPrintable(shown.warnings.join('\n')));
        const QString total = fmt::money(cw.q().fieldByName(QStringLiteral("Genel_Toplam")).asFloat());
        // (6252,50 + 150×5 + 400×5 + 75×5 per day + 900 + 250 once) × 1,2
        QCOMPARE(total, QStringLiteral("12.633,00"));
        // Every value must appear in some printed text, including the grand total followed by "
        // TL".
        for (const QString& expected :
             {QString::number(kimlik), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("06 ÇĞ 2026"),
              QStringLiteral("Mehmet Öztürk"), QStringLiteral("Esenboğa Havalimanı"), QStringLiteral("01.05.2026"),
              QStringLiteral("09:30"), QStringLiteral("46105"), QStringLiteral("Tek Yön Bırakma"),
              QStringLiteral("1.250,50"), total + QStringLiteral(" TL"),
              // each extra's line: per day times 5 days, once as it is
              QStringLiteral("750,00"), QStringLiteral("2.000,00"), QStringLiteral("375,00"), QStringLiteral("900,00"), QStringLiteral("Navigasyon Cihazı"),
              QStringLiteral("Çocuk Koltuğu"), QStringLiteral("Kar Zinciri"), QStringLiteral("Özgür Oto Kiralama")})
            QVERIFY2(shown.texts.contains(expected), qPrintable(expected + " missing from:\n" + shown.texts));
        // Eight "handed out" boxes, all ticked, and eight "returned" boxes with six ticked.
        QCOMPARE(shown.handedOut, qMakePair(8, 8));
        QCOMPARE(shown.returned, qMakePair(8, 6));
        QCOMPARE(shown.pages, 1);
        // The preview's print action speaks Turkish, the database's language.
        QCOMPARE(shown.printCaption, QStringLiteral("Yazdır"));
    }

    // Each row says what its layout is beside its file: the shipped ones by what they hold, a
    // layout that names itself by its title, one the office made itself by its file alone.
    void printWindowNamesEachLayout_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("officesOwn");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("shipped, Turkish")
            << false << false
            << QStringList{"Sözleşme Şablonu #1 — tam sözleşme, genel şartlarla (Sozlesme1.frf)",
                           "Sözleşme Şablonu #2 — tek sayfalık sözleşme (Sozlesme2.frf)",
                           "Sözleşme Şablonu #3 — araç iade tutanağı (Sozlesme3.frf)",
                           "Sözleşme Şablonu #4 — tahsilat makbuzu (A5) (Sozlesme4.frf)"};
        QTest::newRow("shipped, English")
            << true << false
            << QStringList{"Contract layout #1 — full contract with the terms (Sozlesme1.frf)",
                           "Contract layout #2 — one-page contract (Sozlesme2.frf)",
                           "Contract layout #3 — vehicle return sheet (Sozlesme3.frf)",
                           "Contract layout #4 — payment receipt (A5) (Sozlesme4.frf)"};
        QTest::newRow("the office's own, Turkish")
            << false << true
            << QStringList{"Sözleşme Şablonu #1 — tam sözleşme, genel şartlarla (Sozlesme1.frf)",
                           "Sözleşme Şablonu #2 (Sozlesme2.frf)", "Sözleşme Şablonu #3 — Hasar Formu (Sozlesme3.frf)",
                           "Sözleşme Şablonu #4 — dosya yok (Sozlesme4.frf)"};
        QTest::newRow("the office's own, English")
            << true << true
            << QStringList{"Contract layout #1 — full contract with the terms (Sozlesme1.frf)",
                           "Contract layout #2 (Sozlesme2.frf)", "Contract layout #3 — Hasar Formu (Sozlesme3.frf)",
                           "Contract layout #4 — file missing (Sozlesme4.frf)"};
    }

    // The rows of the print window must read exactly as expected, each fit in its cell, and no
    // prompt may be raised.
    void printWindowNamesEachLayout()
    {
        QFETCH(bool, english);
        QFETCH(bool, officesOwn);
        QFETCH(QStringList, rows);
        data::NewDatabaseOptions options;
        options.english = english;
        ContractWindow cw(options, companySql());
        copyLayouts(cw.db.folder());
        if (officesOwn) {
            // QVERIFY inside this lambda returns only from the lambda, not from the test.
            auto write = [&](const QString& name, const QByteArray& xml) {
                QFile f(cw.db.folder() + QLatin1Char('/') + name);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(xml);
            };
            // One band holding one text is enough for a layout to load. The office's Sozlesme2.frf
            // has no title, its Sozlesme3.frf is titled "Hasar Formu", and Sozlesme4.frf is
            // deleted.
            const QByteArray band = R"(<page paper="A4"/><band type="master" height="20"><text x="0" y="0" width="100" height="6">[Sozlesme.Ad]</text></band></report>)";
            write(QStringLiteral("Sozlesme2.frf"), R"(<?xml version="1.0"?><report version="1">)" + band);
            write(QStringLiteral("Sozlesme3.frf"), R"(<?xml version="1.0"?><report version="1" title="Hasar Formu">)" + band);
            QVERIFY(QFile::remove(cw.db.folder() + QStringLiteral("/Sozlesme4.frf")));
        }
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) {
            QCOMPARE(f.cellText(0), english ? QStringLiteral("Rental Contract") : QStringLiteral("Kira Sözleşmesi"));
            for (int n = 1; n <= 4; ++n) {
                QCOMPARE(f.cellText(n), rows[n - 1]);
                // The whole row is on show, not cut off.
                const QTableWidgetItem* item = f.StringGrid1->item(n - 1, 0);
                // The cell must be wider than the text's advance plus 8 pixels, which leaves room
                // for the cell's margins, so nothing is elided.
                QVERIFY2(f.StringGrid1->visualItemRect(item).width() > f.StringGrid1->fontMetrics().horizontalAdvance(item->text()) + 8,
                         qPrintable(item->text()));
            }
            // A scroll range of zero means the grid's columns fit its width.
            QVERIFY(f.StringGrid1->horizontalScrollBar()->maximum() == 0);
        });
        // The deleted layout shows as "file missing" in its row, with no message box.
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
    }

    // Only the extras that charge something print, one line each through the Ek_Bedel data set;
    // day counts and the tax rate in the report's language.
    void extraChargesPrintOneLineEach_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("expected");
        // Texts in printing order: the Ek2 line (number, description, method, days, price,
        // amount), then the Ek5 line with no day count, then the summary's rate. 400 × 5 days
        // gives 2.000,00.
        QTest::newRow("Turkish") << false
                                 << QStringList{"2. Bebek Koltuğu", "Günlük", "5 gün", "400,00", "2.000,00", "5. Tek Yön Bırakma",
                                                "Sabit", "", "250,00", "250,00", "%20"};
        QTest::newRow("English") << true
                                 << QStringList{"2. Bebek Koltuğu", "Per day", "5 days", "400.00", "2,000.00", "5. Tek Yön Bırakma",
                                                "Once", "", "250.00", "250.00", "20%"};
    }

    void extraChargesPrintOneLineEach()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, expected);
        // The default locale follows the report's language, so amounts print as "2.000,00" or
        // "2,000.00". The guard puts Turkish back even on an early return.
        const QLocale locale = english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Turkish, QLocale::Turkey);
        QLocale::setDefault(locale);
        auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); });
        data::NewDatabaseOptions options;
        options.english = english;
        ContractWindow cw(options, companySql());
        {
            // Layout 1, the print window's default, is replaced by a detail band over Ek_Bedel
            // with five columns and a summary that shows Vergi_Oran as a percentage.
            QFile f(cw.db.folder() + QStringLiteral("/Sozlesme1.frf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"(<?xml version="1.0" encoding="UTF-8"?><report version="1"><page paper="A4"/>)"
                    R"(<band type="detail" height="6" dataset="Ek_Bedel">)"
                    R"(<text x="0" y="0" width="50" height="5">[Ek_Bedel.No]. [Ek_Bedel.Aciklama]</text>)"
                    R"(<text x="50" y="0" width="25" height="5">[Ek_Bedel.Hesaplama]</text>)"
                    R"(<text x="75" y="0" width="25" height="5" format="days">[Ek_Bedel.Gun]</text>)"
                    R"(<text x="100" y="0" width="25" height="5" format="#.0,0">[Ek_Bedel.Birim_Fiyat]</text>)"
                    R"(<text x="125" y="0" width="25" height="5" format="#.0,0">[Ek_Bedel.Tutar]</text></band>)"
                    R"(<band type="summary" height="6"><text x="0" y="0" width="50" height="5" format="percent">[Sozlesme.Vergi_Oran]</text></band>)"
                    R"(</report>)");
        }
        db::Query& q = cw.q();
        q.append();
        // The method captions come from the window's texts in the database's language, so they
        // match in either language.
        const QString perDay = cw.w().texts().Gunluk, once = cw.w().texts().Sabit;
        q.fieldByName(QStringLiteral("Ad")).setAsString(QStringLiteral("Ayşe"));
        q.fieldByName(QStringLiteral("Surucu_Ad_Soyad")).setAsString(QStringLiteral("Ayşe Yılmaz"));
        q.fieldByName(QStringLiteral("Arac_Plaka")).setAsString(QStringLiteral("06 ÇĞ 2026"));
        q.fieldByName(QStringLiteral("Cikis_Tarihi")).setAsDate(QDate(2026, 5, 1));
        q.fieldByName(QStringLiteral("Donus_Tarihi")).setAsDate(QDate(2026, 5, 6));
        q.fieldByName(QStringLiteral("Gun")).setAsInteger(5);
        // All five amounts are cleared and all are set to per day, so only the values below decide
        // which lines appear.
        for (int i = 1; i <= 5; ++i) {
            q.fieldByName(QStringLiteral("Ek%1").arg(i)).clear();
            q.fieldByName(QStringLiteral("Ek%1_Gun_Sec").arg(i)).setAsString(perDay);
        }
        q.fieldByName(QStringLiteral("Ek2")).setAsFloat(400);
        q.fieldByName(QStringLiteral("Ek2_Aciklama")).setAsString(QStringLiteral("Bebek Koltuğu"));
        q.fieldByName(QStringLiteral("Ek3")).setAsFloat(0); // nought charges nothing
        q.fieldByName(QStringLiteral("Ek3_Aciklama")).setAsString(QStringLiteral("Kar Zinciri"));
        // Ek5 charges 250 once. Ek1 and Ek4 stay empty, and Ek3 is 0.
        q.fieldByName(QStringLiteral("Ek5")).setAsFloat(250);
        q.fieldByName(QStringLiteral("Ek5_Gun_Sec")).setAsString(once);
        q.fieldByName(QStringLiteral("Ek5_Aciklama")).setAsString(QStringLiteral("Tek Yön Bırakma"));
        q.post();
        // Posting keeps the 5 days, which the dates 1 May to 6 May also span.
        QCOMPARE(q.fieldByName(QStringLiteral("Gun")).asInteger(), 5);

        const print::ExtraChargeDataSet& extras = cw.w().printing().frDBDataSetEkBedel;
        QCOMPARE(extras.name(), QStringLiteral("Ek_Bedel"));
        // Two rows: Ek2 charged per day and Ek5 charged once. The cleared Ek1 and Ek4 and the zero
        // Ek3 produce none.
        QCOMPARE(extras.rowCount(), 2);
        QCOMPARE(extras.value(0, QStringLiteral("Gunluk")), QVariant(true));
        QCOMPARE(extras.value(1, QStringLiteral("Gunluk")), QVariant(false));
        // A one-off charge's amount is its price: 250.
        QCOMPARE(extras.value(1, QStringLiteral("Tutar")).toDouble(), 250.0);
        // The contract's own columns stay as they were.
        QCOMPARE(cw.w().printing().frDBDataSetSozlesme.value(0, QStringLiteral("Ek2_Toplam")).toDouble(), 2000.0);

        QStringList texts;
        // Collects the texts of page 0 in their printing order.
        cw.w().printing().showPreview = [&](report::PreviewWindow& w) {
            QVERIFY2(w.document().warnings().isEmpty(), qPrintable(w.document().warnings().join('\n')));
            for (const report::PageItem& item : w.document().items(0))
                texts << item.text;
        };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) { QTest::mouseClick(f.BitBtn10, Qt::LeftButton); });
        // The whole list must match in order, including the empty days column of the one-off
        // charge.
        QCOMPARE(texts, expected);

        // The blank form has no contract and so no extras.
        cw.w().printing().showPreview = [&](report::PreviewWindow&) {
            QCOMPARE(cw.w().printing().frDBDataSetEkBedel.rowCount(), 0);
        };
        {
            // Sozlesme.frf exists only as this copy of the test layout, found in the working
            // folder set here. The folder is restored at the end of the block.
            WorkingFolder here(cw.db.folder());
            QFile::copy(cw.db.folder() + QStringLiteral("/Sozlesme1.frf"), cw.db.folder() + QStringLiteral("/Sozlesme.frf"));
            cw.click(cw.w().BitBtn9);
        }
        // Neither preview raised a prompt.
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));

        // The designer offers the new fields beside the contract's.
        QStringList offered;
        // selectRef returns true only for a field the designer's list offers; the names it accepts
        // are collected.
        cw.w().printing().showDesigner = [&](report::DesignerWindow& d) {
            auto* list = d.findChild<report::DesignerFieldList*>();
            QVERIFY(list);
            for (const char* ref : {"[Ek_Bedel.Aciklama]", "[Ek_Bedel.Gun]", "[Ek_Bedel.Tutar]", "[Sozlesme.Ek1]"})
                if (list->selectRef(QLatin1String(ref)))
                    offered << QLatin1String(ref);
        };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) { QTest::mouseClick(f.BitBtn12, Qt::LeftButton); });
        // All four are offered: the three Ek_Bedel fields and the contract's own Ek1.
        QCOMPARE(offered.size(), 4);
    }

    // A stored logo that the pages cannot carry is said before the preview shows, in the
    // office's language; one stored whole from a camera by an older version still prints.
    void storedLogoPrintsOrIsReported_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QString>("message");
        // A bitmap the size of a camera photo prints with no message.
        QTest::newRow("camera-sized bitmap") << false << testing::quarterBitmap(QSize(8160, 6120), 24) << true << "";
        // The explicit length of 28 keeps the bytes after the embedded zero bytes, which a plain C
        // string would drop.
        QTest::newRow("damaged, Turkish")
            << false << QByteArray("BM\x10\x00\x00\x00 damaged beyond reading", 28) << false
            << "Firma logosu bu çıktıda görünmeyecek: resim okunamıyor: bozuk ya da tanınmayan bir dosya. Logoyu Firma "
               "Bilgileri penceresinden yeniden yükleyin.";
        QTest::newRow("damaged, English")
            << true << QByteArray("BM\x10\x00\x00\x00 damaged beyond reading", 28) << false
            << "The company logo will not appear on this printout: the picture cannot be read: the file is damaged or of "
               "an unknown kind. Load the logo again in the Company Details window.";
        // 9000 × 8000 pixels is 72 megapixels, above the 64 the message names.
        QTest::newRow("beyond the limit, Turkish")
            << false << testing::pngClaiming(QSize(9000, 8000)) << false
            << "Firma logosu bu çıktıda görünmeyecek: 9000 × 8000 piksel; bir PNG resmi en çok 64 megapiksel olabilir. "
               "Logoyu Firma Bilgileri penceresinden yeniden yükleyin.";
    }

    void storedLogoPrintsOrIsReported()
    {
        QFETCH(bool, english);
        QFETCH(QByteArray, logo);
        QFETCH(bool, printed);
        QFETCH(QString, message);
        data::NewDatabaseOptions options;
        options.english = english;
        ContractWindow cw(options, companySql());
        copyLayouts(cw.db.folder());
        storeFullContract(cw);
        // The logo is written straight into the company row, bypassing any check on loading.
        db::Query& firm = cw.w().DataModule1.ADOQueryFirma_;
        firm.edit();
        firm.fieldByName(QStringLiteral("Logo")).setAsBytes(logo);
        firm.post();
        logo.clear();
        int shown = 0;
        bool drawn = false;
        int promptsBefore = -1;
        cw.w().printing().showPreview = [&](report::PreviewWindow& w) {
            ++shown;
            // The number of prompts already shown when the pages appear. One means the warning
            // came before the preview.
            promptsBefore = int(cw.prompts.shown.size()); // said before the pages show
            for (const report::PageItem& item : w.document().items(0))
                if (item.object->type == report::ObjectType::Picture && item.object->field.contains(QStringLiteral("Logo")))
                    drawn = !item.picture.isNull() && testing::quartersProblem(item.picture).isEmpty();
        };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) { QTest::mouseClick(f.BitBtn10, Qt::LeftButton); });
        QCOMPARE(shown, 1); // the preview shows all the same
        QCOMPARE(drawn, printed);
        if (message.isEmpty()) {
            QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        } else {
            // Exactly this one message, shown with a warning icon.
            QCOMPARE(cw.prompts.texts(), QStringList{message});
            QCOMPARE(cw.prompts.shown[0].icon, ui::Icon::Warning);
            QCOMPARE(promptsBefore, 1);
        }
    }

    void contractTypedInThePrintsAsStored()
    {
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        Shown shown;
        capturePreviews(cw, shown);
        // A new contract is typed field by field, with focus moved to the driver, plate and price
        // edits in turn.
        cw.click(cw.w().BitBtn1);
        cw.typeTab(QStringLiteral("12345678950"));
        cw.typeTab(QStringLiteral("Zeynep"));
        cw.typeTab(QStringLiteral("Kaya"));
        cw.w().DBEdit4->setFocus();
        cw.typeTab(QStringLiteral("Zeynep Kaya"));
        cw.w().DBEdit12->setFocus();
        cw.typeTab(QStringLiteral("34 ZK 34"));
        cw.w().DBEdit29->setFocus();
        cw.typeTab(QStringLiteral("900"));
        // Still being edited: nothing has been posted yet.
        QVERIFY(cw.q().isEditing());
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) {
            // Stored before the window opened.
            QVERIFY(!cw.q().isEditing());
            QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
        });
        QVERIFY(cw.prompts.shown.isEmpty());
        // The largest Kimlik is the contract just stored by opening the print window.
        const qint64 kimlik = cw.db.scalar(QStringLiteral("SELECT max(Kimlik) FROM Sozlesme")).toLongLong();
        QVERIFY(kimlik > 0);
        // The 900 typed into DBEdit29 comes back as a grand total of 1.080,00 TL, which is 900 ×
        // 1,2.
        for (const QString& expected : {QStringLiteral("Zeynep Kaya"), QStringLiteral("34 ZK 34"),
                                        QStringLiteral("1.080,00 TL"), QStringLiteral("Radyo/Teyp")})
            QVERIFY2(shown.texts.contains(expected), qPrintable(expected + " missing from:\n" + shown.texts));
        // The printed contract number is the stored record's Kimlik.
        QVERIFY(shown.texts.contains(QStringLiteral("Sözleşme No: %1").arg(kimlik)));
    }

    void pdfExportOffersNumberAndRenter()
    {
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        const qint64 kimlik = storeFullContract(cw);
        cw.q().edit();
        // A surname with a slash, a colon and quotes, all of which the suggested file name must
        // not carry.
        cw.q().fieldByName(QStringLiteral("Soyad")).setAsString(QStringLiteral("Yılmaz/Kaya: \"Ö\""));
        cw.q().post();
        QString suggested;
        QString written = cw.db.folder() + QStringLiteral("/out.pdf");
        cw.w().printing().showPreview = [&](report::PreviewWindow& w) {
            // Replaces the save dialog: it records the suggested name and writes to a fixed path.
            w.setFileChooser([&](QWidget*, const QString&, const QString& s, const QString&, bool) {
                suggested = s;
                return written;
            });
            QVERIFY(w.exportPdf());
        };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) { QTest::mouseClick(f.BitBtn10, Qt::LeftButton); });
        // "Yılmaz/Kaya: \"Ö\"" comes out as "Yılmaz Kaya Ö" after the number and the first name.
        QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("%1 Ayşe Yılmaz Kaya Ö.pdf").arg(kimlik));
        // More than 1000 bytes shows that a real document was written, not an empty file.
        QVERIFY(QFileInfo(written).size() > 1000);
    }

    void printGoesThroughThePrinterDialogOfThePrintModule()
    {
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        storeFullContract(cw);
        // (No printer exists on a test machine, so the remembered name cannot be chosen here:
        // a cancelled dialog at least must leave the earlier choice in place.)
        print::setLastPrinterName(QStringLiteral("Ofis-Lazer"));
        QList<int> pageCounts;
        // Returning false acts as a cancelled dialog. The page count passed in is recorded.
        cw.w().printing().printerDialog = [&](QPrinter&, int pageCount, QWidget*) {
            pageCounts << pageCount;
            return false;
        };
        // A cancelled dialog makes printReport report failure.
        cw.w().printing().showPreview = [](report::PreviewWindow& w) { QVERIFY(!w.printReport()); };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) { QTest::mouseClick(f.BitBtn10, Qt::LeftButton); });
        // One dialog, offered the two pages of the default full contract.
        QCOMPARE(pageCounts, QList<int>{2});
        QCOMPARE(print::lastPrinterName(), QStringLiteral("Ofis-Lazer"));
        // The remembered printer is a shared setting, so it is cleared for later tests.
        print::setLastPrinterName(QString());
    }

    void missingLayoutShowsItsPathThenTheLayoutUsedLast()
    {
        ContractWindow cw({}, companySql());
        // Only Sozlesme1.frf is copied, so layout 3 is missing.
        copyLayouts(cw.db.folder(), {QStringLiteral("Sozlesme1.frf")});
        storeFullContract(cw);
        Shown shown;
        capturePreviews(cw, shown);
        const QString missing = cw.db.folder() + QStringLiteral("/Sozlesme3.frf");

        // Nothing loaded yet: the message, then the empty start report.
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) {
            f.selectLayout(3);
            QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
        });
        // The message is the missing file's full path.
        QCOMPARE(cw.prompts.texts(), QStringList{missing});
        QCOMPARE(shown.count, 1);
        // Nothing had been loaded yet, so the preview shows the empty starting report: no file and
        // no texts.
        QCOMPARE(shown.file, QString());
        QVERIFY(shown.texts.isEmpty());

        cw.prompts.clear();
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) {
            // Row 1's file exists: its preview shows with no message.
            QTest::mouseClick(f.BitBtn10, Qt::LeftButton); // row 1: found
            QVERIFY(cw.prompts.shown.isEmpty());
            f.selectLayout(3);
            QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
        });
        QCOMPARE(cw.prompts.texts(), QStringList{missing});
        // Three previews in all. The last is the layout loaded before the missing one, filled with
        // the contract.
        QCOMPARE(shown.count, 3);
        QCOMPARE(shown.file, cw.db.folder() + QStringLiteral("/Sozlesme1.frf"));
        QVERIFY(shown.texts.contains(QStringLiteral("Ayşe Yılmaz")));
    }

    void designOpensTheChosenLayoutAndKeepsTheEdit()
    {
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        storeFullContract(cw);
        QString opened;
        QStringList fields;
        cw.w().printing().showDesigner = [&](report::DesignerWindow& d) {
            opened = d.reportTemplate().fileName();
            QVERIFY(d.save()); // the designer writes to the file the layout came from
        };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) {
            // Layout 4 is chosen and the designer opened on it.
            f.selectLayout(4);
            QTest::mouseClick(f.BitBtn12, Qt::LeftButton);
        });
        QCOMPARE(opened, cw.db.folder() + QStringLiteral("/Sozlesme4.frf"));
        // The report keeps the layout the designer opened, so the next preview uses it.
        QCOMPARE(cw.w().printing().frReport1.fileName(), opened);
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    void printOnAnIncompleteNewContractOpensNothing()
    {
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        Shown shown;
        capturePreviews(cw, shown);
        // A new contract with only the identity number typed, which is too little to print.
        cw.click(cw.w().BitBtn1);
        cw.typeTab(QStringLiteral("12345678950"));
        bool opened = false;
        // Runs on the next pass of the event loop. If the click had opened a modal window, it
        // would run inside that window's loop and see it. Otherwise processEvents below runs it
        // with no modal window active.
        QTimer::singleShot(0, [&] { opened = QApplication::activeModalWidget() != nullptr; });
        cw.click(cw.w().BitBtn10);
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        // The refusal is the translated text for Kiralayan_Eksik.
        QCOMPARE(cw.prompts.texts(), QStringList{cw.w().Ceviri_Bul(QStringLiteral("Kiralayan_Eksik"))});
        QCOMPARE(shown.count, 0);
        // The new contract is still being edited, not posted or dropped.
        QVERIFY(cw.q().isEditing());
        // The blank contract refuses the same way and keeps what was typed.
        cw.prompts.clear();
        cw.click(cw.w().BitBtn9);
        QCOMPARE(cw.prompts.texts(), QStringList{cw.w().Ceviri_Bul(QStringLiteral("Kiralayan_Eksik"))});
        QCOMPARE(shown.count, 0);
        // The typed identity number is still there after the refusal.
        QCOMPARE(cw.q().fieldByName(QStringLiteral("TC_Kimlik_No")).asString(), QStringLiteral("12345678950"));
    }

    void blankContractPrintsEmptyAndRestoresTheContract()
    {
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        const qint64 kimlik = storeFullContract(cw);
        // The blank layout, Sozlesme.frf, is found from the working folder.
        WorkingFolder here(cw.db.folder());
        Shown shown;
        capturePreviews(cw, shown);
        cw.click(cw.w().BitBtn9);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(shown.count, 1);
        // The blank contract always uses Sozlesme.frf, whatever row the print window has chosen.
        QCOMPARE(QFileInfo(shown.file).fileName(), QStringLiteral("Sozlesme.frf"));
        // The contract data set is empty while the blank form shows.
        QCOMPARE(shown.contractRows, 0);
        QCOMPARE(shown.accessoryRows, 0); // the former contract's stay loaded, but do not print
        QVERIFY2(shown.warnings.isEmpty(), qPrintable(shown.warnings.join('\n')));
        // Every contract field prints empty; the company and the captions are there.
        for (const QString& absent : {QStringLiteral("Ayşe"), QStringLiteral("06 ÇĞ 2026"), QStringLiteral("Renault"),
                                      QStringLiteral("1.250,50"), QStringLiteral("Navigasyon"),
                                      QStringLiteral("Esenboğa"), QStringLiteral("12.633,00")})
            QVERIFY2(!shown.texts.contains(absent), qPrintable(absent));
        QVERIFY(shown.texts.contains(QStringLiteral("Özgür Oto Kiralama")));
        QVERIFY(shown.texts.contains(QStringLiteral("Kiralayan")));
        // No "handed out" box is ticked.
        QCOMPARE(shown.handedOut.second, 0);
        // The former contract is back, with its accessories.
        QCOMPARE(cw.q().recordCount(), 1);
        QCOMPARE(cw.q().fieldByName(QStringLiteral("Kimlik")).asInteger(), kimlik);
        QCOMPARE(cw.w().DBEdit2->text(), QStringLiteral("Ayşe"));
        QCOMPARE(cw.w().ADOQueryAksesuarlar.recordCount(), 8);
    }

    void blankContractRestoresTheContractWhateverFails_data()
    {
        // Two ways the blank contract can fail after the current contract has been set aside.
        QTest::addColumn<QString>("failure");
        QTest::newRow("database error in the preview") << "db";
        QTest::newRow("unreadable blank layout") << "file";
    }

    void blankContractRestoresTheContractWhateverFails()
    {
        QFETCH(QString, failure);
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        const qint64 kimlik = storeFullContract(cw);
        WorkingFolder here(cw.db.folder());
        if (failure == QLatin1String("file")) {
            QFile f(cw.db.folder() + QStringLiteral("/Sozlesme.frf"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // An unclosed band tag, so the blank layout cannot be read.
            f.write("<report version=\"1\"><band");
        }
        int previews = 0;
        // Any preview that does run throws a database error.
        cw.w().printing().showPreview = [&](report::PreviewWindow&) {
            ++previews;
            throw db::DbError(QStringLiteral("disk I/O error"));
        };
        cw.click(cw.w().BitBtn9);
        // Either failure raises one error message.
        QCOMPARE(cw.prompts.shown.size(), 1);
        QCOMPARE(cw.prompts.shown[0].icon, ui::Icon::Error);
        // The broken file fails before any preview; the database error fails inside it.
        QCOMPARE(previews, failure == QLatin1String("db") ? 1 : 0);
        // The stored contract and its accessories are back in both cases.
        QCOMPARE(cw.q().fieldByName(QStringLiteral("Kimlik")).asInteger(), kimlik);
        QCOMPARE(cw.w().ADOQueryAksesuarlar.recordCount(), 8);
    }

    void blankContractStartedElsewhereReportsItsFile()
    {
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        storeFullContract(cw);
        QTemporaryDir elsewhere;
        // A working folder without Sozlesme.frf.
        WorkingFolder here(elsewhere.path());
        Shown shown;
        capturePreviews(cw, shown);
        cw.click(cw.w().BitBtn9);
        // The message names the file just as it was looked up, relative to the working folder.
        QCOMPARE(cw.prompts.texts(), QStringList{QStringLiteral("Sozlesme.frf")});
        QCOMPARE(shown.count, 1); // the report held so far (none yet), on the empty contract
        // The numbered layouts lie in the program's folder and are found from anywhere.
        cw.prompts.clear();
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) { QTest::mouseClick(f.BitBtn10, Qt::LeftButton); });
        QVERIFY(cw.prompts.shown.isEmpty());
        QCOMPARE(shown.count, 2);
        // Layout 1, reached through the print window, prints the contract in the second preview.
        QVERIFY(shown.texts.contains(QStringLiteral("Ayşe Yılmaz")));
    }

    void shippedLayoutsLoadAndFill_data()
    {
        // Each row gives a shipped layout, its page count, the database's language and a title it
        // must print.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::newRow("full contract") << "Sozlesme1.frf" << 2 << false << "Kira Sözleşmesi";
        QTest::newRow("compact") << "Sozlesme2.frf" << 1 << false << "Kira Sözleşmesi";
        QTest::newRow("return sheet") << "Sozlesme3.frf" << 1 << false << "Araç İade Tutanağı";
        QTest::newRow("receipt") << "Sozlesme4.frf" << 1 << false << "Tahsilat Makbuzu";
        QTest::newRow("blank form") << "Sozlesme.frf" << 2 << false << "Kira Sözleşmesi";
        QTest::newRow("full contract, English") << "Sozlesme1.frf" << 2 << true << "Rental Contract";
        QTest::newRow("receipt, English") << "Sozlesme4.frf" << 1 << true << "Payment Receipt";
    }

    void shippedLayoutsLoadAndFill()
    {
        QFETCH(QString, file);
        QFETCH(int, pages);
        QFETCH(bool, english);
        QFETCH(QString, title);
        data::NewDatabaseOptions options;
        options.english = english;
        ContractWindow cw(options, companySql());
        storeFullContract(cw);
        // Loaded from the layouts folder and previewed directly, without the print window.
        const report::Template t = report::Template::load(layoutsDir() + QLatin1Char('/') + file);
        QVERIFY2(t.warnings().isEmpty(), qPrintable(t.warnings().join('\n')));
        print::ContractReport& r = cw.w().printing();
        r.frReport1 = t;
        report::Document doc;
        r.showPreview = [&](report::PreviewWindow& w) { doc = w.document(); };
        r.preview(&cw.w());
        QVERIFY2(doc.warnings().isEmpty(), qPrintable(doc.warnings().join('\n')));
        QCOMPARE(doc.pageCount(), pages);
        const QString texts = allTexts(doc);
        QVERIFY2(texts.contains(title), qPrintable(texts));
        // Every caption is a known language key: none prints as its key.
        QVERIFY2(!texts.contains(QStringLiteral("[Ceviri.")), qPrintable(texts));
        // The company name appears on every layout.
        QVERIFY(texts.contains(QStringLiteral("Özgür Oto Kiralama Ltd. Şti.")));
        // The blank form prints no contract, so the renter's name is checked only on the others.
        if (file != QLatin1String("Sozlesme.frf"))
            QVERIFY2(texts.contains(QStringLiteral("Ayşe Yılmaz")), qPrintable(texts));
        // The logo and, on the full contract, the articles are drawn.
        bool logo = false, articles = false;
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const report::PageItem& item : doc.items(p)) {
                // Any picture on any page counts as the logo.
                logo |= !item.picture.isNull();
                // The articles count only if a rich item holds "Sigorta ve hasar".
                articles |= item.rich && item.rich->toPlainText().contains(QStringLiteral("Sigorta ve hasar"));
            }
        QVERIFY(logo);
        if (file == QLatin1String("Sozlesme1.frf") || file == QLatin1String("Sozlesme.frf"))
            QVERIFY(articles);
        // When MOTAVEK_PRINTS_DIR is set, the layout is saved there as a PDF, with "-en" for
        // English.
        if (!qEnvironmentVariableIsEmpty("MOTAVEK_PRINTS_DIR")) {
            const QString out = qEnvironmentVariable("MOTAVEK_PRINTS_DIR") + QLatin1Char('/')
                                + QFileInfo(file).completeBaseName() + (english ? "-en" : "") + QStringLiteral(".pdf");
            QVERIFY(doc.exportPdf(out));
        }
    }

    void captionsMissingFromAnOlderDatabaseComeFromTheShippedTexts()
    {
        data::NewDatabaseOptions options;
        options.english = true;
        // An English database whose language table lacks the Soz_No row.
        ContractWindow cw(options, companySql() + QStringLiteral("; DELETE FROM Language_Tbl WHERE Degisken='Soz_No'"));
        print::TranslationDataSet& c = cw.w().printing().frDBDataSetCeviri;
        db::Query language(cw.startup->dataModule().ADOConnection1, QStringLiteral("ADOQueryCeviri"));
        c.reload(language);
        // After reload, the missing Soz_No reads as the shipped English text, and Kiralayan comes
        // from the table.
        QCOMPARE(c.value(0, QStringLiteral("Soz_No")).toString(), QStringLiteral("Contract no."));
        QCOMPARE(c.value(0, QStringLiteral("Kiralayan")).toString(), QStringLiteral("Renter"));
        // An office's own wording wins over the shipped one.
        c.setTexts({{QStringLiteral("Kiralayan"), QStringLiteral("Müşteri")}});
        QCOMPARE(c.value(0, QStringLiteral("Kiralayan")).toString(), QStringLiteral("Müşteri"));
        // Once setTexts gives only Kiralayan, Soz_No reads the shipped Turkish "Sözleşme No", not
        // the English text reload gave it.
        QCOMPARE(c.value(0, QStringLiteral("Soz_No")).toString(), QStringLiteral("Sözleşme No"));
    }

    void reportWindowsSpeakTheDatabasesLanguage_data()
    {
        QTest::addColumn<bool>("english");
        // A comma-separated list of quoted keys, deleted from Language_Tbl through the company
        // SQL.
        QTest::addColumn<QString>("dropKeys"); // rows an older database lacks
        QTest::addColumn<QString>("previewTitle");
        QTest::addColumn<QString>("exportCaption");
        QTest::addColumn<QString>("templateFilter");
        QTest::addColumn<QString>("designerTitle");
        QTest::addColumn<QString>("notWritten");
        QTest::addColumn<QString>("noSuchFile");
        QTest::addColumn<QString>("noDataSet");
        QTest::addColumn<QString>("footerBand");
        QTest::addColumn<QString>("bold");
        const QStringList turkish{"Önizleme - Sozlesme1.frf", "PDF olarak kaydet",
                                  "Rapor şablonları (*.frf *.xml);;Tüm dosyalar (*)",
                                  "Rapor tasarımcısı - Sozlesme1.frf", "yazılamıyor", "böyle bir şablon dosyası yok",
                                  "adında bir veri kümesi yok", "Sayfa altlığı", "K"};
        const QStringList english{"Preview - Sozlesme1.frf", "Export to PDF", "Report templates (*.frf *.xml);;All files (*)",
                                  "Report designer - Sozlesme1.frf", "cannot be written", "no such template file",
                                  "there is no data set", "Page footer", "B"};
        // Packs the nine expected texts into the columns that follow the language and the keys to
        // drop.
        auto row = [](const char* name, bool inEnglish, const QString& drop, const QStringList& e) {
            QTest::newRow(name) << inEnglish << drop << e[0] << e[1] << e[2] << e[3] << e[4] << e[5] << e[6] << e[7] << e[8];
        };
        row("Turkish", false, "", turkish);
        row("English", true, "", english);
        // Before the start-up upgrade gave it the report windows' keys: the shipped Turkish.
        row("Turkish, older database", false,
            "'Preview','Undo','Export to PDF','Report templates','Report designer','Page footer','Kalin_Harf',"
            "'%1: cannot be written','%1: no such template file','Whole page','Dosya_Adi'",
            turkish);
    }

    void reportWindowsSpeakTheDatabasesLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, dropKeys);
        QFETCH(QString, previewTitle);
        QFETCH(QString, exportCaption);
        QFETCH(QString, templateFilter);
        QFETCH(QString, designerTitle);
        QFETCH(QString, notWritten);
        QFETCH(QString, noSuchFile);
        QFETCH(QString, noDataSet);
        QFETCH(QString, footerBand);
        QFETCH(QString, bold);
        data::NewDatabaseOptions options;
        options.english = english;
        // With keys given, a DELETE for them runs after the company update.
        ContractWindow cw(options, companySql()
                                       + (dropKeys.isEmpty() ? QString()
                                                             : QStringLiteral("; DELETE FROM Language_Tbl WHERE Degisken IN (%1)").arg(dropKeys)));
        copyLayouts(cw.db.folder());
        storeFullContract(cw);
        // A path inside a folder that does not exist, so writing there fails and opening finds
        // nothing.
        const QString nowhere = cw.db.folder() + QStringLiteral("/no such folder/x");
        QStringList foreign, choosers;

        cw.w().printing().showPreview = [&](report::PreviewWindow& w) {
            // Shown and waited for, so testing::foreignTexts sees the window as laid out. Whatever
            // it reports goes into `foreign`, which must be empty at the end.
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            foreign << testing::foreignTexts(&w, english);
            QCOMPARE(w.windowTitle(), previewTitle);
            // The first choice, the PDF export, gets a .pdf path; the second, opening a template,
            // gets a .frf path.
            w.setFileChooser([&](QWidget*, const QString& caption, const QString&, const QString& filter, bool) {
                choosers << caption + QStringLiteral(" | ") + filter;
                return nowhere + (choosers.size() == 1 ? QStringLiteral(".pdf") : QStringLiteral(".frf"));
            });
            QVERIFY(!w.exportPdf());
            QVERIFY(!w.openTemplate());
        };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) {
            foreign << testing::foreignTexts(&f, english);
            QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
        });
        // Each chooser was given its caption and filter in the database's language.
        QCOMPARE(choosers.size(), 2);
        QCOMPARE(choosers[0], exportCaption + QStringLiteral(" | PDF (*.pdf)"));
        QVERIFY2(choosers[1].endsWith(QStringLiteral(" | ") + templateFilter), qPrintable(choosers[1]));
        // Two messages, ending in the translated "cannot be written" for the PDF and "no such
        // template file" for the template.
        QCOMPARE(cw.prompts.shown.size(), 2);
        QVERIFY2(cw.prompts.shown[0].text.endsWith(QStringLiteral("x.pdf: ") + notWritten), qPrintable(cw.prompts.shown[0].text));
        QVERIFY2(cw.prompts.shown[1].text.endsWith(QStringLiteral("x.frf: ") + noSuchFile), qPrintable(cw.prompts.shown[1].text));

        cw.prompts.clear();
        cw.w().printing().showDesigner = [&](report::DesignerWindow& d) {
            // Large enough that every panel of the designer is on show.
            d.resize(1300, 900);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // A text object chosen: its properties, its band's and the page's are on show.
            const report::Band* band = nullptr;
            const report::ReportObject* text = nullptr;
            // Finds the first text object of the template and its band.
            for (const report::Band& b : d.reportTemplate().bands())
                for (const report::ReportObject& o : b.objects)
                    if (!text && o.type == report::ObjectType::Text) {
                        band = &b;
                        text = &o;
                    }
            QVERIFY(text);
            // Selecting the object puts its properties, its band's and the page's on show for the
            // language check.
            d.view()->setCurrentBand(band->id);
            d.view()->setSelection({text->id});
            foreign << testing::foreignTexts(&d, english);
            QCOMPARE(d.windowTitle(), designerTitle);
            QCOMPARE(d.view()->bandCaption(report::BandType::PageFooter), footerBand);
            QCOMPARE(d.properties()->findChild<QToolButton*>(QStringLiteral("bold"))->text(), bold);
            // A copy of the chosen object, referring to a data set the report does not have.
            report::ReportObject unknown = *text;
            unknown.text = QStringLiteral("[Musteri.Ad]");
            QVERIFY2(d.view()->placeholderProblem(unknown).contains(noDataSet), qPrintable(d.view()->placeholderProblem(unknown)));
            // Its preview speaks as it does.
            testing::whenModalShown([&](QDialog* p) { foreign << testing::foreignTexts(p, english); });
            d.preview();
            // Saving under the missing folder fails.
            d.setFileChooser([&](QWidget*, const QString&, const QString&, const QString&, bool) { return nowhere + ".frf"; });
            QVERIFY(!d.saveAs());
        };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) { QTest::mouseClick(f.BitBtn12, Qt::LeftButton); });
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
        // The earlier prompts were cleared, so only the save failure remains.
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY2(cw.prompts.shown[0].text.contains(QStringLiteral("x.frf: ") + notWritten), qPrintable(cw.prompts.shown[0].text));
    }

    void printedContractFollowsTheDefaultLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey) << false
                                 << QStringList{"12.12.2026", "17.12.2026", "290,00", "1.740,00", "Sayfa 1 / 2", "Sayfa 2 / 2"};
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << true
                                 << QStringList{"12/12/2026", "12/17/2026", "290.00", "1,740.00", "Page 1 / 2", "Page 2 / 2"};
    }

    void printedContractFollowsTheDefaultLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, english);
        QFETCH(QStringList, expected);
        // A desktop without a locale of its own (the test environment pins C.UTF-8): the program
        // then takes the forms of the database's language.
        QCOMPARE(QLocale::system().language(), QLocale::C);
        // The default is set to C as well, so the locale printed below must come from the
        // database's language.
        QLocale::setDefault(QLocale::c());
        auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); });
        data::NewDatabaseOptions options;
        options.english = english;
        ContractWindow cw(options, companySql());
        // Opening the database set the default locale to the expected one.
        QCOMPARE(QLocale().name(), locale.name());
        copyLayouts(cw.db.folder());
        db::Query& q = cw.q();
        q.append();
        q.fieldByName(QStringLiteral("Ad")).setAsString(QStringLiteral("Zeynep"));
        q.fieldByName(QStringLiteral("Surucu_Ad_Soyad")).setAsString(QStringLiteral("Zeynep Kaya"));
        q.fieldByName(QStringLiteral("Arac_Plaka")).setAsString(QStringLiteral("34 ZK 34"));
        q.fieldByName(QStringLiteral("Cikis_Tarihi")).setAsDate(QDate(2026, 12, 12));
        q.fieldByName(QStringLiteral("Donus_Tarihi")).setAsDate(QDate(2026, 12, 17));
        q.fieldByName(QStringLiteral("Gun")).setAsInteger(5);
        q.fieldByName(QStringLiteral("Gunluk")).setAsFloat(290);
        q.fieldByName(QStringLiteral("Kira_Tutari")).setAsFloat(1450);
        q.fieldByName(QStringLiteral("Ek1")).setAsFloat(0); // no extras: the totals follow
        q.post();
        // 5 days × 290 = 1450 rent, no extras, times 1,2 gives 1740.
        QCOMPARE(q.fieldByName(QStringLiteral("Genel_Toplam")).asFloat(), 1740.0);

        // Through the print command of the preview, to a PDF printer.
        const QString pdf = cw.db.folder() + QStringLiteral("/printed.pdf");
        // The print dialog is replaced by a PDF printer writing into the database folder.
        cw.w().printing().printerDialog = [&](QPrinter& printer, int, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        cw.w().printing().showPreview = [](report::PreviewWindow& w) { QVERIFY(w.printReport()); };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) { QTest::mouseClick(f.BitBtn10, Qt::LeftButton); });
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QProcess pdftotext;
        // -layout keeps each printed line together, so dates, amounts and page numbers are read in
        // place.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(pdftotext.waitForFinished(30000), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const QString& text : expected)
            QVERIFY2(printed.contains(text), qPrintable(text + " missing from:\n" + printed));
        // Nothing in the other language's forms.
        const QStringList other = english ? QStringList{"12.12.2026", "1.740,00", "Sayfa"} : QStringList{"12/12/2026", "1,740.00", "Page 1"};
        for (const QString& text : other)
            QVERIFY2(!printed.contains(text), qPrintable(text + " printed in:\n" + printed));
    }

    // A contract priced from a typed grand total, printed through the print command to a PDF
    // and read back: each line's days x price is its amount, the lines make the totals, and the
    // total and the tax make the grand total, to the kurus.
    void printedAmountsAddUp_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("grand");
        // Expected: the rent's price and line amount, then the extras, the total, the tax and the
        // grand total. With 20 % tax, 1000 / 1,2 = 833,33 and the tax is 166,67. The extras are
        // 31,50 + 49,99 = 81,49. The rent is 833,33 − 81,49 = 751,84, and 751,84 / 3 = 250,613.
        // With no tax, the tax prints as ",00".
        QTest::addColumn<QStringList>("printed"); // the rent line's price and amount, the extras, total, tax
        QTest::newRow("full contract, 20 %") << 1 << 20.0 << "1000"
                                             << QStringList{"250,613", "751,84", "81,49", "833,33", "166,67", "1.000,00"};
        QTest::newRow("one page, 18 %") << 2 << 18.0 << "1000"
                                        << QStringList{"255,323", "765,97", "81,49", "847,46", "152,54", "1.000,00"};
        QTest::newRow("receipt, no tax") << 4 << 0.0 << "1000"
                                         << QStringList{"306,17", "918,51", "81,49", "1.000,00", ",00", "1.000,00"};
    }
    void printedAmountsAddUp()
    {
        QFETCH(int, layout);
        QFETCH(double, tax);
        QFETCH(QString, grand);
        QFETCH(QStringList, printed);
        ContractWindow cw({}, companySql());
        copyLayouts(cw.db.folder());
        db::Query& q = cw.q();
        q.append();
        // Every value is set as text in the Turkish form, including dates and amounts: "10,5" per
        // day for three days gives 31,50.
        const QList<QPair<const char*, QString>> values {{"Ad", "Zeynep"},
                                                         {"Surucu_Ad_Soyad", "Zeynep Kaya"},
                                                         {"Arac_Plaka", "34 ZK 34"},
                                                         {"Cikis_Tarihi", "01.05.2026"},
                                                         {"Donus_Tarihi", "04.05.2026"},
                                                         {"Gun", "3"},
                                                         {"Vergi_Oran", QString::number(tax)},
                                                         {"Ek1", "10,5"},   // per day: 31,50
                                                         {"Ek4", "49,99"},  // once
                                                         {"Genel_Toplam", grand}};
        for (const auto& [field, value] : values)
            q.fieldByName(QLatin1String(field)).setAsString(value);
        q.post();
        // The typed grand total is kept as 1000; the other amounts are worked out from it.
        QCOMPARE(q.fieldByName(QStringLiteral("Genel_Toplam")).asFloat(), 1000.0);

        const QString pdf = cw.db.folder() + QStringLiteral("/printed.pdf");
        cw.w().printing().printerDialog = [&](QPrinter& printer, int, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        cw.w().printing().showPreview = [](report::PreviewWindow& w) { QVERIFY(w.printReport()); };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) {
            f.selectLayout(layout);
            QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
        });
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        // When MOTAVEK_PRINTS_DIR is set, the PDF is kept there under its layout number.
        if (!qEnvironmentVariableIsEmpty("MOTAVEK_PRINTS_DIR")) // to look at
            QFile::copy(pdf, qEnvironmentVariable("MOTAVEK_PRINTS_DIR") + QStringLiteral("/amounts-%1.pdf").arg(layout));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(pdftotext.waitForFinished(30000), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
        // The PDF's text keeps the font's ligatures ("Masraﬂar"): read as plain letters.
        const QString text =
            QString::fromUtf8(pdftotext.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        const QStringList lines = text.split(QLatin1Char('\n'));
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        // A Turkish-form amount: optional dot-grouped thousands, then a comma and 2 to 4 decimals.
        // It is not preceded by a digit, dot or comma, and not followed by a digit or comma. It
        // matches "1.000,00", "250,613" and ",00". It misses "01.05.2026", which has no comma.
        static const QRegularExpression amount(QStringLiteral("(?<![\\d.,])-?\\d{0,3}(?:\\.\\d{3})*,\\d{2,4}(?![\\d,])"));
        const auto amountsIn = [&](const QString& line) {
            QList<double> out;
            for (auto it = amount.globalMatch(line); it.hasNext();) {
                QString t = it.next().captured(0);
                // An amount with no whole part, such as ",00" or "-,50", gets a 0 before the comma
                // so the Turkish locale can read it.
                if (t.startsWith(QLatin1Char(',')) || t.startsWith(QStringLiteral("-,")))
                    t.insert(t.indexOf(QLatin1Char(',')), QLatin1Char('0'));
                out << tr.toDouble(t);
            }
            return out;
        };
        // Whole kuruş, so sums compare exactly: 250,613 × 3 = 751,839, which rounds to 75184, the
        // same as 751,84.
        const auto kurus = [](double v) { return std::llround(v * 100); };
        // The first line holding the caption and at least one amount; an empty string if there is
        // none.
        const auto lineWith = [&](const QString& caption) {
            for (const QString& line : lines)
                if (line.contains(caption) && !amountsIn(line).isEmpty())
                    return line;
            return QString();
        };
        // Lines of a quantity: "Kira Tutarı   3 gün   250,613   751,84", "Sigorta   Günlük 3 gün
        // 10,50   31,50"; a charge once: "Benzin Bedeli   Sabit   49,99   49,99".
        static const QRegularExpression days(QStringLiteral("(\\d+) gün"));
        qint64 lineSum = 0, extrasSum = 0;
        int priced = 0;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = days.match(line);
            // " Sabit " marks a charge made once, with a quantity of 1.
            const bool once = line.contains(QStringLiteral(" Sabit "));
            if (!m.hasMatch() && !once)
                continue;
            // Only the amounts after the day count are read: the price and the line amount.
            const QList<double> numbers = amountsIn(line.mid(m.hasMatch() ? m.capturedEnd() : 0));
            // Lines without exactly two amounts are not priced lines.
            if (numbers.size() != 2)
                continue;
            const int quantity = m.hasMatch() ? m.captured(1).toInt() : 1;
            // Quantity times price must equal the printed line amount to the kuruş.
            QVERIFY2(kurus(quantity * numbers[0]) == kurus(numbers[1]), qPrintable(line));
            lineSum += kurus(numbers[1]);
            // The rent line counts toward the total but not toward the extras.
            if (!line.contains(QStringLiteral("Kira Tutarı")))
                extrasSum += kurus(numbers[1]);
            ++priced;
        }
        // Exactly three priced lines: the rent and the two extras.
        QVERIFY2(priced == 3, qPrintable(text)); // the rent and the two extras
        const QString rent = lineWith(QStringLiteral("Kira Tutarı"));
        QVERIFY2(rent.contains(printed[0]) && rent.contains(printed[1]), qPrintable(rent + "\n" + text));
        QList<double> sums;
        // The last amount on each caption's line is taken as its value.
        for (const char* caption : {"Ek Masraflar", "Ara Toplam", "KDV", "Genel Toplam"}) {
            const QList<double> found = amountsIn(lineWith(QString::fromUtf8(caption)));
            QVERIFY2(!found.isEmpty(), qPrintable(QString::fromUtf8(caption) + " missing from:\n" + text));
            sums << found.last();
        }
        const double extras = sums[0], total = sums[1], vat = sums[2], grandTotal = sums[3];
        // The extras line equals the extras' line amounts, the total equals all lines, and the
        // total plus the tax equals the grand total, all to the kuruş.
        QCOMPARE(kurus(extras), extrasSum);
        QCOMPARE(kurus(total), lineSum);
        QCOMPARE(kurus(total) + kurus(vat), kurus(grandTotal));
        // The sums read back print the same way fmt::money writes them.
        QCOMPARE(QStringList({printed[2], printed[3], printed[4], printed[5]}),
                 QStringList({fmt::money(extras), fmt::money(total), fmt::money(vat), fmt::money(grandTotal)}));
    }

    void contractDataSetOffersEveryColumnOfTheCurrentRowOnly()
    {
        ContractWindow cw({}, companySql());
        storeFullContract(cw);
        // A second contract is stored and becomes current; its Kimlik is kept.
        const qint64 second = [&] {
            cw.storeContract(QStringLiteral("Zeynep"));
            return cw.q().fieldByName(QStringLiteral("Kimlik")).asInteger();
        }();
        const print::QueryDataSet& s = cw.w().printing().frDBDataSetSozlesme;
        // Every column, then each extra's line total.
        QCOMPARE(s.fieldNames().mid(0, 70), data::sozlesmeColumns());
        QCOMPARE(s.fieldNames().mid(70), (QStringList{"Ek1_Toplam", "Ek2_Toplam", "Ek3_Toplam", "Ek4_Toplam", "Ek5_Toplam"}));
        QVERIFY(s.value(0, QStringLiteral("Ek1_Toplam")).isNull()); // an unused extra prints nothing
        // Only the current contract appears, not both stored ones.
        QCOMPARE(s.rowCount(), 1);
        QCOMPARE(s.value(0, QStringLiteral("Kimlik")).toLongLong(), second);
        QCOMPARE(s.value(0, QStringLiteral("Ad")).toString(), QStringLiteral("Zeynep"));
        QCOMPARE(s.value(0, QStringLiteral("Cikis_Tarihi")).toDate(), QDate(2026, 5, 1));
        // A date left empty gives a null value rather than a placeholder date.
        QVERIFY(s.value(0, QStringLiteral("Dogum_Tar")).isNull()); // the empty date prints nothing
        const print::QueryDataSet& f = cw.w().printing().frDBDataSetFirma;
        // The company's logo is read back byte for byte.
        QCOMPARE(f.value(0, QStringLiteral("Logo")).toByteArray(), logoBitmap());
        // The articles are stored as RTF text.
        QVERIFY(f.value(0, QStringLiteral("Sozlesme_Maddeleri")).toString().startsWith(QStringLiteral("{\\rtf1")));
    }
};

// Generates main() for the test class. The moc include is needed because the class is defined in
// this .cpp file.
QTEST_MAIN(TestPrint)
#include "tst_print.moc"
