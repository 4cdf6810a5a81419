// Language lookups and window translation.
#include "support/TestSupport.h"

#include "controls/FormTranslation.h"
#include "data/DataModule.h"
#include "db/DbError.h"
#include "i18n/Language.h"
#include "i18n/Translatable.h"
#include "i18n/Translator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using testing::TestDatabase;

namespace {

// Implements Translatable, so that Form_Cevir hands its captions to the lookup instead of
// translating the grid's own child widgets.
class FakeGrid : public QWidget, public i18n::Translatable {
public:
    using QWidget::QWidget;
    // The captions are keys before translation and texts after it.
    QStringList captions{"Ad", "Plaka"};
    QLabel* inner = new QLabel("Kaydet", this); // part of the grid, not the window's
    void translateCaptions(const std::function<QString(const QString&)>& lookup) override
    {
        for (QString& c : captions)
            c = lookup(c);
    }
};

} // namespace

class TestTranslator : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // m_dm is declared after m_db and m_tr after m_dm, so on destruction the translator goes
    // before the module whose query it holds, and the module before the database.
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<i18n::Translator> m_tr;

    // The translator and module are dropped before the database is replaced, so neither is left
    // holding the old database's query.
    void start(const data::NewDatabaseOptions& options = {})
    {
        m_tr.reset();
        m_dm.reset();
        m_db = std::make_unique<TestDatabase>(options);
        m_dm = std::make_unique<TDataModule1>(m_db->folder() + "/MOTAVEK");
        // DataModuleCreate must run before the Translator is given ADOQueryLanguage.
        m_dm->DataModuleCreate();
        m_tr = std::make_unique<i18n::Translator>(m_dm->ADOQueryLanguage);
    }

private slots:
    // `setup` is SQL run on the fresh database before the lookup. An empty `setup` uses the
    // shipped rows as they are.
    void lookups_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("shipped row") << "" << "Kaydet" << "Kaydet";
        QTest::newRow("Turkish letters") << "" << "Dondu" << "Döndü";
        QTest::newRow("no row shows the key") << "" << "Boyle_Bir_Anahtar_Yok" << "Boyle_Bir_Anahtar_Yok";
        QTest::newRow("key with blank and Turkish letters") << "" << "Boş Sözleşme" << "Boş Sözleşme";
        // Matching ignores ASCII case, so the row keyed 'kaydet' serves "Kaydet", and its third
        // column is the text shown.
        QTest::newRow("row in lower case") << "DELETE FROM Language_Tbl; INSERT INTO Language_Tbl VALUES ('kaydet','Save','Sakla')"
                                           << "Kaydet" << "Sakla";
        // A NULL text gives an empty caption, not the key.
        QTest::newRow("empty text blanks the caption") << "UPDATE Language_Tbl SET Language=NULL WHERE Degisken='Sil'" << "Sil" << "";
        // Case folding does not join Ş and ş here, so "şube" finds no row and shows itself.
        QTest::newRow("a key in another case of a Turkish letter is another key")
            << "INSERT INTO Language_Tbl VALUES ('Şube','x','Branch')" << "şube" << "şube";
        // The doubled apostrophe is SQL's escape, and the stored key is Ofis'in.
        QTest::newRow("apostrophe in a key") << "INSERT INTO Language_Tbl VALUES ('Ofis''in','x','Ofisin')" << "Ofis'in" << "Ofisin";
    }
    // The same key must give the same text three ways: by a direct lookup, inside a Pass, and from
    // a reading seeded as at start-up.
    void lookups()
    {
        QFETCH(QString, setup);
        QFETCH(QString, key);
        QFETCH(QString, text);
        start();
        if (!setup.isEmpty())
            m_db->exec(setup);
        QCOMPARE(m_tr->Ceviri_Bul(key), text);
        {
            const i18n::Translator::Pass pass(*m_tr); // the same from one reading of the whole table
            QCOMPARE(m_tr->Ceviri_Bul(key), text);
        }
        // And from the rows as the start-up reads them on the database's thread.
        m_tr->seed(i18n::Translator::readingOf(i18n::readRows(m_dm->ADOQueryLanguage)));
        const i18n::Translator::Pass seeded(*m_tr);
        QCOMPARE(m_tr->Ceviri_Bul(key), text);
    }

    // The start-up's reading, made by the upgrade, holds the keys the upgrade added and serves
    // the first window only; the next reads the table again.
    void theReadingAtStartServesTheFirstWindowOnly()
    {
        TestDatabase db;
        // The Tamam row is deleted, so its presence in the reading shows that the upgrade in
        // DataModuleCreate added it back.
        db.exec("DELETE FROM Language_Tbl WHERE Degisken='Tamam'");
        TDataModule1 dm(db.folder() + "/MOTAVEK");
        dm.DataModuleCreate();
        std::optional<i18n::Translator::Reading> reading = dm.takeLanguageReading();
        QVERIFY(reading);
        QVERIFY(!dm.takeLanguageReading()); // taken once
        QVERIFY(!reading->english);
        // byKey is keyed in lowercase, and it holds the shipped Turkish text for Tamam.
        QCOMPARE(reading->byKey.value("tamam"), i18n::shippedText("Tamam")->turkish);

        i18n::Translator tr(dm.ADOQueryLanguage);
        tr.seed(std::move(*reading));
        // The change is made after seeding. The first window is translated from the seeded reading
        // and keeps "Kaydet"; the second reads the table and gets "Sakla".
        db.exec("UPDATE Language_Tbl SET Language='Sakla' WHERE Degisken='Kaydet'");
        QWidget first, second;
        first.setWindowTitle("Kaydet");
        second.setWindowTitle("Kaydet");
        ui::Form_Cevir(tr, &first);
        ui::Form_Cevir(tr, &second);
        QCOMPARE(first.windowTitle(), QStringLiteral("Kaydet"));
        QCOMPARE(second.windowTitle(), QStringLiteral("Sakla"));

        // The language it was read in is used once too; then the table decides.
        tr.seed({{}, true});
        // A seeded reading marked English answers true once; the next call goes by the table.
        QVERIFY(tr.useOfficeLanguage());
        QVERIFY(!tr.useOfficeLanguage());
    }

    // A table without its key or text column is not read ahead: the window's own reading fails
    // and says so, as it always has.
    void noReadingAtStartOfATableWithoutItsColumns()
    {
        TestDatabase db;
        // With the text column gone, DataModuleCreate must not produce a start-up reading.
        db.exec("ALTER TABLE Language_Tbl DROP COLUMN Language");
        TDataModule1 dm(db.folder() + "/MOTAVEK");
        dm.DataModuleCreate();
        QVERIFY(!dm.takeLanguageReading());
    }

    // A window's translation reads the table once: a change made meanwhile shows from the next.
    void aPassReadsTheTableOnce()
    {
        start();
        {
            const i18n::Translator::Pass pass(*m_tr);
            QCOMPARE(m_tr->Ceviri_Bul("Kaydet"), QStringLiteral("Kaydet"));
            // The change is made while the pass is open, so lookups in it keep serving the reading
            // taken at its start.
            m_db->exec("UPDATE Language_Tbl SET Language='Sakla' WHERE Degisken='Kaydet'");
            const i18n::Translator::Pass inner(*m_tr); // nested: still the same reading
            QCOMPARE(m_tr->Ceviri_Bul("Kaydet"), QStringLiteral("Kaydet"));
        }
        // Once both passes have ended, a new lookup reads the table again and sees the change.
        QCOMPARE(m_tr->Ceviri_Bul("Kaydet"), QStringLiteral("Sakla"));
        const i18n::Translator::Pass next(*m_tr);
        // "KAYDET" matches the Kaydet row regardless of case.
        QCOMPARE(m_tr->Ceviri_Bul("KAYDET"), QStringLiteral("Sakla"));
    }

    void formCevirTranslatesTheCaptionKindsAndNothingElse()
    {
        start({true, true, true}); // English texts
        QWidget w;
        w.setWindowTitle("MOTAVEK");
        auto* layout = new QVBoxLayout(&w);
        auto* label = new QLabel("Kiralayan", &w);
        auto* push = new QPushButton("Kaydet", &w);
        auto* check = new QCheckBox("Tarih", &w);
        auto* radio = new QRadioButton("Sil", &w);
        auto* tool = new QToolButton(&w);
        tool->setText("Kapat");
        auto* group = new QGroupBox("Kiralayan", &w);
        auto* inGroup = new QLabel("Plaka", group);
        auto* radioGroup = new QGroupBox("Durum", &w);
        // Marked as a radio group, this box's title is translated, unlike the plain group box
        // above.
        radioGroup->setProperty("radioGroup", true);
        auto* tabs = new QTabWidget(&w);
        tabs->addTab(new QWidget, "Ekipmanlar");
        auto* menu = new QMenu("Islemler", &w);
        QAction* action = menu->addAction("Yeni");
        auto* edit = new QLineEdit("Kaydet", &w);
        auto* combo = new QComboBox(&w);
        combo->addItems({"Kirada", "Dondu"});
        auto* grid = new FakeGrid(&w);
        auto* composite = new QWidget(&w);
        // Marked as composite, this widget's children keep their captions.
        composite->setProperty("composite", true);
        auto* compositeLabel = new QLabel("Kaydet", composite);
        // A child that is its own top-level window is left for its own translation.
        auto* other = new QWidget(&w, Qt::Window);
        other->setWindowTitle("Kaydet");
        auto* otherLabel = new QLabel("Kaydet", other);
        for (QWidget* c : std::initializer_list<QWidget*>{label, push, check, radio, tool, group, radioGroup, tabs, edit, combo, grid})
            layout->addWidget(c);

        ui::Form_Cevir(*m_tr, &w);

        // The title "MOTAVEK" is expected to become this fuller English title.
        QCOMPARE(w.windowTitle(), QStringLiteral("MOTAVEK — Rental Contract"));
        QCOMPARE(label->text(), QStringLiteral("Renter"));
        QCOMPARE(push->text(), QStringLiteral("Save"));
        QCOMPARE(check->text(), QStringLiteral("Date"));
        QCOMPARE(radio->text(), QStringLiteral("Delete"));
        QCOMPARE(tool->text(), QStringLiteral("Close"));
        QCOMPARE(group->title(), QStringLiteral("Kiralayan")); // group boxes are frames
        QCOMPARE(inGroup->text(), QStringLiteral("Plate"));     // but their labels are the window's
        QCOMPARE(radioGroup->title(), QStringLiteral("Status"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Accessories"));
        QCOMPARE(menu->title(), QStringLiteral("Actions"));
        QCOMPARE(action->text(), QStringLiteral("New"));
        QCOMPARE(edit->text(), QStringLiteral("Kaydet"));       // edit fields are data, not captions
        QCOMPARE(combo->itemText(0), QStringLiteral("Kirada")); // list items are refilled in code
        // The grid's captions go through its translateCaptions, so "Ad" becomes "First name",
        // while its inner label below stays untouched.
        QCOMPARE(grid->captions, (QStringList{"First name", "Plate"}));
        QCOMPARE(grid->inner->text(), QStringLiteral("Kaydet"));
        QCOMPARE(compositeLabel->text(), QStringLiteral("Kaydet"));
        QCOMPARE(other->windowTitle(), QStringLiteral("Kaydet"));
        QCOMPARE(otherLabel->text(), QStringLiteral("Kaydet"));

        // The message texts were refreshed on the way.
        QCOMPARE(m_tr->texts().Kirada, QStringLiteral("On rent"));
        // The translation also refilled the shared message texts the translator keeps.
        QCOMPARE(m_tr->texts().Delete_Baslik.isEmpty(), false);
    }

    void withoutTranslationsEveryKeyShowsItself()
    {
        // With these options, no texts are expected, so every caption and message text equals its
        // key.
        start({false, false, true});
        QWidget w;
        w.setWindowTitle("MOTAVEK");
        auto* label = new QLabel("TC_Kimlik_No", &w);
        ui::Form_Cevir(*m_tr, &w);
        QCOMPARE(w.windowTitle(), QStringLiteral("MOTAVEK"));
        QCOMPARE(label->text(), QStringLiteral("TC_Kimlik_No"));
        const auto& t = m_tr->texts();
        QCOMPARE((QStringList{t.Kirada, t.Rezervasyon, t.Dondu, t.Gunluk, t.Sabit, t.Sigorta, t.Araba_Eksik}),
                 (QStringList{"Kirada", "Rezervasyon", "Dondu", "Gunluk", "Sabit", "Sigorta", "Araba_Eksik"}));
    }

    void aChangedTableShowsInTheNextWindow()
    {
        start();
        QWidget first;
        first.setWindowTitle("Kaydet");
        ui::Form_Cevir(*m_tr, &first);
        // The second update shows that the next window's translation also refreshes the message
        // texts.
        m_db->exec("UPDATE Language_Tbl SET Language='Sakla' WHERE Degisken='Kaydet';"
                   "UPDATE Language_Tbl SET Language='Kirada!' WHERE Degisken='Kirada'");
        QWidget second;
        second.setWindowTitle("Kaydet");
        ui::Form_Cevir(*m_tr, &second);
        QCOMPARE(first.windowTitle(), QStringLiteral("Kaydet"));
        QCOMPARE(second.windowTitle(), QStringLiteral("Sakla"));
        QCOMPARE(m_tr->texts().Kirada, QStringLiteral("Kirada!"));
    }

    void aFailingLookupEndsThePass()
    {
        start();
        m_db->exec("ALTER TABLE Language_Tbl DROP COLUMN Language");
        QWidget w;
        w.setWindowTitle("MOTAVEK");
        auto* label = new QLabel("Kaydet", &w);
        // With the text column dropped, the lookup throws a DbError out of Form_Cevir.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ui::Form_Cevir(*m_tr, &w));
        // The title and the label keep their keys, so nothing was changed before the pass ended.
        QCOMPARE(w.windowTitle(), QStringLiteral("MOTAVEK"));
        QCOMPARE(label->text(), QStringLiteral("Kaydet"));
    }
};

// Widgets need a full QApplication, so this test uses QTEST_MAIN rather than the GUI-less main.
QTEST_MAIN(TestTranslator)
#include "tst_translator.moc"
