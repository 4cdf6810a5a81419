// The accessories window: opened after a store, rows added, ticked and stored row by row.
#include "support/ContractWindow.h"

#include "contract/Aksesuarlar.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/QueryTableModel.h"

#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using testing::ContractWindow;

namespace {
// Wraps testing::whenModalShown so the callback gets the dialog as TFormAksesuarlar. qobject_cast
// yields null if some other modal dialog shows first, which is why the callbacks begin with
// QVERIFY(f).
template <typename F>
void whenShown(F f)
{
    testing::whenModalShown([f](QDialog* w) { f(qobject_cast<TFormAksesuarlar*>(w)); });
}

// Turns one contract's accessory rows into "name|out|back" strings, ordered by Kayit_no, so the
// lists compare in the order the rows were inserted. The contract number is pasted into the SQL
// with arg().
QStringList rowsOf(const testing::TestDatabase& db, qint64 contract)
{
    QStringList out;
    for (const auto& r : db.rows(QStringLiteral("SELECT Aksesuar_Adi, Oncesi, Sonrasi FROM Kira_Aksesuar WHERE Islem_no=%1 ORDER BY Kayit_no").arg(contract)))
        out << r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString();
    return out;
}
} // namespace

class TestAccessories : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // Saving the accessories through BitBtn14 on a new, unstored contract first stores the
    // contract. The window then opens on that contract's six standard rows. After it, the query is
    // back in Browse and exactly one Sozlesme row exists.
    void aNewContractIsStoredFirst()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        cw.q().fieldByName("Ad").setAsString("Ali");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali");
        cw.q().fieldByName("Arac_Plaka").setAsString("48 A 1");
        // Starts at -1, so if the accessories window never opens, the comparison with 6 fails.
        int listed = -1;
        whenShown([&](TFormAksesuarlar* f) {
            QVERIFY(f);
            listed = f->dxDBGrid1->model()->rowCount();
            QCOMPARE(f->windowTitle(), QStringLiteral("Ekipmanlar"));
        });
        cw.click(cw.w().BitBtn14);
        QCOMPARE(listed, 6);
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
    }

    // A new contract typed for a car: F7 stores it and lists what that car carried last time,
    // out with it and not yet back; a car never rented gets the standard six.
    void aNewContractListsWhatItsCarCarried_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("expected"); // name|out|back, as stored
        QTest::newRow("a car with history") << "34 KL 700" << QStringList{"Navigasyon|True|False", "Bebek koltuğu|True|False"};
        // A plate with no earlier contract falls back to the six standard names, each ticked out
        // and not back.
        QTest::newRow("a car never rented")
            << "06 YY 1"
            << QStringList{"Radyo/Teyp|True|False", "Stepne|True|False", "Kriko|True|False", "Trafik Seti|True|False",
                           "Anahtarlık|True|False", "Kar Zinciri|True|False"};
    }
    void aNewContractListsWhatItsCarCarried()
    {
        QFETCH(QString, plate);
        // The car's last contract and, shown last, another car's.
        ContractWindow cw({}, "INSERT INTO Sozlesme (Kimlik, Ad, Surucu_Ad_Soyad, Arac_Plaka) VALUES"
                              " (1, 'Eski', 'Eski', '34 KL 700'), (2, 'Başka', 'Başka', '35 ZZ 9');"
                              "INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi, Oncesi, Sonrasi) VALUES"
                              " (1, 'Navigasyon', 'True', 'True'), (1, 'Bebek koltuğu', 'True', 'True'),"
                              " (2, 'Zincir', 'True', 'True')");
        // Another car's contract is on screen before Ctrl+N. The copied list must therefore follow
        // the plate typed, not the contract last shown.
        cw.w().loadContract(2);
        QTest::keyClick(cw.focus(), Qt::Key_N, Qt::ControlModifier);
        cw.w().DBEdit2->setFocus();
        testing::typeText(cw.focus(), "Ali");
        cw.w().DBEdit4->setFocus();
        testing::typeText(cw.focus(), "Ali Can");
        cw.w().DBEdit12->setFocus();
        testing::typeText(cw.focus(), plate);
        QStringList listed;
        whenShown([&](TFormAksesuarlar* f) {
            QVERIFY(f);
            // Reads the names column by its field name, so the check holds whatever order the
            // grid's columns are in.
            const int n = f->dxDBGrid1->columnOf("Aksesuar_Adi");
            for (int r = 0; r < f->dxDBGrid1->model()->rowCount(); ++r)
                listed << f->dxDBGrid1->model()->index(r, n).data().toString();
        });
        QTest::keyClick(cw.focus(), Qt::Key_F7);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        QFETCH(QStringList, expected);
        QStringList names;
        // The expected rows hold name|out|back. Only the name part is compared with the grid, and
        // the whole string is compared with the file.
        for (const QString& row : expected)
            names << row.section('|', 0, 0);
        QCOMPARE(listed, names);
        QCOMPARE(rowsOf(cw.db, cw.q().fieldByName("Kimlik").asInteger()), expected);
    }

    void aRefusedStoreOpensNoWindow()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        bool opened = false;
        // The flag stays false unless a TFormAksesuarlar is shown, even as a null cast.
        whenShown([&](TFormAksesuarlar*) { opened = true; });
        cw.click(cw.w().BitBtn14);
        QVERIFY(!opened);
        QCOMPARE(cw.prompts.shown.size(), 1);
        // The store is refused at its first check, the missing renter name. The window must not
        // open over that message.
        QCOMPARE(cw.prompts.shown[0].text, cw.w().texts().Kiralayan_Eksik);
        QTest::qWait(10); // let the pending check run and find no window
    }

    void rowsAreAddedTickedAndStoredOneByOne()
    {
        ContractWindow cw;
        cw.storeContract("Ali");
        const qint64 k = cw.q().fieldByName("Kimlik").asInteger();
        whenShown([&](TFormAksesuarlar* f) {
            QTableView* view = f->dxDBGrid1->tableView();
            view->setFocus();
            // Ctrl+End moves to the last row, so Insert appends after the six standard rows.
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(view, Qt::Key_Insert);             // a new row: out, not yet back
            testing::typeToFocus("Çocuk koltuğu");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            const int sonrasi = f->dxDBGrid1->columnOf("Sonrasi");
            // Moves to the Sonrasi cell of the new row, so Space ticks "back" on that row only.
            view->setCurrentIndex(view->model()->index(f->dxDBGrid1->currentRow(), sonrasi));
            QTest::keyClick(view, Qt::Key_Space);              // back at the return
            f->BitBtn1->setFocus();                            // leaving the grid stores the row
            QCOMPARE(rowsOf(cw.db, k).last(), QStringLiteral("Çocuk koltuğu|True|True"));
            // Another row typed and the window closed by its close box: stored too.
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Insert);
            QTest::keyClick(view, Qt::Key_Left); // back to the name column
            QTest::keyClick(view, Qt::Key_Left);
            testing::typeToFocus("Navigasyon");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            f->close();
        });
        cw.click(cw.w().BitBtn14);
        // mid(6) skips the six standard rows. The second row keeps Sonrasi False because it was
        // never ticked.
        QCOMPARE(rowsOf(cw.db, k).mid(6), (QStringList{"Çocuk koltuğu|True|True", "Navigasyon|True|False"}));

        // They stay when a later edit of the contract is cancelled.
        cw.click(cw.w().BitBtn3);
        cw.q().fieldByName("Soyad").setAsString("x");
        cw.prompts.answers = {ui::Answer::Yes};
        cw.click(cw.w().BitBtn5);
        QCOMPARE(rowsOf(cw.db, k).size(), 8);
        QCOMPARE(cw.w().ADOQueryAksesuarlar.recordCount(), 8);
    }

    void ctrlDeleteAsksFirst()
    {
        ContractWindow cw;
        cw.storeContract("Ali");
        const qint64 k = cw.q().fieldByName("Kimlik").asInteger();
        // Answers are used in order: Closed (Escape) on the first delete question keeps the row,
        // and Yes on the second removes one. Six standard rows minus one gives 5.
        cw.prompts.answers = {ui::Answer::Closed, ui::Answer::Yes};
        whenShown([&](TFormAksesuarlar* f) {
            QTableView* view = f->dxDBGrid1->tableView();
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier); // Escape on the question: kept
            QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier); // Yes: gone
        });
        cw.click(cw.w().BitBtn14);
        QCOMPARE(cw.prompts.shown.size(), 2);
        // The first question's title proves a confirmation was asked before any row went.
        QCOMPARE(cw.prompts.shown[0].title, QStringLiteral("Satır Sil"));
        QCOMPARE(rowsOf(cw.db, k).size(), 5);
    }
};

QTEST_MAIN(TestAccessories)
#include "tst_accessories.moc"
