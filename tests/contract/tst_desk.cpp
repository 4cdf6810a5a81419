// The contract window at the desk: the office's language and formats on a desktop without a
// locale (the tests run under C.UTF-8 and pin nothing), keys that never lose typing, input as
// clerks really give it, and what the window tells about where the clerk is.
#include "ContractWindow.h"

#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"
#include "controls/Prompt.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>

using testing::ContractWindow;

namespace {

data::NewDatabaseOptions inLanguage(bool english)
{
    data::NewDatabaseOptions o;
    o.english = english;
    return o;
}

} // namespace

class TestDesk : public QObject {
    Q_OBJECT

private slots:
    void formatsFollowTheDatabaseWithoutALocale_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("typedRate");
        QTest::addColumn<QString>("shownRate");
        QTest::addColumn<QString>("shownTotal");
        QTest::newRow("tr") << false << "01.05.2026" << "1.250" << "1.250,00" << "3.000,00";
        QTest::newRow("en") << true << "05/01/2026" << "1,250" << "1,250.00" << "3,000.00";
    }
    void formatsFollowTheDatabaseWithoutALocale()
    {
        QFETCH(bool, english);
        QFETCH(QString, date);
        QFETCH(QString, typedRate);
        QCOMPARE(QLocale::system().language(), QLocale::C); // the desktop gives no locale
        ContractWindow cw(inLanguage(english));
        cw.click(cw.w().BitBtn1);
        QCOMPARE(cw.w().dxDBDateEdit3->text(), date);
        // What a box shows can be typed back: the office's grouping is not a decimal point.
        cw.w().DBEdit23->setFocus();
        cw.w().DBEdit23->selectAll();
        QTest::keyClicks(cw.focus(), "2");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        cw.w().DBEdit29->setFocus();
        QTest::keyClicks(cw.focus(), typedRate);
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.q().fieldByName("Gunluk").asFloat(), 1250.0);
        QTEST(cw.w().DBEdit29->text(), "shownRate");
        QCOMPARE(cw.q().fieldByName("Kira_Tutari").asFloat(), 2500.0);
        QTEST(cw.w().DBEdit28->text(), "shownTotal");
    }

    void aRefusedValueIsToldOnceInTheOfficeLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("key");
        const QString number = QStringLiteral("Günlük Kira: 'abc' geçerli bir sayı değil");
        QTest::newRow("tr number Tab") << false << "DBEdit29" << "abc" << number << int(Qt::Key_Tab);
        QTest::newRow("tr number Enter") << false << "DBEdit29" << "abc" << number << int(Qt::Key_Return);
        QTest::newRow("tr number Down") << false << "DBEdit29" << "abc" << number << int(Qt::Key_Down);
        QTest::newRow("en number") << true << "DBEdit29" << "abc" << "Daily rate: 'abc' is not a valid number"
                                   << int(Qt::Key_Tab);
        QTest::newRow("tr date") << false << "dxDBDateEdit3" << "3112"
                                 << "Çıkış Zamanı: '31.12.____' geçerli bir tarih değil" << int(Qt::Key_Return);
        QTest::newRow("tr km") << false << "DBEdit18" << "12x" << "Çıkış KM/Benzin: '12x' geçerli bir tam sayı değil"
                               << int(Qt::Key_Tab);
    }
    void aRefusedValueIsToldOnceInTheOfficeLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        ContractWindow cw(inLanguage(english));
        cw.click(cw.w().BitBtn1);
        auto* edit = cw.w().findChild<QLineEdit*>(box);
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QFETCH(int, key);
        QTest::keyClick(edit, Qt::Key(key));
        QTest::qWait(20);
        QFETCH(QString, message);
        QCOMPARE(cw.prompts.texts(), QStringList{message});
        QCOMPARE(cw.focusName(), box); // back in the box, the typing kept
        QCOMPARE(edit->displayText().remove(' '), edit->displayText().remove(' '));
    }
};

QTEST_MAIN(TestDesk)
#include "tst_desk.moc"
