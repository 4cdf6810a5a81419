// The fleet board over a small fleet: which rows, where each contract's bar lies, what is late
// at a given moment, the counts, the keys, and the contract window opening what was chosen.
#include "support/ContractWindow.h"
#include "support/WindowContext.h"

#include "board/BoardData.h"
#include "board/BoardView.h"
#include "board/Filo_Tahtasi.h"
#include "contract/Sozlesme_Giris.h"
#include "controls/DateEdit.h"
#include "controls/GridCsv.h"
#include "data/DataModule.h"
#include "db/Query.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

using testing::ContractWindow;
using testing::WindowContext;

namespace {

// Five vehicles; "34 CZ 10" has a contract on rent with a reservation over it, "34 ÇA 10" is
// late, "06 ADA 01" goes out today (its older contracts named another model), "34 EE 10" is due
// back today, "34 DA 10" is reserved later on.
const char* kFleet = "INSERT INTO Sozlesme (Kimlik, Ad, Soyad, Kir_Tel, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip, "
                     "Cikis_Tarihi, Cikis_Saati,"
                     " Donus_Tarihi, Donus_Saati, Dondu) VALUES"
                     "(1, 'Can', 'Er', '0500', 'Can Er', '34 CZ 10', 'Renault', 'Clio', '2026-05-01', '09:00:00', "
                     "'2026-05-05', '10:00:00', 'Döndü'),"
                     "(2, 'Ali', 'Kaya', '0501', 'Ali Kaya', '34 CZ 10', 'Renault', 'Clio', '2026-05-10', '08:00:00', "
                     "'2026-05-14', '18:00:00', 'Kirada'),"
                     "(3, 'Efe', 'Ak', '0502', 'Efe Ak', '34 CZ 10', 'Renault', 'Clio', '2026-05-12', '09:00:00', "
                     "'2026-05-13', '09:00:00', 'Rezervasyon'),"
                     "(4, 'Ayşe', 'Yılmaz', '0532 111 22 33', 'Ayşe Yılmaz', '34 ÇA 10', 'Fiat', 'Egea', '2026-05-05', "
                     "'09:00:00', '2026-05-09', '17:00:00', 'Kirada'),"
                     "(5, 'Deniz', 'Su', '0504', 'Deniz Su', '34 DA 10', 'Toyota', 'Corolla', '2026-05-20', "
                     "'10:00:00', '2026-05-22', '10:00:00', 'Rezervasyon'),"
                     "(6, 'Gül', 'Tan', '0505', 'Gül Tan', '06 ADA 01', 'Ford', 'Fiesta', '2026-03-01', '09:00:00', "
                     "'2026-03-03', '09:00:00', 'Döndü'),"
                     "(7, 'Gül', 'Tan', '0505', 'Gül Tan', '06 ADA 01', 'Ford', 'Focus', '2026-04-01', '09:00:00', "
                     "'2026-04-03', '09:00:00', 'Döndü'),"
                     "(8, 'Oya', 'Ün', '0507', 'Oya Ün', '06 ADA 01', 'Ford', 'Focus', '2026-05-11', '14:00:00', "
                     "'2026-05-12', '14:00:00', 'Rezervasyon'),"
                     "(9, 'İpek', 'Öz', '0508', 'İpek Öz', '34 EE 10', 'Opel', 'Corsa', '2026-05-08', '10:00:00', "
                     "'2026-05-11', '18:00:00', 'Kirada')";

// The clock the tests give the context: the board's period starts on its date, and what is late,
// going out or due back is judged against it, so every run sees the same board.
const QDateTime kNow(QDate(2026, 5, 11), QTime(10, 0)); // a Monday

// The plate of each vehicle in the order given, so one comparison checks both which rows there are
// and their order.
QStringList plates(const QList<board::Vehicle>& vehicles)
{
    QStringList out;
    for (const board::Vehicle& v : vehicles)
        out << v.plate;
    return out;
}

// The plates of the rows the board shows now, after any filter.
QStringList plates(const board::BoardView& view) { return plates(view.vehicles()); }

// The row a plate is shown on, or -1 when the board does not show it; the cast narrows the list
// index to the int the board's row methods take.
int rowOf(const board::BoardView& view, const QString& plate) { return int(plates(view).indexOf(plate)); }

// The keyboard tests need the window active; a failed wait returns from this helper only, and
// QTest still marks the test as failed.
void showActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies named rows, and its test runs
// once for each, reading them with QFETCH.
class TestBoard : public QObject {
    Q_OBJECT

private slots:
    void rowsInTurkishOrderWithLatestMake();
    void filterFoldsLetters_data();
    void filterFoldsLetters();
    void barsByDay_data();
    void barsByDay();
    void lateAtTheClock_data();
    void lateAtTheClock();
    void countsAndTodayLists();
    void periodReadUsesDateIndexes();
    void lateReadUsesStateIndex();
    void arrowsAndPageKeys();
    void enterOnBarOpensContract();
    void enterOnEmptyDayStartsContract();
    void enterOnLateListOpensContract();
    void doubleClickChooses_data();
    void doubleClickChooses();
    void boardClosedWhileTyping();
    void escapeClosesChoosingNothing();
    void lateListToCsv();
    void pdfIsLandscapeWithThePlates();
};

void TestBoard::rowsInTurkishOrderWithLatestMake()
{
    // Default database options, with the fleet inserted into Sozlesme; no window is opened here.
    WindowContext c({}, kFleet);
    // BoardData reads straight from the connection, so the order and the make come from its query
    // and not from the view.
    board::BoardData data(c.dataModule.ADOConnection1, c.context.texts());
    const QList<board::Vehicle> vehicles = data.readVehicles();
    // Ç between C and D, as a clerk reads; one row a plate, the make and type of its latest contract.
    QCOMPARE(plates(vehicles), QStringList({"06 ADA 01", "34 CZ 10", "34 ÇA 10", "34 DA 10", "34 EE 10"}));
    // The first plate had a Fiesta and then two Focus contracts; Focus is the type of its latest
    // contract, and Ford its make.
    QCOMPARE(vehicles[0].make, QString("Ford"));
    QCOMPARE(vehicles[0].type, QString("Focus"));
}

// Each row gives the text typed into the filter box and the plates the board should then show, in
// board order.
void TestBoard::filterFoldsLetters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("plate, Turkish letter in other case") << "34 ça" << QStringList {"34 ÇA 10"};
    // A plain c must not match Ç: the filter folds case, not the cedilla.
    QTest::newRow("C is not Ç") << "34 c" << QStringList {"34 CZ 10"};
    QTest::newRow("make") << "toy" << QStringList {"34 DA 10"};
    // No plate, make or type holds these letters; they appear only in a renter's name, so no row
    // is left.
    QTest::newRow("type, dotted capital") << "İPEK" << QStringList {};
    QTest::newRow("type") << "CORS" << QStringList {"34 EE 10"};
    // The percent sign works as a wildcard rather than a literal: every plate holding 10 is shown,
    // and 06 ADA 01 is not.
    QTest::newRow("wildcard") << "%10" << QStringList {"34 CZ 10", "34 ÇA 10", "34 DA 10", "34 EE 10"};
    QTest::newRow("nothing typed") << "" << QStringList {"06 ADA 01", "34 CZ 10", "34 ÇA 10", "34 DA 10", "34 EE 10"};
}

void TestBoard::filterFoldsLetters()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    WindowContext c({}, kFleet);
    c.now = kNow;
    TFormFilo_Tahtasi w(c.context);
    showActive(w);
    w.EditSuz->setFocus();
    // Typed key by key, so the filter follows each key press as it would for a clerk.
    testing::typeText(w.EditSuz, typed);
    QCOMPARE(plates(*w.board), shown);
    // Enter goes on to the board.
    QTest::keyClick(w.EditSuz, Qt::Key_Return);
    // Enter moves focus from the filter box to the board and does not close the window.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.board));
    QVERIFY(w.isVisible());
}

void TestBoard::barsByDay_data()
{
    // A row names a contract, its plate, the lane its bar is stacked in, its start and end in days
    // from the period start, and whether it is late.
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<int>("lane");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("late");
    // Days from Monday 11 May; a part of a day is its hours.
    QTest::newRow("on rent, out before the period") << qint64(2) << "34 CZ 10" << 0 << 0.0 << 3.75 << false;
    // Contract 3 goes out at 09:00 on day 1, 1 + 9/24 = 1.375, and is due at 09:00 on day 2,
    // 2.375; it overlaps contract 2 on the same car, so it takes lane 1.
    QTest::newRow("reservation over it, stacked") << qint64(3) << "34 CZ 10" << 1 << 1.375 << 2.375 << false;
    // Contract 4 was due before the period and is still on rent, so its bar runs from 0 to the
    // last second of today, 86399/86400 of a day, and is marked late.
    QTest::newRow("late: runs on through today") << qint64(4) << "34 ÇA 10" << 0 << 0.0 << 86399.0 / 86400 << true;
    // Contract 5 runs from 10:00 on day 9 to 10:00 on day 11, inside the 14 days.
    QTest::newRow("reserved later") << qint64(5) << "34 DA 10" << 0 << 9 + 10.0 / 24 << 11 + 10.0 / 24 << false;
    // Contract 8 goes out at 14:00 today, 14/24, and returns a day later.
    QTest::newRow("out today") << qint64(8) << "06 ADA 01" << 0 << 14.0 / 24 << 1 + 14.0 / 24 << false;
}

void TestBoard::barsByDay()
{
    QFETCH(qint64, number);
    QFETCH(QString, plate);
    QFETCH(int, lane);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, late);
    WindowContext c({}, kFleet);
    c.now = kNow;
    TFormFilo_Tahtasi w(c.context);
    showActive(w);
    // The default period starts on the clock's date and is 14 days long.
    QCOMPARE(w.board->periodStart(), kNow.date());
    QCOMPARE(w.board->periodDays(), 14);
    const int row = rowOf(*w.board, plate);
    QVERIFY(row >= 0);
    bool found = false;
    // barsOf gives every bar of the row; only the one of the contract under test is checked, the
    // others are skipped.
    for (const board::BoardView::Bar& b : w.board->barsOf(row)) {
        if (b.rental.number != number)
            continue;
        found = true;
        QCOMPARE(b.lane, lane);
        // Fractions of days come from hours, so they are compared within a millionth of a day.
        QVERIFY2(qAbs(b.from - from) < 1e-6, qPrintable(QString::number(b.from)));
        QVERIFY2(qAbs(b.to - to) < 1e-6, qPrintable(QString::number(b.to)));
        QCOMPARE(b.late, late);
        // Drawn where its days are: from its first day's column to its last.
        const QRect bar = w.board->barRect(number);
        // The first day's column is the whole part of from, e.g. 1.375 gives column 1.
        const QRect firstDay = w.board->cellRect(row, int(from));
        // The last day's column is the whole part of a hair below to, so a bar ending exactly at
        // midnight does not claim the next day, and min keeps a bar running past the period in
        // column 13; e.g. 3.75 gives column 3 and 86399/86400 gives column 0.
        const QRect lastDay = w.board->cellRect(row, std::min(13, int(to - 1e-9)));
        QVERIFY(bar.isValid());
        // A pixel of slack is allowed on either side of the column edges.
        QVERIFY2(bar.left() >= firstDay.left() - 1 && bar.left() <= firstDay.right(),
                 qPrintable(QString::number(bar.left())));
        QVERIFY2(bar.right() >= lastDay.left() && bar.right() <= lastDay.right() + 1,
                 qPrintable(QString::number(bar.right())));
    }
    QVERIFY2(found, qPrintable(QString("no bar of contract %1").arg(number)));
    // The returned contracts lie before the period: no bar.
    QVERIFY(!w.board->barRect(1).isValid());
    // Contract 7 belongs to a plate that is shown, yet its days also lie before the period.
    QVERIFY(!w.board->barRect(7).isValid());
}

void TestBoard::lateAtTheClock_data()
{
    // A row sets the clock, the late contracts expected in the order of their return times, and
    // how many days late contract 4 is then.
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QList<qint64>>("late");
    QTest::addColumn<int>("daysLate"); // of contract 4
    // Contract 4 is due at 17:00; a minute before, nothing is late.
    QTest::newRow("a minute before its return") << QDateTime(QDate(2026, 5, 9), QTime(16, 59)) << QList<qint64> {} << 0;
    // Days late count begun days: one minute past the due time is already 1, and at kNow, one day
    // and 17 hours past, it is 2.
    QTest::newRow("a minute after") << QDateTime(QDate(2026, 5, 9), QTime(17, 1)) << QList<qint64> {4} << 1;
    QTest::newRow("two days on") << kNow << QList<qint64> {4} << 2;
    // The reservation past its days is no late car; the returned ones never are.
    QTest::newRow("everything past") << QDateTime(QDate(2026, 6, 1), QTime(9, 0)) << QList<qint64> {4, 9, 2} << 23;
    // Still listed more than a year on: an old contract never given back is the one to chase most.
    QTest::newRow("over a year late") << QDateTime(QDate(2027, 6, 1), QTime(9, 0)) << QList<qint64> {4, 9, 2} << 388;
}

void TestBoard::lateAtTheClock()
{
    QFETCH(QDateTime, now);
    QFETCH(QList<qint64>, late);
    QFETCH(int, daysLate);
    // The window is never shown: the late list and the counts are ready once it is built with the
    // clock set.
    WindowContext c({}, kFleet);
    c.now = now;
    TFormFilo_Tahtasi w(c.context);
    QList<qint64> numbers;
    for (const board::Rental& r : w.lateRentals())
        numbers << r.number;
    QCOMPARE(numbers, late);
    // The late count of the summary follows the same list.
    QCOMPARE(w.counts().late, int(late.size()));
    // The late list says how late and whom to call.
    QCOMPARE(w.GridGeciken->rowCount(), int(late.size()));
    // The phone and days-late columns are checked only where contract 4 heads the list.
    if (!late.isEmpty() && late.first() == 4) {
        // Column 3 holds the renter's phone, column 4 the days late as a plain number.
        QCOMPARE(w.GridGeciken->item(0, 3)->text(), QString("0532 111 22 33"));
        QCOMPARE(w.GridGeciken->item(0, 4)->text(), QString::number(daysLate));
    }
}

void TestBoard::countsAndTodayLists()
{
    WindowContext c({}, kFleet);
    c.now = kNow;
    TFormFilo_Tahtasi w(c.context);
    showActive(w);
    // On rent: CZ, ÇA (late), EE; reserved today: ADA; free: DA.
    QCOMPARE(w.counts().onRent, 3);
    QCOMPARE(w.counts().reserved, 1);
    QCOMPARE(w.counts().late, 1);
    // Free today is only 34 DA 10, whose reservation comes later in the period.
    QCOMPARE(w.counts().freeToday, 1);
    // The summary label, with three spaces between its parts.
    QCOMPARE(w.LabelSayilar->text(), QString("Kirada: 3   Rezerve: 1   Geciken: 1   Bugün boş: 1"));
    // The going-out list holds only contract 8, its column 3 showing the time without seconds.
    QCOMPARE(w.GridCikis->rowCount(), 1);
    QCOMPARE(w.GridCikis->item(0, 0)->text(), QString("8"));
    QCOMPARE(w.GridCikis->item(0, 3)->text(), QString("14:00"));
    // The due-back list holds only 34 EE 10, due at 18:00 today; the late 34 ÇA 10 is not in it.
    QCOMPARE(w.GridDonus->rowCount(), 1);
    QCOMPARE(w.GridDonus->item(0, 1)->text(), QString("34 EE 10"));
}

void TestBoard::periodReadUsesDateIndexes()
{
    WindowContext c({}, kFleet);
    // SQLite's EXPLAIN QUERY PLAN describes how the period query would run, one row per step,
    // without running it.
    db::Query plan(c.dataModule.ADOConnection1, "plan");
    plan.setSql("EXPLAIN QUERY PLAN " + board::BoardData::periodSql());
    // The period's first day and the day after its last, 14 days on.
    plan.setParam("Ilk", QDate(2026, 5, 11));
    plan.setParam("Sonraki", QDate(2026, 5, 25));
    plan.open();
    QStringList details;
    for (plan.first(); !plan.eof(); plan.next())
        details << plan.fieldByName("detail").asString();
    const QString all = details.join('\n');
    // Both date indexes must be used: one for the start date, one for the return date.
    QVERIFY2(all.contains("Sozlesme_Cikis_Inx") && all.contains("Sozlesme_Donus_Inx"), qPrintable(all));
    // No step may read the whole contract table: any detail starting SCAN Sozlesme fails, with or
    // without an index named after it.
    for (const QString& d : details)
        QVERIFY2(!d.startsWith("SCAN Sozlesme"), qPrintable(all));
}

void TestBoard::lateReadUsesStateIndex()
{
    WindowContext c({}, kFleet);
    db::Query plan(c.dataModule.ADOConnection1, "plan");
    plan.setSql("EXPLAIN QUERY PLAN " + board::BoardData::lateSql());
    plan.setParam("Kirada", QString("Kirada"));
    // The day after the latest clock used in lateAtTheClock.
    plan.setParam("Yarin", QDate(2027, 6, 2));
    plan.open();
    QStringList details;
    for (plan.first(); !plan.eof(); plan.next())
        details << plan.fieldByName("detail").asString();
    const QString all = details.join('\n');
    // Only the contracts on rent are read, already in return order.
    QVERIFY2(all.contains("Sozlesme_Dondu_Inx"), qPrintable(all));
    // TEMP B-TREE in a plan means SQLite sorts the rows itself; without it the index already
    // yields them in order.
    QVERIFY2(!all.contains("TEMP B-TREE"), qPrintable(all));
    for (const QString& d : details)
        QVERIFY2(!d.startsWith("SCAN Sozlesme"), qPrintable(all));
}

void TestBoard::arrowsAndPageKeys()
{
    WindowContext c({}, kFleet);
    c.now = kNow;
    TFormFilo_Tahtasi w(c.context);
    showActive(w);
    board::BoardView* b = w.board;
    // The board takes focus when the window opens, with the cursor on the first row and the first
    // day.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b));
    QCOMPARE(b->currentRow(), 0);
    QCOMPARE(b->currentDay(), 0);
    // Down to row 1, 34 CZ 10, and two days right, a day that both contracts 2 and 3 cover.
    QTest::keyClick(b, Qt::Key_Down);
    QTest::keyClick(b, Qt::Key_Right);
    QTest::keyClick(b, Qt::Key_Right);
    QCOMPARE(b->currentRow(), rowOf(*b, "34 CZ 10"));
    QCOMPARE(b->currentDate(), QDate(2026, 5, 13));
    // Where bars are stacked the top one is under the cursor.
    QVERIFY(b->currentRental());
    // Contract 2 is in lane 0 and contract 3 in lane 1; the keyboard cursor takes lane 0.
    QCOMPARE(b->currentRental()->number, qint64(2));
    QTest::keyClick(b, Qt::Key_Up);
    QTest::keyClick(b, Qt::Key_Up); // stops at the first row
    QCOMPARE(b->currentRow(), 0);
    // End goes to the last day of the period, 13.
    QTest::keyClick(b, Qt::Key_End);
    QCOMPARE(b->currentDay(), 13);
    QTest::keyClick(b, Qt::Key_Right); // stops at the last day
    QCOMPARE(b->currentDay(), 13);
    // Ctrl+End goes to the last row, 4 for five vehicles.
    QTest::keyClick(b, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(b->currentRow(), 4);
    // Page Down and Up move by the period, the cursor keeps its row and day.
    QTest::keyClick(b, Qt::Key_PageDown);
    QCOMPARE(b->periodStart(), QDate(2026, 5, 25));
    // The date picker follows the period start.
    QCOMPARE(w.DateTimePicker1->date(), QDate(2026, 5, 25));
    QCOMPARE(b->currentDay(), 13);
    QTest::keyClick(b, Qt::Key_PageUp);
    // Two steps back from the later period put the start 14 days before the clock's date.
    QTest::keyClick(b, Qt::Key_PageUp);
    QCOMPARE(b->periodStart(), QDate(2026, 4, 27));
    // The earlier period shows the contracts of its days.
    QVERIFY(b->barRect(4).isValid());
    // Contract 7 was returned before even this earlier period.
    QVERIFY(b->barRect(7).isValid() == false);
    // A month: from the first day to the same day of the next month.
    w.ComboBoxDonem->setCurrentIndex(1);
    // The period now starts on the 27th, and to the 27th of the next month is 30 days here.
    QCOMPARE(b->periodDays(), 30);
    QTest::keyClick(b, Qt::Key_PageDown);
    // In month mode Page Down moves on by a month, to the same day of the next month.
    QCOMPARE(b->periodStart(), QDate(2026, 5, 27));
}

void TestBoard::enterOnBarOpensContract()
{
    // The contract window with the fleet; F6 in it opens the board as a modal dialog.
    ContractWindow cw({}, kFleet);
    cw.now = kNow;
    QVERIFY(cw.waitActive);
    bool shown = false;
    // The handler drives the board while it is shown; once the F6 click returns the board has
    // closed and its choice is applied to the contract window.
    testing::whenModalShown([&](QDialog* d) {
        shown = true;
        auto* w = qobject_cast<TFormFilo_Tahtasi*>(d);
        QVERIFY(w);
        // "34 ÇA 10", today: its late contract.
        QTest::keyClick(w->board, Qt::Key_Down);
        QTest::keyClick(w->board, Qt::Key_Down);
        QTest::keyClick(w->board, Qt::Key_Return);
    });
    QTest::keyClick(&cw.w(), Qt::Key_F6);
    QVERIFY(shown);
    // The chosen contract is loaded for viewing, not editing, and the status line names it.
    QCOMPARE(cw.q().state(), db::Query::State::Browse);
    QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), qint64(4));
    QCOMPARE(cw.q().fieldByName("Arac_Plaka").asString(), QString("34 ÇA 10"));
    QCOMPARE(cw.w().status(), QString("Sözleşme 4 açıldı."));
}

void TestBoard::enterOnEmptyDayStartsContract()
{
    ContractWindow cw({}, kFleet);
    cw.now = kNow;
    QVERIFY(cw.waitActive);
    testing::whenModalShown([&](QDialog* d) {
        auto* w = qobject_cast<TFormFilo_Tahtasi*>(d);
        QWidget* b = w->board;
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(b, Qt::Key_Down); // 34 DA 10
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(b, Qt::Key_Right); // Friday 15 May
        // Enter on a day without a bar starts a new contract for that car on that day.
        QTest::keyClick(b, Qt::Key_Return);
    });
    QTest::keyClick(&cw.w(), Qt::Key_F6);
    QCOMPARE(cw.q().state(), db::Query::State::Insert);
    QCOMPARE(cw.q().fieldByName("Arac_Plaka").asString(), QString("34 DA 10"));
    // The vehicle's fill-in ran: make and type from its history.
    QCOMPARE(cw.q().fieldByName("Marka").asString(), QString("Toyota"));
    // The new contract goes out on the chosen day and is due back the next; lying ahead of the
    // clock, it starts as a reservation.
    QCOMPARE(cw.q().fieldByName("Cikis_Tarihi").asDate(), QDate(2026, 5, 15));
    QCOMPARE(cw.q().fieldByName("Donus_Tarihi").asDate(), QDate(2026, 5, 16));
    QCOMPARE(cw.q().fieldByName("Dondu").asString(), QString("Rezervasyon"));
    // No message is shown on the way.
    QVERIFY(cw.prompts.shown.isEmpty());
}

void TestBoard::enterOnLateListOpensContract()
{
    ContractWindow cw({}, kFleet);
    cw.now = kNow;
    QVERIFY(cw.waitActive);
    testing::whenModalShown([&](QDialog* d) {
        auto* w = qobject_cast<TFormFilo_Tahtasi*>(d);
        QVERIFY(w);
        // From the board, Tab goes on to the late list.
        QTest::keyClick(w->board, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->GridGeciken));
        // Enter on the late list opens its current row, contract 4, the only late one.
        QTest::keyClick(w->GridGeciken, Qt::Key_Return);
    });
    QTest::keyClick(&cw.w(), Qt::Key_F6);
    QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), qint64(4));
}

void TestBoard::doubleClickChooses_data()
{
    QTest::addColumn<qint64>("onContract"); // 0: an empty day of "34 DA 10", Wednesday 13 May
    QTest::newRow("the reservation stacked under the rental") << qint64(3);
    QTest::newRow("the rental") << qint64(2);
    QTest::newRow("an empty day") << qint64(0);
}

void TestBoard::doubleClickChooses()
{
    QFETCH(qint64, onContract);
    WindowContext c({}, kFleet);
    c.now = kNow;
    TFormFilo_Tahtasi w(c.context);
    showActive(w);
    // The click lands in the middle of the contract's bar, or of the cell of 34 DA 10 on day 2.
    const QPoint at =
        onContract ? w.board->barRect(onContract).center() : w.board->cellRect(rowOf(*w.board, "34 DA 10"), 2).center();
    // A double click on the board's viewport chooses and closes the dialog as accepted.
    QTest::mouseDClick(w.board->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    if (onContract) {
        QCOMPARE(w.choice(), TFormFilo_Tahtasi::Choice::Contract);
        // For contract 3, stacked under 2, the mouse picks the bar under it, unlike the keyboard
        // cursor, which takes lane 0.
        QCOMPARE(w.chosenContract(), onContract);
    } else {
        // An empty day gives a new-contract choice holding the plate and the day.
        QCOMPARE(w.choice(), TFormFilo_Tahtasi::Choice::NewContract);
        QCOMPARE(w.chosenPlate(), QString("34 DA 10"));
        QCOMPARE(w.chosenDay(), QDate(2026, 5, 13));
    }
}

void TestBoard::boardClosedWhileTyping()
{
    ContractWindow cw({}, kFleet);
    cw.now = kNow;
    QVERIFY(cw.waitActive);
    // Ctrl+N starts a new contract, and the ID number is typed into its first box.
    QTest::keyClick(&cw.w(), Qt::Key_N, Qt::ControlModifier);
    cw.typeTab("12345678901");
    QVERIFY(cw.q().isEditing());
    // The board's button is disabled while a contract is being edited.
    QVERIFY(!cw.w().BitBtn17->isEnabled());
    bool shown = false;
    testing::whenModalShown([&](QDialog*) { shown = true; });
    // F6 from the focused box during editing must not open the board; the short wait leaves time
    // for it to show if it were going to.
    QTest::keyClick(cw.focus(), Qt::Key_F6);
    QTest::qWait(20);
    QVERIFY(!shown);
    QVERIFY(cw.q().isEditing());
    // The typed number is kept, and the contract is still in editing.
    QCOMPARE(cw.q().fieldByName("TC_Kimlik_No").asString(), QString("12345678901"));
}

void TestBoard::escapeClosesChoosingNothing()
{
    ContractWindow cw({}, kFleet);
    cw.now = kNow;
    QVERIFY(cw.waitActive);
    // Contract 2 is loaded first, so the test can check it is still the one shown after Escape.
    cw.w().loadContract(2);
    bool shown = false;
    testing::whenModalShown([&](QDialog* d) {
        shown = true;
        auto* w = qobject_cast<TFormFilo_Tahtasi*>(d);
        QTest::keyClick(w->board, Qt::Key_Down);
        QTest::keyClick(w->board, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    });
    // The board is opened by its button this time.
    cw.click(cw.w().BitBtn17);
    QVERIFY(shown);
    // Escape chooses nothing: contract 2 stays loaded and no editing starts.
    QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), qint64(2));
    QVERIFY(!cw.q().isEditing());
}

void TestBoard::lateListToCsv()
{
    WindowContext c({}, kFleet);
    c.now = kNow;
    TFormFilo_Tahtasi w(c.context);
    showActive(w);
    const QString path = c.db.folder() + "/late.csv";
    // The CSV file chooser is a replaceable function; the real one is kept and put back after each
    // export, so no dialog opens and later code gets it back.
    const auto saved = ui::csvFileChooser();
    ui::csvFileChooser() = [&](QWidget*, const QString&, const ui::Lookup&) { return path; };
    w.GridGeciken->setFocus();
    // Ctrl+E on the late list writes it as CSV to the chosen path.
    QTest::keyClick(w.GridGeciken, Qt::Key_E, Qt::ControlModifier);
    ui::csvFileChooser() = saved;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    // The file holds the contract-number header, the renter's phone and the renter's full name.
    QVERIFY2(csv.contains("Sözleşme No") && csv.contains("0532 111 22 33") && csv.contains("Ayşe Yılmaz"),
             qPrintable(csv));

    // On the board itself: a row a vehicle, its contracts under their days.
    const QString boardPath = c.db.folder() + "/board.csv";
    ui::csvFileChooser() = [&](QWidget*, const QString&, const ui::Lookup&) { return boardPath; };
    w.board->setFocus();
    QTest::keyClick(w.board, Qt::Key_E, Qt::ControlModifier);
    ui::csvFileChooser() = saved;
    QFile b(boardPath);
    QVERIFY(b.open(QIODevice::ReadOnly));
    // Lines end with CRLF; empty parts are dropped.
    const QStringList lines = QString::fromUtf8(b.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // A header line and one line for each of the five vehicles.
    QCOMPARE(lines.size(), 6);
    QVERIFY2(lines[2].startsWith("34 CZ 10") && lines[2].contains("2 3"), qPrintable(lines[2]));
}

void TestBoard::pdfIsLandscapeWithThePlates()
{
    // The PDF is read back with poppler's pdftotext and pdfinfo.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    WindowContext c({}, kFleet);
    c.now = kNow;
    TFormFilo_Tahtasi w(c.context);
    showActive(w);
    const QString path = c.db.folder() + "/board.pdf";
    // The PDF file chooser is replaced to return a path in the database folder.
    w.choosePdfFile = [&](const QString&) { return path; };
    w.ButtonPdf->click();
    QVERIFY(c.prompts.shown.isEmpty());
    QProcess info;
    info.start(QStandardPaths::findExecutable("pdfinfo"), {path});
    QVERIFY(info.waitForFinished());
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // A4 landscape is 842 by 595 points; pdfinfo prints it either rounded or with decimals, so
    // both forms pass.
    QVERIFY2(infoText.contains("842 x 595") || infoText.contains("841.89 x 595.276"), qPrintable(infoText));
    QProcess text;
    // -layout keeps the columns of the page, and - sends the text to standard output.
    text.start(pdftotext, {"-layout", path, "-"});
    QVERIFY(text.waitForFinished());
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* plate : {"06 ADA 01", "34 CZ 10", "34 ÇA 10", "34 DA 10", "34 EE 10"})
        QVERIFY2(words.contains(QString::fromUtf8(plate)), qPrintable(words));
    // The name of contract 4's renter, from its bar, must be on the page too.
    QVERIFY2(words.contains("Ayşe Yılmaz"), qPrintable(words));
}

QTEST_MAIN(TestBoard)
#include "tst_board.moc"
