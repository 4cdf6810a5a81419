// The search windows built from the program's context alone, over a fresh database: no contract
// window is made, so they stand on their own. The clerk types, moves into the list and chooses.
#include "support/WindowContext.h"

#include "controls/DateEdit.h"
#include "controls/DbGrid.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kiralayan_Ara.h"
#include "search/Sozlesme_Ara.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <memory>

using testing::WindowContext;

using testing::showActive;

namespace {

const char* kContracts =
    "INSERT INTO Sozlesme (Kimlik, TC_Kimlik_No, Ad, Soyad, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip,"
    " Cikis_Tarihi, Donus_Tarihi, Dondu) VALUES"
    "(1, '12300000001', 'Şahin', 'Ince', '12300000001', 'Şahin Ince', '48 AA 100', 'Fiat', 'Egea', '2026-05-01', '2026-05-04', 'Döndü'),"
    "(2, '12300000002', 'Ali', 'İnce', '55500000001', 'Veli Kaya', '48 AA 100', 'Fiat', 'Egea', '2026-05-09', '2026-05-12', 'Kirada'),"
    "(3, '45600000001', 'Sean', 'O''Neil', '45600000001', 'Sean O''Neil', '48 BB 200', 'Renault', 'Clio', '2026-05-10', '2026-05-20', 'Rezervasyon'),"
    "(4, '78900000001', 'Zeynep', 'Ak', '78900000001', 'Zeynep Ak', '06 CC 300', 'Toyota', 'Corolla', '2026-04-20', '2026-05-30', 'Kirada')";

std::unique_ptr<SearchForm> make(const QString& kind, ctx::AppContext& context)
{
    if (kind == "renter")
        return std::make_unique<TFormKiralayan>(context);
    if (kind == "driver")
        return std::make_unique<TFormKefil_Ara>(context);
    return std::make_unique<TFormArac_Ara>(context);
}


} // namespace

class TestSearchWindows : public QObject {
    Q_OBJECT

private slots:
    // Typed text narrows the list; Down goes into it and Enter chooses the row, which the list
    // is left on for whoever opened the window.
    void prefixSearchChoosesATypedRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("renter by number") << "renter" << "Edit1" << "456" << "TC_Kimlik_No" << "45600000001";
        QTest::newRow("renter by Turkish name") << "renter" << "Edit2" << "şa" << "TC_Kimlik_No" << "12300000001";
        QTest::newRow("driver by name") << "driver" << "Edit2" << "veli" << "Surucu_TC_Kimlik" << "55500000001";
        QTest::newRow("vehicle by plate") << "vehicle" << "Edit1" << "06" << "Arac_Plaka" << "06 CC 300";
        QTest::newRow("vehicle by make") << "vehicle" << "Edit2" << "ren" << "Arac_Plaka" << "48 BB 200";
    }
    void prefixSearchChoosesATypedRow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, chosen);
        WindowContext wc({}, kContracts);
        std::unique_ptr<SearchForm> f = make(kind, wc.context);
        showActive(*f);
        QVERIFY(!f->windowTitle().contains('_')); // translated through the context
        auto* edit = f->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        edit->setFocus();
        testing::typeText(edit, typed);
        QCOMPARE(f->list().recordCount(), 1);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), f->dxDBGrid1->tableView());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(f->hasChoice());
        QCOMPARE(f->list().fieldByName(column).asString(), chosen);
        QVERIFY(wc.prompts.shown.isEmpty());
    }

    // Cancel chooses nothing, whatever the list shows.
    void cancelChoosesNothing()
    {
        WindowContext wc({}, kContracts);
        TFormKiralayan f(wc.context);
        showActive(f);
        QVERIFY(f.ADOQueryKiralayan.recordCount() > 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        QVERIFY(!f.hasChoice());
    }

    // The contract search starts on the context's today; the filter finds the contracts out or
    // back in those days, or of one plate, and the chosen one is the row the list is left on.
    void contractSearchFromTheContextsToday()
    {
        WindowContext wc({}, kContracts);
        TFormSozlesme_Ara f(wc.context);
        showActive(f);
        QCOMPARE(f.dxDateEdit1->date(), QDate(2026, 5, 10));
        QCOMPARE(f.dxDateEdit2->date(), QDate(2026, 5, 10));
        QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
        QList<qint64> found;
        for (f.ADOQuerySozlesme_Ara.first(); !f.ADOQuerySozlesme_Ara.eof(); f.ADOQuerySozlesme_Ara.next())
            found << f.ADOQuerySozlesme_Ara.fieldByName("Kimlik").asInteger();
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<qint64>{3})); // out on the 10th; none came back that day
        f.Edit1->setFocus();
        testing::typeText(f.Edit1, "48 AA 100");
        f.CheckBox1->setChecked(false);
        QTest::keyClick(f.Edit1, Qt::Key_Return); // searches, never chooses
        QVERIFY(f.isVisible());
        QCOMPARE(f.ADOQuerySozlesme_Ara.recordCount(), 2);
        f.dxDBGrid1->setFocus();
        QTest::keyClick(f.dxDBGrid1->tableView(), Qt::Key_Return);
        QVERIFY(f.hasChoice());
        QCOMPARE(f.ADOQuerySozlesme_Ara.fieldByName("Kimlik").asInteger(), 2); // newest first
        QVERIFY(wc.prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestSearchWindows)
#include "tst_searchwindows.moc"
