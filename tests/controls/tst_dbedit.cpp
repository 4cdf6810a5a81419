// The bound text controls: DbEdit, DbMemo and DbComboBox over the contract data set.
#include "ContractForm.h"

#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"
#include "db/DbError.h"
#include "db/Field.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using testing::ContractForm;
using State = db::Query::State;

// Registering State as a metatype lets it serve as a QTest data column, as
// changeHandlerFiresOnLeavingAfterAnyEdit_data does with addColumn<State>.
Q_DECLARE_METATYPE(State)

namespace {

// The value as the database file gives it back (typed as sqlite reports it).
QVariant stored(const ContractForm& form, const QString& column)
{
    // Reads the column straight from the table, not from the query's buffer, so a value shows up
    // here only after post() has written it.
    return form.database.scalar(QStringLiteral("Select %1 From Sozlesme").arg(column));
}

} // namespace

// Each slot with a _data twin runs once per row that the twin adds, and each row builds its own
// ContractForm, so no state carries over between rows.
class TestDbEdit : public QObject {
    Q_OBJECT

private slots:
    // Every number and money row depends on the Turkish locale: a decimal comma, a dot as the
    // group separator, so "1234,5" reads as 1234.5 and 1234.5 shows as "1.234,50".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void typingIntoEmptySetAppendsAndWritesOnLeaving_data();
    void typingIntoEmptySetAppendsAndWritesOnLeaving();
    void changeHandlerFiresOnLeavingAfterAnyEdit_data();
    void changeHandlerFiresOnLeavingAfterAnyEdit();
    void refusedTextIsShownAndKeepsTheFocus_data();
    void refusedTextIsShownAndKeepsTheFocus();
    void storeWritesTheFocusedBox_data();
    void storeWritesTheFocusedBox();
    void displayFormatUnlessFocused_data();
    void displayFormatUnlessFocused();
    void maxLengthIsTheColumnWidth_data();
    void maxLengthIsTheColumnWidth();
    void pasteThatDoesNotFitIsRefused_data();
    void pasteThatDoesNotFitIsRefused();
    void escapeRestoresTheField();
    void changesAreRefusedWhenTheFieldCannotBeEdited_data();
    void changesAreRefusedWhenTheFieldCannotBeEdited();
    void tintedBoxIsClickedNotTabbedInto();
    void memoTakesLinesButNotTabs();
    void memoRefusesTextBeyondTheColumn();
    void comboShowsTheMatchingItem_data();
    void comboShowsTheMatchingItem();
    void comboChoiceIsWrittenAtOnce_data();
    void comboChoiceIsWrittenAtOnce();
};

void TestDbEdit::typingIntoEmptySetAppendsAndWritesOnLeaving_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("pasted"); // as the context menu or a middle click puts text in

    QTest::newRow("text") << "Ad" << "Ahmet" << QVariant(QStringLiteral("Ahmet")) << false;
    // sqlite hands integers back as 64-bit values, so the expected value is a qint64 rather than
    // an int.
    QTest::newRow("integer") << "Cikis_Km" << "1500" << QVariant(qint64(1500)) << false;
    QTest::newRow("money with decimal comma") << "Gunluk" << "1234,5" << QVariant(1234.5) << false;
    QTest::newRow("pasted text") << "Ad" << "Ahmet" << QVariant(QStringLiteral("Ahmet")) << true;
}

void TestDbEdit::typingIntoEmptySetAppendsAndWritesOnLeaving()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, value);
    QFETCH(bool, pasted);

    ContractForm form;
    // The default set here is how the test sees that starting an insert fills the new row before
    // the typed text reaches its field.
    form.query.onNewRecord = [](db::Query& q) { q[QStringLiteral("Para_Birimi")].setAsString(QStringLiteral("TL")); };
    auto* edit = form.bound<ui::DbEdit>(field);
    auto* currency = form.bound<ui::DbEdit>(QStringLiteral("Para_Birimi"));
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    QCOMPARE(form.query.state(), State::Browse);
    // The set starts empty and browsing, so the first edit has to append a row rather than edit
    // one.
    QVERIFY(form.query.isEmpty());

    edit->setFocus();
    // A navigation key changes no text, so the state must stay Browse.
    QTest::keyClick(edit, Qt::Key_Home); // moving around starts nothing
    QCOMPARE(form.query.state(), State::Browse);

    // insert() puts text in without key events, so the pasted row checks that appending is driven
    // by the text change and not only by keystrokes.
    if (pasted)
        edit->insert(typed);
    else
        QTest::keyClicks(edit, typed);
    QCOMPARE(form.query.state(), State::Insert);
    QCOMPARE(currency->text(), QStringLiteral("TL")); // the new row's defaults show at once
    QCOMPARE(edit->text(), typed); // and what the user put in stays
    QVERIFY2(form.query[field].isNull(), "written before leaving the box");

    // Leaving the box is what moves the pending text into the field; the typed text is parsed at
    // this point, so "1234,5" becomes the double 1234.5.
    next->setFocus();
    QCOMPARE(form.query[field].value(), value);
    QVERIFY(!edit->hasPendingText());

    // Posting writes the appended row, and the stored checks read it back from the file, defaults
    // included.
    form.query.post();
    QCOMPARE(stored(form, field), value);
    QCOMPARE(stored(form, QStringLiteral("Para_Birimi")), QVariant(QStringLiteral("TL")));
    QVERIFY(form.prompts.shown.isEmpty());
}

void TestDbEdit::changeHandlerFiresOnLeavingAfterAnyEdit_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("value");
    QTest::addColumn<State>("state");

    // "only moving around" changes nothing, so the handler never runs and the row stays in Browse.
    QTest::newRow("only moving around") << QList<int>{Qt::Key_Home, Qt::Key_End, Qt::Key_Left} << QString()
                                        << 0 << "Ali" << State::Browse;
    // In the "x\b" row "x" is typed and then erased, leaving "Ali" as it was; the handler still
    // runs once and the row is in Edit, so any edit counts, not a change in the final text.
    QTest::newRow("typed and erased again") << QList<int>{Qt::Key_End} << "x\b" << 1 << "Ali" << State::Edit;
    QTest::newRow("erased and retyped") << QList<int>{Qt::Key_End} << "\bi" << 1 << "Ali" << State::Edit;
    // Three backspaces from the end clear "Ali" before "Veli" is typed.
    QTest::newRow("new text") << QList<int>{Qt::Key_End} << "\b\b\bVeli" << 1 << "Veli" << State::Edit;
}

void TestDbEdit::changeHandlerFiresOnLeavingAfterAnyEdit()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(int, calls);
    QFETCH(QString, value);
    QFETCH(State, state);

    // The form starts with one stored contract whose Ad column holds the SQL literal 'Ali'.
    ContractForm form(QStringLiteral("Ad"), QStringLiteral("'Ali'"));
    QStringList seen;
    form.query.setFieldChangeHandler(QStringLiteral("Ad"), [&](db::Field& f) { seen << f.asString(); });
    auto* edit = form.bound<ui::DbEdit>(QStringLiteral("Ad"));
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());

    edit->setFocus();
    for (int key : keys)
        QTest::keyClick(edit, Qt::Key(key));
    QTest::keyClicks(edit, typed);
    // The change handler is held back until the focus leaves, however many keys were typed.
    QVERIFY2(seen.isEmpty(), "the handler ran while the user was typing");

    next->setFocus();
    QCOMPARE(seen.size(), calls);
    if (calls > 0)
        QCOMPARE(seen.last(), value);
    QCOMPARE(form.query.state(), state);
    QCOMPARE(form.query[QStringLiteral("Ad")].asString(), value);
    QCOMPARE(edit->text(), value);
}

void TestDbEdit::refusedTextIsShownAndKeepsTheFocus_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<QVariant>("value");

    // Each row pairs text the field refuses with a correction that is then accepted, and the exact
    // message the prompt must show.
    QTest::newRow("letters in an integer") << "Cikis_Km" << "abc" << "'abc' is not a valid whole number" << "42"
                                           << QVariant(qint64(42));
    // Eleven digits, all numeric, are still refused, so the value's range is checked as well as
    // its characters.
    QTest::newRow("integer too large") << "Cikis_Km" << "99999999999"
                                       << "'99999999999' is not a valid whole number" << "7" << QVariant(qint64(7));
    QTest::newRow("two decimal commas") << "Gunluk" << "12,3,4" << "'12,3,4' is not a valid number"
                                        << "12,34" << QVariant(12.34);
}

void TestDbEdit::refusedTextIsShownAndKeepsTheFocus()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, corrected);
    QFETCH(QVariant, value);

    ContractForm form(QStringLiteral("Ad"), QStringLiteral("'Ali'"));
    auto* edit = form.bound<ui::DbEdit>(field);
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());

    edit->setFocus();
    QTest::keyClicks(edit, typed);
    // Tab tries to leave the box; the refusal shows a prompt and the focus is sent back instead of
    // moving on.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(form.prompts.texts(), QStringList{message});
    QCOMPARE(edit->text(), typed); // nothing typed is lost
    QVERIFY(edit->hasPendingText());
    // Retried because the focus may come back only after pending events run.
    QTRY_VERIFY(edit->hasFocus());
    // The refused text never reaches the field, which stays null.
    QVERIFY(form.query[field].isNull());

    edit->selectAll();
    QTest::keyClicks(edit, corrected);
    next->setFocus();
    // The corrected text is accepted without any further prompt, so the count stays at the one
    // refusal.
    QCOMPARE(form.prompts.texts().size(), 1);
    QCOMPARE(form.query[field].value(), value);
    QVERIFY(!edit->hasPendingText());
}

void TestDbEdit::storeWritesTheFocusedBox_data()
{
    QTest::addColumn<bool>("emptySet");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");

    // Rows cover posting from an empty set (an insert), from a stored contract (an edit), and text
    // the store refuses.
    QTest::newRow("new contract") << true << "1500" << QString();
    QTest::newRow("stored contract") << false << "1500" << QString();
    // This expected text is the DbError message thrown out of post(), which is not worded like the
    // prompt shown on leaving the box.
    QTest::newRow("refused text stops the store") << false << "15x" << "'15x' is not a valid integer value";
}

void TestDbEdit::storeWritesTheFocusedBox()
{
    QFETCH(bool, emptySet);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    // An empty set, or one stored contract whose Cikis_Km is 10.
    ContractForm form = emptySet ? ContractForm() : ContractForm(QStringLiteral("Cikis_Km"), QStringLiteral("10"));
    auto* edit = form.bound<ui::DbEdit>(QStringLiteral("Cikis_Km"));
    form.add<QLineEdit>();
    QVERIFY(form.showActive());

    edit->setFocus();
    // Selecting everything first makes the typed text replace the 10 rather than join it.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QVERIFY(form.query.isEditing());

    QString thrown;
    try {
        form.query.post(); // as a Save key would, with the focus still in the box
    } catch (const db::DbError& e) {
        thrown = e.message();
    }
    // An empty string means post() threw nothing.
    QCOMPARE(thrown, refusal);
    QVERIFY(form.prompts.shown.isEmpty()); // the caller of the store reports it
    QTRY_VERIFY(edit->hasFocus());
    // On success the row is stored and browsing again; on refusal the row stays in editing, the
    // box keeps the typed text and the file still holds 10.
    if (refusal.isEmpty()) {
        QCOMPARE(form.query.state(), State::Browse);
        QCOMPARE(stored(form, QStringLiteral("Cikis_Km")), QVariant(qint64(1500)));
        QCOMPARE(edit->text(), QStringLiteral("1500"));
    } else {
        QVERIFY(form.query.isEditing());
        QCOMPARE(edit->text(), typed);
        QCOMPARE(stored(form, QStringLiteral("Cikis_Km")), QVariant(qint64(10)));
    }
}

void TestDbEdit::displayFormatUnlessFocused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sqlValue");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("edited");

    // 1234.5 shows with a group dot and two decimals as "1.234,50" but is edited bare as "1234,5",
    // with no grouping and no padding.
    QTest::newRow("money") << "Gunluk" << "1234.5" << "1.234,50" << "1234,5";
    // Below one the display drops the leading zero (",50") while the edit text keeps it ("0,5").
    QTest::newRow("money below one") << "Gunluk" << "0.5" << ",50" << "0,5";
    // The display rounds to two decimals (",89"); the edit text keeps all three (",891").
    QTest::newRow("money in millions") << "Gunluk" << "1234567.891" << "1.234.567,89" << "1234567,891";
    // The stored seconds appear in neither form; integers look the same both ways.
    QTest::newRow("time of day") << "Cikis_Saati" << "'09:30:00'" << "09:30" << "09:30";
    QTest::newRow("integer") << "Cikis_Km" << "12500" << "12500" << "12500";
}

void TestDbEdit::displayFormatUnlessFocused()
{
    QFETCH(QString, field);
    QFETCH(QString, sqlValue);
    QFETCH(QString, shown);
    QFETCH(QString, edited);

    ContractForm form(field, sqlValue);
    auto* edit = form.bound<ui::DbEdit>(field);
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    next->setFocus();
    QCOMPARE(edit->text(), shown);

    // Backtab from the next box brings the focus in by keyboard, which switches the box to its
    // edit text.
    QTest::keyClick(next, Qt::Key_Backtab);
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), edited);
    QCOMPARE(edit->selectedText(), edited); // Tab selects it all, so typing replaces it

    // Leaving without typing brings the display format back and starts no edit.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(form.query.state(), State::Browse);
}

void TestDbEdit::maxLengthIsTheColumnWidth_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");

    // Each row gives a text column with the width the box must take as its maximum length.
    QTest::newRow("plate office, 50") << "Cikis_Ist" << 50;
    QTest::newRow("fuel level, 15") << "Cikis_Ben" << 15;
    QTest::newRow("currency, 25") << "Para_Birimi" << 25;
}

void TestDbEdit::maxLengthIsTheColumnWidth()
{
    QFETCH(QString, field);
    QFETCH(int, width);

    ContractForm form;
    auto* edit = form.bound<ui::DbEdit>(field);
    auto* amount = form.bound<ui::DbEdit>(QStringLiteral("Gunluk"));
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    QCOMPARE(edit->maxLength(), width);
    // A numeric field sets no limit, so the box keeps QLineEdit's default maximum.
    QCOMPARE(amount->maxLength(), QLineEdit().maxLength()); // numbers have no width

    edit->setFocus();
    // Typing width + 5 characters, e.g. 20 into the 15-wide Cikis_Ben, keeps only the first width
    // of them.
    QTest::keyClicks(edit, QString(width + 5, QLatin1Char('k')));
    QCOMPARE(edit->text(), QString(width, QLatin1Char('k')));
    next->setFocus();
    QCOMPARE(form.query[field].asString(), QString(width, QLatin1Char('k')));
}

void TestDbEdit::pasteThatDoesNotFitIsRefused_data()
{
    QTest::addColumn<QString>("start"); // the stored value shown in the box
    QTest::addColumn<int>("selectFrom"); // -1: the cursor at the end, nothing selected
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<bool>("byMenu"); // the context menu's Paste instead of Ctrl+V
    QTest::addColumn<bool>("trimmed");
    QTest::addColumn<QString>("shown"); // the box afterwards
    QTest::addColumn<int>("wouldHold"); // 0: pasted without a message

    // Cikis_Ben takes 15 characters.
    QTest::newRow("fits") << "" << -1 << 0 << "1/2 depo" << false << false << "1/2 depo" << 0;
    // 5 stored characters + 10 pasted = 15, exactly the width, so the paste goes in.
    QTest::newRow("exactly the width") << "12345" << -1 << 0 << "6789012345" << false << false << "123456789012345" << 0;
    // 16 pasted characters into an empty box would hold 16, one over, so nothing is pasted and 16
    // is reported.
    QTest::newRow("one too many") << "" << -1 << 0 << "ABCDEFGHIJKLMNOP" << false << false << "" << 16;
    // 10 stored + 6 pasted = 16, refused with the existing text kept.
    QTest::newRow("one too many after text") << "1234567890" << -1 << 0 << "ABCDEF" << false << false << "1234567890" << 16;
    // Replacing the 3 selected characters from position 7: 10 − 3 + 8 = 15, which fits.
    QTest::newRow("replacing the selection fits") << "1234567890" << 7 << 3 << "ABCDEFGH" << false << false
                                                  << "1234567ABCDEFGH" << 0;
    // 10 − 3 + 9 = 16, refused.
    QTest::newRow("replacing the selection too long") << "1234567890" << 7 << 3 << "ABCDEFGHI" << false << false
                                                      << "1234567890" << 16;
    // The inner line break counts as one blank: 8 + 1 + 7 = 16.
    QTest::newRow("line break becomes a blank") << "" << -1 << 0 << "12345678\n1234567" << false << false << "" << 16;
    // The trailing "\r\n" is dropped, leaving 15 characters, which fit.
    QTest::newRow("trailing line break dropped") << "" << -1 << 0 << "123456789012345\r\n" << false << false
                                                 << "123456789012345" << 0;
    // A trimmed box strips the outer blanks first, leaving 15; a plain box counts the leading
    // blank, giving 16.
    QTest::newRow("outer blanks of a trimmed box") << "" << -1 << 0 << "  123456789012345  " << false << true
                                                   << "123456789012345" << 0;
    QTest::newRow("outer blanks count in a plain box") << "" << -1 << 0 << " 123456789012345" << false << false
                                                       << "" << 16;
    QTest::newRow("context menu, fits") << "12345" << -1 << 0 << "ABC" << true << false << "12345ABC" << 0;
    // The whole 5-character text is selected and 17 pasted from the menu: 5 − 5 + 17 = 17.
    QTest::newRow("context menu, too long") << "12345" << 0 << 5 << "ABCDEFGHIJKLMNOPQ" << true << false << "12345"
                                            << 17;
}

void TestDbEdit::pasteThatDoesNotFitIsRefused()
{
    QFETCH(QString, start);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, clip);
    QFETCH(bool, byMenu);
    QFETCH(bool, trimmed);
    QFETCH(QString, shown);
    QFETCH(int, wouldHold);

    const QString field = QStringLiteral("Cikis_Ben");
    // An empty start gives an empty set; otherwise one contract with the start text quoted as an
    // SQL literal.
    ContractForm form(start.isEmpty() ? QString() : field, start.isEmpty() ? QString() : "'" + start + "'");
    // The office's language, as the contract window sets it.
    const testing::TestDatabase& database = form.database;
    // The lookup reads message texts from the form's Language_Tbl, so the prompt and its title
    // come from there.
    ui::setTextLookup([&database](const QString& key) {
        return database.scalar(QStringLiteral("Select Language From Language_Tbl Where Degisken='%1'").arg(key)).toString();
    });
    // The lambda holds a reference to form.database; the guard, declared after form, is destroyed
    // first and clears the lookup before that database goes away.
    const auto restoreLookup = qScopeGuard([] { ui::setTextLookup(nullptr); });
    auto* edit = form.bound<ui::DbEdit>(field);
    // The accessible name is the caption that opens the refusal message, "Çıkış Benzin: ".
    edit->setAccessibleName(QStringLiteral("Çıkış Benzin"));
    edit->setTrimmed(trimmed);
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    const State before = form.query.state();
    QCOMPARE(before, State::Browse);

    edit->setFocus();
    QCOMPARE(edit->text(), start);
    if (selectFrom >= 0)
        edit->setSelection(selectFrom, selectLength);
    else
        edit->end(false);
    QApplication::clipboard()->setText(clip);
    if (byMenu) {
        // A keyboard context menu event opens the same menu a right click would, at a point inside
        // the box.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &menuKey);
        // QPointer becomes null if the menu is deleted once it closes, which the wait below allows
        // for.
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The Paste entry is found by its object name, so the test does not depend on the menu's
        // display text.
        auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        QVERIFY(paste->isEnabled());
        // Chosen as the clerk does: the entry made current, then Enter.
        menu->setActiveAction(paste);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !menu || !menu->isVisible(); }));
        // Paste runs only after the menu has closed and the focus is back in the box, so the text
        // check below waits for both.
        QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }));
    } else {
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(edit->text(), shown);

    // With no refusal, leaving commits the pasted text and post() stores it unchanged.
    if (wouldHold == 0) {
        QVERIFY(form.prompts.shown.isEmpty());
        next->setFocus();
        QCOMPARE(form.query[field].asString(), shown);
        form.query.post();
        QCOMPARE(stored(form, field).toString(), shown);
        return;
    }
    // Refused whole: nothing pasted, the row not even put into editing, and the clerk told why
    // in the office's language, with the box's caption and its width.
    const QString text = database.scalar("Select Language From Language_Tbl Where Degisken='Yapistirilan_Sigmiyor'").toString();
    QVERIFY(text.contains("%1") && text.contains("%2"));
    QCOMPARE(form.prompts.texts(), QStringList{"Çıkış Benzin: " + text.arg(15).arg(wouldHold)});
    QCOMPARE(form.prompts.shown.first().title,
             database.scalar("Select Language From Language_Tbl Where Degisken='Paste'").toString());
    // A refused paste does not even start editing, so the state is what it was before the paste.
    QCOMPARE(form.query.state(), before);
    QVERIFY(!edit->hasPendingText());
    next->setFocus();
    // Leaving afterwards writes nothing: an empty set stays empty, and a stored contract keeps its
    // text.
    if (start.isEmpty())
        QVERIFY(form.query.isEmpty());
    else
        QCOMPARE(stored(form, field).toString(), start);
}

void TestDbEdit::escapeRestoresTheField()
{
    ContractForm form(QStringLiteral("Ad"), QStringLiteral("'Ali'"));
    int calls = 0;
    form.query.setFieldChangeHandler(QStringLiteral("Ad"), [&](db::Field&) { ++calls; });
    auto* edit = form.bound<ui::DbEdit>(QStringLiteral("Ad"));
    auto* next = form.add<QLineEdit>();
    // A window's own Escape (close, cancel) only gets the key when there is nothing to restore.
    auto* windowEscape = new QAction(&form.window);
    windowEscape->setShortcut(Qt::Key_Escape);
    form.window.addAction(windowEscape);
    QSignalSpy escapes(windowEscape, &QAction::triggered);
    QVERIFY(form.showActive());

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    // With edits pending, the first Escape puts back the field's "Ali" and does not reach the
    // window.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QStringLiteral("Ali"));
    QVERIFY(!edit->hasPendingText());
    QCOMPARE(escapes.count(), 0);

    // With nothing left to restore, the second Escape goes on to the window's action.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(escapes.count(), 1);

    next->setFocus();
    // A restored edit does not count as a change, so the handler never runs and the field keeps
    // "Ali".
    QCOMPARE(calls, 0);
    QCOMPARE(form.query[QStringLiteral("Ad")].asString(), QStringLiteral("Ali"));
}

void TestDbEdit::changesAreRefusedWhenTheFieldCannotBeEdited_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("autoEdit");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("byKeys"); // else as a paste from the context menu does it
    QTest::addColumn<QString>("shown");

    for (bool byKeys : {true, false}) {
        const char* how = byKeys ? "keys" : "paste";
        // An unknown column shows empty, the key column Kimlik shows 1, and the two Ad rows show
        // the stored "Ali"; each is tried by keys and by paste.
        QTest::addRow("unknown field, %s", how) << "Yok_Boyle" << true << false << byKeys << "";
        QTest::addRow("the key column, %s", how) << "Kimlik" << true << false << byKeys << "1";
        QTest::addRow("auto-edit off, %s", how) << "Ad" << false << false << byKeys << "Ali";
        QTest::addRow("read-only box, %s", how) << "Ad" << true << true << byKeys << "Ali";
    }
}

void TestDbEdit::changesAreRefusedWhenTheFieldCannotBeEdited()
{
    QFETCH(QString, field);
    QFETCH(bool, autoEdit);
    QFETCH(bool, readOnly);
    QFETCH(bool, byKeys);
    QFETCH(QString, shown);

    ContractForm form(QStringLiteral("Ad"), QStringLiteral("'Ali'"));
    form.source.setAutoEdit(autoEdit);
    auto* edit = form.bound<ui::DbEdit>(field);
    edit->setReadOnly(readOnly);
    form.add<QLineEdit>();
    QVERIFY(form.showActive());
    QCOMPARE(edit->text(), shown);

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    // The spy starts after End so that only the editing attempts below are counted.
    QSignalSpy changes(edit, &QLineEdit::textChanged);
    if (byKeys) {
        // Typing, Backspace and Delete each would change the text if they were let through.
        QTest::keyClicks(edit, QStringLiteral("9"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(changes.count(), 0); // a refused key never reaches the text
    } else if (!readOnly) {
        edit->insert(QStringLiteral("zz"));
    }
    // Retried because a refused paste may be undone only after events run.
    QTRY_COMPARE(edit->text(), shown);
    QVERIFY(!edit->hasPendingText());
    QCOMPARE(form.query.state(), State::Browse);
}

void TestDbEdit::tintedBoxIsClickedNotTabbedInto()
{
    ContractForm form;
    auto* first = form.bound<ui::DbEdit>(QStringLiteral("Ad"));
    auto* days = form.bound<ui::DbEdit>(QStringLiteral("Gun"));
    auto* last = form.bound<ui::DbEdit>(QStringLiteral("Soyad"));
    // ui::computedTint() supplies the colour the box is tinted with, checked below.
    days->setTint(ui::computedTint());
    QVERIFY(form.showActive());

    QCOMPARE(days->tint(), QColor(249, 240, 134));
    QCOMPARE(days->palette().color(QPalette::Base), QColor(249, 240, 134));
    // A tinted box takes only click focus, so Tab passes over it.
    QCOMPARE(days->focusPolicy(), Qt::ClickFocus);

    first->setFocus();
    // Tab from the first box skips the tinted days box and lands on the last one.
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(last->hasFocus());

    QTest::mouseClick(days, Qt::LeftButton);
    QVERIFY(days->hasFocus());
    QTest::keyClicks(days, QStringLiteral("5"));
    // A tinted box can still be clicked into and typed in, and on the empty set that starts an
    // insert.
    QCOMPARE(form.query.state(), State::Insert);
    last->setFocus();
    QCOMPARE(form.query[QStringLiteral("Gun")].asInteger(), 5);

    // An invalid colour clears the tint and brings back the usual StrongFocus.
    days->setTint(QColor());
    QCOMPARE(days->focusPolicy(), Qt::StrongFocus);
}

void TestDbEdit::memoTakesLinesButNotTabs()
{
    ContractForm form(QStringLiteral("Aciklama"), QStringLiteral("'Temiz'"));
    auto* memo = form.bound<ui::DbMemo>(QStringLiteral("Aciklama"));
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    QCOMPARE(memo->toPlainText(), QStringLiteral("Temiz"));
    // The memo's limit is the Aciklama column's width, 255.
    QCOMPARE(memo->maxLength(), 255);

    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    // Return adds a line break inside the memo, while Tab below moves the focus on instead of
    // adding a tab.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("Çizik yok"));
    QCOMPARE(form.query.state(), State::Edit);
    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QCOMPARE(memo->toPlainText(), QStringLiteral("Temiz\nÇizik yok"));
    QCOMPARE(form.query[QStringLiteral("Aciklama")].asString(), QStringLiteral("Temiz\nÇizik yok"));

    // Coming back into the memo leaves its text as it was.
    QTest::keyClick(next, Qt::Key_Backtab);
    QVERIFY(memo->hasFocus());
    QCOMPARE(memo->toPlainText(), QStringLiteral("Temiz\nÇizik yok"));
}

void TestDbEdit::memoRefusesTextBeyondTheColumn()
{
    ContractForm form;
    auto* memo = form.bound<ui::DbMemo>(QStringLiteral("Cikis_Ben")); // 15 characters
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    QCOMPARE(memo->maxLength(), 15);

    memo->setFocus();
    // "1234567" plus a line break is 8 characters, so only 7 of "abcdefghij" fit the 15:
    // "abcdefg".
    QTest::keyClicks(memo, QStringLiteral("1234567"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("abcdefghij"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("1234567\nabcdefg"));
    // With all 15 taken, even a line break is refused.
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->toPlainText(), QStringLiteral("1234567\nabcdefg"));

    // A paste is cut to what still fits in place of the selection.
    QTextCursor cursor = memo->textCursor();
    // The last two characters, "fg", are selected; 15 − 2 leaves room for 2, so a paste of "XYZW"
    // keeps only "XY".
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 2);
    memo->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("XYZW"));
    memo->paste();
    QCOMPARE(memo->toPlainText(), QStringLiteral("1234567\nabcdeXY"));

    next->setFocus();
    QCOMPARE(form.query[QStringLiteral("Cikis_Ben")].asString(), QStringLiteral("1234567\nabcdeXY"));
}

void TestDbEdit::comboShowsTheMatchingItem_data()
{
    QTest::addColumn<QString>("sqlValue");
    QTest::addColumn<int>("index");

    // Matching ignores letter case, so 'usd' selects USD at 1; an unknown value or NULL selects
    // nothing (−1).
    QTest::newRow("same text") << "'TL'" << 0;
    QTest::newRow("other letter case") << "'usd'" << 1;
    QTest::newRow("no such item") << "'YEN'" << -1;
    QTest::newRow("empty") << "NULL" << -1;
}

void TestDbEdit::comboShowsTheMatchingItem()
{
    QFETCH(QString, sqlValue);
    QFETCH(int, index);

    ContractForm form(QStringLiteral("Para_Birimi"), sqlValue);
    auto* combo = form.bound<ui::DbComboBox>(QStringLiteral("Para_Birimi"));
    // Items come after binding, as windows fill them: adding them must not pick one.
    combo->addItems({QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("EURO")});
    // The combo is not editable, so its text can only be one of its items.
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->currentIndex(), index);
    QCOMPARE(combo->currentText(), index < 0 ? QString() : combo->itemText(index));

    // Another contract is shown: the list follows.
    form.database.exec(QStringLiteral("Insert Into Sozlesme (Kimlik, Para_Birimi) Values (2, 'euro')"));
    form.query.close();
    form.query.setParam(QStringLiteral("Kimlik"), 2);
    form.query.open();
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(form.query.state(), State::Browse);
}

void TestDbEdit::comboChoiceIsWrittenAtOnce_data()
{
    QTest::addColumn<bool>("emptySet");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("chosen");

    // From TL, Down gives USD and "E" jumps to EURO; Home then Down in the open list gives USD.
    QTest::newRow("arrow key") << false << "down" << "USD";
    QTest::newRow("first letter") << false << "E" << "EURO";
    QTest::newRow("open list") << false << "list" << "USD";
    // On a new contract nothing is selected yet, so Down picks the first item, TL.
    QTest::newRow("arrow key on a new contract") << true << "down" << "TL";
    QTest::newRow("open list on a new contract") << true << "list" << "USD";
}

void TestDbEdit::comboChoiceIsWrittenAtOnce()
{
    QFETCH(bool, emptySet);
    QFETCH(QString, how);
    QFETCH(QString, chosen);

    ContractForm form = emptySet ? ContractForm() : ContractForm(QStringLiteral("Para_Birimi"), QStringLiteral("'TL'"));
    QStringList seen;
    form.query.setFieldChangeHandler(QStringLiteral("Para_Birimi"), [&](db::Field& f) { seen << f.asString(); });
    auto* combo = form.bound<ui::DbComboBox>(QStringLiteral("Para_Birimi"));
    combo->addItems({QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("EURO")});
    form.add<QLineEdit>();
    QVERIFY(form.showActive());
    combo->setFocus();

    if (how == QLatin1String("list")) {
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
    } else if (how == QLatin1String("down")) {
        QTest::keyClick(combo, Qt::Key_Down);
    } else {
        QTest::keyClicks(combo, how);
    }

    QCOMPARE(combo->currentText(), chosen);
    // The handler runs exactly once, as soon as the choice is made, with no need to leave the
    // combo.
    QCOMPARE(seen, QStringList{chosen});
    QCOMPARE(form.query[QStringLiteral("Para_Birimi")].asString(), chosen);
    // Choosing on an empty set starts an insert; on a stored contract, an edit.
    QCOMPARE(form.query.state(), emptySet ? State::Insert : State::Edit);
    form.query.post();
    QCOMPARE(stored(form, QStringLiteral("Para_Birimi")), QVariant(chosen));
    QVERIFY(form.prompts.shown.isEmpty());
}

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestDbEdit)
#include "tst_dbedit.moc"
