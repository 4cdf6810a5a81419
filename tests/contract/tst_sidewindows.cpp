// The second driver, other address and notes windows, and the fill-in as the clerk sees it.
#include "support/ContractWindow.h"

#include "contract/Aciklama.h"
#include "contract/Ev_Adresi.h"
#include "contract/Sofor2.h"
#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"

#include <QPushButton>
#include <QTimer>

using testing::ContractWindow;

using testing::showActive;

namespace {
const char* kHistory =
    "INSERT INTO Sozlesme (TC_Kimlik_No, Ad, Soyad, Kir_Tel, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Dogum_Yeri, Dogum_Tar,"
    " Ehliyet_No, Arac_Plaka, Marka, Tip, Model, Renk) VALUES ('12345678901', 'Gülşen', 'Çakır', '0532', '12345678901',"
    " 'Gülşen Çakır', 'Iğdır', '1985-07-15', 'B-55', '48 KL 700', 'Toyota', 'Corolla', '2024', 'Gri')";

} // namespace

class TestSideWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void typedKeysFillTheContractWindow()
    {
        ContractWindow cw({}, kHistory);
        cw.click(cw.w().BitBtn1);
        testing::typeText(cw.focus(), "12345678901");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.w().DBEdit2->text(), QStringLiteral("Gülşen"));
        QCOMPARE(cw.w().DBEdit3->text(), QStringLiteral("Çakır"));
        QCOMPARE(cw.w().DBEdit4->text(), QStringLiteral("Gülşen Çakır"));
        QCOMPARE(cw.w().DBEdit5->text(), QStringLiteral("Iğdır"));
        QCOMPARE(cw.w().dxDBDateEdit1->text(), QStringLiteral("15.07.1985"));
        cw.w().DBEdit12->setFocus();
        testing::typeText(cw.focus(), "48 kl 700");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.w().DBEdit13->text(), QStringLiteral("Toyota"));
        QCOMPARE(cw.w().DBEdit16->text(), QStringLiteral("2024"));
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    void secondDriverWindow()
    {
        ContractWindow cw({}, kHistory);
        cw.click(cw.w().BitBtn1);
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
        QTest::keyClick(f.DBMemo1, Qt::Key_Return);
        testing::typeText(f.DBMemo1, "Lastikler yeni");
        QCOMPARE(QApplication::focusWidget(), f.DBMemo1);
        f.BitBtn1->setFocus();
        QCOMPARE(cw.q().fieldByName("Aciklama").asString(), QStringLiteral("Çizik: ön tampon\nLastikler yeni"));
    }

    void typingInASideWindowEditsTheShownContract()
    {
        ContractWindow cw;
        cw.storeContract("Kayıtlı");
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
        QVERIFY(cw.w().BitBtn2->isEnabled() && cw.w().BitBtn5->isEnabled());
        QCOMPARE(cw.q().fieldByName("Pasaport_No").asString(), QStringLiteral("U1234567"));
        cw.click(cw.w().BitBtn5);
        QVERIFY(cw.q().fieldByName("Pasaport_No").asString().isEmpty());
        QVERIFY(cw.db.scalar("SELECT Pasaport_No FROM Sozlesme").isNull());
    }
};

QTEST_MAIN(TestSideWindows)
#include "tst_sidewindows.moc"
