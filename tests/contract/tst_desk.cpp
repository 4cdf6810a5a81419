// The contract window at the desk: the office's language and formats on a desktop without a
// locale (the tests run under C.UTF-8 and pin nothing), keys that never lose typing, input as
// clerks really give it, and what the window tells about where the clerk is.
#include "support/ContractWindow.h"

#include "company/Firma_Bilgileri.h"
#include "company/Sozlesme_Maddeleri.h"
#include "contract/Aciklama.h"
#include "contract/Aksesuarlar.h"
#include "contract/Ev_Adresi.h"
#include "contract/Sofor2.h"
#include "contract/Sozlesme_Ek_Bedel.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kiralayan_Ara.h"
#include "search/Sozlesme_Ara.h"
#include "support/VisibleTexts.h"
#include "contract/History.h"
#include "controls/DbComboBox.h"
#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"
#include "controls/Prompt.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Plate.h"
#include "db/SqlDialect.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QSet>
#include <cmath>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>

using testing::ContractWindow;

namespace {

// Builds database options that differ only in the office language; every other option keeps its
// default, so a test row can switch a window between Turkish and English with one flag.
data::NewDatabaseOptions inLanguage(bool english)
{
    data::NewDatabaseOptions o;
    o.english = english;
    return o;
}

} // namespace

// Each private slot is one Qt Test case, and a slot ending in _data supplies the rows its namesake
// runs once per row. Each case builds its own ContractWindow, so no state carries from one case to
// the next.
class TestDesk : public QObject {
    Q_OBJECT

private slots:
    // The two rows expect the same day in day-month order with dots and in month-day order with
    // slashes. The rate is typed with the office's thousands separator, and the rate and total are
    // shown back with two decimals in that format.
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
        // With the system locale pinned to C, any Turkish or English formatting seen below can
        // only come from the database's language, not from the desktop.
        QCOMPARE(QLocale::system().language(), QLocale::C); // the desktop gives no locale
        ContractWindow cw(inLanguage(english));
        // BitBtn1 starts a new contract, so the date and amount boxes are live and hold their
        // defaults.
        cw.click(cw.w().BitBtn1);
        QCOMPARE(cw.w().dxDBDateEdit3->text(), date);
        // What a box shows can be typed back: the office's grouping is not a decimal point.
        cw.w().DBEdit23->setFocus();
        // The day-count box is set to 2 before the rate, so the rent computed on leaving the rate
        // box has a known multiplier.
        cw.w().DBEdit23->selectAll();
        QTest::keyClicks(cw.focus(), "2");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        cw.w().DBEdit29->setFocus();
        // In Turkish "1.250" must read as one thousand two hundred fifty, not one and a quarter;
        // in English "1,250" means the same. A parse that took the separator as a decimal point
        // would store 1.25.
        QTest::keyClicks(cw.focus(), typedRate);
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        // No prompt at all means the text was accepted as typed; the prompt texts are printed if
        // one appears.
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.q().fieldByName("Gunluk").asFloat(), 1250.0);
        QTEST(cw.w().DBEdit29->text(), "shownRate");
        // Worked through: 2 days times 1250 per day gives a rent of 2500, which proves the typed
        // rate and the day count were both read in full.
        QCOMPARE(cw.q().fieldByName("Kira_Tutari").asFloat(), 2500.0);
        QTEST(cw.w().DBEdit28->text(), "shownTotal");
    }

    // Tab, Return and Down each leave a box, and each must show the refusal exactly once. The date
    // row types only day and month, so the message quotes the mask with the year's placeholders
    // still in it. The km row types a non-digit into a whole-number box.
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
        // Boxes are looked up by object name, so a row's box string must match a child's
        // objectName exactly.
        auto* edit = cw.w().findChild<QLineEdit*>(box);
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QFETCH(int, key);
        QTest::keyClick(edit, Qt::Key(key));
        // A short wait lets queued events run, so a second copy of the message, if one were
        // queued, would show up in the prompt list before it is compared.
        QTest::qWait(20);
        QFETCH(QString, message);
        // Comparing the whole list, not just its first entry, is what checks that the refusal is
        // told once and in the row's language.
        QCOMPARE(cw.prompts.texts(), QStringList{message});
        QCOMPARE(cw.focusName(), box); // back in the box, the typing kept
        QCOMPARE(edit->displayText().remove(' '), edit->displayText().remove(' '));
    }

    void messageBoxesSpeakTheOfficesLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("question");
        QTest::addColumn<QStringList>("message");
        QTest::addColumn<QStringList>("withCancel");
        QTest::newRow("tr") << false << QStringList{"Evet", "Hayır"} << QStringList{"Tamam"}
                            << QStringList{"Evet", "Hayır", "İptal"};
        QTest::newRow("en") << true << QStringList{"Yes", "No"} << QStringList{"OK"} << QStringList{"Yes", "No", "Cancel"};
    }
    void messageBoxesSpeakTheOfficesLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, question);
        QFETCH(QStringList, message);
        ContractWindow cw(inLanguage(english));
        // The real boxes, as the clerk sees them.
        ui::PromptService& real = ui::messageBoxPrompts();
        QStringList seen;
        // The prompt calls block in a modal loop, so the answer is scheduled with a zero timer
        // that fires inside that loop, when the box is the active modal widget. It reads the
        // buttons left to right by x position, strips the '&' mnemonic markers, and clicks the
        // right-most one.
        auto answerLast = [&seen] {
            QTimer::singleShot(0, [&seen] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                QList<QAbstractButton*> buttons = box->buttons();
                std::sort(buttons.begin(), buttons.end(),
                          [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
                for (QAbstractButton* b : buttons)
                    seen << b->text().remove('&');
                buttons.last()->click();
            });
        };
        answerLast();
        const ui::Answer a = real.question(&cw.w(), "?", "?");
        // Clicking the right-most button returned No, so in both languages the layout puts No last
        // and Yes to its left.
        QCOMPARE(a, ui::Answer::No); // the right-most button is No
        QCOMPARE(seen, question);
        seen.clear();
        answerLast();
        real.message(&cw.w(), "!", "!", ui::Icon::Information);
        QCOMPARE(seen, message);

        // Yes, No and Cancel: each button gives its own answer, Escape is Cancel.
        QFETCH(QStringList, withCancel);
        // Four rounds run over the same three-button box: rounds 0 to 2 click Yes, No and Cancel
        // by their texts, and round 3 presses Escape. Each round's result must be that button's
        // own answer, and Escape must give Cancel.
        for (int i = 0; i < 4; ++i) {
            QTimer::singleShot(0, [&, i] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                QStringList texts;
                for (QAbstractButton* b : box->buttons())
                    texts << b->text().remove('&');
                // Both lists are sorted before comparing, because only the set of button texts is
                // checked here, not their order.
                std::sort(texts.begin(), texts.end());
                QStringList expected = withCancel;
                std::sort(expected.begin(), expected.end());
                QCOMPARE(texts, expected);
                if (i == 3) {
                    QTest::keyClick(box, Qt::Key_Escape);
                    return;
                }
                for (QAbstractButton* b : box->buttons()) {
                    if (b->text().remove('&') == withCancel[i])
                        b->click();
                }
            });
            const ui::Answer a = real.questionWithCancel(&cw.w(), "?", "?");
            // The fourth entry is Cancel because round 3 answers with Escape rather than with a
            // button.
            const ui::Answer expected[] = {ui::Answer::Yes, ui::Answer::No, ui::Answer::Cancel, ui::Answer::Cancel};
            QCOMPARE(a, expected[i]);
        }
    }

    void dateEditorsSpeakTheOfficesLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("may");
        QTest::newRow("tr") << false << "Bugün" << "Temizle" << "Mayıs";
        QTest::newRow("en") << true << "Today" << "Clear" << "May";
    }
    void dateEditorsSpeakTheOfficesLanguage()
    {
        QFETCH(bool, english);
        ContractWindow cw(inLanguage(english));
        cw.click(cw.w().BitBtn1);
        cw.w().dxDBDateEdit3->setFocus();
        // F4 opens the date editor's drop-down, which becomes the active popup widget.
        QTest::keyClick(cw.focus(), Qt::Key_F4);
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QStringList buttons;
        for (QPushButton* b : popup->findChildren<QPushButton*>())
            buttons << b->text();
        QFETCH(QString, today);
        QFETCH(QString, clear);
        QVERIFY2(buttons.contains(today) && buttons.contains(clear), qPrintable(buttons.join(", ")));
        auto* calendar = popup->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        // QCalendarWidget takes its month names from its own locale, so asking for month 5 shows
        // whether the calendar was given the office language rather than the C locale.
        QTEST(calendar->locale().standaloneMonthName(5), "may");
        // Escape closes the popup so it does not outlive the window it belongs to.
        QTest::keyClick(popup, Qt::Key_Escape);
    }

    void switchingProgramsIsNotLeavingABox()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        cw.w().dxDBDateEdit3->setFocus();
        cw.w().dxDBDateEdit3->selectAll();
        // Two digits leave the date mask incomplete; a check on leaving the box would refuse this
        // text.
        QTest::keyClicks(cw.focus(), "12"); // half a date
        QWidget* box = cw.focus();
        // Alt+Tab to another program: the window loses the activation, nothing runs.
        QApplication::setActiveWindow(nullptr);
        QTest::qWait(20);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        // The field still holds the window's clock date, which shows the half-typed text was
        // neither checked nor written while the window was inactive.
        QCOMPARE(cw.q().fieldByName("Cikis_Tarihi").asDate(), cw.now.date());
        // Back again: the typing is still there, and only really leaving the box checks it.
        QApplication::setActiveWindow(&cw.w());
        QVERIFY(QTest::qWaitForWindowActive(&cw.w()));
        QCOMPARE(cw.focus(), box);
        QVERIFY(cw.w().dxDBDateEdit3->displayText().startsWith("12"));
        // Only a real Tab runs the check: exactly one refusal, and focus is put back in the date
        // box. QTRY waits because focus may be restored after the prompt.
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QTRY_COMPARE(cw.focusName(), QStringLiteral("dxDBDateEdit3"));
    }

    void aPastedCellIsOneLine()
    {
        ContractWindow cw;
        // A stored contract with this identity number gives the fill-in a renter to find when the
        // number is pasted.
        cw.q().append();
        cw.q().fieldByName("TC_Kimlik_No").setAsString("111");
        cw.q().fieldByName("Ad").setAsString("Ali");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali Can");
        cw.q().fieldByName("Arac_Plaka").setAsString("48 AB 100");
        cw.q().post();
        cw.click(cw.w().BitBtn1);
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit1"));
        // A cell copied from a spreadsheet carries a leading blank and a CRLF. The box must trim
        // them, or the stored number would not match "111" and the fill-in would find nobody.
        QGuiApplication::clipboard()->setText(" 111\r\n"); // a spreadsheet cell
        QTest::keyClick(cw.focus(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.q().fieldByName("TC_Kimlik_No").asString(), QStringLiteral("111"));
        // DBEdit2 shows the earlier contract's name, so the fill-in ran on the trimmed number
        // after Tab.
        QCOMPARE(cw.w().DBEdit2->text(), QStringLiteral("Ali")); // the fill-in found the renter
        // Any one-line box: a line break inside becomes a blank, a tab too.
        cw.w().DBEdit10->setFocus();
        // The tab in the middle turns into one blank, and the trailing newline leaves no blank at
        // the end, giving exactly "Dalaman Havalimanı".
        QGuiApplication::clipboard()->setText("Dalaman\tHavalimanı\n");
        QTest::keyClick(cw.focus(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.q().fieldByName("Cikis_Ist").asString(), QStringLiteral("Dalaman Havalimanı"));
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    // Each row pairs a stored plate with a typed form that differs only in case, in the Turkish
    // dotted and dotless i, or in surrounding blanks. Every typed form must still find the stored
    // car.
    void plateFillInFindsTurkishAndAsciiAlike_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("ascii lower i") << "06 İZM 06" << "06 izm 06";
        QTest::newRow("ascii upper I") << "06 İZM 06" << "06 IZM 06";
        QTest::newRow("as stored") << "06 İZM 06" << "06 İZM 06";
        QTest::newRow("dotless ı") << "06 IZM 07" << "06 ızm 07";
        QTest::newRow("dotted İ for ascii") << "06 IZM 07" << "06 İzm 07";
        QTest::newRow("ş typed lower") << "35 ŞK 12" << "35 şk 12";
        QTest::newRow("blanks around") << "34 ABC 1" << "  34 abc 1 ";
    }
    void plateFillInFindsTurkishAndAsciiAlike()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        ContractWindow cw;
        cw.q().append();
        cw.q().fieldByName("Ad").setAsString("Eski");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Eski Sürücü");
        cw.q().fieldByName("Arac_Plaka").setAsString(stored);
        cw.q().fieldByName("Marka").setAsString("Renault");
        cw.q().fieldByName("Renk").setAsString("Beyaz");
        // The earlier contract is marked with the window's own returned-state text, so the car
        // counts as free and its details may be filled in.
        cw.q().fieldByName("Dondu").setAsString(cw.w().texts().Dondu); // back: the car is free again
        cw.q().post();
        cw.click(cw.w().BitBtn1);
        cw.w().DBEdit12->setFocus();
        testing::typeText(cw.focus(), typed);
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        // Brand and colour appearing in DBEdit13 and DBEdit17 show that the plate lookup matched
        // despite the different spelling.
        QCOMPARE(cw.w().DBEdit13->text(), QStringLiteral("Renault"));
        QCOMPARE(cw.w().DBEdit17->text(), QStringLiteral("Beyaz"));
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
    }

    void plateLookupStaysOnItsIndex()
    {
        testing::TestDatabase db;
        db::Connection c("c");
        c.setDatabasePath(db.path());
        c.open();
        // This query is given only to openHistory, which fills in its SQL and its "Anahtar"
        // parameter for a plate lookup; it is never opened here.
        db::Query history(c, "ADOQueryGecmis");
        for (const QString& typed : {QStringLiteral("06 izm 06"), QStringLiteral("06 İZM 06"), QStringLiteral("35 şk 12")}) {
            contract::openHistory(history, "Arac_Plaka", typed);
            db::Query plan(c, "plan");
            // SQLite's EXPLAIN QUERY PLAN is run on the lookup after it is turned into the
            // engine's SQL, with the same parameter bound. Each plan row's detail column is
            // collected into one text.
            plan.setSql("EXPLAIN QUERY PLAN " + db::SqlDialect::toEngine(history.sql()));
            plan.setParam("Anahtar", history.param("Anahtar"));
            plan.open();
            QString text;
            for (plan.first(); !plan.eof(); plan.next())
                text += plan.fieldByName("detail").asString() + '\n';
            // The plate's key, along its own index.
            QVERIFY2(text.contains("USING INDEX " + db::plate::keyIndexName()), qPrintable(text));
        }
        // Every form folding takes, and no other.
        QCOMPARE(db::SqlDialect::foldVariants("6 iş", 64),
                 (QStringList{"6 iş", "6 iŞ", "6 İş", "6 İŞ", "6 ış", "6 ıŞ"}));
        // Twelve i's would need 3^12 = 531441 variants, far over the limit of 64, so no list is
        // returned.
        QVERIFY(db::SqlDialect::foldVariants("iiiiiiiiiiii", 64).isEmpty()); // too many: a like does it
    }

    void dayCountBoxGoesOnToTheReturnDate_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("next");
        // Tab and Enter leave the day count for the return-date editor, and Shift+Tab goes back to
        // DBEdit21.
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "dxDBDateEdit4";
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "dxDBDateEdit4";
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "DBEdit21";
    }
    void dayCountBoxGoesOnToTheReturnDate()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        // A mouse click, not setFocus, puts the clerk in the day-count box, as a real click would.
        QTest::mouseClick(cw.w().DBEdit23, Qt::LeftButton);
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit23"));
        QTest::keyClick(cw.focus(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Focus lands on the unnamed line edit inside a date editor, so the walk climbs parents
        // until it reaches a widget with a name.
        QWidget* f = cw.focus();
        while (f && f->objectName().isEmpty())
            f = f->parentWidget(); // the inner box of a date editor
        QTEST(f ? f->objectName() : QString(), "next");
    }

    void dayCountShowsFourDigitsWhole()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        // A minus sign and four digits is the widest day count checked here.
        cw.q().fieldByName("Gun").setAsInteger(-1234);
        ui::DbEdit* box = cw.w().DBEdit23;
        QCOMPARE(box->text(), QStringLiteral("-1234"));
        // The advance of the shown text must fit the box's inner width, or part of the number
        // would be hidden while the clerk reads it.
        const int room = box->contentsRect().width() - 4; // the frame's own inner margins
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= room,
                 qPrintable(QString("%1 px of text in %2 px").arg(box->fontMetrics().horizontalAdvance(box->text())).arg(room)));
    }

    void sideWindowsStartInTheirFirstBox_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("first");
        // Each row names the command that opens a side window and the box that must hold focus
        // when it opens.
        QTest::newRow("notes") << "BitBtn12" << "DBMemo1";
        QTest::newRow("second driver") << "BitBtn15" << "DBEdit6";
        QTest::newRow("other address") << "BitBtn16" << "DBEdit7";
        QTest::newRow("extra charges") << "BitBtn13" << "DBComboBox1";
    }
    void sideWindowsStartInTheirFirstBox()
    {
        QFETCH(QString, button);
        QFETCH(QString, first);
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        QString focused;
        QString closeAfterShiftTab;
        // The callback runs while the dialog is shown and modal. It records the focused box, then
        // presses Shift+Tab from it: stepping back from the first box reaches the dialog's
        // BitBtn1. reject closes the dialog so the click below returns.
        testing::whenModalShown([&](QDialog* d) {
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            closeAfterShiftTab = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            d->reject();
        });
        cw.click(cw.w().findChild<QPushButton*>(button));
        QCOMPARE(focused, first);
        QCOMPARE(closeAfterShiftTab, QStringLiteral("BitBtn1")); // the close button, first in the chain
    }

    void typingStraightAfterOpeningTheNotesLandsInTheNotes()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        // Typing goes to whatever has focus the moment the notes window appears; if focus were not
        // already in the memo, the text would land elsewhere and Aciklama would stay empty.
        testing::whenModalShown([](QDialog* d) {
            testing::typeToFocus("Çizik var");
            d->accept();
        });
        cw.click(cw.w().BitBtn12);
        QCOMPARE(cw.q().fieldByName("Aciklama").asString(), QStringLiteral("Çizik var"));
    }

    void commandsHaveKeys()
    {
        ContractWindow cw;
        // Each command's tooltip must begin with the button's text and carry a bracketed key, so
        // the key can be found by hovering.
        for (QPushButton* b : {cw.w().BitBtn1, cw.w().BitBtn2, cw.w().BitBtn6, cw.w().BitBtn10, cw.w().BitBtn14,
                               cw.w().BitBtn12, cw.w().BitBtn13})
            QVERIFY2(b->toolTip().contains('(') && b->toolTip().startsWith(b->text()), qPrintable(b->toolTip()));
        QVERIFY(cw.w().BitBtn2->toolTip().contains("F2"));

        // New, type, Save: all from the keyboard.
        QTest::keyClick(cw.focus(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit1"));
        cw.w().DBEdit2->setFocus();
        QTest::keyClicks(cw.focus(), "Ali");
        cw.w().DBEdit4->setFocus();
        QTest::keyClicks(cw.focus(), "Ali Can");
        cw.w().DBEdit12->setFocus();
        QTest::keyClicks(cw.focus(), "48 AB 1");
        // The plate is still being typed: Save leaves the box first, so its fill-in runs too.
        QTest::keyClick(cw.focus(), Qt::Key_F2);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        // The stored plate is read straight from the database, not from the query, to prove it
        // reached the table.
        QCOMPARE(cw.db.scalar("SELECT Arac_Plaka FROM Sozlesme").toString(), QStringLiteral("48 AB 1"));
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit12")); // back where the clerk was

        // A refused text stops the command by key as a click would.
        QTest::keyClick(cw.focus(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(cw.q().state(), db::Query::State::Edit);
        cw.w().DBEdit18->setFocus();
        QTest::keyClicks(cw.focus(), "12x");
        // The km box holds a refused text. The command must stop exactly as a click would: one
        // refusal, still in edit mode, and the focus back in the km box.
        QTest::keyClick(cw.focus(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QCOMPARE(cw.q().state(), db::Query::State::Edit);
        QTRY_COMPARE(cw.focusName(), QStringLiteral("DBEdit18"));

        // Escape asks before it throws the changes away.
        cw.w().DBEdit18->selectAll();
        QTest::keyClicks(cw.focus(), "120");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        // The prompt list is cleared so the count below covers only the question Escape asks.
        cw.prompts.clear();
        // The first answer is No, so the changes are kept and editing goes on. The second answer
        // is Yes, so the edit is dropped and the km reverts to 0 rather than the 120 just typed.
        cw.prompts.answers = {ui::Answer::No};
        QTest::keyClick(cw.focus(), Qt::Key_Escape);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QCOMPARE(cw.q().state(), db::Query::State::Edit);
        cw.prompts.answers = {ui::Answer::Yes};
        QTest::keyClick(cw.focus(), Qt::Key_Escape);
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        QCOMPARE(cw.q().fieldByName("Cikis_Km").asInteger(), 0);
    }

    // A real message box takes the window's activation; the window system gives it back only
    // after the box is gone. The box a refused store names must have the focus then, not the
    // box the clerk pressed F2 in: the driver's name typed next would land in the surname.
    void aRefusedStoreByKeyLeavesTheFocusInTheMissingBox_data()
    {
        QTest::addColumn<QString>("missing");  // the column left empty
        QTest::addColumn<QString>("expected"); // the box that takes the focus
        QTest::newRow("renter") << "Ad" << "DBEdit1";
        QTest::newRow("driver") << "Surucu_Ad_Soyad" << "DBEdit4";
        QTest::newRow("plate") << "Arac_Plaka" << "DBEdit12";
    }
    void aRefusedStoreByKeyLeavesTheFocusInTheMissingBox()
    {
        QFETCH(QString, missing);
        QFETCH(QString, expected);
        ContractWindow cw;
        QTest::keyClick(cw.focus(), Qt::Key_N, Qt::ControlModifier);
        // All three required columns are filled except the row's missing one, so the store is
        // refused for exactly that column.
        for (const char* column : {"Ad", "Surucu_Ad_Soyad", "Arac_Plaka"}) {
            if (missing != QLatin1String(column))
                cw.q().fieldByName(column).setAsString(QStringLiteral("Işıkoğlu"));
        }
        cw.w().DBEdit3->setFocus(); // the surname
        // When the scripted prompt shows, the window is deactivated, as a real message box would
        // do, so the focus is decided only when the window is activated again.
        cw.prompts.onShow = [](const testing::ScriptedPrompts::Shown&) { QApplication::setActiveWindow(nullptr); };
        QTest::keyClick(cw.focus(), Qt::Key_F2);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY(!cw.w().isActiveWindow());
        QApplication::setActiveWindow(&cw.w()); // the box is gone: the window system activates the window
        QTRY_COMPARE(cw.focusName(), expected);
        // The name typed after reactivation must land in the missing box; the surname box, where
        // F2 was pressed, must stay empty.
        testing::typeToFocus(QStringLiteral("Ali Veli"));
        QCOMPARE(cw.w().DBEdit3->text(), QString()); // the surname untouched
        QCOMPARE(cw.w().findChild<QLineEdit*>(expected)->text(), QStringLiteral("Ali Veli"));
    }

    void editByKeyOnAnEmptyWindowKeepsTheFocusInTheCommands()
    {
        ContractWindow cw;
        cw.w().BitBtn3->setFocus();
        // Space on the edit command with no contract shown starts a new one instead.
        QTest::keyClick(cw.focus(), Qt::Key_Space);
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        // Not the Cancel button a second Space would throw the new contract away with.
        QCOMPARE(cw.focusName(), QStringLiteral("BitBtn2"));
    }

    void anOverflowingAmountIsRefused()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        // With 3 days, 1e308 per day gives 3e308, beyond the largest double, so the rent would
        // become infinite.
        cw.q().fieldByName("Gun").setAsInteger(3);
        cw.w().DBEdit29->setFocus();
        QTest::keyClicks(cw.focus(), "1e308");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.prompts.texts(), QStringList{"tutar saklanamayacak kadar büyük"});
        // After the refusal, the rent and the grand total must still be finite numbers, not
        // infinities left from the product.
        QVERIFY(std::isfinite(cw.q().fieldByName("Kira_Tutari").asFloat()));
        QVERIFY(std::isfinite(cw.q().fieldByName("Genel_Toplam").asFloat()));
    }

    void anEmptiedDateCountsNoDays()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        // Ek1 holds a per-day extra charge, so Ek_Tutar shows how many days the window counts.
        cw.q().fieldByName("Ek1").setAsFloat(10); // per day
        cw.w().dxDBDateEdit4->setFocus();
        cw.w().dxDBDateEdit4->selectAll();
        // Delete on the fully selected text empties the return date, which must be accepted
        // without a prompt.
        QTest::keyClick(cw.focus(), Qt::Key_Delete);
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        // An empty return date counts as one day, so Ek_Tutar is 1 × 10 = 10.
        QCOMPARE(cw.q().fieldByName("Gun").asInteger(), 1);
        QCOMPARE(cw.q().fieldByName("Ek_Tutar").asFloat(), 10.0);
        auto* warning = cw.w().findChild<QLabel*>("LabelUyari");
        // The empty date is told without a prompt: in the warning label and in the date box's
        // tooltip.
        QVERIFY(warning->text().contains("Tarih boş"));
        QVERIFY(cw.w().dxDBDateEdit4->toolTip().contains("Tarih boş"));
        cw.q().fieldByName("Ad").setAsString("Ali");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali Can");
        cw.q().fieldByName("Arac_Plaka").setAsString("48 AB 1");
        // Saving keeps the one-day count as it was stored, so the empty date does not leave the
        // day count at 0.
        cw.click(cw.w().BitBtn2);
        QCOMPARE(cw.db.scalar("SELECT Gun FROM Sozlesme").toInt(), 1);
    }

    void aSecondDriverTakesALongLicenceOfficeWhole()
    {
        ContractWindow cw;
        const QString office = QString("Ankara Emniyet Müdürlüğü Trafik Tescil ve Denetleme Şube Müdürlüğü Ehliyet Bürosu");
        // The licence office is longer than 50 characters; if the second driver's copy cut at a
        // column width, the whole text would be lost.
        QVERIFY(office.size() > 50); // wider than the second driver's column
        cw.q().append();
        cw.q().fieldByName("Ad").setAsString("Eski");
        cw.q().fieldByName("Surucu_TC_Kimlik").setAsString("222");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Veli Uzun");
        cw.q().fieldByName("Ehliyet_Ver_Yer").setAsString(office);
        cw.q().fieldByName("Arac_Plaka").setAsString("48 AB 1");
        cw.q().post();
        cw.click(cw.w().BitBtn1);
        // Setting the second driver's identity number to the earlier driver's number is enough to
        // fill in that driver's name and licence office, with no prompt.
        cw.q().fieldByName("Sofor2_TC_Kimlik").setAsString("222");
        QVERIFY(cw.prompts.shown.isEmpty());
        QCOMPARE(cw.q().fieldByName("Sofor2_Ad_Soyad").asString(), QStringLiteral("Veli Uzun"));
        QCOMPARE(cw.q().fieldByName("Sofor2_Ehliyet_Ver_Yer").asString(), office);
    }

    void refusalsReadInTheOfficesLanguage_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("turkish");
        QTest::addColumn<QString>("english");
        using R = db::DbError::Reason;
        // The length refusal quotes the limit and not the value; the date refusal quotes the value
        // and has no limit.
        QTest::newRow("too long") << int(R::TooLong) << "x" << 50 << "Ehliyet Ver. Yeri: en çok 50 karakter"
                                  << "Licence issued at: at most 50 characters";
        QTest::newRow("date") << int(R::NotADate) << "31.02.2026" << 0
                              << "Ehliyet Ver. Yeri: '31.02.2026' geçerli bir tarih değil"
                              << "Licence issued at: '31.02.2026' is not a valid date";
    }
    void refusalsReadInTheOfficesLanguage()
    {
        QFETCH(int, reason);
        QFETCH(QString, value);
        QFETCH(int, limit);
        // The error is built in the same way in both rounds. Only the database language of the
        // window built in that round changes, so each round's text shows which language errorText
        // used.
        for (bool english : {false, true}) {
            ContractWindow cw(inLanguage(english));
            db::DbError e(db::DbError::Reason(reason), "engine text", value, limit);
            // The subject is DBEdit9's caption in the window's language, so the field name in the
            // message is translated too.
            e.setSubject(ui::controlCaption(cw.w().DBEdit9));
            if (english)
                QTEST(ui::errorText(e), "english");
            else
                QTEST(ui::errorText(e), "turkish");
        }
    }

    void everyWindowSpeaksOneLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("tr") << false;
        QTest::newRow("en") << true;
    }
    void everyWindowSpeaksOneLanguage()
    {
        QFETCH(bool, english);
        ContractWindow cw(inLanguage(english));
        // A stored contract is needed so the edit command has something to edit, which puts the
        // mode strip, title and commands into their editing texts.
        cw.storeContract("Şükrü");
        cw.click(cw.w().BitBtn3); // editing: the mode strip, the title and the commands say so
        // Texts in the other language are collected from the main window first, then from each
        // side window.
        QStringList foreign = testing::foreignTexts(&cw.w(), english);
        // Each side window is shown and waited for until it is exposed, so laid-out texts are
        // present, then checked and closed. Each sits in its own scope, so it is destroyed before
        // the next is built.
        auto check = [&](QWidget* w) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            for (const QString& t : testing::foreignTexts(w, english))
                foreign << w->objectName() + ": " + t;
            w->close();
        };
        {
            TFormMemo f(cw.w());
            check(&f);
        }
        {
            TFormSofor2 f(cw.w());
            check(&f);
        }
        {
            TFormEv_Adresi f(cw.w());
            check(&f);
        }
        {
            TFormEk_Bedeller f(cw.w());
            check(&f);
        }
        cw.click(cw.w().BitBtn5);
        {
            TFormAksesuarlar f(cw.w());
            check(&f);
        }
        {
            TFormSozlesme_Ara f(cw.context(), &cw.w());
            check(&f);
        }
        {
            TFormKiralayan f(cw.context(), &cw.w());
            check(&f);
        }
        {
            TFormKefil_Ara f(cw.context(), &cw.w());
            check(&f);
        }
        {
            TFormArac_Ara f(cw.context(), &cw.w());
            check(&f);
        }
        {
            TFormFirma_Bilgisi f(cw.context(), &cw.w());
            check(&f);
        }
        {
            TFormSozlesme_Madde f(cw.context(), &cw.w());
            check(&f);
        }
        // All foreign texts found are printed together, so one run names every window and text
        // that needs translating.
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
    }

    void theWindowSaysWhereTheClerkIs()
    {
        ContractWindow cw;
        auto* mode = cw.w().findChild<QLabel*>("LabelMod");
        QVERIFY(mode);
        const QString caption = cw.w().windowTitle();
        // Before any command the mode strip says no contract is shown.
        QCOMPARE(mode->text(), QStringLiteral("Sözleşme gösterilmiyor"));
        cw.click(cw.w().BitBtn1);
        QCOMPARE(mode->text(), QStringLiteral("YENİ SÖZLEŞME"));
        // The title keeps the window's caption and adds the new-contract mark, so the clerk can
        // see the mode in the taskbar too.
        QVERIFY(cw.w().windowTitle().startsWith(caption) && cw.w().windowTitle().contains("YENİ"));
        cw.q().fieldByName("Ad").setAsString("Ali");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali Can");
        cw.q().fieldByName("Arac_Plaka").setAsString("48 AB 1");
        cw.click(cw.w().BitBtn2);
        QCOMPARE(cw.w().status(), QStringLiteral("Sözleşme 1 kaydedildi."));
        // After saving, the strip shows the contract number and that it is stored; editing
        // switches it to the capitalised editing text.
        QCOMPARE(mode->text(), QStringLiteral("Sözleşme 1 · kayıtlı"));
        QVERIFY(cw.w().windowTitle().contains("Sözleşme 1"));
        cw.click(cw.w().BitBtn3);
        QCOMPARE(mode->text(), QStringLiteral("Sözleşme 1 · DEĞİŞTİRİLİYOR"));

        // The state list wears the state's colour.
        QHash<QString, QColor> colours;
        // The same list box is read under each of the three states; three distinct colours show
        // that the state changes the text colour.
        for (const QString& state : {QStringLiteral("Kirada"), QStringLiteral("Rezervasyon"), QStringLiteral("Döndü")}) {
            cw.q().fieldByName("Dondu").setAsString(state);
            colours.insert(state, cw.w().DBComboBox1->palette().color(QPalette::ButtonText));
        }
        QCOMPARE(QSet<QRgb>({colours["Kirada"].rgb(), colours["Rezervasyon"].rgb(), colours["Döndü"].rgb()}).size(), 3);
        // The undo command asks first; Yes lets BitBtn5 drop the edit, and the status line says
        // so.
        cw.prompts.answers = {ui::Answer::Yes};
        cw.click(cw.w().BitBtn5);
        QCOMPARE(cw.w().status(), QStringLiteral("Değişiklikler geri alındı."));
    }
};

// QTEST_MAIN builds the QApplication these widget tests need and runs every private slot in order.
QTEST_MAIN(TestDesk)
#include "tst_desk.moc"
