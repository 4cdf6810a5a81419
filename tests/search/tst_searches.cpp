// The four search windows with the keyboard and the mouse, against real database files.
#include "contract/ContractWindow.h"

#include "controls/DateEdit.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/Planner.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kiralayan_Ara.h"
#include "search/PrefixList.h"
#include "search/Sozlesme_Ara.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

using testing::ContractWindow;

namespace {

const char* kContracts =
    "INSERT INTO Sozlesme (Kimlik, TC_Kimlik_No, Ad, Soyad, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip,"
    " Cikis_Tarihi, Donus_Tarihi, Dondu) VALUES"
    "(1, '12300000001', 'Şahin', 'Ince', '12300000001', 'Şahin Ince', '48 AA 100', 'Fiat', 'Egea', '2026-05-01', '2026-05-04', 'Döndü'),"
    "(2, '12300000002', 'Ali', 'İnce', '55500000001', 'Veli Kaya', '48 AA 100', 'Fiat', 'Egea', '2026-05-09', '2026-05-12', 'Kirada'),"
    "(3, '45600000001', 'Sean', 'O''Neil', '45600000001', 'Sean O''Neil', '48 BB 200', 'Renault', 'Clio', '2026-05-10', '2026-05-20', 'Rezervasyon'),"
    "(4, '12300000001', 'ŞAHİN', 'Ince', '12300000001', 'Şahin Ince', '48 AA 100', 'Fiat', 'Doblo', '2026-05-11', '2026-05-13', 'Kirada'),"
    "(5, '78900000001', 'Zeynep', 'Ak', '78900000001', 'Zeynep Ak', '06 CC 300', 'Toyota', 'Corolla', '2026-04-20', '2026-05-30', 'Kirada'),"
    "(6, '98700000001', 'x'' OR ''1''=''1', 'Hacker', '98700000001', '100%_Ali', '34 DD 400', 'Opel', 'Astra', '2026-06-01', '2026-06-02', 'Kirada')";

template <typename F>
void whenShown(F f)
{
    testing::whenModalShown(f);
}

QStringList column(db::Query& q, const char* field)
{
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.valueAt(r, q.fieldIndex(field)).toString();
    return out;
}

} // namespace

class TestSearches : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void prefixSearches_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed"); // the searched column, in order
        QTest::newRow("digits") << "TC_Kimlik_No" << "123" << QStringList{"12300000001", "12300000001", "12300000002"};
        QTest::newRow("şa finds Şahin and ŞAHİN") << "Ad" << "şa" << QStringList{"ŞAHİN", "Şahin"};
        QTest::newRow("i finds İnce and Ince") << "Soyad" << "i" << QStringList{"Ince", "Ince", "İnce"};
        QTest::newRow("apostrophe is a character") << "Soyad" << "o'n" << QStringList{"O'Neil"};
        QTest::newRow("hostile text finds only itself") << "Ad" << "x' OR '1'='1" << QStringList{"x' OR '1'='1"};
        QTest::newRow("underscore is a wildcard") << "Ad" << "_l" << QStringList{"Ali"};
        QTest::newRow("percent is a wildcard") << "Soyad" << "%e" << QStringList{"Hacker", "Ince", "Ince", "İnce", "O'Neil"};
        QTest::newRow("empty text lists all, sorted") << "Soyad" << "" << QStringList{"Ak", "Hacker", "Ince", "Ince", "İnce", "O'Neil"};
        QTest::newRow("nothing") << "Ad" << "Zz" << QStringList{};
    }
    void prefixSearches()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        testing::TestDatabase db;
        db.exec(kContracts);
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        db::Query q(c, "ADOQueryKiralayan");
        search::openPrefixList(q, {"TC_Kimlik_No", "Ad", "Soyad"}, column, text);
        QCOMPARE(column == "Ad" ? ::column(q, "Ad") : column == "Soyad" ? ::column(q, "Soyad") : ::column(q, "TC_Kimlik_No"),
                 listed);
        QCOMPARE(db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 6); // nothing lost
    }

    void prefixSearchesUseTheIndexes()
    {
        testing::TestDatabase db;
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        db::Query q(c, "q");
        for (const auto& [columns, col] : std::initializer_list<std::pair<QStringList, QString>>{
                 {{"TC_Kimlik_No", "Ad", "Soyad"}, "Ad"}, {{"Arac_Plaka", "Marka", "Tip"}, "Marka"},
                 {{"Surucu_TC_Kimlik", "Surucu_Ad_Soyad"}, "Surucu_Ad_Soyad"}}) {
            search::openPrefixList(q, columns, col, "ab");
            db::Query plan(c, "plan");
            plan.setSql("EXPLAIN QUERY PLAN " + q.sql());
            for (const QString& p : {"lo0", "hi0", "p"})
                plan.setParam(p, q.param(p));
            plan.open();
            QString text;
            for (plan.first(); !plan.eof(); plan.next())
                text += plan.fieldByName("detail").asString() + '\n';
            QVERIFY2(text.contains("COVERING INDEX") && text.contains(col + ">?"), qPrintable(text));
        }
    }

    void renterSearchPutsTheChosenRenterOnANewContract()
    {
        ContractWindow cw({}, kContracts);
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormKiralayan*>(w);
            QVERIFY(f);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit1"));
            QCOMPARE(f->ADOQueryKiralayan.recordCount(), 6); // one row per distinct renter, a name typed two ways twice
            testing::typeText(QApplication::focusWidget(), "456");
            QCOMPARE(f->ADOQueryKiralayan.recordCount(), 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), f->dxDBGrid1->tableView());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(cw.w().BitBtn1, Qt::Key_Tab); // any focus in the window
        cw.w().DBEdit1->setFocus();
        QTest::keyClick(cw.w().DBEdit1, Qt::Key_F4);
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        QCOMPARE(cw.q().fieldByName("TC_Kimlik_No").asString(), QStringLiteral("45600000001"));
        QCOMPARE(cw.q().fieldByName("Soyad").asString(), QStringLiteral("O'Neil")); // the fill-in followed
        QCOMPARE(cw.q().fieldByName("Dondu").asString(), QStringLiteral("Kirada"));  // a new contract's defaults
        QCOMPARE(cw.w().fillIn.Doldurma_Modu, QStringLiteral("HAYIR"));
    }

    void okOnAnEmptyListAndCancelChangeNothing_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("renter") << 0;
        QTest::newRow("driver") << 1;
        QTest::newRow("vehicle") << 2;
    }
    void okOnAnEmptyListAndCancelChangeNothing()
    {
        QFETCH(int, which);
        ContractWindow cw({}, kContracts);
        cw.w().loadContract(2);
        for (const bool ok : {true, false}) {
            whenShown([&, ok](QDialog* w) {
                auto* box = w->findChild<QLineEdit*>("Edit1");
                testing::typeText(box, "no such thing");
                QTest::keyClick(box, ok ? Qt::Key_Return : Qt::Key_Escape);
            });
            QToolButton* button = which == 0 ? cw.w().SpeedButton2 : which == 1 ? cw.w().SpeedButton4 : cw.w().SpeedButton1;
            button->click();
            QCOMPARE(cw.q().state(), db::Query::State::Browse);
            QCOMPARE(cw.q().fieldByName("TC_Kimlik_No").asString(), QStringLiteral("12300000002"));
            QCOMPARE(cw.q().fieldByName("Surucu_TC_Kimlik").asString(), QStringLiteral("55500000001"));
            QCOMPARE(cw.q().fieldByName("Arac_Plaka").asString(), QStringLiteral("48 AA 100"));
        }
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    void driverSearchListsFirstDriversByTheirName()
    {
        ContractWindow cw({}, kContracts);
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormKefil_Ara*>(w);
            auto* name = f->findChild<QLineEdit*>("Edit2");
            name->setFocus();
            testing::typeText(name, "Ince"); // a surname is not the start of a name
            QCOMPARE(f->ADOQueryKefil.recordCount(), 0);
            name->clear();
            testing::typeText(name, "100%");
            QCOMPARE(f->ADOQueryKefil.recordCount(), 1);
            f->dxDBGrid1->setFocus();
            QTest::keyClick(f->dxDBGrid1->tableView(), Qt::Key_Return);
        });
        cw.w().SpeedButton4->click();
        QCOMPARE(cw.q().fieldByName("Surucu_TC_Kimlik").asString(), QStringLiteral("98700000001"));
        QCOMPARE(cw.q().fieldByName("Surucu_Ad_Soyad").asString(), QStringLiteral("100%_Ali"));
    }

    void vehicleSearchAndItsPlanner()
    {
        ContractWindow cw({}, kContracts);
        cw.now = QDateTime(QDate(2026, 5, 10), QTime(9, 0));
        cw.click(cw.w().BitBtn1); // a new contract from 10 May to 11 May
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormArac_Ara*>(w);
            QCOMPARE(f->DBPlanner1->periodStart(), QDate(2026, 5, 10));
            QCOMPARE(f->DBPlanner1->periodEnd(), QDate(2026, 5, 25));
            testing::typeText(QApplication::focusWidget(), "48 aa");
            QCOMPARE(f->ADOQueryArac.recordCount(), 2); // one plate typed with two types
            QCOMPARE(f->DBPlanner1->resourceName(), QStringLiteral("48 AA 100"));
            QList<qint64> keys;
            for (const ui::PlannerItem& i : f->DBPlanner1->visibleItems())
                keys << i.key;
            std::sort(keys.begin(), keys.end());
            QCOMPARE(keys, (QList<qint64>{2, 4})); // 1 ended before the period; 2 and 4 overlap
            // Moving in the list follows with the planner; a date moves the period.
            f->DateTimePicker1->setDate(QDate(2026, 4, 25));
            QCOMPARE(f->DBPlanner1->visibleItems().size(), 2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        cw.prompts.answers = {ui::Answer::No};
        cw.w().DBEdit12->setFocus();
        QTest::keyClick(cw.w().DBEdit12, Qt::Key_F4);
        // 48 AA 100 is on rent by contract 2 over 10 May: the clerk is asked, and No keeps it free.
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY2(cw.prompts.shown[0].text.contains("2") && cw.prompts.shown[0].text.contains("Veli Kaya"),
                 qPrintable(cw.prompts.shown[0].text));
        QVERIFY(cw.q().fieldByName("Arac_Plaka").asString().isEmpty());
    }

    void theCurrentContractIsNoClash()
    {
        ContractWindow cw({}, kContracts);
        cw.w().loadContract(3); // 48 BB 200, reserved 10-20 May by itself
        whenShown([&](QDialog* w) {
            testing::typeText(w->findChild<QLineEdit*>("Edit1"), "48 BB");
            QTest::keyClick(w->findChild<QLineEdit*>("Edit1"), Qt::Key_Return);
        });
        cw.w().SpeedButton1->click();
        QVERIFY(cw.prompts.shown.isEmpty());
        QCOMPARE(cw.q().state(), db::Query::State::Edit);
        QCOMPARE(cw.q().fieldByName("Marka").asString(), QStringLiteral("Renault"));
    }

    void contractSearchFilters_data()
    {
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("kimlik");
        QTest::newRow("out or back in range, bounds included") << true << QDate(2026, 5, 4) << QDate(2026, 5, 9) << "" << QStringList{"2", "1"};
        QTest::newRow("a rental spanning the range is not listed") << true << QDate(2026, 5, 21) << QDate(2026, 5, 25) << "" << QStringList{};
        QTest::newRow("first after last lists nothing") << true << QDate(2026, 5, 12) << QDate(2026, 5, 1) << "" << QStringList{};
        QTest::newRow("dates and plate") << true << QDate(2026, 5, 1) << QDate(2026, 5, 12) << "48 AA 100" << QStringList{"4", "2", "1"};
        QTest::newRow("everything, newest first") << false << QDate() << QDate() << "" << QStringList{"6", "5", "4", "3", "2", "1"};
        QTest::newRow("plate with an apostrophe") << false << QDate() << QDate() << "x' OR '1'='1" << QStringList{};
    }
    void contractSearchFilters()
    {
        QFETCH(bool, byDate);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, plate);
        QFETCH(QStringList, kimlik);
        ContractWindow cw({}, kContracts);
        TFormSozlesme_Ara f(cw.w());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(column(f.ADOQuerySozlesme_Ara, "Kimlik"), QStringList{"1"}); // first list: leaving or back "today", 1 May
        f.CheckBox1->setChecked(byDate);
        f.dxDateEdit1->setDate(first);
        f.dxDateEdit2->setDate(last);
        f.Edit1->setText(plate);
        f.BitBtn3->click();
        QCOMPARE(column(f.ADOQuerySozlesme_Ara, "Kimlik"), kimlik);
    }

    void contractSearchLoadsTheChosenContract()
    {
        ContractWindow cw({}, kContracts);
        cw.w().loadContract(1);
        for (const bool ok : {false, true}) {
            whenShown([ok](QDialog* w) {
                auto* f = qobject_cast<TFormSozlesme_Ara*>(w);
                f->CheckBox1->setChecked(false);
                f->BitBtn3->click();
                f->dxDBGrid1->setFocus();
                QTest::keyClick(f->dxDBGrid1->tableView(), Qt::Key_Down); // the second newest: 5
                QTest::keyClick(f->dxDBGrid1->tableView(), ok ? Qt::Key_Return : Qt::Key_Escape);
            });
            cw.click(cw.w().BitBtn6);
            QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), ok ? 5 : 1);
        }
        QCOMPARE(cw.w().ADOQueryAksesuarlar.isActive(), true);
    }

    void theContractSearchGroupsByADraggedColumn()
    {
        ContractWindow cw({}, kContracts);
        TFormSozlesme_Ara f(cw.w());
        f.show();
        f.CheckBox1->setChecked(false);
        f.BitBtn3->click();
        f.dxDBGrid1->groupBy("Arac_Plaka");
        QVERIFY(f.dxDBGrid1->isGrouped());
        f.dxDBGrid1->clearGrouping();
        QVERIFY(!f.dxDBGrid1->isGrouped());
    }
};

QTEST_MAIN(TestSearches)
#include "tst_searches.moc"
