// Window keys (Enter, Up, Down move between controls) and closed Tab chains.
#include "ContractForm.h"

#include "controls/DbComboBox.h"
#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"
#include "controls/KeyNavigator.h"
#include "controls/TabChain.h"
#include "db/Field.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testing::ContractForm;

namespace {

// A contract window's controls in their Tab order, with the navigator installed.
struct NavigatedForm {
    // The second string gives the values of the listed columns. The checks below rely on the memo
    // staying "Temiz" and the currency staying "USD"; Cikis_Km is bound with no value given.
    ContractForm form{QStringLiteral("Ad, Aciklama, Para_Birimi, Cikis_Tarihi"),
                      QStringLiteral("'Ali', 'Temiz', 'USD', '2026-03-12'")};
    // The controls are made in this order. The rows of keysMoveBetweenControls show it is the
    // order Enter, Up and Down follow: name, memo, currency, date, km.
    ui::DbEdit* name = form.bound<ui::DbEdit>(QStringLiteral("Ad"));
    ui::DbMemo* memo = form.bound<ui::DbMemo>(QStringLiteral("Aciklama"));
    ui::DbComboBox* currency = form.bound<ui::DbComboBox>(QStringLiteral("Para_Birimi"));
    ui::DbDateEdit* date = form.bound<ui::DbDateEdit>(QStringLiteral("Cikis_Tarihi"));
    ui::DbEdit* km = form.bound<ui::DbEdit>(QStringLiteral("Cikis_Km"));

    NavigatedForm()
    {
        // EURO follows USD, so one Down in the open list picks it in openDropDownsKeepTheirKeys.
        currency->addItems({QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("EURO")});
        ui::KeyNavigator::install(&form.window);
        ui::KeyNavigator::install(&form.window); // a window set up twice still moves one control
    }

    // Maps a data-row name to its widget. An unknown name gives indexOf -1, and value(-1) returns
    // nullptr.
    QWidget* control(const QString& which) const
    {
        const QList<QWidget*> all{name, memo, currency, date, km};
        const QStringList names{QStringLiteral("name"), QStringLiteral("memo"), QStringLiteral("currency"),
                                QStringLiteral("date"), QStringLiteral("km")};
        return all.value(names.indexOf(which));
    }
};

} // namespace

class TestKeyNavigator : public QObject {
    Q_OBJECT

private slots:
    // The date box and the "is not a valid whole number" prompt are checked under the Turkish
    // default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void keysMoveBetweenControls_data();
    void keysMoveBetweenControls();
    void enterLeavesAFocusedBoxLikeTab();
    void openDropDownsKeepTheirKeys();
    void otherWindowsKeepTheirKeys();
    void tabChainIsClosed_data();
    void tabChainIsClosed();
};

// The key and the modifiers are stored as ints and cast back to Qt types when the key is sent.
void TestKeyNavigator::keysMoveBetweenControls_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");

    QTest::newRow("Enter in a box") << "name" << int(Qt::Key_Return) << 0 << "memo";
    // Enter in a memo moves on instead of adding a line, and so do Shift+Enter and keypad Enter.
    QTest::newRow("Enter in a memo") << "memo" << int(Qt::Key_Return) << 0 << "currency";
    QTest::newRow("Shift+Enter in a memo") << "memo" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "currency";
    QTest::newRow("keypad Enter in a memo") << "memo" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "currency";
    QTest::newRow("Enter in a list") << "currency" << int(Qt::Key_Return) << 0 << "date";
    QTest::newRow("Enter in a date box") << "date" << int(Qt::Key_Return) << 0 << "km";
    // Moving past either end wraps around: Enter in km returns to name, and Up in name goes to km.
    QTest::newRow("Enter in the last control") << "km" << int(Qt::Key_Return) << 0 << "name";
    QTest::newRow("Down in a list") << "currency" << int(Qt::Key_Down) << 0 << "date";
    QTest::newRow("Down in a memo") << "memo" << int(Qt::Key_Down) << 0 << "currency";
    QTest::newRow("Up in a list") << "currency" << int(Qt::Key_Up) << 0 << "memo";
    QTest::newRow("Up in a memo") << "memo" << int(Qt::Key_Up) << 0 << "name";
    QTest::newRow("Up in the first control") << "name" << int(Qt::Key_Up) << 0 << "km";
    QTest::newRow("Down in a date box") << "date" << int(Qt::Key_Down) << 0 << "km";
}

void TestKeyNavigator::keysMoveBetweenControls()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);

    NavigatedForm f;
    QVERIFY(f.form.showActive());
    QWidget* start = f.control(from);
    start->setFocus();
    // With the cursor after "Temiz", a Return that were inserted would leave "Temiz\n", which the
    // memo check below would catch.
    if (f.memo == start)
        f.memo->moveCursor(QTextCursor::End);

    QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), f.control(to));

    // The key only moved: no line, no other item, nothing started.
    QCOMPARE(f.memo->toPlainText(), QStringLiteral("Temiz"));
    QCOMPARE(f.currency->currentText(), QStringLiteral("USD"));
    // Browse state shows the key did not start an edit of the row.
    QCOMPARE(f.form.query.state(), db::Query::State::Browse);
    // No popup is open, so Down in the currency box moved on without opening its list.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(f.form.prompts.shown.isEmpty());
}

void TestKeyNavigator::enterLeavesAFocusedBoxLikeTab()
{
    NavigatedForm f;
    QVERIFY(f.form.showActive());

    // Leaving with Enter writes what was typed, as Tab does.
    f.name->setFocus();
    // selectAll makes the typed "Veli" replace "Ali" instead of adding to it.
    f.name->selectAll();
    QTest::keyClicks(f.name, QStringLiteral("Veli"));
    QTest::keyClick(f.name, Qt::Key_Return);
    QVERIFY(f.memo->hasFocus());
    // The field holds "Veli" after Enter, so leaving by Enter wrote the edit to the query.
    QCOMPARE(f.form.query[QStringLiteral("Ad")].asString(), QStringLiteral("Veli"));

    // Text the field refuses keeps the focus, as with Tab.
    f.km->setFocus();
    QTest::keyClicks(f.km, QStringLiteral("abc"));
    QTest::keyClick(f.km, Qt::Key_Return);
    // Exactly one prompt is shown, carrying the field's refusal text.
    QCOMPARE(f.form.prompts.texts(), QStringList{QStringLiteral("'abc' is not a valid whole number")});
    // The focus check is retried while events run, and the refused text is still in the box.
    QTRY_VERIFY(f.km->hasFocus());
    QCOMPARE(f.km->text(), QStringLiteral("abc"));
}

void TestKeyNavigator::openDropDownsKeepTheirKeys()
{
    NavigatedForm f;
    QVERIFY(f.form.showActive());

    // An open list takes Down and Enter as a list does.
    f.currency->setFocus();
    f.currency->showPopup();
    QAbstractItemView* list = f.currency->view();
    QTRY_VERIFY(list->isVisible());
    // Inside the open list, Down moves from USD to EURO and Return picks it, closing the list.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(f.currency->currentText(), QStringLiteral("EURO"));
    // A pick from the list is written to the query field as well.
    QCOMPARE(f.form.query[QStringLiteral("Para_Birimi")].asString(), QStringLiteral("EURO"));
    QTRY_VERIFY(f.currency->hasFocus());

    // Alt+Down is the drop-down's, and the open calendar takes the arrows and Enter.
    f.date->setFocus();
    QTest::keyClick(f.date, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCalendarWidget* calendar = QApplication::activePopupWidget()->findChild<QCalendarWidget*>();
    QVERIFY(calendar);
    // The focused widget must lie inside the calendar, so the following keys go to the calendar
    // and not to the navigator.
    QWidget* days = QApplication::focusWidget();
    QVERIFY(days && calendar->isAncestorOf(days));
    // Down in the calendar moves one week, from 2026-03-12 to 2026-03-19, which Return then picks.
    QTest::keyClick(days, Qt::Key_Down);
    QTest::keyClick(days, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(f.form.query[QStringLiteral("Cikis_Tarihi")].asDate(), QDate(2026, 3, 19));
    QTRY_VERIFY(f.date->hasFocus());
}

// The navigator is installed only on form.window. A second window, with a memo bound to the same
// source, must keep ordinary keys.
void TestKeyNavigator::otherWindowsKeepTheirKeys()
{
    NavigatedForm f;
    QWidget other;
    // The memo and the line edit are children of `other`, which owns and deletes them.
    auto* memo = new ui::DbMemo(&other);
    memo->bind(&f.form.source, QStringLiteral("Aciklama"));
    auto* box = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));

    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QVERIFY(memo->hasFocus());
    // Return added a line at the end of the memo, as a plain text edit does.
    QCOMPARE(memo->toPlainText(), QStringLiteral("Temiz\n"));
    QTest::keyClick(memo, Qt::Key_Down);
    QVERIFY(memo->hasFocus());
    QVERIFY(!box->hasFocus());
}

void TestKeyNavigator::tabChainIsClosed_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("to");

    // Rows name only chain members. The hidden and the disabled boxes sit between name and km in
    // the list and are skipped.
    QTest::newRow("first to second") << "date" << true << "name";
    QTest::newRow("second to third") << "name" << true << "km";
    QTest::newRow("last wraps to first") << "km" << true << "date";
    QTest::newRow("back from first wraps to last") << "date" << false << "km";
    QTest::newRow("back from second") << "name" << false << "date";
}

void TestKeyNavigator::tabChainIsClosed()
{
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QString, to);

    ContractForm form;
    auto* name = form.bound<ui::DbEdit>(QStringLiteral("Ad"));
    auto* save = form.add<QPushButton>();
    auto* date = form.bound<ui::DbDateEdit>(QStringLiteral("Cikis_Tarihi"));
    auto* hidden = form.add<QLineEdit>();
    hidden->hide();
    auto* km = form.bound<ui::DbEdit>(QStringLiteral("Cikis_Km"));
    auto* disabled = form.add<QLineEdit>();
    // The box is disabled after the chain is set, yet "second to third" still skips it. Disabled
    // boxes are left out when Tab is pressed.
    ui::setTabChain(&form.window, {date, name, hidden, disabled, km});
    disabled->setEnabled(false);
    QVERIFY(form.showActive());

    // Controls outside the chain, and the parts of the ones in it, take no Tab stop.
    QCOMPARE(save->focusPolicy(), Qt::ClickFocus);
    // The date box's drop-down button, a part of a chain member, takes no Tab stop.
    QVERIFY(!(date->findChild<QToolButton*>()->focusPolicy() & Qt::TabFocus));
    QCOMPARE(name->focusPolicy(), Qt::StrongFocus);

    const QHash<QString, QWidget*> controls{
        {QStringLiteral("name"), name}, {QStringLiteral("date"), date}, {QStringLiteral("km"), km}};
    QWidget* start = controls.value(from);
    QVERIFY(start && controls.value(to));
    start->setFocus();
    // Shift+Backtab moves back through the chain.
    QTest::keyClick(start, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), controls.value(to));
}

QTEST_MAIN(TestKeyNavigator)
#include "tst_keynavigator.moc"
