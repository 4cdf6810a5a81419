// Pricing on the contract window as a clerk sees it, and the extra charges window.
#include "support/ContractWindow.h"

#include "contract/Sozlesme_Ek_Bedel.h"
#include "controls/DbComboBox.h"
#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"

#include <QPushButton>
#include <QTimer>

using testing::ContractWindow;

class TestExtraCharges : public QObject {
    Q_OBJECT

    static void startContract(ContractWindow& cw, int days)
    {
        cw.click(cw.w().BitBtn1);
        cw.q().fieldByName("Gun").setAsInteger(days);
        cw.q().fieldByName("Donus_Tarihi").setAsDate(cw.now.date().addDays(days));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void leavingTheDailyRateRecomputesAndShowsFormats()
    {
        ContractWindow cw;
        startContract(cw, 3);
        cw.w().DBEdit29->setFocus();
        testing::typeText(cw.focus(), "1250,5");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.q().fieldByName("Kira_Tutari").asFloat(), 3751.5);
        QCOMPARE(cw.q().fieldByName("Genel_Toplam").asFloat(), 3751.5 * 1.2);
        QCOMPARE(cw.w().DBEdit29->text(), QStringLiteral("1.250,50"));   // unfocused: display format
        QCOMPARE(cw.w().DBEdit26->text(), QStringLiteral("3.751,50"));   // the total as money too
        QCOMPARE(cw.w().DBEdit28->text(), QStringLiteral("4.501,80"));
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit24"));
        QCOMPARE(cw.w().DBEdit24->text(), QStringLiteral("3751,5"));     // focused: the plain number
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.w().DBEdit24->text(), QStringLiteral("3.751,50"));
        QVERIFY(cw.prompts.shown.isEmpty());

        // A typed grand total: total and tax add up to it at once.
        cw.w().DBEdit28->setFocus();
        QTest::keyClick(cw.focus(), Qt::Key_A, Qt::ControlModifier);
        testing::typeText(cw.focus(), "6000");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.q().fieldByName("Toplam").asFloat() + cw.q().fieldByName("Vergi").asFloat(), 6000.0);
        QCOMPARE(cw.q().fieldByName("Kira_Tutari").asFloat(), 5000.0);
    }

    void passingThroughAShownContractBringsNoError()
    {
        ContractWindow cw;
        cw.storeContract("Gösterilen");
        cw.w().DBEdit29->setFocus();
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(cw.focus(), Qt::Key_Tab);
        cw.w().dxDBDateEdit3->setFocus();
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
    }

    void theWindowShowsAndEditsTheExtras()
    {
        ContractWindow cw;
        startContract(cw, 3);
        cw.q().fieldByName("Ek1_Gun_Sec").setAsString("günlük"); // other letter case: still shown
        cw.q().fieldByName("Ek2_Gun_Sec").setAsString("Per day"); // another language: shown empty
        cw.q().fieldByName("Ek1").setAsFloat(10);
        TFormEk_Bedeller f(cw.w());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QStringLiteral("Ek Ücretler"));
        QCOMPARE(f.DBComboBox1->count(), 2);
        QCOMPARE(f.DBComboBox1->currentText(), QStringLiteral("Günlük"));
        QCOMPARE(f.DBComboBox2->currentIndex(), -1);
        QCOMPARE(cw.q().fieldByName("Ek1_Gun_Sec").asString(), QStringLiteral("günlük")); // showing writes nothing
        QCOMPARE(QApplication::focusWidget(), f.DBComboBox1); // typing starts in the first charge
        QTest::keyClick(f.DBComboBox1, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), f.BitBtn1); // the close button is a Shift+Tab away
        QCOMPARE(f.DBEdit9->text(), QStringLiteral("10,00")); // "günlük" is not the per-day text: once

        // Picking the per-day item makes the 10 count three times; the once item, once.
        f.DBComboBox1->setFocus();
        QTest::keyClick(f.DBComboBox1, Qt::Key_Down);
        QCOMPARE(f.DBComboBox1->currentText(), QStringLiteral("Sabit"));
        QCOMPARE(cw.q().fieldByName("Ek_Tutar").asFloat(), 10.0);
        QTest::keyClick(f.DBComboBox1, Qt::Key_Up);
        QCOMPARE(cw.q().fieldByName("Ek1_Gun_Sec").asString(), QStringLiteral("Günlük"));
        QCOMPARE(cw.q().fieldByName("Ek_Tutar").asFloat(), 30.0);

        // The fifth row counts at once too; the total under the rows follows.
        f.DBEdit11->setFocus();
        testing::typeText(f.DBEdit11, "5");
        QTest::keyClick(f.DBEdit11, Qt::Key_Tab);
        QCOMPARE(cw.q().fieldByName("Ek_Tutar").asFloat(), 35.0);
        QCOMPARE(f.DBEdit9->text(), QStringLiteral("35,00"));
        QCOMPARE(cw.w().DBEdit25->text(), QStringLiteral("35,00"));
        QCOMPARE(QApplication::focusWidget(), f.BitBtn1); // the chain closes on the close button
        QTest::keyClick(f.BitBtn1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.DBComboBox1);
        f.close();
        QCOMPARE(cw.q().state(), db::Query::State::Insert); // nothing stored by the window
    }

    void extrasTypedOnAShownContractAreUndoneByCancel()
    {
        ContractWindow cw;
        cw.storeContract("Kayıtlı");
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TFormEk_Bedeller*>(QApplication::activeModalWidget());
            QVERIFY(f);
            QApplication::setActiveWindow(f);
            QVERIFY(QTest::qWaitForWindowActive(f));
            QCOMPARE(QApplication::focusWidget(), f->DBComboBox1);
            f->DBEdit2->setFocus();
            testing::typeText(f->DBEdit2, "99");
            QTest::keyClick(f->DBEdit2, Qt::Key_Tab);
            f->BitBtn1->click();
        });
        cw.click(cw.w().BitBtn13);
        QCOMPARE(cw.q().state(), db::Query::State::Edit);
        QVERIFY(cw.w().BitBtn2->isEnabled() && cw.w().BitBtn5->isEnabled());
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.q().fieldByName("Ek1").asFloat(), 99.0);
        QCOMPARE(cw.db.scalar("SELECT Ek1 FROM Sozlesme"), QVariant());
        cw.prompts.answers = {ui::Answer::Yes};
        cw.click(cw.w().BitBtn5);
        QCOMPARE(cw.q().fieldByName("Ek1").asFloat(), 0.0);
        QCOMPARE(cw.prompts.shown.size(), 1); // asked before the typing went
    }
};

QTEST_MAIN(TestExtraCharges)
#include "tst_extracharges.moc"
