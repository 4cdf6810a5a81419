// The second driver, other address and notes windows, and the fill-in as the clerk sees it.
#include "support/ContractWindow.h"

#include "contract/Aciklama.h"
#include "contract/Aksesuarlar.h"
#include "contract/Ev_Adresi.h"
#include "contract/Sofor2.h"
#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/DbMemo.h"

#include <QPushButton>
#include <QTableView>
#include <QTimer>

using testing::ContractWindow;

using testing::showActive;

namespace {
// One stored contract row, used by the tests that pass it to ContractWindow. Typing its
// TC_Kimlik_No or its Arac_Plaka into a new contract is expected to pull in the matching values.
// Its Donus_Km and Donus_Ben are what the next contract starts from.
const char* kHistory =
    "INSERT INTO Sozlesme (TC_Kimlik_No, Ad, Soyad, Kir_Tel, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Dogum_Yeri, Dogum_Tar,"
    " Ehliyet_No, Arac_Plaka, Marka, Tip, Model, Renk, Cikis_Km, Donus_Km, Donus_Ben) VALUES ('12345678901', 'Gülşen',"
    " 'Çakır', '0532', '12345678901', 'Gülşen Çakır', 'Iğdır', '1985-07-15', 'B-55', '48 KL 700', 'Toyota', 'Corolla',"
    " '2024', 'Gri', 47100, 48250, '3/4')";

} // namespace

// Each test builds its own ContractWindow, so no database or window state carries from one test to
// the next. Four of the six tests click BitBtn1 to open a new contract before working.
class TestSideWindows : public QObject {
    Q_OBJECT

private slots:
    // Set once before any test runs, so dates show day first: 1985-07-15 in the row reads back as
    // 15.07.1985.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void typedKeysFillTheContractWindow()
    {
        ContractWindow cw({}, kHistory);
        cw.click(cw.w().BitBtn1);
        // The text goes to whichever box has focus after BitBtn1. The Tab that leaves it is what
        // brings in the values from the stored row.
        testing::typeText(cw.focus(), "12345678901");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.w().DBEdit2->text(), QStringLiteral("Gülşen"));
        QCOMPARE(cw.w().DBEdit3->text(), QStringLiteral("Çakır"));
        QCOMPARE(cw.w().DBEdit4->text(), QStringLiteral("Gülşen Çakır"));
        QCOMPARE(cw.w().DBEdit5->text(), QStringLiteral("Iğdır"));
        QCOMPARE(cw.w().dxDBDateEdit1->text(), QStringLiteral("15.07.1985"));
        cw.w().DBEdit12->setFocus();
        // The plate is typed in lower case and still matches '48 KL 700' in the stored row, so the
        // test expects the lookup to ignore letter case.
        testing::typeText(cw.focus(), "48 kl 700");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.w().DBEdit13->text(), QStringLiteral("Toyota"));
        QCOMPARE(cw.w().DBEdit16->text(), QStringLiteral("2024"));
        // The car goes out as it came back last time.
        QCOMPARE(cw.w().DBEdit18->text(), QStringLiteral("48250"));
        // Donus_Ben carries over the same way as the kilometre reading.
        QCOMPARE(cw.w().DBEdit21->text(), QStringLiteral("3/4"));
        // The whole lookup must run without any message box.
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    void secondDriverWindow()
    {
        ContractWindow cw({}, kHistory);
        cw.click(cw.w().BitBtn1);
        // The side window is given the contract window. showActive makes it the active window, so
        // the key clicks below reach it.
        TFormSofor2 f(cw.w());
        showActive(f);
        QCOMPARE(f.windowTitle(), QStringLiteral("2. Sürücü"));
        QCOMPARE(QApplication::focusWidget(), f.DBEdit6); // typing starts in the first box
        testing::typeText(f.DBEdit6, "12345678901");
        QTest::keyClick(f.DBEdit6, Qt::Key_Return); // Enter moves on, as Tab does
        QCOMPARE(QApplication::focusWidget(), f.DBEdit4);
        QCOMPARE(f.DBEdit4->text(), QStringLiteral("Gülşen Çakır")); // filled at once
        QCOMPARE(f.DBEdit8->text(), QStringLiteral("B-55"));
        QCOMPARE(f.dxDBDateEdit1->text(), QStringLiteral("15.07.1985"));
        QTest::keyClick(f.DBEdit4, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.DBEdit5);
        QTest::keyClick(f.DBEdit5, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), f.DBEdit4);
        // The same TC number fills only the second-driver boxes, and the renter's Ad field stays
        // empty.
        QVERIFY(cw.q().fieldByName("Ad").asString().isEmpty()); // the renter is never touched
    }

    void otherAddressWindow()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        TFormEv_Adresi f(cw.w());
        showActive(f);
        f.DBMemo1->setFocus();
        testing::typeText(f.DBMemo1, "Atatürk Cd. 12");
        // In this memo Return moves focus on rather than adding a line. Leaving the memo is also
        // what writes its text into Is_Adres.
        QTest::keyClick(f.DBMemo1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.DBEdit2);
        QCOMPARE(cw.q().fieldByName("Is_Adres").asString(), QStringLiteral("Atatürk Cd. 12"));
        QTest::keyClick(f.DBEdit2, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), f.DBMemo1);
        QTest::keyClick(f.DBMemo1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), f.DBEdit2);
    }

    void notesTakeNewLines()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        TFormMemo f(cw.w());
        showActive(f);
        f.DBMemo1->setFocus();
        testing::typeText(f.DBMemo1, "Çizik: ön tampon");
        // Unlike the address memo, Return here must insert a line break, so focus stays in the
        // memo.
        QTest::keyClick(f.DBMemo1, Qt::Key_Return);
        testing::typeText(f.DBMemo1, "Lastikler yeni");
        QCOMPARE(QApplication::focusWidget(), f.DBMemo1);
        // Moving focus away posts the memo. The expected value has exactly one \n between the two
        // typed lines.
        f.BitBtn1->setFocus();
        QCOMPARE(cw.q().fieldByName("Aciklama").asString(), QStringLiteral("Çizik: ön tampon\nLastikler yeni"));
    }

    // Every side window: what was typed, Escape pressed straight away (the text still in its
    // box), the window is closed and the typing is on the contract (or the accessory row), and
    // F2 stores it into the file.
    void escapeClosesAndKeeps_data()
    {
        QTest::addColumn<QString>("button"); // opens the window
        QTest::addColumn<QString>("box");    // typed into; a grid's cell is named by its column
        QTest::addColumn<QString>("typed");  // "space": the tick box toggled
        QTest::addColumn<QString>("query");  // the file afterwards
        QTest::addColumn<QString>("stored");
        // For the non-accessory rows, the second word of the query is also read as the field name
        // on the contract query.
        QTest::newRow("notes") << "BitBtn12" << "DBMemo1" << "Çizik: ön tampon" << "SELECT Aciklama FROM Sozlesme"
                               << "Çizik: ön tampon";
        QTest::newRow("extra charges") << "BitBtn13" << "DBEdit3" << "Kasko" << "SELECT Ek2_Aciklama FROM Sozlesme"
                                       << "Kasko";
        QTest::newRow("other address and passport")
            << "BitBtn16" << "DBEdit2" << "U1234567" << "SELECT Pasaport_No FROM Sozlesme" << "U1234567";
        QTest::newRow("second driver") << "BitBtn15" << "DBEdit4" << "Veli Uzun" << "SELECT Sofor2_Ad_Soyad FROM Sozlesme"
                                       << "Veli Uzun";
        // A toggled tick reads back from Kira_Aksesuar as the text "True". ORDER BY Kayit_no with
        // LIMIT 1 picks grid row 0, the row the test edits.
        QTest::newRow("accessories: a tick") << "BitBtn14" << "Sonrasi" << "space"
                                             << "SELECT Sonrasi FROM Kira_Aksesuar ORDER BY Kayit_no LIMIT 1" << "True";
        QTest::newRow("accessories: a name in its cell")
            << "BitBtn14" << "Aksesuar_Adi" << "Radyo yok"
            << "SELECT Aksesuar_Adi FROM Kira_Aksesuar ORDER BY Kayit_no LIMIT 1" << "Radyo yok";
    }
    void escapeClosesAndKeeps()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, query);
        QFETCH(QString, stored);
        ContractWindow cw;
        cw.storeContract("Kayıtlı");
        bool openAfterEscape = true;
        QString holding; // what the box showed just before Escape
        // The handler runs while the clicked button's window is shown modally. The two captured
        // variables are read after click returns.
        testing::whenModalShown([&](QDialog* d) {
            if (auto* f = qobject_cast<TFormAksesuarlar*>(d)) {
                QTableView* view = f->dxDBGrid1->tableView();
                view->setFocus();
                // The column index is looked up from the grid column named in box. Row 0 matches
                // the LIMIT 1 query used for the check.
                view->setCurrentIndex(view->model()->index(0, f->dxDBGrid1->columnOf(box)));
                if (typed == "space") {
                    QTest::keyClick(view, Qt::Key_Space);
                } else {
                    testing::typeToFocus(typed); // the first key opens the cell
                    // This saves the open cell editor's text just before Escape, proving the
                    // typing was still in the cell when Escape came.
                    holding = qobject_cast<QLineEdit*>(QApplication::focusWidget())->text();
                }
            } else {
                auto* edit = d->findChild<QWidget*>(box);
                QVERIFY(edit);
                edit->setFocus();
                if (auto* line = qobject_cast<QLineEdit*>(edit))
                    line->selectAll(); // over the description a new contract starts with
                testing::typeText(edit, typed);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // This is read inside the handler, right after Escape, so the dialog must already be
            // hidden.
            openAfterEscape = d->isVisible();
        });
        cw.click(cw.w().findChild<QPushButton*>(button));
        QVERIFY(!openAfterEscape);
        // If any prompt did appear, its texts become the failure message.
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        if (button != "BitBtn14") {
            QCOMPARE(cw.q().state(), db::Query::State::Edit);
            // section(' ', 1, 1) takes the column from the query, e.g. "SELECT Pasaport_No FROM
            // Sozlesme" gives Pasaport_No.
            QCOMPARE(cw.q().fieldByName(query.section(' ', 1, 1)).asString(), stored);
            QApplication::setActiveWindow(&cw.w()); // the window system gives the activation back
            QVERIFY(QTest::qWaitForWindowActive(&cw.w()));
            // F2 must reach the contract window. If no box in it has focus, the key goes to the
            // window itself.
            QTest::keyClick(cw.focus() ? cw.focus() : &cw.w(), Qt::Key_F2);
            QCOMPARE(cw.q().state(), db::Query::State::Browse);
        } else {
            if (typed != "space")
                QCOMPARE(holding, typed);
            // Accessory rows are expected to be posted already, in Browse, with no F2 step.
            QCOMPARE(cw.w().ADOQueryAksesuarlar.state(), db::Query::State::Browse);
        }
        // This check runs for every row, so the typing must reach the table, not only the boxes.
        QCOMPARE(cw.db.scalar(query).toString(), stored);
    }

    void typingInASideWindowEditsTheShownContract()
    {
        ContractWindow cw;
        cw.storeContract("Kayıtlı");
        // A zero-delay timer queues the lambda until the event loop runs inside the window opened
        // by the click below. It must therefore be scheduled before that click.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TFormEv_Adresi*>(QApplication::activeModalWidget());
            QVERIFY(f);
            QApplication::setActiveWindow(f);
            QVERIFY(QTest::qWaitForWindowActive(f));
            f->DBEdit2->setFocus();
            testing::typeText(f->DBEdit2, "U1234567");
            f->BitBtn1->setFocus();
            f->BitBtn1->click();
        });
        cw.click(cw.w().BitBtn16);
        QCOMPARE(cw.q().state(), db::Query::State::Edit);
        // After the side window closes, the contract is in Edit and both BitBtn2 and BitBtn5 are
        // enabled.
        QVERIFY(cw.w().BitBtn2->isEnabled() && cw.w().BitBtn5->isEnabled());
        QCOMPARE(cw.q().fieldByName("Pasaport_No").asString(), QStringLiteral("U1234567"));
        cw.prompts.answers = {ui::Answer::Yes}; // typing is dropped only after a question
        // BitBtn5 drops the edit only after exactly one question. With Yes queued, Pasaport_No
        // ends empty in the field and NULL in the table.
        cw.click(cw.w().BitBtn5);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY(cw.q().fieldByName("Pasaport_No").asString().isEmpty());
        QVERIFY(cw.db.scalar("SELECT Pasaport_No FROM Sozlesme").isNull());
    }
};

// Runs every private slot in turn. escapeClosesAndKeeps runs once for each row its _data slot
// adds.
QTEST_MAIN(TestSideWindows)
#include "tst_sidewindows.moc"
