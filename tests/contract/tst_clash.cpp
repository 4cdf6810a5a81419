// The same car twice at the same time, through the real contract window: asked whichever way the
// plate or the dates came (typed, pasted, the vehicle search, the fleet board, dates moved, a
// plate that reached the contract without its box), once more at the store, and asked once for
// one plate and one span. Plates are stored in one form and met in every spelling.
#include "support/ContractWindow.h"

#include "board/BoardView.h"
#include "board/Filo_Tahtasi.h"
#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

using testing::ContractWindow;

namespace {

// Contract 1, ours when the dates are moved: the car from 20 to 21 April, back. Contract 2 takes
// the same car, typed long ago in another spelling, from 2 May at `otherOut`.
QString setupWith(const QString& otherOut)
{
    return QStringLiteral("INSERT INTO Sozlesme (Kimlik, Ad, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip, Cikis_Tarihi,"
                          " Cikis_Saati, Donus_Tarihi, Donus_Saati, Dondu) VALUES"
                          " (1, 'Ayşe', 'Ayşe Yılmaz', '48 AA 100', 'Fiat', 'Egea', '2026-04-20', '09:30:00',"
                          " '2026-04-21', '09:30:00', 'Döndü'),"
                          " (2, 'Veli', 'Veli Kaya', '48 aa 100', 'Fiat', 'Egea', '2026-05-02', '%1',"
                          " '2026-05-04', '08:00:00', 'Rezervasyon')")
        .arg(otherOut);
}

void pressKey(ContractWindow& cw, int key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(cw.focus() ? cw.focus() : &cw.w(), Qt::Key(key), modifiers);
}

// The required names of a new contract, as the clerk would have typed them.
void nameTheRenterAndDriver(ContractWindow& cw)
{
    if (cw.q().fieldByName("Ad").asString().isEmpty())
        cw.q().fieldByName("Ad").setAsString("Mehmet");
    if (cw.q().fieldByName("Surucu_Ad_Soyad").asString().isEmpty())
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Mehmet Öz");
}

} // namespace

class TestClash : public QObject {
    Q_OBJECT

private slots:
    void everyPathAsksOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("otherOut"); // the other rental's departure on 2 May
        QTest::addColumn<bool>("asked");
        // Ours: 1 May 09:30 to 2 May 09:30 (a new contract at "now"), or contract 1 moved there.
        const std::initializer_list<std::tuple<const char*, const char*, bool>> cases {
            {"overlap", "08:00:00", true}, {"touching times", "09:30:00", true}, {"none", "09:31:00", false}};
        for (const char* path : {"typed", "pasted", "vehicle search", "fleet board", "dates moved", "save"}) {
            for (const auto& [name, out, asked] : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(path, name))) << path << out << asked;
        }
    }
    void everyPathAsksOnce()
    {
        QFETCH(QString, path);
        QFETCH(QString, otherOut);
        QFETCH(bool, asked);
        ContractWindow cw({}, setupWith(otherOut));
        QVERIFY(cw.waitActive);
        cw.prompts.answers = {ui::Answer::Yes, ui::Answer::Yes};
        TFormSozlesme& w = cw.w();
        if (path == "typed" || path == "pasted") {
            pressKey(cw, Qt::Key_N, Qt::ControlModifier);
            w.DBEdit12->setFocus();
            if (path == "typed") {
                testing::typeText(w.DBEdit12, "48aa100");
            } else {
                QApplication::clipboard()->setText("48 aa 100\n");
                QTest::keyClick(w.DBEdit12, Qt::Key_V, Qt::ControlModifier);
            }
            QTest::keyClick(w.DBEdit12, Qt::Key_Tab);
        } else if (path == "vehicle search") {
            pressKey(cw, Qt::Key_N, Qt::ControlModifier);
            w.DBEdit12->setFocus();
            testing::whenModalShown([](QDialog* d) {
                auto* box = d->findChild<QLineEdit*>("Edit1");
                testing::typeText(box, "48 A");
                QTest::keyClick(box, Qt::Key_Return);
            });
            QTest::keyClick(w.DBEdit12, Qt::Key_F4);
        } else if (path == "fleet board") {
            bool chosen = false;
            testing::whenModalShown([&](QDialog* d) {
                auto* board = qobject_cast<TFormFilo_Tahtasi*>(d)->board;
                int row = -1;
                for (int r = 0; r < board->vehicles().size(); ++r) {
                    if (board->vehicles()[r].plate.toUpper() == "48 AA 100")
                        row = r;
                }
                QVERIFY(row >= 0);
                const int day = int(board->periodStart().daysTo(QDate(2026, 5, 1)));
                QTest::mouseDClick(board->viewport(), Qt::LeftButton, {}, board->cellRect(row, day).center());
                chosen = true;
            });
            pressKey(cw, Qt::Key_F6);
            QVERIFY(chosen);
        } else if (path == "dates moved") {
            w.loadContract(1);
            w.dxDBDateEdit4->setFocus();
            w.dxDBDateEdit4->selectAll();
            QTest::keyClicks(w.dxDBDateEdit4, "02052026");
            QTest::keyClick(w.dxDBDateEdit4, Qt::Key_Tab);
            QCOMPARE(cw.q().fieldByName("Donus_Tarihi").asDate(), QDate(2026, 5, 2));
        } else if (path == "save") {
            // A plate that reached the contract without its box being left.
            pressKey(cw, Qt::Key_N, Qt::ControlModifier);
            cw.q().fieldByName("Arac_Plaka").setAsString("48 AA 100");
        }
        QCOMPARE(cw.prompts.shown.size(), asked && path != "save" ? 1 : 0);
        QVERIFY(cw.q().isEditing());
        nameTheRenterAndDriver(cw);
        // Back in the contract window after a search or the board, as the window system does.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        pressKey(cw, Qt::Key_F2);
        QVERIFY2(!cw.q().isEditing(), qPrintable(cw.prompts.texts().join(" | ")));
        // Asked once in all: the store remembers the answer given for this plate and these dates.
        QCOMPARE(cw.prompts.shown.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(cw.prompts.shown[0].text.contains("Veli Kaya"), qPrintable(cw.prompts.shown[0].text));
        const qint64 ours = path == "dates moved" ? 1 : 3;
        QCOMPARE(cw.db.scalar(QStringLiteral("SELECT Arac_Plaka FROM Sozlesme WHERE Kimlik=%1").arg(ours)).toString(),
                 QString("48 AA 100"));
    }

    // No keeps the car out of the contract: the clerk is back in the box, and a store asks again.
    void noKeepsTheClerkInTheBox()
    {
        ContractWindow cw({}, setupWith("08:00:00"));
        QVERIFY(cw.waitActive);
        TFormSozlesme& w = cw.w();
        pressKey(cw, Qt::Key_N, Qt::ControlModifier);
        nameTheRenterAndDriver(cw);
        w.DBEdit12->setFocus();
        testing::typeText(w.DBEdit12, "48 AA 100");
        cw.prompts.answers = {ui::Answer::No};
        QTest::keyClick(w.DBEdit12, Qt::Key_Tab);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DBEdit12));
        // Typed again and F2 at once: leaving the box asks, and its No is the store's answer too.
        testing::typeText(w.DBEdit12, " ");
        cw.prompts.answers = {ui::Answer::No};
        QTest::keyClick(w.DBEdit12, Qt::Key_F2);
        QCOMPARE(cw.prompts.shown.size(), 2);
        QVERIFY(cw.q().isEditing());
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 2);
        // Later, a store asks once more; No keeps the contract unstored and the plate in its box.
        QTest::qWait(1);
        cw.prompts.clear();
        cw.prompts.answers = {ui::Answer::No};
        w.BitBtn2->click();
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY(cw.q().isEditing());
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 2);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DBEdit12));
        // Yes stores it.
        cw.prompts.answers = {ui::Answer::Yes};
        w.BitBtn2->click();
        QVERIFY(!cw.q().isEditing());
        QCOMPARE(cw.db.scalar("SELECT Arac_Plaka FROM Sozlesme WHERE Kimlik=3").toString(), QString("48 AA 100"));
    }

    // A plate typed in any form is stored in one, and the make and type follow from its history.
    void aTypedPlateIsStoredInOneForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no spaces, lower case") << "48aa100"
                                               << "48 AA 100";
        QTest::newRow("Turkish i") << "06 izm 06"
                                   << "06 İZM 06";
        QTest::newRow("extra blanks") << "  48  AA   100 "
                                      << "48 AA 100";
    }
    void aTypedPlateIsStoredInOneForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ContractWindow cw({}, setupWith("08:00:00"));
        QVERIFY(cw.waitActive);
        cw.now = QDateTime(QDate(2026, 6, 1), QTime(9, 0)); // no clash
        TFormSozlesme& w = cw.w();
        pressKey(cw, Qt::Key_N, Qt::ControlModifier);
        nameTheRenterAndDriver(cw);
        w.DBEdit12->setFocus();
        testing::typeText(w.DBEdit12, typed);
        QTest::keyClick(w.DBEdit12, Qt::Key_Tab);
        QCOMPARE(w.DBEdit12->text(), stored);
        if (stored.startsWith("48"))
            QCOMPARE(cw.q().fieldByName("Marka").asString(), QString("Fiat"));
        pressKey(cw, Qt::Key_F2);
        QVERIFY(!cw.q().isEditing());
        QCOMPARE(cw.db.scalar("SELECT Arac_Plaka FROM Sozlesme WHERE Kimlik=3").toString(), stored);
        QVERIFY(cw.prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestClash)
#include "tst_clash.moc"
