// motavek-screens FOLDER: pictures of the windows for a person to look at, written into FOLDER.
// Each window runs offscreen over a fresh database; nothing is checked beyond that it could be
// pictured, so this is a tool, not a test.
#include "support/FullContract.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"
#include "support/TypedArticles.h"

#include "app/Startup.h"
#include "board/BoardView.h"
#include "board/Filo_Tahtasi.h"
#include "company/Firma_Bilgileri.h"
#include "company/Sozlesme_Maddeleri.h"
#include "contract/Uzat.h"
#include "contract/Aciklama.h"
#include "contract/Ev_Adresi.h"
#include "contract/Sofor2.h"
#include "contract/Aksesuarlar.h"
#include "contract/Sozlesme_Ek_Bedel.h"
#include "controls/DateEdit.h"
#include "controls/DbGrid.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kim_Kullaniyordu.h"
#include "search/Kiralayan_Ara.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"
#include "controls/DbRichEdit.h"
#include "print/ContractReport.h"
#include "print/Sozlesme_Yazdir.h"
#include "report/DesignerView.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"
#include "search/Sozlesme_Ara.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPainter>
#include <QScopeGuard>
#include <QTranslator>
#include <QLineEdit>
#include <QPushButton>

#include <QComboBox>
#include <QDir>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using testing::ContractWindow;
using testing::encoded;
using testing::showActive;
using testing::typeArticles;
using namespace testing::full;

namespace {

// QVERIFY and QCOMPARE here return only from this helper. A failed open or short write marks the
// running test as failed, but the caller goes on to its next line.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Comparing the written count with the size turns a partial write into a failure as well as a
    // failed one.
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// QTest::qExec runs each private slot below as a test function, in declaration order. Each slot
// named with _data supplies the rows for the slot of the same name, and initTestCase runs before
// all of them. Every picture is saved under m_dir.
class TestScreens : public QObject {
    Q_OBJECT

    QString m_dir;

public:
    // The dir is expected to be absolute already; main resolves it before the object is built.
    explicit TestScreens(const QString& dir) : m_dir(dir) {}

private slots:
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists,
    // so a second run into the same folder still passes.
    void initTestCase() { QVERIFY(QDir().mkpath(m_dir)); }

    // Two languages times a new or stored contract gives four rows. The row name becomes the data
    // tag that ends each file name, as in contract-en-stored.png.
    void contractWindow_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("stored");
        QTest::newRow("tr-new") << false << false;
        QTest::newRow("tr-stored") << false << true;
        QTest::newRow("en-new") << true << false;
        QTest::newRow("en-stored") << true << true;
    }
    void contractWindow()
    {
        QFETCH(bool, english);
        QFETCH(bool, stored);
        // The default locale is set before the database and windows are created, so everything
        // built afterwards formats for the row's language.
        QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Turkish, QLocale::Turkey));
        // For as long as the scope object lives, prompts go to this scripted object instead of
        // appearing on screen. The check at the end of the test requires that none was shown, so
        // an unexpected question from the window fails the row.
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        data::NewDatabaseOptions o;
        o.english = english;
        testing::TestDatabase db(o);
        // A tax rate of 20 makes the stored row's figures agree: 1600 total times 20% gives the
        // 320 tax, and 1600 plus 320 gives the 1920 grand total.
        db.exec("UPDATE Firma_Bilgisi SET Vergi_Orani=20, Para_Birimi='TL'");
        Startup s(db.folder() + "/MOTAVEK");
        TFormSozlesme& w = s.mainWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        db::Query& q = w.ADOQuerySozlesme;
        // Both kinds of row start a new record. The new rows leave it unposted, so their picture
        // shows an empty contract being entered.
        q.append();
        if (stored) {
            // The amounts fit together: Kira_Tutari 1250 plus Ek_Tutar 350 is Toplam 1600, and
            // Ek_Tutar is Ek1 150 plus Ek4 200.
            auto set = [&](const char* f, const QString& v) { q.fieldByName(f).setAsString(v); };
            set("TC_Kimlik_No", "12345678901");
            set("Ad", "Şükrü");
            set("Soyad", "Öztürk");
            set("Kir_Tel", "0532 123 45 67");
            set("Kir_Adres", "Çiçek Mah. Gül Sok. No:5\nFethiye / Muğla");
            set("Surucu_TC_Kimlik", "12345678901");
            set("Surucu_Ad_Soyad", "Şükrü Öztürk");
            set("Dogum_Yeri", "İzmir");
            q.fieldByName("Dogum_Tar").setAsDate(QDate(1980, 4, 23));
            set("Ehliyet_No", "A123456");
            set("Ehliyet_Ver_Yer", "Muğla");
            q.fieldByName("Ehliyet_Tar").setAsDate(QDate(2001, 6, 1));
            q.fieldByName("Ehliyet_Exp_Date").setAsDate(QDate(2031, 6, 1));
            set("Kefil_Ad_Soyad", "Ayşe Yıldız");
            set("Kefil_Tel", "0533 987 65 43");
            set("Cikis_Ist", "Dalaman Havalimanı");
            set("Donus_Ist", "Fethiye Ofis");
            set("Cikis_Km", "48250");
            set("Cikis_Ben", "1/2");
            set("Arac_Plaka", "48 ABC 123");
            set("Marka", "Renault");
            set("Tip", "Clio");
            set("Model", "2023");
            set("Renk", "Beyaz");
            set("Gunluk", "1250");
            set("Kira_Tutari", "1250");
            set("Ek_Tutar", "350");
            set("Toplam", "1600");
            set("Vergi", "320");
            set("Genel_Toplam", "1920");
            set("Sofor2_TC_Kimlik", "98765432109");
            set("Sofor2_Ad_Soyad", "Mehmet Çelik");
            set("Is_Adres", "Cumhuriyet Cd. 44\nBodrum");
            set("Pasaport_No", "U1234567");
            set("Aciklama", "Ön tamponda çizik var.\nBebek koltuğu teslim edildi.");
            set("Ek1", "150");
            set("Ek4", "200");
            // Posting writes the record, so the dialogs opened below work from a saved contract
            // rather than an edit in progress.
            q.post();
        }
        // The short wait lets queued layout and paint events run, so the grab shows the filled
        // window.
        QTest::qWait(50);
        const QString name = QStringLiteral("%1/contract-%2.png").arg(m_dir, QTest::currentDataTag());
        QVERIFY(w.grab().save(name));
        if (stored) {
            // These dialogs are built only for stored rows, because each one is handed the main
            // window whose current record they show.
            TFormEk_Bedeller extras(w);
            extras.show();
            QVERIFY(QTest::qWaitForWindowExposed(&extras));
            QVERIFY(extras.grab().save(QStringLiteral("%1/extras-%2.png").arg(m_dir, QTest::currentDataTag())));
            TFormSofor2 driver(w);
            TFormEv_Adresi address(w);
            TFormMemo notes(w);
            // The four out and return values are read from the current record when the dialog is
            // constructed. The stored script never sets these fields, so they hold whatever the
            // new record started with.
            TFormUzat extend(s.context(),
                             {q.fieldByName("Cikis_Tarihi").asDate(), q.fieldByName("Cikis_Saati").asTime(),
                              q.fieldByName("Donus_Tarihi").asDate(), q.fieldByName("Donus_Saati").asTime()},
                             &w);
            // Pairing each dialog with a file prefix lets one loop show and save all four, as in
            // driver2-tr-stored.png.
            const std::pair<QDialog*, const char*> sides[] = {
                {&driver, "driver2"}, {&address, "address"}, {&notes, "notes"}, {&extend, "extend"}};
            for (const auto& [dialog, name] : sides) {
                dialog->show();
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                QVERIFY(dialog->grab().save(QStringLiteral("%1/%2-%3.png").arg(m_dir, QLatin1String(name), QTest::currentDataTag())));
            }
        }
        // This runs after every picture is taken, so a prompt raised by any of the windows above
        // fails the row.
        QVERIFY(prompts.shown.isEmpty());
    }

    void searchWindows()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        testing::TestDatabase db;
        const char* names[][3] = {{"Şükrü", "Öztürk", "48 ABC 123"}, {"Ayşe", "Yıldız", "48 ABC 123"}, {"Mehmet", "Çelik", "48 KL 700"},
                                  {"İsmail", "Güneş", "34 ZT 55"}, {"Gülşen", "Çakır", "48 ABC 123"}, {"Ömer", "Aydın", "07 FE 901"}};
        const char* cars[][2] = {{"Renault", "Clio"}, {"Renault", "Clio"}, {"Toyota", "Corolla"}, {"Fiat", "Egea"}, {"Renault", "Clio"}, {"Dacia", "Duster"}};
        const char* dates[][3] = {{"2026-05-08", "2026-05-12", "Kirada"}, {"2026-05-11", "2026-05-16", "Rezervasyon"}, {"2026-05-09", "2026-05-10", "Döndü"},
                                  {"2026-05-10", "2026-05-14", "Kirada"}, {"2026-05-18", "2026-05-21", "Rezervasyon"}, {"2026-05-10", "2026-05-11", "Döndü"}};
        // Each contract uses the same eleven-digit number for the renter and the driver,
        // 10000000000 + i*7919; for i = 2 that is 10000015838. Model and times are fixed at 2024,
        // 09:30 and 18:00, and rows 0, 1 and 4 share the plate 48 ABC 123.
        for (int i = 0; i < 6; ++i)
            db.exec(QStringLiteral("INSERT INTO Sozlesme (TC_Kimlik_No, Ad, Soyad, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip, Model,"
                                   " Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Donus_Saati, Dondu) VALUES ('%1','%2','%3','%1','%2 %3','%4','%5','%6','2024','%7','09:30:00','%8','18:00:00','%9')")
                        .arg(QString::number(10000000000LL + i * 7919), QString::fromUtf8(names[i][0]), QString::fromUtf8(names[i][1]),
                             QString::fromUtf8(names[i][2]), QString::fromUtf8(cars[i][0]), QString::fromUtf8(cars[i][1]),
                             QLatin1String(dates[i][0]), QLatin1String(dates[i][1]), QString::fromUtf8(dates[i][2])));
        Startup s(db.folder() + "/MOTAVEK");
        TFormSozlesme& w = s.mainWindow();
        // Fixing the main window's clock at 10 May 2026, 10:00 keeps every date-dependent column
        // the same from run to run.
        w.clock = [] { return QDateTime(QDate(2026, 5, 10), QTime(10, 0)); };
        w.show();
        w.loadContract(1);
        // The QVERIFY inside the lambda returns only from the lambda. A failed save is still
        // recorded, and the next window is pictured anyway.
        auto save = [&](QWidget& d, const char* name) {
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QTest::qWait(30);
            QVERIFY(d.grab().save(QStringLiteral("%1/%2.png").arg(m_dir, QLatin1String(name))));
        };
        {
            TFormSozlesme_Ara f(s.context(), &w);
            f.show();
            f.CheckBox1->setChecked(false);
            f.BitBtn3->click();
            save(f, "search-contracts");
            // Three of the six contracts share 48 ABC 123, so the grouped picture shows one group
            // of three and three groups of one.
            f.dxDBGrid1->groupBy("Arac_Plaka");
            save(f, "search-contracts-grouped");
        }
        {
            TFormKiralayan f(s.context(), &w);
            save(f, "search-renters");
            // "i" typed in the first-name box finds İsmail.
            QTest::keyClicks(f.findChild<QLineEdit*>("Edit2"), QStringLiteral("i"));
            save(f, "search-renters-i");
        }
        {
            TFormKefil_Ara f(s.context(), &w);
            save(f, "search-drivers");
        }
        {
            TFormArac_Ara f(s.context(), &w);
            f.DateTimePicker1->setDate(QDate(2026, 5, 7));
            // The picker date and the contract period are both set before the plate text is typed
            // and the window is pictured.
            f.setContractPeriod(QDate(2026, 5, 10), QDate(2026, 5, 13));
            f.findChild<QLineEdit*>("Edit1")->setText("48 ABC");
            save(f, "search-vehicles");
        }
        {
            // 48 ABC 123 on 11 May: on rent by one contract and reserved by another.
            TFormKim_Kullaniyordu f(s.context(), &w);
            // The plate is typed in lower case and without spaces, unlike the stored 48 ABC 123.
            // On 11 May it covers Şükrü Öztürk's contract (8–12 May, on rent) and Ayşe Yıldız's
            // (11–16 May, reserved), but not Gülşen Çakır's, which starts on 18 May.
            f.plateBox->setText("48abc123");
            f.dayBox->setDate(QDate(2026, 5, 11));
            f.show();
            // The holders are listed explicitly after the plate and day are set and the window is
            // shown; setting the boxes alone is not relied on to fill the list.
            f.listHolders();
            save(f, "who-had-it");
        }
        {
            TFormAksesuarlar f(w);
            save(f, "accessories");
        }
    }

    // The company details and the contract articles, and the picture dialog beside them.
    void companyWindows_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("tr") << false;
        QTest::newRow("en") << true;
    }
    void companyWindows()
    {
        QFETCH(bool, english);
        // Turkish names carry no suffix here (company.png, articles.png), unlike printWindows,
        // which adds -tr.
        const QString tag = english ? "-en" : "";
        // The path is copied into a local so the timer lambda below can capture it by reference
        // alongside the temporary folder.
        const QString dir = m_dir;
        // The folder holds the same logo under two names that differ in letter case, plus a text
        // file. The file dialog therefore lists pictures next to a non-picture.
        QTemporaryDir pictures;
        // The logo is drawn in code, a red circle and bold text on white, so the picture dialog
        // and the company window have an image to show.
        QImage logo(360, 120, QImage::Format_RGB32);
        logo.fill(Qt::white);
        {
            QPainter p(&logo);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(200, 30, 40));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRect(10, 10, 100, 100));
            p.setPen(QColor(30, 30, 90));
            QFont font("DejaVu Sans", 30, QFont::Bold);
            p.setFont(font);
            p.drawText(QRect(120, 0, 240, 120), Qt::AlignVCenter | Qt::AlignLeft, "EGE OTO");
        }
        writeFile(pictures.filePath("logo.jpg"), encoded(logo, "JPEG"));
        writeFile(pictures.filePath("ESKI_LOGO.JPG"), encoded(logo, "JPEG"));
        writeFile(pictures.filePath("notlar.txt"), "-");
        // The timer is queued in both rows, but only the Turkish row opens a dialog. With a zero
        // delay it fires at the next event processing; in the Turkish row that is inside the modal
        // dialog choosePicture opens, and in the English row the lambda must return without doing
        // anything.
        QTimer::singleShot(0, [&] {
            if (english)
                return;
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            d->setDirectory(pictures.path());
            // The wait gives the directory listing time to fill before the view's first row is
            // selected.
            QTest::qWait(300);
            // The clerk moves through the list: the picture under the cursor shows beside it.
            if (auto* view = d->findChild<QAbstractItemView*>("treeView")) {
                view->setFocus();
                // Making row 0 current and then pressing Down leaves the second entry of the
                // listing under the cursor when the picture is taken.
                view->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()));
                QTest::keyClick(view, Qt::Key_Down);
            }
            QTest::qWait(100);
            d->grab().save(dir + "/picture-dialog.png");
            // Rejecting the dialog ends its modal loop, so choosePicture returns. The empty result
            // is what the verification after the timer expects.
            d->reject();
        });
        if (!english)
            QVERIFY(TFormFirma_Bilgisi::choosePicture(nullptr).isEmpty());
        data::NewDatabaseOptions options;
        options.english = english;
        ContractWindow cw(options);
        TFormFirma_Bilgisi f(cw.context(), &cw.w());
        showActive(f);
        // A line edit has its text selected first, so typing replaces the text already in it.
        // Other widgets, such as the memo, get no selection, and the text goes in at the cursor.
        auto type = [](QWidget* w, const QString& text) {
            w->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->selectAll();
            testing::typeText(w, text);
        };
        type(f.DBEdit1, "Ege Oto Kiralama Ltd. Şti.");
        type(f.DBEdit2, "0252 614 00 00");
        type(f.DBEdit3, "bilgi@egeoto.com.tr");
        type(f.DBEdit4, "www.egeoto.com.tr");
        type(f.DBEdit5, "Gülşen Çakır");
        type(f.DBMemo1, "Çarşı Mah. Atatürk Cd. No:12");
        type(f.DBEdit6, "Fethiye");
        type(f.DBEdit7, "1234567890");
        // The picture chooser is replaced by a function that returns the logo's path at once, so
        // the click that follows loads the logo without showing any dialog.
        f.OpenPictureDialog1 = [&](QWidget*) { return pictures.filePath("logo.jpg"); };
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        f.DBEdit1->setFocus();
        QVERIFY(f.grab().save(dir + "/company" + tag + ".png"));
        f.close();
        {
            // As a new database's first start opens it.
            ContractWindow fresh(options);
            // Clearing the tax rate leaves the company details incomplete, as on a first start.
            // That is the state in which explainMissingDetails is called before the window is
            // shown.
            fresh.db.exec("UPDATE Firma_Bilgisi SET Vergi_Orani=NULL");
            fresh.startup->dataModule().ADOQueryFirma_.close();
            TFormFirma_Bilgisi first(fresh.context(), &fresh.w());
            first.explainMissingDetails();
            showActive(first);
            QVERIFY(first.grab().save(dir + "/company-first-start" + tag + ".png"));
        }

        TFormSozlesme_Madde m(cw.context(), &cw.w());
        showActive(m);
        // After the typed articles, a third article is started on a new line. Ctrl+U is pressed
        // just before and just after its sentence, so the toggle covers only that sentence.
        typeArticles(&m);
        QTest::keyClick(m.DBRichEdit1, Qt::Key_Return);
        testing::typeText(m.DBRichEdit1, "Madde 3: ");
        QTest::keyClick(m.DBRichEdit1, Qt::Key_U, Qt::ControlModifier);
        testing::typeText(m.DBRichEdit1, "Hasar durumunda kiracı sorumludur.");
        QTest::keyClick(m.DBRichEdit1, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClick(m.DBRichEdit1, Qt::Key_E, Qt::ControlModifier);
        // find returns a cursor that selects the first occurrence, so the picture shows that word
        // selected in the editor.
        QTextCursor c = m.DBRichEdit1->document()->find("Kalın");
        m.DBRichEdit1->setTextCursor(c);
        QVERIFY(m.grab().save(dir + "/articles" + tag + ".png"));
        m.close();
    }

    void printWindows_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("tr") << false;
        QTest::newRow("en") << true;
    }

    // The print window, the preview, the designer and the program's save dialog.
    void printWindows()
    {
        QFETCH(bool, english);
        const QString dir = m_dir;
        // Both languages get a suffix here, giving names such as preview-tr.png and
        // preview-en.png.
        const QString tag = english ? QStringLiteral("-en") : QStringLiteral("-tr");
        // Qt's own words in Turkish, as the program has them for a Turkish database.
        QTranslator qt;
        // The Turkish translation is installed only when it can be loaded from Qt's translations
        // folder. Otherwise Qt's own words stay in English.
        if (!english && qt.load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt);
        // The guard removes the translator when the function returns. removeTranslator is also
        // harmless in the English row, where nothing was installed.
        auto removeQt = qScopeGuard([&] { QCoreApplication::removeTranslator(&qt); });
        data::NewDatabaseOptions options;
        options.english = english;
        ContractWindow cw(options, companySql());
        copyLayouts(cw.db.folder());
        storeFullContract(cw); // typed as a Turkish desk types it
        // The row's locale is set only after the contract is stored. The second guard puts Turkish
        // back on return, so the next test starts from the same default.
        QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Turkish, QLocale::Turkey));
        auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); });
        // Each hook is assigned before the window that opens through it. The preview is sized to a
        // fixed 1100 by 850 so that pictures from different runs can be compared.
        cw.w().printing().showPreview = [&](report::PreviewWindow& w) {
            w.resize(1100, 850);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTest::qWait(50);
            QVERIFY(w.grab().save(dir + QStringLiteral("/preview") + tag + QStringLiteral(".png")));
        };
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) {
            // Unlike the other grabs, this save is not verified. The click after it is what leads
            // on to the preview.
            f.grab().save(dir + QStringLiteral("/print-window") + tag + QStringLiteral(".png"));
            QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
        });
        cw.w().printing().showDesigner = [&](report::DesignerWindow& d) {
            d.resize(1400, 900);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // The renter's name in the first master band, with its properties beside the page.
            for (const report::Band& band : d.reportTemplate().bands())
                for (const report::ReportObject& o : band.objects)
                    if (band.type == report::BandType::Master && o.text.contains(QStringLiteral("[Sozlesme.Ad]"))
                        && d.view()->selection().isEmpty()) {
                        d.view()->setCurrentBand(band.id);
                        d.view()->setSelection({o.id});
                    }
            d.view()->setZoom(1.0);
            QTest::qWait(50);
            QVERIFY(d.grab().save(dir + QStringLiteral("/designer") + tag + QStringLiteral(".png")));
            // Clearing the selection gives the second picture the band's own properties instead of
            // the object's.
            d.view()->setSelection({});
            QVERIFY(d.grab().save(dir + QStringLiteral("/designer-band") + tag + QStringLiteral(".png")));
            // The program's own save dialog, as Save as opens it.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                QTest::qWait(200);
                dialog->grab().save(dir + QStringLiteral("/file-dialog") + tag + QStringLiteral(".png"));
                dialog->reject();
            });
            QVERIFY(!d.saveAs());
        };
        // The designer hook has to be in place before this click, which is what brings the
        // designer up.
        withPrintWindow(cw, [&](TFormSoz_Yazdir& f) { QTest::mouseClick(f.BitBtn12, Qt::LeftButton); });
    }

    void fleetBoard_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("tr") << false;
        QTest::newRow("en") << true;
    }
    // Twelve vehicles over two weeks and a month: overlapping, late, reserved and returned
    // contracts, today's outs and returns; and the board's first PDF page.
    void fleetBoard()
    {
        QFETCH(bool, english);
        QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Turkish, QLocale::Turkey));
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        data::NewDatabaseOptions o;
        o.english = english;
        testing::TestDatabase db(o);
        // The Dondu column stores the state word in the database's language, so each row's word is
        // chosen from these three.
        const QString onRent = english ? QStringLiteral("On rent") : QStringLiteral("Kirada");
        const QString reserved = english ? QStringLiteral("Reserved") : QStringLiteral("Rezervasyon");
        const QString returned = english ? QStringLiteral("Returned") : QStringLiteral("Döndü");
        struct Row {
            const char* plate;
            const char* make;
            const char* type;
            const char* driver;
            int outDay; // from 11 May
            int days;
            int state; // 0 on rent, 1 reserved, 2 returned
        };
        // Base 11 May gives, for example, Şükrü Öztürk 8–14 May, overlapping Gülşen Çakır's 12–14
        // May on the same car. Mehmet Çelik was due back on 9 May and İpek Öz on 10 May, yet both
        // are still on rent. İsmail Güneş goes out today, Zeynep Ak returns today, and Ömer
        // Aydın's 29 April–2 May contract is returned.
        const Row rows[] = {
            {"34 ABC 123", "Renault", "Clio", "Şükrü Öztürk", -3, 6, 0},      {"34 ABC 123", "Renault", "Clio", "Ayşe Yıldız", 4, 3, 1},
            {"34 ABC 123", "Renault", "Clio", "Gülşen Çakır", 1, 2, 1},       {"06 ÇAY 44", "Fiat", "Egea", "Mehmet Çelik", -6, 4, 0},
            {"06 ÇAY 44", "Fiat", "Egea", "Ömer Aydın", -12, 3, 2},          {"35 İZ 900", "Toyota", "Corolla", "İsmail Güneş", 0, 5, 1},
            {"07 FE 901", "Dacia", "Duster", "Zeynep Ak", -2, 2, 0},          {"07 FE 901", "Dacia", "Duster", "Can Er", 6, 8, 1},
            {"48 KL 700", "Toyota", "Yaris", "Deniz Su", -20, 4, 2},          {"16 BUR 16", "Hyundai", "i20", "Oya Ün", -1, 9, 0},
            {"01 ADA 01", "Ford", "Focus", "Efe Ak", 9, 4, 1},                {"33 MER 33", "Opel", "Corsa", "Gül Tan", -4, 3, 2},
            {"33 MER 33", "Opel", "Corsa", "Ali Kaya", 2, 10, 1},             {"42 KON 42", "Peugeot", "301", "İpek Öz", -9, 8, 0},
            {"61 TRB 61", "Renault", "Megane", "Selin Er", 12, 7, 1},         {"27 GAZ 27", "Citroën", "C-Elysée", "Murat Şen", -5, 16, 0},
        };
        const QDate base(2026, 5, 11);
        int n = 0;
        for (const Row& r : rows) {
            ++n;
            const QString state = r.state == 0 ? onRent : r.state == 1 ? reserved : returned;
            // n counts from 1. The phone is 0532 followed by 1000000 + n*7919, the out hour is 8 +
            // n%9 and the return hour is 9 + n%8; for n = 1 that gives 0532 1007919, out at 9 and
            // back at 10. The first arg call fills %1 to %9, and the second fills the remaining
            // %10 with the state.
            db.exec(QStringLiteral("INSERT INTO Sozlesme (Ad, Soyad, Kir_Tel, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip, Cikis_Tarihi,"
                                   " Cikis_Saati, Donus_Tarihi, Donus_Saati, Dondu) VALUES ('%1', '', '0532 %2', '%1', '%3', '%4', '%5',"
                                   " '%6', '%7:00:00', '%8', '%9:00:00', '%10')")
                        .arg(QString::fromUtf8(r.driver), QString::number(1000000 + n * 7919), QString::fromUtf8(r.plate),
                             QString::fromUtf8(r.make), QString::fromUtf8(r.type),
                             base.addDays(r.outDay).toString(Qt::ISODate), QString::number(8 + n % 9),
                             base.addDays(r.outDay + r.days).toString(Qt::ISODate), QString::number(9 + n % 8))
                        .arg(state));
        }
        // Two more vehicles with nothing in these weeks.
        db.exec(QStringLiteral("INSERT INTO Sozlesme (Ad, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip, Cikis_Tarihi, Donus_Tarihi, Dondu)"
                               " VALUES ('Nur', 'Nur Ay', '09 AYD 09', 'Kia', 'Rio', '2026-01-02', '2026-01-05', '%1'),"
                               " ('Tan', 'Tan Ay', '55 SAM 55', 'Nissan', 'Micra', '2026-02-02', '2026-02-05', '%1')")
                    .arg(returned));
        Startup s(db.folder() + "/MOTAVEK");
        // The clock is set on the shared context rather than on a window, and it matches base, so
        // today on the board is 11 May.
        s.context().clock = [] { return QDateTime(QDate(2026, 5, 11), QTime(10, 0)); };
        TFormFilo_Tahtasi f(s.context(), &s.mainWindow());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::keyClick(f.board, Qt::Key_Down);
        QTest::keyClick(f.board, Qt::Key_Right);
        QTest::qWait(30);
        const QString tag = QTest::currentDataTag();
        QVERIFY(f.grab().save(QStringLiteral("%1/board-%2.png").arg(m_dir, tag)));
        // The second period entry is chosen; its picture is saved as board-month.
        f.ComboBoxDonem->setCurrentIndex(1);
        QTest::qWait(30);
        QVERIFY(f.grab().save(QStringLiteral("%1/board-month-%2.png").arg(m_dir, tag)));
        QPdfWriter pdf(QStringLiteral("%1/board-%2.pdf").arg(m_dir, tag));
        // At 96 dots per inch, one unit on the writer is about the size of a pixel at common
        // screen density.
        pdf.setResolution(96);
        f.paintPages(pdf);
    }
};

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted. Anything else prints the usage line
    // and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: motavek-screens FOLDER\n");
        return 2;
    }
    // The folder is made absolute once, here, so every saved path refers to the same place.
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Offscreen unless asked otherwise, and a home of its own: the program puts a shortcut on
    // the desktop when it starts, and that desktop must not be the user's.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The temporary home is removed when main returns, taking any desktop shortcut or settings the
    // program wrote with it.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    // The environment is changed before QApplication is constructed, because the platform plugin
    // is chosen during construction.
    QApplication app(argc, argv);
    TestScreens screens(dir);
    // Only the program name is passed on to QTest. Given the folder argument, QTest would read it
    // as the name of a test function to run.
    char* args[] = {argv[0]};
    return QTest::qExec(&screens, 1, args);
}

#include "screens.moc"
