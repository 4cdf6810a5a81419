// The date and time boxes: DateEdit (search windows), DbDateEdit and DbTimeEdit.
#include "ContractForm.h"

#include "controls/DateEdit.h"
#include "controls/DbDateEdit.h"
#include "controls/DbTimeEdit.h"
#include "db/Field.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

using testing::ContractForm;

namespace {

// The default locale of every test. cleanup restores it after maskFollowsTheLocale switches it.
const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);

// Reads the column straight from the database file, so it shows what was posted, not what the
// query holds. A ContractForm has at most one contract, so the select yields one row.
QVariant stored(const ContractForm& form, const QString& column)
{
    return form.database.scalar(QStringLiteral("Select %1 From Sozlesme").arg(column));
}

// The boxes under test, each made the way a window makes it.
QLineEdit* makeBox(ContractForm& form, const QString& kind)
{
    // "date" and "time" give the data-aware boxes bound to the out date and time. Any other kind,
    // such as "plain date", gives an unbound DateEdit.
    if (kind == QLatin1String("date"))
        return form.bound<ui::DbDateEdit>(QStringLiteral("Cikis_Tarihi"));
    if (kind == QLatin1String("time"))
        return form.bound<ui::DbTimeEdit>(QStringLiteral("Cikis_Saati"));
    return form.add<ui::DateEdit>();
}

// The open calendar drop-down, or null.
QCalendarWidget* openCalendar()
{
    // The calendar lives in the active popup, so none is found until the drop-down has opened.
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup->findChild<QCalendarWidget*>() : nullptr;
}

// The first button in the active popup whose text matches exactly. Returns null when no popup is
// open or no button matches.
QPushButton* popupButton(const QString& text)
{
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return nullptr;
    const QList<QPushButton*> buttons = popup->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class TestDateEdit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(kTurkish); }
    // Restores Turkish after rows that set another locale, since later tests compare dd.MM.yyyy
    // text.
    void cleanup() { QLocale::setDefault(kTurkish); }

    void maskFollowsTheLocale_data();
    void maskFollowsTheLocale();
    void tabAlwaysLeaves_data();
    void tabAlwaysLeaves();
    void typedDateIsWritten_data();
    void typedDateIsWritten();
    void emptyBoxStoresNoDate_data();
    void emptyBoxStoresNoDate();
    void unreadableTextIsRefused_data();
    void unreadableTextIsRefused();
    void calendarPicksADay_data();
    void calendarPicksADay();
    void plainDateReportsCommittedChanges();
    void timeIsWrittenAsHoursAndMinutes_data();
    void timeIsWrittenAsHoursAndMinutes();
};

// blank is the empty mask, typed the digits keyed, shown the text after leaving, and newYear the
// text after setDate(5 January 2027).
void TestDateEdit::maskFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("newYear");

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Turkish order is day, month, year: 12 03 2026 is 12 March 2026.
    QTest::newRow("Turkish") << kTurkish << "__.__.____" << "12032026" << "12.03.2026" << "05.01.2027";
    // US order is month, day, year, so 03 12 2026 is the same 12 March 2026.
    QTest::newRow("US English") << us << "__/__/____" << "03122026" << "03/12/2026" << "01/05/2027";
    // The two year digits 26 are read as 2026 and shown with four.
    QTest::newRow("US English, two-digit year") << us << "__/__/____" << "031226" << "03/12/2026" << "01/05/2027";
}

void TestDateEdit::maskFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, blank);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, newYear);

    // Set before the form and box are made. cleanup puts Turkish back for the next row.
    QLocale::setDefault(locale);
    ContractForm form;
    auto* box = form.add<ui::DateEdit>();
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    QCOMPARE(box->displayText(), blank);
    QVERIFY(!box->date().isValid());

    box->setFocus();
    QTest::keyClicks(box, typed);
    next->setFocus();
    QCOMPARE(box->date(), QDate(2026, 3, 12));
    QCOMPARE(box->displayText(), shown);

    // setDate writes the text in the locale's order too, padding the 5 and the 1 with zeros.
    box->setDate(QDate(2027, 1, 5));
    QCOMPARE(box->displayText(), newYear);
}

void TestDateEdit::tabAlwaysLeaves_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("sqlValue");

    // Cursor positions are the start, inside, and the end of the text. The last is 5 for the five
    // characters of hh:mm and 10 for the ten of dd.MM.yyyy. Each position is tried with a filled
    // value and with NULL.
    for (const char* kind : {"date", "time", "plain date"}) {
        const bool time = qstrcmp(kind, "time") == 0;
        // SQL literals inserted as they stand. The plain date box is unbound, so it stays empty
        // whichever literal is used.
        const char* filled = time ? "'09:30:00'" : "'2026-03-12'";
        for (int cursor : {0, 1, 3, time ? 4 : 6, time ? 5 : 10}) {
            QTest::addRow("%s, filled, cursor at %d", kind, cursor) << kind << cursor << filled;
            QTest::addRow("%s, empty, cursor at %d", kind, cursor) << kind << cursor << "NULL";
        }
    }
}

void TestDateEdit::tabAlwaysLeaves()
{
    QFETCH(QString, kind);
    QFETCH(int, cursor);
    QFETCH(QString, sqlValue);

    // The same literal goes into both columns. Only the column the box is bound to is looked at,
    // and NULL leaves both empty.
    ContractForm form(QStringLiteral("Cikis_Tarihi, Cikis_Saati"), sqlValue + QStringLiteral(", ") + sqlValue);
    auto* before = form.add<QLineEdit>();
    QLineEdit* box = makeBox(form, kind);
    auto* after = form.add<QLineEdit>();
    QVERIFY(form.showActive());

    // Forward and back from the same cursor position: Tab must reach `after` and Shift+Tab
    // `before`, wherever the cursor sat.
    for (bool forward : {true, false}) {
        box->setFocus();
        box->setCursorPosition(cursor);
        QTest::keyClick(box, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QVERIFY2((forward ? after : before)->hasFocus(), forward ? "Tab stayed in the box" : "Shift+Tab stayed in the box");
    }
    // Leaving by Tab, filled or empty, raises no message.
    QVERIFY(form.prompts.shown.isEmpty());
}

void TestDateEdit::typedDateIsWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");

    QTest::newRow("day, month, year") << "12032026" << QDate(2026, 3, 12);
    // 120326: the two digits 26 become 2026.
    QTest::newRow("two-digit year") << "120326" << QDate(2026, 3, 12);
    // 99 is read as 1999, not 2099.
    QTest::newRow("two-digit year of the last century") << "010199" << QDate(1999, 1, 1);
    // 2028 is a leap year, so 29 February exists.
    QTest::newRow("leap day") << "29022028" << QDate(2028, 2, 29);
}

void TestDateEdit::typedDateIsWritten()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);

    ContractForm form;
    auto* box = form.bound<ui::DbDateEdit>(QStringLiteral("Cikis_Tarihi"));
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());

    // However the box is entered, the first digit goes into the first blank.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() / 2));
    QVERIFY(box->hasFocus());
    // Processes the events queued by the click before any key is sent.
    QTest::qWait(0);
    QTest::keyClicks(box, typed);
    // Typing into the empty data set starts a new record.
    QCOMPARE(form.query.state(), db::Query::State::Insert);
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(next->hasFocus());

    QCOMPARE(form.query[QStringLiteral("Cikis_Tarihi")].asDate(), date);
    // After leaving, the year is shown with four digits even when two were typed.
    QCOMPARE(box->text(), date.toString(QStringLiteral("dd.MM.yyyy")));
    form.query.post();
    // The file holds the ISO text, for example "2026-03-12".
    QCOMPARE(stored(form, QStringLiteral("Cikis_Tarihi")), QVariant(date.toString(Qt::ISODate)));
    QVERIFY(form.prompts.shown.isEmpty());
}

void TestDateEdit::emptyBoxStoresNoDate_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("select all and delete") << "delete";
    QTest::newRow("backspace over it all") << "backspace";
    QTest::newRow("Clear in the calendar") << "calendar";
}

void TestDateEdit::emptyBoxStoresNoDate()
{
    QFETCH(QString, how);

    ContractForm form(QStringLiteral("Cikis_Tarihi"), QStringLiteral("'2026-03-12'"));
    auto* box = form.bound<ui::DbDateEdit>(QStringLiteral("Cikis_Tarihi"));
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    QCOMPARE(box->text(), QStringLiteral("12.03.2026"));

    box->setFocus();
    if (how == QLatin1String("delete")) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
    } else if (how == QLatin1String("backspace")) {
        // The cursor is put after the last character without selecting. The ten backspaces cover
        // the ten characters of dd.MM.yyyy.
        box->end(false);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
    } else {
        // No setButtonTexts call here, so the calendar's clear button is found by the text
        // "Clear".
        QTest::keyClick(box, Qt::Key_F4);
        QTRY_VERIFY(openCalendar());
        QPushButton* clear = popupButton(QStringLiteral("Clear"));
        QVERIFY(clear);
        QTest::mouseClick(clear, Qt::LeftButton);
    }
    // The empty mask shows while the box still has focus.
    QCOMPARE(box->displayText(), QStringLiteral("__.__.____"));
    next->setFocus();

    const db::Field& field = form.query[QStringLiteral("Cikis_Tarihi")];
    QVERIFY(field.isNull());
    // A null date field reads as db::zeroDate(), not as an invalid QDate.
    QCOMPARE(field.asDate(), db::zeroDate());
    // text() leaves out the mask's blanks, so only the two dots remain.
    QCOMPARE(box->text(), QStringLiteral(".."));
    form.query.post();
    // Posted, the column is stored as NULL.
    QVERIFY(stored(form, QStringLiteral("Cikis_Tarihi")).isNull());
}

void TestDateEdit::unreadableTextIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    for (const char* kind : {"date", "plain date"}) {
        // 31 February does not exist.
        QTest::addRow("%s, no such day", kind) << kind << "31022026" << "'31.02.2026' is not a valid date";
        // Only the day is typed. The message quotes the display text with its blanks.
        QTest::addRow("%s, half typed", kind) << kind << "12" << "'12.__.____' is not a valid date";
        QTest::addRow("%s, three-digit year", kind) << kind << "1203202" << "'12.03.202_' is not a valid date";
        QTest::addRow("%s, no month", kind) << kind << "13132026" << "'13.13.2026' is not a valid date";
    }
    QTest::newRow("time, no such hour") << "time" << "2500" << "'25:00' is not a valid time";
    // A single hour digit leaves the rest of hh:mm blank.
    QTest::newRow("time, half typed") << "time" << "9" << "'9_:__' is not a valid time";
}

void TestDateEdit::unreadableTextIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    // A contract with only Ad set leaves the date and time columns null. A refused entry must
    // leave them null.
    ContractForm form(QStringLiteral("Ad"), QStringLiteral("'Ali'"));
    QLineEdit* box = makeBox(form, kind);
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());

    box->setFocus();
    // Typing starts at the first blank, so the digits fill the mask from its start.
    box->home(false);
    QTest::keyClicks(box, typed);
    const QString typedText = box->displayText();
    // Leaving the box is what raises the one message checked below.
    next->setFocus();

    QCOMPARE(form.prompts.texts(), QStringList{message});
    QCOMPARE(box->displayText(), typedText); // kept to be corrected
    // The box may take focus back through a later event, hence QTRY.
    QTRY_VERIFY(box->hasFocus());
    // Only the plain DateEdit has date(); the bound boxes are checked through their field.
    if (auto* plain = qobject_cast<ui::DateEdit*>(box)) {
        QVERIFY(!plain->date().isValid());
    } else {
        QVERIFY(form.query[kind == QLatin1String("time") ? QStringLiteral("Cikis_Saati") : QStringLiteral("Cikis_Tarihi")]
                    .isNull());
    }
}

void TestDateEdit::calendarPicksADay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QDate>("date");

    // The "today" button's result is only known when the test runs.
    const QDate today = QDate::currentDate();
    for (const char* kind : {"date", "plain date"}) {
        // Starting on 12 March 2026, Right moves one day, to the 13th.
        QTest::addRow("%s, F4, next day", kind) << kind << "F4" << "next day" << QDate(2026, 3, 13);
        // Down in the calendar moves a week: from the 12th to the 19th of March.
        QTest::addRow("%s, Alt+Down, a week on", kind) << kind << "Alt+Down" << "week on" << QDate(2026, 3, 19);
        QTest::addRow("%s, button, today", kind) << kind << "button" << "Bugün" << today;
        // Temizle is the clear button once setButtonTexts has run; it empties the date.
        QTest::addRow("%s, F4, clear", kind) << kind << "F4" << "Temizle" << QDate();
        // Escape drops the move to the 13th and keeps the 12th.
        QTest::addRow("%s, F4, Escape", kind) << kind << "F4" << "Escape" << QDate(2026, 3, 12);
    }
}

void TestDateEdit::calendarPicksADay()
{
    QFETCH(QString, kind);
    QFETCH(QString, open);
    QFETCH(QString, pick);
    QFETCH(QDate, date);

    ContractForm form(QStringLiteral("Cikis_Tarihi"), QStringLiteral("'2026-03-12'"));
    QLineEdit* box = makeBox(form, kind);
    auto* plain = qobject_cast<ui::DateEdit*>(box);
    // The plain box is unbound, so it needs its start date set by hand. Both kinds get the same
    // button texts, so the rows can find "Bugün" and "Temizle".
    if (plain) {
        plain->setDate(QDate(2026, 3, 12));
        plain->setButtonTexts(QStringLiteral("Bugün"), QStringLiteral("Temizle"));
    } else {
        static_cast<ui::DbDateEdit*>(box)->setButtonTexts(QStringLiteral("Bugün"), QStringLiteral("Temizle"));
    }
    form.add<QLineEdit>();
    QVERIFY(form.showActive());
    std::unique_ptr<QSignalSpy> changes;
    // The spy watches only the plain box; the bound box is checked through the query state and its
    // field.
    if (plain)
        changes = std::make_unique<QSignalSpy>(plain, &ui::DateEdit::dateChanged);

    box->setFocus();
    QToolButton* dropDown = box->findChild<QToolButton*>();
    QVERIFY(dropDown);
    // The drop-down button takes no focus, so clicking it leaves focus with the box and the popup.
    QCOMPARE(dropDown->focusPolicy(), Qt::NoFocus);
    if (open == QLatin1String("F4"))
        QTest::keyClick(box, Qt::Key_F4);
    else if (open == QLatin1String("Alt+Down"))
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    else
        QTest::mouseClick(dropDown, Qt::LeftButton);
    // The popup may open on a later event, hence the wait before it is read.
    QTRY_VERIFY(openCalendar());
    QCalendarWidget* calendar = openCalendar();
    QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 12));

    // Keys go to whichever widget inside the calendar has the focus.
    QWidget* keys = QApplication::focusWidget();
    QVERIFY(keys && calendar->isAncestorOf(keys));
    if (pick == QLatin1String("next day")) {
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Return);
    } else if (pick == QLatin1String("week on")) {
        QTest::keyClick(keys, Qt::Key_Down);
        QTest::keyClick(keys, Qt::Key_Return);
    } else if (pick == QLatin1String("Escape")) {
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Escape);
    } else {
        QPushButton* button = popupButton(pick);
        QVERIFY2(button, "the button texts were not applied");
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTRY_VERIFY(box->hasFocus());

    // A cleared box reads "..", since text() leaves out the mask's blanks.
    QCOMPARE(box->text(), date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral(".."));
    const bool picked = pick != QLatin1String("Escape");
    if (plain) {
        QCOMPARE(plain->date(), date);
        // Any pick, clearing included, reports one change; Escape reports none.
        QCOMPARE(changes->count(), picked ? 1 : 0);
    } else {
        const db::Field& field = form.query[QStringLiteral("Cikis_Tarihi")];
        // A pick puts the bound query into Edit, while Escape leaves it in Browse with nothing
        // written.
        QCOMPARE(form.query.state(), picked ? db::Query::State::Edit : db::Query::State::Browse);
        QCOMPARE(field.isNull(), !date.isValid());
        if (date.isValid())
            QCOMPARE(field.asDate(), date);
    }
    QVERIFY(form.prompts.shown.isEmpty());
}

void TestDateEdit::plainDateReportsCommittedChanges()
{
    ContractForm form;
    auto* box = form.add<ui::DateEdit>();
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    QSignalSpy changes(box, &ui::DateEdit::dateChanged);

    box->setDate(QDate(2026, 3, 12));
    // The same date set twice is reported once: only a real change counts.
    box->setDate(QDate(2026, 3, 12));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.takeFirst().at(0).toDate(), QDate(2026, 3, 12));

    // Typing reports nothing until the box is left; date() already reads it.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("01042026"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(box->date(), QDate(2026, 4, 1));
    next->setFocus();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.takeFirst().at(0).toDate(), QDate(2026, 4, 1));

    // Escape takes back what was typed.
    box->setFocus();
    box->home(false);
    QTest::keyClicks(box, QStringLiteral("09"));
    QCOMPARE(box->date(), QDate(2026, 4, 9));
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(box->displayText(), QStringLiteral("01.04.2026"));
    QCOMPARE(box->date(), QDate(2026, 4, 1));
    next->setFocus();
    // Nothing is reported, since the typed 9th was taken back to the committed 1st.
    QCOMPARE(changes.count(), 0);

    // The same date typed again is no change.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("01042026"));
    next->setFocus();
    QCOMPARE(changes.count(), 0);

    // Emptying the box is one change, reported with an invalid QDate.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    next->setFocus();
    QCOMPARE(changes.count(), 1);
    QVERIFY(!changes.takeFirst().at(0).toDate().isValid());
    QVERIFY(!box->date().isValid());

    box->setDate(db::zeroDate()); // the zero date is the empty box
    QCOMPARE(changes.count(), 0);
    QCOMPARE(box->displayText(), QStringLiteral("__.__.____"));
}

void TestDateEdit::timeIsWrittenAsHoursAndMinutes_data()
{
    QTest::addColumn<QString>("sqlValue");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed"); // after emptying the box; "-": only emptied
    QTest::addColumn<QVariant>("inFile");

    // New: the empty mask __:__ shows, and 0930 becomes 09:30 stored with zero seconds.
    QTest::newRow("new time") << "NULL" << "__:__" << "0930" << QVariant(QStringLiteral("09:30:00"));
    // 18:45:30 is shown without its seconds. The new time 0705 is stored as 07:05:00.
    QTest::newRow("seconds are shown as minutes") << "'18:45:30'" << "18:45" << "0705"
                                                 << QVariant(QStringLiteral("07:05:00"));
    // Emptied: null in the query and, once posted, in the file.
    QTest::newRow("emptied") << "'18:45:00'" << "18:45" << "-" << QVariant();
}

void TestDateEdit::timeIsWrittenAsHoursAndMinutes()
{
    QFETCH(QString, sqlValue);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QVariant, inFile);

    ContractForm form(QStringLiteral("Cikis_Saati"), sqlValue);
    auto* box = form.bound<ui::DbTimeEdit>(QStringLiteral("Cikis_Saati"));
    auto* next = form.add<QLineEdit>();
    QVERIFY(form.showActive());
    QCOMPARE(box->displayText(), shown);

    box->setFocus();
    // Every row empties the box first, so the typing starts on blanks.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    if (typed != QLatin1String("-"))
        QTest::keyClicks(box, typed);
    next->setFocus();

    const db::Field& field = form.query[QStringLiteral("Cikis_Saati")];
    QCOMPARE(field.isNull(), inFile.isNull());
    if (!inFile.isNull()) {
        // The expected text is parsed with its seconds to compare against the field.
        QCOMPARE(field.asTime(), QTime::fromString(inFile.toString(), QStringLiteral("HH:mm:ss")));
        // The box shows the first five characters, hh:mm, for example "09:30".
        QCOMPARE(box->text(), inFile.toString().left(5));
    }
    form.query.post();
    // The emptied row expects the null QVariant read back from the file.
    QCOMPARE(stored(form, QStringLiteral("Cikis_Saati")), inFile);
}

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
