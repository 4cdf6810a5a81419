// The four search windows with the keyboard and the mouse, against real database files.
#include "support/ContractWindow.h"

#include "controls/DateEdit.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/Planner.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kiralayan_Ara.h"
#include "search/PrefixList.h"
#include "search/Sozlesme_Ara.h"

#include "controls/GridGroupModel.h"
#include "controls/GroupPanel.h"
#include "controls/QueryTableModel.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using testing::ContractWindow;

namespace {

const char* kContracts =
    "INSERT INTO Sozlesme (Kimlik, TC_Kimlik_No, Ad, Soyad, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip,"
    " Cikis_Tarihi, Donus_Tarihi, Dondu) VALUES"
    "(1, '12300000001', 'Şahin', 'Ince', '12300000001', 'Şahin Ince', '48 AA 100', 'Fiat', 'Egea', '2026-05-01', '2026-05-04', 'Döndü'),"
    "(2, '12300000002', 'Ali', 'İnce', '55500000001', 'Veli Kaya', '48 AA 100', 'Fiat', 'Egea', '2026-05-09', '2026-05-12', 'Kirada'),"
    "(3, '45600000001', 'Sean', 'O''Neil', '45600000001', 'Sean O''Neil', '48 BB 200', 'Renault', 'Clio', '2026-05-10', '2026-05-20', 'Rezervasyon'),"
    "(4, '12300000001', 'ŞAHİN', 'Ince', '12300000001', 'Şahin Ince', '48 AA 100', 'Fiat', 'Doblo', '2026-05-11', '2026-05-13', 'Kirada'),"
    "(5, '78900000001', 'Zeynep', 'Ak', '78900000001', 'Zeynep Ak', '06 CC 300', 'Toyota', 'Corolla', '2026-04-20', '2026-05-30', 'Kirada'),"
    "(6, '98700000001', 'x'' OR ''1''=''1', 'Hacker', '98700000001', '100%_Ali', '34 DD 400', 'Opel', 'Astra', '2026-06-01', '2026-06-02', 'Kirada')";

template <typename F>
void whenShown(F f)
{
    // Every test registers its handler before the click or key that opens the dialog. That call
    // returns only once the dialog has closed, and the checks after it read what the handler
    // chose. The handler gets the dialog as a QDialog and casts it to the form it expects.
    testing::whenModalShown(f);
}

QStringList column(db::Query& q, const char* field)
{
    // Reads one field from every record, as text and in the query's order. An empty result gives
    // an empty list, so a single QCOMPARE checks both the order and "nothing found".
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.valueAt(r, q.fieldIndex(field)).toString();
    return out;
}

// Spellings of one make and Turkish first letters, for grouping and for the order of lists.
const char* kSpellings =
    "INSERT INTO Sozlesme (Kimlik, TC_Kimlik_No, Ad, Soyad, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip,"
    " Cikis_Tarihi, Donus_Tarihi, Dondu) VALUES"
    "(1, '10000000001', 'Ahmet', 'Yıldız', '10000000001', 'Ahmet Yıldız', '48 AB 100', 'Tofaş', 'Şahin', '2026-04-01', '2026-04-02', 'Döndü'),"
    "(2, '10000000002', 'Ahmet', 'Çelik', '10000000002', 'Ahmet Çelik', '48 AB 100', 'TOFAŞ', 'Şahin', '2026-04-03', '2026-04-04', 'Döndü'),"
    "(3, '10000000003', 'Cem', 'Zorlu', '10000000003', 'Cem Zorlu', '48 AB 100', 'Tofaş', 'Şahin', '2026-04-05', '2026-04-06', 'Döndü'),"
    "(4, '10000000004', 'Çağla', 'Ak', '10000000004', 'Çağla Ak', '35 TT 35', 'tofaş', 'Şahin', '2026-04-07', '2026-04-08', 'Döndü'),"
    "(5, '10000000005', 'Şule', 'Er', '10000000005', 'Şule Er', '34 ZT 55', 'ılgaz', 'Kamyonet', '2026-04-09', '2026-04-10', 'Döndü'),"
    "(6, '10000000006', 'Sıla', 'Öz', '10000000006', 'Sıla Öz', '34 ZT 55', 'ILGAZ', 'Kamyonet', '2026-04-11', '2026-04-12', 'Döndü'),"
    "(7, '10000000007', 'Zeki', 'Uç', '10000000007', 'Zeki Uç', '34 ZT 55', 'ılgaz', 'Kamyonet', '2026-04-13', '2026-04-14', 'Döndü'),"
    "(8, '10000000008', 'İsmail', 'Güneş', '10000000008', 'İsmail Güneş', '06 KL 7', 'istanbul', 'Otobüs', '2026-04-15', '2026-04-16', 'Döndü'),"
    "(9, '10000000009', 'Ismail', 'Güneş', '10000000009', 'Ismail Güneş', '06 KL 7', 'İSTANBUL', 'Otobüs', '2026-04-17', '2026-04-18', 'Döndü'),"
    "(10, '10000000010', 'Ömer', 'Aydın', '10000000010', 'Ömer Aydın', '07 FE 901', 'Dacia', 'Duster', '2026-04-19', '2026-04-20', 'Döndü'),"
    "(11, '10000000011', 'Oya', 'Kaya', '10000000011', 'Oya Kaya', '07 FE 901', 'Cupra', 'Born', '2026-04-21', '2026-04-22', 'Döndü'),"
    "(12, '10000000012', 'Gülşen', 'Çakır', '10000000012', 'Gülşen Çakır', '07 FE 901', 'Çağdaş', 'Minibüs', '2026-04-23', '2026-04-24', 'Döndü')";

data::NewDatabaseOptions inLanguage(bool english)
{
    // Only the language flag is set; every other option keeps its default. Tests that pass {} get
    // default-constructed options instead.
    data::NewDatabaseOptions o;
    o.english = english;
    return o;
}

// The top rows of a grouped list, as shown.
QStringList topGroups(const ui::GridGroupModel* model)
{
    // Only rows under the root are read, so groups nested by a second dropped column are not
    // listed. Each entry is column 0's display text: the field caption, the group's spelling and
    // its row count in brackets.
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString();
    return out;
}

// Drops a column header on the grid's group panel, as dragging it there does.
bool dropOnGroupPanel(ui::DbGrid* grid, const QString& field)
{
    // The events only borrow the MIME data, so it is owned here and freed after both events have
    // been delivered.
    std::unique_ptr<QMimeData> data(ui::GroupPanel::mimeFor(field, false));
    // Five pixels in from the panel's right edge, so the header lands after any groupings already
    // there; a second dropped column therefore nests under the first.
    const QPoint pos(grid->groupPanel()->width() - 5, 5); // after the groupings there

    // As with a real drag, a drop is delivered only after an accepted drag enter. A panel that
    // refuses the field makes the helper return false without dropping.
    QDragEnterEvent enter(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->groupPanel(), &enter);
    if (!enter.isAccepted())
        return false;
    // The drop reuses the same data and position. Its acceptance is the result the tests check
    // with QVERIFY.
    QDropEvent dropped(QPointF(pos), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->groupPanel(), &dropped);
    return dropped.isAccepted();
}

void doubleClick(QAbstractItemView* view, const QModelIndex& index)
{
    // The point is the centre of the cell's visualRect. An index that is not laid out, because it
    // is scrolled away or under a collapsed group, gives an empty rectangle, so the index must be
    // visible before the call. The single click before the double-click and the release after it
    // frame the double-click with a full press-and-release sequence.
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

// Pictures for a person to look at, only when MOTAVEK_SCREENSHOTS names a folder.
void picture(QWidget* w, const QString& name)
{
    // With MOTAVEK_SCREENSHOTS unset or empty, the helper returns at once, so a run without it
    // saves and checks nothing here.
    const QString dir = qEnvironmentVariable("MOTAVEK_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // The short wait lets pending paint events run, so the grab shows the widget as laid out. The
    // file is saved as name.png in that folder, and a failed save fails the test.
    QTest::qWait(30);
    QVERIFY(w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name)));
}

// The real question box the next step opens: its buttons left to right, then `answer` clicked.
void answerRealQuestion(QStringList& buttons, const QString& answer)
{
    // A zero-delay timer fires inside the event loop that the next step starts, which is the
    // question box's own modal loop. Until a QMessageBox is the active modal widget, the call
    // schedules itself again, polling one loop turn at a time. `buttons` is captured by reference,
    // so the caller's list must still exist when the box shows.
    QTimer::singleShot(0, [&buttons, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerRealQuestion(buttons, answer); // not up yet
            return;
        }
        QList<QAbstractButton*> all = box->buttons();
        // Buttons are ordered by x position so the list reads left to right as on screen, whatever
        // order the box holds them in. The '&' is removed because it only marks the keyboard
        // shortcut.
        std::sort(all.begin(), all.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        for (QAbstractButton* b : all)
            buttons << b->text().remove('&');
        // Every button whose stripped text equals `answer` is clicked. With no match, no button is
        // clicked and the box stays open.
        for (QAbstractButton* b : all) {
            if (b->text().remove('&') == answer)
                b->click();
        }
    });
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named X_data supplies the rows that X runs
// once for each. Every test builds its own ContractWindow or TestDatabase, so data rows share no
// stored data.
class TestSearches : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before all tests. The Turkish default locale is in force for every Turkish order
    // and letter folding expected below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void prefixSearches_data()
    {
        // Each row holds the column searched, the text typed, and the values of that column in the
        // order the list shows them. Rows 1 and 4 of kContracts differ only in the case of the
        // first name, so TC 12300000001 appears twice under "digits".
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed"); // the searched column, in order
        QTest::newRow("digits") << "TC_Kimlik_No" << "123" << QStringList{"12300000001", "12300000001", "12300000002"};
        // "şa" matches both case spellings of the first name; the all-capital one is listed first.
        QTest::newRow("şa finds Şahin and ŞAHİN") << "Ad" << "şa" << QStringList{"ŞAHİN", "Şahin"};
        // The tag is formatted from the UTF-8 bytes, and the text is decoded with fromUtf8 for the
        // same reason. Each of the six typings matches all three surnames of rows 1, 2 and 4. The
        // two dotless-I rows come first (rows 1 and 4, kept apart by their first names), then the
        // dotted-İ one.
        for (const char* typed : {"i", "I", "İ", "ı", "in", "İN"}) // each spelling of the first letter
            QTest::addRow("%s finds İnce and Ince", typed) << "Soyad" << QString::fromUtf8(typed) << QStringList{"Ince", "Ince", "İnce"};
        // Row 3's surname; the apostrophe is compared as an ordinary character.
        QTest::newRow("apostrophe is a character") << "Soyad" << "o'n" << QStringList{"O'Neil"};
        // Text shaped like an SQL condition matches only row 6, whose first name is exactly that
        // text, so the typed text is taken as data.
        QTest::newRow("hostile text finds only itself") << "Ad" << "x' OR '1'='1" << QStringList{"x' OR '1'='1"};
        // "_" stands for any one character, and only row 2's first name has "l" as its second
        // letter.
        QTest::newRow("underscore is a wildcard") << "Ad" << "_l" << QStringList{"Ali"};
        // "%" stands for any run of characters, so every surname containing an e is listed; row
        // 5's surname has none.
        QTest::newRow("percent is a wildcard") << "Soyad" << "%e" << QStringList{"Hacker", "Ince", "Ince", "İnce", "O'Neil"};
        QTest::newRow("empty text lists all, sorted") << "Soyad" << "" << QStringList{"Ak", "Hacker", "Ince", "Ince", "İnce", "O'Neil"};
        // No match gives an empty list rather than an error.
        QTest::newRow("nothing") << "Ad" << "Zz" << QStringList{};
    }
    void prefixSearches()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        // A fresh database for each row. The search runs through its own connection, so the count
        // below reads what is stored, not the query.
        testing::TestDatabase db;
        db.exec(kContracts);
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        db::Query q(c, "ADOQueryKiralayan");
        // The list names the columns the query returns. The next argument picks the one the typed
        // text is matched against and sorted by.
        search::openPrefixList(q, {"TC_Kimlik_No", "Ad", "Soyad"}, column, text);
        // The local QString `column` hides the helper of the same name, so the helper is called as
        // ::column. The ternary only turns the column name into a literal field name.
        QCOMPARE(column == "Ad" ? ::column(q, "Ad") : column == "Soyad" ? ::column(q, "Soyad") : ::column(q, "TC_Kimlik_No"),
                 listed);
        // Searching with quotes and wildcards must leave all six stored rows in place.
        QCOMPARE(db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 6); // nothing lost
    }

    void prefixSearchesUseTheIndexes()
    {
        // The table is left empty: the plans are read, not the rows.
        testing::TestDatabase db;
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        // PostgreSQL and SQLite word their plans differently, so each check below has one branch
        // per engine.
        const bool server = testing::testEngine() == db::Engine::PostgreSQL;
        // The server reads an empty table whole however it is indexed; asked to avoid that, it
        // shows whether an index can serve the search.
        if (server)
            c.execute("SET enable_seqscan = off");
        // One query is reopened for every search. Its SQL and parameters after each opening feed
        // the plan.
        db::Query q(c, "q");
        // Three column sets, each with its searched column. Each set is planned for a plain start
        // and for a Turkish first letter.
        for (const auto& [columns, col] : std::initializer_list<std::pair<QStringList, QString>>{
                 {{"TC_Kimlik_No", "Ad", "Soyad"}, "Ad"}, {{"Arac_Plaka", "Marka", "Tip"}, "Marka"},
                 {{"Surucu_TC_Kimlik", "Surucu_Ad_Soyad"}, "Surucu_Ad_Soyad"}}) {
            // A plain start, and a Turkish first letter searched in both its cases.
            for (const QString typed : {"ab", "şa"}) {
                search::openPrefixList(q, columns, col, typed);
                db::Query plan(c, "plan");
                // The plan is for exactly the SQL the search ran, with the same values bound
                // below.
                plan.setSql((server ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + q.sql());
                // Only parameters the search actually set are copied. A name the SQL does not use
                // is skipped rather than bound.
                for (const QString p : {"lo0", "hi0", "lo1", "hi1", "p"}) {
                    if (q.param(p).isValid())
                        plan.setParam(p, q.param(p));
                }
                plan.open();
                QString text;
                // On the server, EXPLAIN returns one text column; SQLite's EXPLAIN QUERY PLAN puts
                // each step's text in its "detail" column. The steps are joined into one text,
                // which the checks search and print on failure.
                for (plan.first(); !plan.eof(); plan.next())
                    text += plan.valueAt(plan.recNo(), server ? 0 : plan.fieldIndex("detail")).toString() + '\n';
                // Read from the index alone, over the range of the typed start (the server names
                // columns in lower case).
                if (server) {
                    // The prefix must become an index range starting at the typed text (column >=
                    // …), read from the index without visiting the table.
                    QVERIFY2(text.contains("Index Only Scan") && text.contains("Index Cond: ((" + col.toLower() + " >= "),
                             qPrintable(text));
                    // The server folds each group's text once, not each row's.
                    QVERIFY2(text.indexOf("translate") > text.indexOf("CTE Scan on g"), qPrintable(text));
                    QVERIFY2(!text.contains("Sort Key: sozlesme."), qPrintable(text)); // grouped in the index's order
                } else {
                    // SQLite must read a covering index over a range on the searched column
                    // ("col>?"), never scan the whole table, and group without the temporary
                    // b-tree it reports as "FOR GROUP BY".
                    QVERIFY2(text.contains("COVERING INDEX") && text.contains(col + ">?") && !text.contains("SCAN Sozlesme")
                                 && !text.contains("FOR GROUP BY"),
                             qPrintable(text));
                }
            }
        }
    }

    void renterSearchPutsTheChosenRenterOnANewContract()
    {
        // No contract is loaded, so the chosen renter starts a new one, as the Insert state below
        // shows.
        ContractWindow cw({}, kContracts);
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormKiralayan*>(w);
            QVERIFY(f);
            // The search opens with focus in its first box, so typing goes straight into it.
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit1"));
            QCOMPARE(f->ADOQueryKiralayan.recordCount(), 6); // one row per distinct renter, a name typed two ways twice
            // "456" is the start of row 3's TC number only.
            testing::typeText(QApplication::focusWidget(), "456");
            QCOMPARE(f->ADOQueryKiralayan.recordCount(), 1);
            // Down in a box moves focus into the list. Return there chooses the current row and
            // closes the search.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), f->dxDBGrid1->tableView());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(cw.w().BitBtn1, Qt::Key_Tab); // any focus in the window
        cw.w().DBEdit1->setFocus();
        // F4 in the edit opens the renter search. The key press returns only after the handler
        // above has chosen.
        QTest::keyClick(cw.w().DBEdit1, Qt::Key_F4);
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        QCOMPARE(cw.q().fieldByName("TC_Kimlik_No").asString(), QStringLiteral("45600000001"));
        QCOMPARE(cw.q().fieldByName("Soyad").asString(), QStringLiteral("O'Neil")); // the fill-in followed
        QCOMPARE(cw.q().fieldByName("Dondu").asString(), QStringLiteral("Kirada"));  // a new contract's defaults
        // The fill-in mode must read "HAYIR" once the choice has been applied.
        QCOMPARE(cw.w().fillIn.Doldurma_Modu, QStringLiteral("HAYIR"));
    }

    void okOnAnEmptyListAndCancelChangeNothing_data()
    {
        // 0, 1 and 2 pick the renter, driver and vehicle buttons: SpeedButton2, SpeedButton4 and
        // SpeedButton1 below.
        QTest::addColumn<int>("which");
        QTest::newRow("renter") << 0;
        QTest::newRow("driver") << 1;
        QTest::newRow("vehicle") << 2;
    }
    void okOnAnEmptyListAndCancelChangeNothing()
    {
        QFETCH(int, which);
        ContractWindow cw({}, kContracts);
        // Contract 2 is loaded in Browse state. Its renter, driver and plate are the values
        // checked after each way out.
        cw.w().loadContract(2);
        // Return on an empty list and Escape are both tried on the same window. The second pass
        // must find the window as the first left it.
        for (const bool ok : {true, false}) {
            whenShown([&, ok](QDialog* w) {
                auto* box = w->findChild<QLineEdit*>("Edit1");
                // No row of kContracts starts with this text, so the list is empty when the key is
                // pressed.
                testing::typeText(box, "no such thing");
                QTest::keyClick(box, ok ? Qt::Key_Return : Qt::Key_Escape);
            });
            QToolButton* button = which == 0 ? cw.w().SpeedButton2 : which == 1 ? cw.w().SpeedButton4 : cw.w().SpeedButton1;
            button->click();
            // Leaving without a choice must not move the record into Edit, which copying a chosen
            // row's fields does.
            QCOMPARE(cw.q().state(), db::Query::State::Browse);
            QCOMPARE(cw.q().fieldByName("TC_Kimlik_No").asString(), QStringLiteral("12300000002"));
            QCOMPARE(cw.q().fieldByName("Surucu_TC_Kimlik").asString(), QStringLiteral("55500000001"));
            QCOMPARE(cw.q().fieldByName("Arac_Plaka").asString(), QStringLiteral("48 AA 100"));
        }
        // Neither way out raised a question or message.
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    void driverSearchListsFirstDriversByTheirName()
    {
        ContractWindow cw({}, kContracts);
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormKefil_Ara*>(w);
            auto* name = f->findChild<QLineEdit*>("Edit2");
            name->setFocus();
            testing::typeText(name, "Ince"); // a surname is not the start of a name
            QCOMPARE(f->ADOQueryKefil.recordCount(), 0);
            name->clear();
            testing::typeText(name, "100%");
            // Only row 6's driver name starts with these characters.
            QCOMPARE(f->ADOQueryKefil.recordCount(), 1);
            // Focus goes to the grid so Return reaches its table view, which chooses the current
            // and only row.
            f->dxDBGrid1->setFocus();
            QTest::keyClick(f->dxDBGrid1->tableView(), Qt::Key_Return);
        });
        cw.w().SpeedButton4->click();
        // Both driver fields are copied from the chosen row, and the name keeps its % and _.
        QCOMPARE(cw.q().fieldByName("Surucu_TC_Kimlik").asString(), QStringLiteral("98700000001"));
        QCOMPARE(cw.q().fieldByName("Surucu_Ad_Soyad").asString(), QStringLiteral("100%_Ali"));
    }

    void vehicleSearchAndItsPlanner()
    {
        ContractWindow cw({}, kContracts);
        // The window's clock is fixed, so the new contract's dates, and the planner period taken
        // from them, are known.
        cw.now = QDateTime(QDate(2026, 5, 10), QTime(9, 0));
        cw.click(cw.w().BitBtn1); // a new contract from 10 May to 11 May
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormArac_Ara*>(w);
            // The period starts on the contract's out date and spans fifteen days: 10 May to 25
            // May.
            QCOMPARE(f->DBPlanner1->periodStart(), QDate(2026, 5, 10));
            QCOMPARE(f->DBPlanner1->periodEnd(), QDate(2026, 5, 25));
            testing::typeText(QApplication::focusWidget(), "48 aa");
            QCOMPARE(f->ADOQueryArac.recordCount(), 2); // one plate typed with two types
            // The planner shows the vehicle on the list's current row, which is the first row.
            QCOMPARE(f->DBPlanner1->resourceName(), QStringLiteral("48 AA 100"));
            QList<qint64> keys;
            for (const ui::PlannerItem& i : f->DBPlanner1->visibleItems())
                keys << i.key;
            // The keys are sorted because the planner's item order is not what is checked.
            std::sort(keys.begin(), keys.end());
            QCOMPARE(keys, (QList<qint64>{2, 4})); // 1 ended before the period; 2 and 4 overlap
            // Moving in the list follows with the planner; a date moves the period.
            f->DateTimePicker1->setDate(QDate(2026, 4, 25));
            QCOMPARE(f->DBPlanner1->visibleItems().size(), 2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        // The scripted prompts answer the one clash question with No.
        cw.prompts.answers = {ui::Answer::No};
        cw.w().DBEdit12->setFocus();
        // F4 in the plate edit opens the vehicle search. Down and Return inside it chose one of
        // the two 48 AA 100 rows.
        QTest::keyClick(cw.w().DBEdit12, Qt::Key_F4);
        // 48 AA 100 is on rent by contract 2 over 10 May: the clerk is asked, and No keeps it free.
        QCOMPARE(cw.prompts.shown.size(), 1);
        // The question names the clashing contract's number and its driver.
        QVERIFY2(cw.prompts.shown[0].text.contains("2") && cw.prompts.shown[0].text.contains("Veli Kaya"),
                 qPrintable(cw.prompts.shown[0].text));
        // After No, the vehicle is not put on the contract.
        QVERIFY(cw.q().fieldByName("Arac_Plaka").asString().isEmpty());
    }

    void theCurrentContractIsNoClash()
    {
        ContractWindow cw({}, kContracts);
        cw.w().loadContract(3); // 48 BB 200, reserved 10-20 May by itself
        whenShown([&](QDialog* w) {
            testing::typeText(w->findChild<QLineEdit*>("Edit1"), "48 BB");
            QTest::keyClick(w->findChild<QLineEdit*>("Edit1"), Qt::Key_Return);
        });
        // The vehicle search opens from its button. The loaded contract's own period is left out
        // of the clash check, so no question is asked.
        cw.w().SpeedButton1->click();
        QVERIFY(cw.prompts.shown.isEmpty());
        // Copying the chosen vehicle's fields moves the loaded contract into Edit.
        QCOMPARE(cw.q().state(), db::Query::State::Edit);
        QCOMPARE(cw.q().fieldByName("Marka").asString(), QStringLiteral("Renault"));
    }

    void contractSearchFilters_data()
    {
        // Each row gives the date tick, the first and last dates, the plate text, and the Kimlik
        // values listed, in order.
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("kimlik");
        // 4 to 9 May: contract 1 comes back on 4 May and contract 2 goes out on 9 May, so both
        // ends count. Contract 5 (20 April to 30 May) only spans the range.
        QTest::newRow("out or back in range, bounds included") << true << QDate(2026, 5, 4) << QDate(2026, 5, 9) << "" << QStringList{"2", "1"};
        // Contract 5 is out around the whole range, and contract 3 comes back on 20 May, a day
        // before it starts, so nothing is listed.
        QTest::newRow("a rental spanning the range is not listed") << true << QDate(2026, 5, 21) << QDate(2026, 5, 25) << "" << QStringList{};
        QTest::newRow("first after last lists nothing") << true << QDate(2026, 5, 12) << QDate(2026, 5, 1) << "" << QStringList{};
        // Contracts 1, 2, 3 and 4 go out or come back within 1–12 May, and the plate drops
        // contract 3.
        QTest::newRow("dates and plate") << true << QDate(2026, 5, 1) << QDate(2026, 5, 12) << "48 AA 100" << QStringList{"4", "2", "1"};
        // The order follows Kimlik, not the out date: contract 5, out on 20 April, is still
        // second.
        QTest::newRow("everything, newest first") << false << QDate() << QDate() << "" << QStringList{"6", "5", "4", "3", "2", "1"};
        // The plate text is matched as text and equals no plate.
        QTest::newRow("plate with an apostrophe") << false << QDate() << QDate() << "x' OR '1'='1" << QStringList{};
    }
    void contractSearchFilters()
    {
        QFETCH(bool, byDate);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, plate);
        QFETCH(QStringList, kimlik);
        ContractWindow cw({}, kContracts);
        // The form is shown without a modal loop, so the test drives it directly and needs no
        // handler.
        TFormSozlesme_Ara f(cw.context(), &cw.w());
        f.show();
        // Waiting until the window is exposed lets its first list load before it is read.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(column(f.ADOQuerySozlesme_Ara, "Kimlik"), QStringList{"1"}); // first list: leaving or back "today", 1 May
        f.CheckBox1->setChecked(byDate);
        f.dxDateEdit1->setDate(first);
        f.dxDateEdit2->setDate(last);
        f.Edit1->setText(plate);
        // BitBtn3 runs the filter with all four settings. Dates set while the tick is off, as in
        // the last two rows, do not narrow the list.
        f.BitBtn3->click();
        QCOMPARE(column(f.ADOQuerySozlesme_Ara, "Kimlik"), kimlik);
    }

    void contractSearchLoadsTheChosenContract()
    {
        ContractWindow cw({}, kContracts);
        // Contract 1 is loaded first so that Escape can be seen keeping it.
        cw.w().loadContract(1);
        // Escape comes before Return, so both passes start from contract 1.
        for (const bool ok : {false, true}) {
            whenShown([ok](QDialog* w) {
                auto* f = qobject_cast<TFormSozlesme_Ara*>(w);
                // With the dates unticked, the filter lists all six, newest first, and contract 6
                // is current.
                f->CheckBox1->setChecked(false);
                f->BitBtn3->click();
                f->dxDBGrid1->setFocus();
                QTest::keyClick(f->dxDBGrid1->tableView(), Qt::Key_Down); // the second newest: 5
                QTest::keyClick(f->dxDBGrid1->tableView(), ok ? Qt::Key_Return : Qt::Key_Escape);
            });
            cw.click(cw.w().BitBtn6);
            // Escape keeps contract 1; Return loads contract 5.
            QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), ok ? 5 : 1);
        }
        // ADOQueryAksesuarlar must still be active after both passes.
        QCOMPARE(cw.w().ADOQueryAksesuarlar.isActive(), true);
    }

    void theContractSearchGroupsByADraggedColumn()
    {
        ContractWindow cw({}, kContracts);
        TFormSozlesme_Ara f(cw.context(), &cw.w());
        f.show();
        f.CheckBox1->setChecked(false);
        f.BitBtn3->click();
        // Grouping is set and cleared through the grid's own calls, with no drag.
        f.dxDBGrid1->groupBy("Arac_Plaka");
        QVERIFY(f.dxDBGrid1->isGrouped());
        f.dxDBGrid1->clearGrouping();
        QVERIFY(!f.dxDBGrid1->isGrouped());
    }

    // A typed first letter with several spellings reads each spelling's rows apart; the list
    // still groups by a dragged column as any list does.
    void aPrefixListOfSeveralSpellingsGroups()
    {
        ContractWindow cw({}, kContracts);
        // The renter form is shown without a modal loop, so the test types and groups directly.
        TFormKiralayan f(cw.context(), &cw.w());
        f.show();
        // Edit3 is the surname box, and "i" matches the three surnames spelled with either I.
        testing::typeText(f.findChild<QLineEdit*>("Edit3"), "i");
        QCOMPARE(::column(f.ADOQueryKiralayan, "Soyad"), (QStringList{"Ince", "Ince", "İnce"}));
        f.dxDBGrid1->groupBy("Soyad");
        QVERIFY(f.dxDBGrid1->isGrouped());
        const QAbstractItemModel* groups = f.dxDBGrid1->groupModel();
        // The dotless and dotted spellings fall into one group, whose header counts all three
        // rows.
        QCOMPARE(groups->rowCount(), 1); // one name in its spellings
        QCOMPARE(groups->index(0, 0).data().toString(), QStringLiteral("Soyad: Ince (3)"));
    }

    // ---- Enter never chooses a row the clerk did not see ----------------------------------

    void enterInAContractFilterSearches_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");  // replaces what the box holds; "space": the tick box
        QTest::addColumn<QDate>("from");     // first date set before, when valid
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("focus");  // after Enter
        QTest::addColumn<int>("messages");
        // With 20 April typed as the first date and the last date still 1 May, contract 5 (out 20
        // April) and contract 1 (out 1 May) are listed.
        QTest::newRow("first date") << "dxDateEdit1" << "20042026" << QDate() << QStringList{"5", "1"} << "list" << 0;
        // From 1 May to 12 May the list holds contracts 1 (1–4), 2 (9–12), 3 (out 10) and 4 (out
        // 11). Contract 5 only spans the range.
        QTest::newRow("last date") << "dxDateEdit2" << "12052026" << QDate() << QStringList{"4", "3", "2", "1"} << "list" << 0;
        // The first date is set to 20 April first, so contract 5 is in the range the plate then
        // narrows.
        QTest::newRow("plate") << "Edit1" << "06 CC 300" << QDate(2026, 4, 20) << QStringList{"5"} << "list" << 0;
        // Space unticks the date filter, and Enter then lists every contract.
        QTest::newRow("tick box") << "CheckBox1" << "space" << QDate() << QStringList{"6", "5", "4", "3", "2", "1"} << "list" << 0;
        QTest::newRow("nothing found: back to the box") << "Edit1" << "99 ZZ 999" << QDate() << QStringList{} << "Edit1" << 0;
        // "3105" leaves the date incomplete. One message is shown, the list keeps its first
        // contract, and focus stays in the box.
        QTest::newRow("half-typed date: said, nothing run") << "dxDateEdit1" << "3105" << QDate() << QStringList{"1"} << "dxDateEdit1" << 1;
    }
    void enterInAContractFilterSearches()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QDate, from);
        QFETCH(QStringList, listed);
        QFETCH(QString, focus);
        QFETCH(int, messages);
        ContractWindow cw({}, kContracts);
        // Contract 2 is loaded so a search left without choosing can be told apart from one that
        // chose.
        cw.w().loadContract(2);
        // Set inside the handler and checked again after the click, because a check that fails
        // inside the handler returns only from the handler.
        bool stayed = false;
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormSozlesme_Ara*>(w);
            QCOMPARE(column(f->ADOQuerySozlesme_Ara, "Kimlik"), QStringList{"1"}); // today's: out 1 May
            if (from.isValid())
                f->dxDateEdit1->setDate(from);
            auto* target = f->findChild<QWidget*>(box);
            target->setFocus();
            if (typed == "space") {
                QTest::keyClick(target, Qt::Key_Space);
            } else {
                // The box's text is selected first, so the typing replaces it.
                static_cast<QLineEdit*>(target)->selectAll();
                testing::typeText(target, typed);
            }
            QTest::keyClick(target, Qt::Key_Return);
            // Enter in a filter box must run the search, not close the window.
            stayed = f->isVisible();
            QVERIFY(stayed);
            QCOMPARE(column(f->ADOQuerySozlesme_Ara, "Kimlik"), listed);
            QCOMPARE(cw.prompts.shown.size(), messages);
            // "list" means the grid's table view.
            QWidget* expected = focus == "list" ? static_cast<QWidget*>(f->dxDBGrid1->tableView()) : target;
            QCOMPARE(QApplication::focusWidget(), expected);
            // Enter in the list chooses the row it shows selected; elsewhere Escape leaves.
            QTest::keyClick(QApplication::focusWidget(), focus == "list" ? Qt::Key_Return : Qt::Key_Escape);
            // After a half-typed date, the first Escape takes the typing back and the window stays
            // open; a second Escape closes it.
            if (focus != "list" && f->isVisible())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // a restored date, then the window
        });
        cw.click(cw.w().BitBtn6);
        QVERIFY(stayed);
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        // Choosing from the list loads its first, selected row; leaving keeps contract 2.
        QCOMPARE(cw.q().fieldByName("Kimlik").asString(), focus == "list" ? listed.first() : QStringLiteral("2"));
    }

    void buttonsOfTheContractSearchWithTheKeyboard()
    {
        ContractWindow cw({}, kContracts);
        cw.w().loadContract(2);
        // BitBtn3 is the filter button and BitBtnCancel the cancel button. Each gets its own pass
        // on the same window.
        for (const char* button : {"BitBtn3", "BitBtnCancel"}) {
            bool stayed = false;
            whenShown([&](QDialog* w) {
                auto* f = qobject_cast<TFormSozlesme_Ara*>(w);
                f->CheckBox1->setChecked(false);
                auto* b = f->findChild<QPushButton*>(button);
                b->setFocus();
                // Enter on Filtre searches and goes into the list; on Cancel it cancels.
                QTest::keyClick(b, Qt::Key_Return);
                // Only the filter button keeps the window open. It lists all six with the list
                // focused, and Escape there leaves without choosing.
                stayed = f->isVisible();
                if (stayed) {
                    QCOMPARE(f->ADOQuerySozlesme_Ara.recordCount(), 6);
                    QCOMPARE(QApplication::focusWidget(), f->dxDBGrid1->tableView());
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                }
            });
            cw.click(cw.w().BitBtn6);
            // `button` is a C string, so it is wrapped in a QByteArray to compare by content.
            QCOMPARE(stayed, QByteArray(button) == "BitBtn3");
            // Neither pass changes the loaded contract.
            QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), 2);
        }
    }

    void enterInThePlannerDateMovesThePlanner()
    {
        ContractWindow cw({}, kContracts);
        cw.w().loadContract(2); // 48 AA 100, out 9 May
        bool checked = false;
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormArac_Ara*>(w);
            QCOMPARE(f->DBPlanner1->periodStart(), QDate(2026, 5, 9));
            QCOMPARE(f->DBPlanner1->resourceName(), QStringLiteral("06 CC 300")); // the list's first vehicle
            f->DateTimePicker1->setFocus();
            f->DateTimePicker1->selectAll();
            // 20 April is typed as day, month and year digits, and Return applies it.
            QTest::keyClicks(f->DateTimePicker1, "20042026");
            QTest::keyClick(f->DateTimePicker1, Qt::Key_Return);
            QVERIFY(f->isVisible());
            // 20 April plus fifteen days ends on 5 May. Only contract 5 on 06 CC 300 (20 April to
            // 30 May) is in that period.
            QCOMPARE(f->DBPlanner1->periodStart(), QDate(2026, 4, 20));
            QCOMPARE(f->DBPlanner1->periodEnd(), QDate(2026, 5, 5));
            QCOMPARE(f->DBPlanner1->visibleItems().size(), 1); // 06 CC 300 from 20 April
            QCOMPARE(QApplication::focusWidget(), f->DateTimePicker1);
            // The keypad's Enter, and Enter with nothing new typed, do no more.
            QTest::keyClick(f->DateTimePicker1, Qt::Key_Enter, Qt::KeypadModifier);
            // Enter in the date never chooses a vehicle, so the window stays open.
            QVERIFY(f->isVisible());
            // Enter in the calendar picks its day, and only that.
            QTest::keyClick(f->DateTimePicker1, Qt::Key_F4);
            // F4 opens the calendar as a popup, and Right moves its day to 21 April.
            QVERIFY(QApplication::activePopupWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Return in the calendar closes only the popup and applies the day.
            QVERIFY(!QApplication::activePopupWidget());
            QVERIFY(f->isVisible());
            QCOMPARE(f->DBPlanner1->periodStart(), QDate(2026, 4, 21));
            // A date half typed is said; the planner stays where it was.
            f->DateTimePicker1->selectAll();
            QTest::keyClicks(f->DateTimePicker1, "3104");
            QTest::keyClick(f->DateTimePicker1, Qt::Key_Return);
            QVERIFY(f->isVisible());
            // The incomplete date raises exactly one message.
            QCOMPARE(cw.prompts.shown.size(), 1);
            QCOMPARE(f->DBPlanner1->periodStart(), QDate(2026, 4, 21));
            QTest::keyClick(f->DateTimePicker1, Qt::Key_Escape); // takes back the typing
            QVERIFY(f->isVisible());
            QTest::keyClick(f->DateTimePicker1, Qt::Key_Escape);
            // With nothing typed left to take back, the second Escape closes the search.
            QVERIFY(!f->isVisible());
            // Set last, so the check after the click proves the handler ran to its end.
            checked = true;
        });
        cw.w().SpeedButton1->click();
        QVERIFY(checked);
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        // A search closed by Escape leaves the loaded plate unchanged.
        QCOMPARE(cw.q().fieldByName("Arac_Plaka").asString(), QStringLiteral("48 AA 100"));
    }

    // ---- a grouped list ----------------------------------------------------------------------

    void groupRowsOpenAndCloseAndChooseNothing()
    {
        ContractWindow cw({}, kSpellings);
        // Contract 1 is loaded so the test can see that nothing else loads until a row is chosen.
        cw.w().loadContract(1);
        qint64 chosen = 0;
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormSozlesme_Ara*>(w);
            f->CheckBox1->setFocus();
            // Space unticks the date filter, and Return on the tick box runs the search.
            QTest::keyClick(f->CheckBox1, Qt::Key_Space);
            QTest::keyClick(f->CheckBox1, Qt::Key_Return); // every contract, newest first
            QCOMPARE(f->ADOQuerySozlesme_Ara.recordCount(), 12);
            // Dropping the make column groups the list and moves focus into the tree the grid
            // shows when grouped.
            QVERIFY(dropOnGroupPanel(f->dxDBGrid1, "Marka"));
            QTreeView* tree = f->dxDBGrid1->treeView();
            const ui::GridGroupModel* groups = f->dxDBGrid1->groupModel();
            QCOMPARE(QApplication::focusWidget(), tree);
            // The newest contract is selected, in its open group; Up is that group's row.
            QCOMPARE(groups->sourceRow(tree->currentIndex()), 0);
            QTest::keyClick(tree, Qt::Key_Up);
            const QModelIndex group = tree->currentIndex();
            QVERIFY(groups->isGroup(group));
            QCOMPARE(group.data().toString(), QStringLiteral("Marka: Çağdaş (1)"));
            QVERIFY(tree->isExpanded(group));

            // Enter, OK (clicked or by Enter) and a double-click open and close it; the window stays.
            QTest::keyClick(tree, Qt::Key_Return);
            QVERIFY(!tree->isExpanded(group));
            // OK on a group row opens the group instead of choosing.
            QTest::mouseClick(f->findChild<QPushButton*>("BitBtnOK"), Qt::LeftButton);
            QVERIFY(f->isVisible());
            QVERIFY(tree->isExpanded(group));
            QCOMPARE(QApplication::focusWidget(), tree);
            // Tab from the tree reaches OK, and Return there acts as a click.
            QTest::keyClick(tree, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BitBtnOK"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(f->isVisible());
            QVERIFY(!tree->isExpanded(group));
            // A double-click on another column of the group row opens the group again.
            doubleClick(tree, group.siblingAtColumn(3));
            QVERIFY(f->isVisible());
            QVERIFY(tree->isExpanded(group));
            QVERIFY(groups->isGroup(tree->currentIndex()));

            // A row inside a group closed over it is not chosen: OK opens the group instead.
            QTest::keyClick(tree, Qt::Key_Down);
            QCOMPARE(groups->sourceRow(tree->currentIndex()), 0);
            // Collapsing moves the current index up to the group, so OK sees a group, not the
            // hidden row.
            tree->collapse(group); // its arrow clicked
            QCOMPARE(tree->currentIndex(), group);
            QTest::mouseClick(f->findChild<QPushButton*>("BitBtnOK"), Qt::LeftButton);
            QVERIFY(f->isVisible());
            QVERIFY(tree->isExpanded(group));

            // A contract row is chosen by Enter.
            QTest::keyClick(tree, Qt::Key_Down);
            QTest::keyClick(tree, Qt::Key_Down); // the next group, "Dacia", closed
            QVERIFY(groups->isGroup(tree->currentIndex()));
            // Return opens that group, and Down then reaches its only contract, Kimlik 10.
            QTest::keyClick(tree, Qt::Key_Return);
            QVERIFY(f->isVisible());
            QTest::keyClick(tree, Qt::Key_Down); // its contract
            QVERIFY(!groups->isGroup(tree->currentIndex()));
            // The query's current record follows the tree's current row.
            chosen = f->ADOQuerySozlesme_Ara.fieldByName("Kimlik").asInteger();
            // The grid's Marka column is mapped to the tree's column before the row's make is
            // read.
            QCOMPARE(tree->currentIndex().siblingAtColumn(groups->columnOfSource(f->dxDBGrid1->columnOf("Marka"))).data().toString(),
                     QStringLiteral("Dacia"));
            QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), 1); // nothing loaded while choosing
            // Return on a contract row chooses it and closes the search.
            QTest::keyClick(tree, Qt::Key_Return);
        });
        cw.click(cw.w().BitBtn6);
        QCOMPARE(chosen, 10);
        QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), 10);
    }

    void groupsFoldLetterCaseAndSortTurkish()
    {
        ContractWindow cw({}, kSpellings);
        TFormSozlesme_Ara f(cw.context(), &cw.w());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.CheckBox1->setChecked(false);
        f.BitBtn3->click();
        QVERIFY(dropOnGroupPanel(f.dxDBGrid1, "Marka"));
        // One group per make however typed, headed by its most common spelling (the newest of
        // equally common ones), in Turkish alphabetical order.
        QCOMPARE(topGroups(f.dxDBGrid1->groupModel()),
                 (QStringList{"Marka: Cupra (1)", "Marka: Çağdaş (1)", "Marka: Dacia (1)", "Marka: ılgaz (3)",
                              "Marka: İSTANBUL (2)", "Marka: Tofaş (4)"}));
        // A second drop nests the type under each make. Index 5 is the sixth and last make group,
        // and its four rows share one type.
        QVERIFY(dropOnGroupPanel(f.dxDBGrid1, "Tip"));
        const QModelIndex tofas = f.dxDBGrid1->groupModel()->index(5, 0);
        QCOMPARE(f.dxDBGrid1->groupModel()->index(0, 0, tofas).data().toString(), QStringLiteral("Tip: Şahin (4)"));
        // Clearing removes both groupings before the first names are grouped alone.
        f.dxDBGrid1->clearGrouping();
        // The first names of rows 8 and 9 differ only by dotted and dotless capital I, so they
        // form one group, headed by row 9's spelling as the newer of the tie. O before Ö and S
        // before Ş follow the Turkish alphabet.
        QVERIFY(dropOnGroupPanel(f.dxDBGrid1, "Ad"));
        QCOMPARE(topGroups(f.dxDBGrid1->groupModel()),
                 (QStringList{"Ad: Ahmet (2)", "Ad: Cem (1)", "Ad: Çağla (1)", "Ad: Gülşen (1)", "Ad: Ismail (2)",
                              "Ad: Oya (1)", "Ad: Ömer (1)", "Ad: Sıla (1)", "Ad: Şule (1)", "Ad: Zeki (1)"}));
        picture(&f, "search-contracts-grouped-spellings");
    }

    // ---- Turkish order from the first screen ---------------------------------------------------

    void listsAreInTurkishOrder_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("first"); // the first list, as it opens
        QTest::addColumn<QString>("box");       // typed into, then emptied: sorted by its column
        QTest::addColumn<QStringList>("emptied");
        // The renter list opens in first-name order, with the surname breaking ties. Once its
        // surname box has held text, it lists in surname order.
        QTest::newRow("renter")
            << 0 << "Soyad"
            << QStringList{"Çelik", "Yıldız", "Zorlu", "Ak", "Çakır", "Güneş", "Güneş", "Kaya", "Aydın", "Öz", "Er", "Uç"}
            << "Edit3"
            << QStringList{"Ak", "Aydın", "Çakır", "Çelik", "Er", "Güneş", "Güneş", "Kaya", "Öz", "Uç", "Yıldız", "Zorlu"};
        QTest::newRow("driver")
            << 1 << "Surucu_Ad_Soyad"
            << QStringList{"Ahmet Çelik", "Ahmet Yıldız", "Cem Zorlu", "Çağla Ak", "Gülşen Çakır", "Ismail Güneş",
                           "İsmail Güneş", "Oya Kaya", "Ömer Aydın", "Sıla Öz", "Şule Er", "Zeki Uç"}
            << "Edit2"
            << QStringList{"Ahmet Çelik", "Ahmet Yıldız", "Cem Zorlu", "Çağla Ak", "Gülşen Çakır", "Ismail Güneş",
                           "İsmail Güneş", "Oya Kaya", "Ömer Aydın", "Sıla Öz", "Şule Er", "Zeki Uç"};
        // The vehicle list opens in plate order, one row per plate and spelling of the make.
        // Contracts 1 and 3, and 5 and 7, each share both, so twelve contracts give ten rows. Once
        // the make box has held text, the list is in make order.
        QTest::newRow("vehicle")
            << 2 << "Marka"
            << QStringList{"istanbul", "İSTANBUL", "Cupra", "Çağdaş", "Dacia", "ILGAZ", "ılgaz", "tofaş", "TOFAŞ", "Tofaş"}
            << "Edit2"
            << QStringList{"Cupra", "Çağdaş", "Dacia", "ILGAZ", "ılgaz", "istanbul", "İSTANBUL", "TOFAŞ", "Tofaş", "tofaş"};
    }
    void listsAreInTurkishOrder()
    {
        QFETCH(int, which);
        QFETCH(QString, field);
        QFETCH(QStringList, first);
        QFETCH(QString, box);
        QFETCH(QStringList, emptied);
        ContractWindow cw({}, kSpellings);
        whenShown([&](QDialog* w) {
            // All four search forms are reached through their SearchForm base, and list() gives
            // each form's query.
            auto* f = static_cast<SearchForm*>(w);
            // A known difference, not yet settled: the server's "=" (and so its grouping) folds
            // Turkish letters too, SQLite's NOCASE only ASCII ones.
            if (testing::testEngine() == db::Engine::PostgreSQL)
                QEXPECT_FAIL("vehicle", "the server's list makes one row of TOFAŞ and Tofaş on one plate", Abort);
            QCOMPARE(column(f->list(), field.toLatin1()), first);
            auto* edit = f->findChild<QLineEdit*>(box);
            edit->setFocus();
            // A letter typed and then erased leaves the box empty but re-sorts the list by that
            // box's column.
            testing::typeText(edit, "a");
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCOMPARE(column(f->list(), field.toLatin1()), emptied);
            picture(w, QStringLiteral("search-order-%1").arg(QTest::currentDataTag()));
        });
        QToolButton* button = which == 0 ? cw.w().SpeedButton2 : which == 1 ? cw.w().SpeedButton4 : cw.w().SpeedButton1;
        button->click();
    }

    void captionsShowWhole_data()
    {
        // Both languages for each of the four searches. 3 stands for the contract search, which
        // BitBtn6 opens.
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("which");
        for (const bool english : {false, true}) {
            const char* lang = english ? "en" : "tr";
            QTest::addRow("%s contracts", lang) << english << 3;
            QTest::addRow("%s renters", lang) << english << 0;
            QTest::addRow("%s drivers", lang) << english << 1;
            QTest::addRow("%s vehicles", lang) << english << 2;
        }
    }
    void captionsShowWhole()
    {
        QFETCH(bool, english);
        QFETCH(int, which);
        // Adds one contract with long names, make and type; its Kimlik is left out of the insert.
        ContractWindow cw(inLanguage(english), kSpellings);
        // Names as long as offices see them.
        cw.db.exec("INSERT INTO Sozlesme (TC_Kimlik_No, Ad, Soyad, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Arac_Plaka, Marka, Model,"
                   " Tip, Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Donus_Saati, Dondu) VALUES"
                   " ('38562104478', 'Muhammed Emirhan', 'Karaosmanoğlu', '38562104478', 'Muhammed Emirhan Karaosmanoğlu',"
                   " '34 ABC 1234', 'Volkswagen', '2024', 'Passat Variant', '2026-04-27', '09:30:00', '2026-05-02', '18:45:00',"
                   " 'Rezervasyon')");
        bool checked = false;
        whenShown([&](QDialog* w) {
            auto* f = static_cast<SearchForm*>(w);
            if (auto* contracts = qobject_cast<TFormSozlesme_Ara*>(w)) {
                // The contract search opens with only today's contracts. Unticking the dates and
                // filtering lists them all, the long one included.
                contracts->CheckBox1->setChecked(false);
                contracts->BitBtn3->click();
            }
            QTableView* table = f->dxDBGrid1->tableView();
            QHeaderView* header = table->horizontalHeader();
            // The header style's margin on each side of a caption is part of the width the caption
            // needs.
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const QList<ui::GridColumn> columns = f->dxDBGrid1->columns();
            int shown = 0;
            for (int c = 0; c < columns.size(); ++c) {
                if (!columns[c].visible)
                    continue;
                ++shown;
                const QString caption = f->dxDBGrid1->model()->headerData(c, Qt::Horizontal).toString();
                // An underscore would mean a field name shown untranslated.
                QVERIFY2(!caption.contains('_'), qPrintable(caption)); // translated, not a key
                const int width = table->columnWidth(c);
                // Each visible column must be at least as wide as its caption's text plus both
                // margins, so the caption shows whole.
                QVERIFY2(width >= header->fontMetrics().horizontalAdvance(caption) + 2 * margin,
                         qPrintable(QStringLiteral("%1: %2 px").arg(caption).arg(width)));
                QVERIFY2(width >= columns[c].width, qPrintable(caption)); // data widths kept
                // A box over the column stands exactly over it.
                for (QLineEdit* box : f->findChildren<QLineEdit*>(QRegularExpression("^Edit[123]$"))) {
                    const int x = box->mapTo(w, QPoint(0, 0)).x();
                    const int columnX = table->viewport()->mapTo(w, QPoint(table->columnViewportPosition(c), 0)).x();
                    if (std::abs(x - columnX) <= 1)
                        QCOMPARE(box->width(), width);
                }
            }
            QVERIFY(shown > 0);
            // The columns fit the window: no scrolling sideways to read a contract.
            QVERIFY2(header->length() <= table->viewport()->width(),
                     qPrintable(QStringLiteral("%1 > %2").arg(header->length()).arg(table->viewport()->width())));
            if (which == 3)
                QCOMPARE(f->dxDBGrid1->caption("Cikis_Saati"), english ? QStringLiteral("Out time") : QStringLiteral("Çıkış Saati"));
            picture(w, QStringLiteral("search-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
            checked = true;
        });
        // 3 opens the contract search from BitBtn6; the others open from their list buttons.
        if (which == 3)
            cw.click(cw.w().BitBtn6);
        else
            (which == 0 ? cw.w().SpeedButton2 : which == 1 ? cw.w().SpeedButton4 : cw.w().SpeedButton1)->click();
        // `checked` proves the handler ran; without it, a handler that never ran would pass.
        QVERIFY(checked);
    }

    // ---- the planner -------------------------------------------------------------------------

    void everyStackedRentalCanBeSeen()
    {
        QString rows;
        // Six contracts on one plate. The out day is 10 + i % 3, giving 11, 12, 10, 11, 12, 10 for
        // i = 1…6, and the back day is 14 + i, from 15 to 20. Odd i are on rent and even i
        // reserved. The latest out day is 12 May and the earliest back day 15 May, so all six
        // overlap and stack in six lanes. The first row has no leading comma.
        for (int i = 1; i <= 6; ++i)
            rows += QStringLiteral("%1(%2, '10000000001', 'Ayşe', 'Yıldız', 'Gülşen Çakıroğlu %2', '48 AB 100', 'Renault', 'Clio', '2026-05-%3',"
                                   " '2026-05-%4', '%5')")
                        .arg(i == 1 ? "" : ",")
                        .arg(i)
                        .arg(10 + i % 3, 2, 10, QLatin1Char('0'))
                        .arg(14 + i, 2, 10, QLatin1Char('0'))
                        .arg(i % 2 ? "Kirada" : "Rezervasyon");
        ContractWindow cw({}, "INSERT INTO Sozlesme (Kimlik, TC_Kimlik_No, Ad, Soyad, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip,"
                              " Cikis_Tarihi, Donus_Tarihi, Dondu) VALUES" + rows);
        // The clock is set to 10 May, inside every rental's dates.
        cw.now = QDateTime(QDate(2026, 5, 10), QTime(9, 0));
        bool checked = false;
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormArac_Ara*>(w);
            ui::Planner* planner = f->DBPlanner1;
            QCOMPARE(planner->visibleItems().size(), 6);
            QCOMPARE(planner->laneCount(), 6); // all six share 12 May
            const QRect area = planner->lanesArea();
            // A rental counts as in view only when its whole bar lies inside the lanes area.
            const auto inView = [&](qint64 key) { return area.contains(planner->itemRect(key)); };
            // Not all fit at once: the lanes scroll, and each rental can be brought into view.
            QVERIFY(planner->verticalScrollBar()->isVisible());
            int seen = 0;
            for (qint64 key = 1; key <= 6; ++key)
                seen += inView(key) ? 1 : 0;
            // If all six fit at once, the scrolling checks below would prove nothing.
            QVERIFY2(seen < 6, "the planner was expected smaller than six lanes here");
            picture(w, "planner-stacked-top");
            for (qint64 key = 1; key <= 6; ++key) {
                // Each rental scrolled to must then lie wholly in view.
                planner->scrollToItem(key);
                QVERIFY2(inView(key), qPrintable(QString::number(key)));
            }
            // The wheel scrolls too; the day header stays where it is.
            planner->verticalScrollBar()->setValue(0);
            // One wheel notch down (a delta of −120) over the lanes.
            QWheelEvent wheel(QPointF(200, 100), planner->mapToGlobal(QPointF(200, 100)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(planner, &wheel);
            QVERIFY(planner->verticalScrollBar()->value() > 0);
            // The lanes area's top does not move, so the day header stays outside the scrolled
            // part.
            QCOMPARE(planner->lanesArea().top(), area.top());
            planner->verticalScrollBar()->setValue(planner->verticalScrollBar()->maximum());
            picture(w, "planner-stacked-bottom");
            // Another day with fewer rentals needs no scrolling.
            f->DateTimePicker1->setDate(QDate(2026, 5, 19));
            QCOMPARE(planner->visibleItems().size(), 2);
            QVERIFY(!planner->verticalScrollBar()->isVisible());
            checked = true;
        });
        testing::typeText(cw.w().DBEdit12, QString()); // the window has the focus
        // No contract is loaded or started, so the search opens for an empty window.
        cw.w().SpeedButton1->click();
        QVERIFY(checked);
    }

    // A double-click on a rental's bar closes the vehicle search with that contract, and the
    // contract window opens it; over a contract being typed it is said instead, and nothing is
    // lost. The bars wear their state's colour, as on the fleet board.
    void aDoubleClickOnABarOpensItsContract_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("a stored contract shown") << false;
        QTest::newRow("a contract being typed") << true;
    }
    void aDoubleClickOnABarOpensItsContract()
    {
        QFETCH(bool, editing);
        ContractWindow cw({}, kContracts);
        // Contract 5 (06 CC 300) is loaded. In the editing row, BitBtn3 puts it into Edit, and the
        // checks after the click expect to find it so.
        cw.w().loadContract(5);
        if (editing)
            cw.click(cw.w().BitBtn3);
        bool checked = false;
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormArac_Ara*>(w);
            // The list narrows to 48 AA 100, and the period from 1 May holds contracts 1, 2 and 4.
            testing::typeText(f->findChild<QLineEdit*>("Edit1"), "48 aa");
            f->DateTimePicker1->setDate(QDate(2026, 5, 1));
            ui::Planner* planner = f->DBPlanner1;
            QMap<qint64, ui::timeline::RentalState> states;
            for (const ui::PlannerItem& i : planner->visibleItems())
                states[i.key] = i.state;
            // Döndü shows as returned and Kirada as on rent.
            QCOMPARE(states.value(1), ui::timeline::RentalState::Returned);
            QCOMPARE(states.value(2), ui::timeline::RentalState::OnRent);
            const QRect bar = planner->itemRect(2);
            QVERIFY(bar.isValid());
            // The bar's own ground, below its text: on rent's red.
            const QImage shot = planner->grab().toImage();
            // The point six pixels in from the bar's right and three up from its bottom lies below
            // the text and must show the on-rent fill.
            QCOMPARE(shot.pixelColor(bar.right() - 6, bar.bottom() - 3),
                     ui::timeline::stateFill(ui::timeline::RentalState::OnRent));
            // Hit testing at the bar's centre must find contract 2 before the double-click there.
            QCOMPARE(planner->itemAt(bar.center()), qint64(2));
            QTest::mouseDClick(planner, Qt::LeftButton, {}, bar.center());
            // Over a contract being edited the search stays open and says so; otherwise it closes
            // with contract 2.
            QCOMPARE(f->isVisible(), editing);
            checked = true;
        });
        cw.w().SpeedButton1->click();
        QVERIFY(checked);
        if (editing) {
            QCOMPARE(cw.prompts.shown.size(), 1);
            // The message names the contract double-clicked, and the edited contract 5 stays in
            // Edit.
            QVERIFY2(cw.prompts.shown[0].text.contains("2"), qPrintable(cw.prompts.shown[0].text));
            QCOMPARE(cw.q().state(), db::Query::State::Edit);
            QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), 5);
        } else {
            QVERIFY(cw.prompts.shown.isEmpty());
            QCOMPARE(cw.q().state(), db::Query::State::Browse);
            // Contract 2 is loaded and the window is in Browse.
            QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), 2);
        }
    }

    // ---- the contract search by number and by renter ---------------------------------------------

    // A number typed and Enter opens that contract at once; a number no contract has is said and
    // the search stays. The list shows the number first.
    void contractSearchByNumber()
    {
        ContractWindow cw({}, kContracts);
        cw.w().loadContract(1);
        bool checked = false;
        whenShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormSozlesme_Ara*>(w);
            // Kimlik is the grid's first column.
            QCOMPARE(f->dxDBGrid1->columnOf("Kimlik"), 0);
            QCOMPARE(f->dxDBGrid1->caption("Kimlik"), QStringLiteral("Sözleşme No"));
            f->numberBox->setFocus();
            testing::typeText(f->numberBox, "99");
            // No contract has Kimlik 99.
            QTest::keyClick(f->numberBox, Qt::Key_Return);
            QVERIFY(f->isVisible());
            QCOMPARE(cw.prompts.shown.size(), 1);
            QVERIFY(cw.prompts.shown[0].text.contains("99"));
            // Focus returns to the number box, with its text selected.
            QCOMPARE(QApplication::focusWidget(), f->numberBox);
            testing::typeText(f->numberBox, "4"); // the text was selected: it is replaced
            // Kimlik 4 exists, so Return closes the search and loads that contract.
            QTest::keyClick(f->numberBox, Qt::Key_Return);
            QVERIFY(!f->isVisible());
            checked = true;
        });
        cw.click(cw.w().BitBtn6);
        QVERIFY(checked);
        QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), 4);
        QCOMPARE(cw.q().fieldByName("Tip").asString(), QStringLiteral("Doblo"));
    }

    void contractSearchByRenter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("kimlik");
        QTest::newRow("a surname, any spelling of its i") << "ince" << QStringList{"4", "2", "1"};
        // "şa" matches the first names of contracts 1 and 4 in either case.
        QTest::newRow("a first name, Turkish letter folded") << "şa" << QStringList{"4", "1"};
        // The first word must start the first name and the second word the surname; only contract
        // 2 has both.
        QTest::newRow("first name and the start of the surname") << "Ali İn" << QStringList{"2"};
        QTest::newRow("an apostrophe is a letter") << "o'n" << QStringList{"3"};
        // Text that starts like an SQL condition matches row 6's first name only.
        QTest::newRow("hostile text finds only itself") << "x' OR" << QStringList{"6"};
        QTest::newRow("nobody") << "zz" << QStringList{};
    }
    void contractSearchByRenter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, kimlik);
        ContractWindow cw({}, kContracts);
        TFormSozlesme_Ara f(cw.context(), &cw.w());
        // showActive makes the form the active window, so focus and keys reach it.
        testing::showActive(f);
        f.CheckBox1->setChecked(false);
        f.renterBox->setFocus();
        testing::typeText(f.renterBox, typed);
        QTest::keyClick(f.renterBox, Qt::Key_Return); // searches, never chooses
        QVERIFY(f.isVisible());
        QCOMPARE(column(f.ADOQuerySozlesme_Ara, "Kimlik"), kimlik);
        // The dates still narrow it: none of them went out or came back on 1 May but 1.
        f.CheckBox1->setChecked(true);
        f.BitBtn3->click();
        // With the dates back on (1 May), of the contracts found only contract 1 went out or came
        // back that day.
        QCOMPARE(column(f.ADOQuerySozlesme_Ara, "Kimlik"), kimlik.contains("1") ? QStringList{"1"} : QStringList{});
        // The searches leave all six stored rows in place.
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 6);
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    // The renter search's boxes say what each searches, over each box.
    void theRenterSearchsBoxesHaveCaptions()
    {
        ContractWindow cw({}, kContracts);
        TFormKiralayan f(cw.context(), &cw.w());
        testing::showActive(f);
        // One caption per box, for Edit1 to Edit3 in that order.
        const QStringList expected{"Kimlik No ile ara", "Ada göre ara", "Soyada göre ara"};
        for (int i = 0; i < 3; ++i) {
            auto* box = f.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1));
            auto* caption = f.findChild<QLabel*>(QStringLiteral("Label_Edit%1").arg(i + 1));
            QVERIFY(box && caption);
            QCOMPARE(caption->text(), expected[i]);
            // The buddy ties the caption's shortcut to its box.
            QCOMPARE(caption->buddy(), box);
            // Each caption shares its box's left edge and sits above it.
            QCOMPARE(caption->mapTo(&f, QPoint()).x(), box->mapTo(&f, QPoint()).x());
            QVERIFY(caption->mapTo(&f, QPoint()).y() < box->mapTo(&f, QPoint()).y());
            // The caption's text fits in its label without clipping.
            QVERIFY(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->contentsRect().width());
        }
        picture(&f, "renter-search-captions");
    }

    // ---- the vehicle clash question -------------------------------------------------------------

    void clashQuestion_data()
    {
        QTest::addColumn<QString>("other");   // stored contract of 48 AA 100: out date, out time, back date, back time, state
        QTest::addColumn<QString>("current"); // the contract being entered: out date, out time, back date, back time
        QTest::addColumn<bool>("asked");
        // Times: "-" is none (the whole day counts).
        QTest::newRow("back at 08:00, out at 21:13 the same day") << "2026-12-10 09:00 2026-12-12 08:00 Kirada" << "2026-12-12 21:13 2026-12-14 10:00" << false;
        // Meeting at the same minute counts as a clash.
        QTest::newRow("back at the very minute it goes out") << "2026-12-10 09:00 2026-12-12 21:13 Kirada" << "2026-12-12 21:13 2026-12-14 10:00" << true;
        QTest::newRow("back a minute after") << "2026-12-10 09:00 2026-12-12 21:14 Kirada" << "2026-12-12 21:13 2026-12-14 10:00" << true;
        QTest::newRow("out again after our return") << "2026-12-14 12:00 2026-12-16 12:00 Rezervasyon" << "2026-12-12 21:13 2026-12-14 10:00" << false;
        QTest::newRow("out again at our return's minute") << "2026-12-14 10:00 2026-12-16 12:00 Rezervasyon" << "2026-12-12 21:13 2026-12-14 10:00" << true;
        // 08:00:59 is shown as 08:00, the very minute the current contract goes out, so it
        // clashes.
        QTest::newRow("seconds stored: the minute shown counts") << "2026-12-10 09:00 2026-12-12 08:00:59 Kirada" << "2026-12-12 08:00 2026-12-14 10:00" << true;
        QTest::newRow("their return without a time: the whole day") << "2026-12-10 09:00 2026-12-12 - Kirada" << "2026-12-12 21:13 2026-12-14 10:00" << true;
        QTest::newRow("our departure without a time: the whole day") << "2026-12-10 09:00 2026-12-12 08:00 Kirada" << "2026-12-12 - 2026-12-14 10:00" << true;
        // Without times, whole days count: back on the 11th and out on the 12th do not meet.
        QTest::newRow("no times, the day before") << "2026-12-09 - 2026-12-11 - Kirada" << "2026-12-12 - 2026-12-14 -" << false;
        QTest::newRow("no times, the same day") << "2026-12-09 - 2026-12-12 - Kirada" << "2026-12-12 - 2026-12-14 -" << true;
        QTest::newRow("inside our rental") << "2026-12-12 09:00 2026-12-13 09:00 Rezervasyon" << "2026-12-11 10:00 2026-12-14 10:00" << true;
        QTest::newRow("around our rental") << "2026-12-01 09:00 2026-12-30 09:00 Kirada" << "2026-12-11 10:00 2026-12-14 10:00" << true;
        // A returned contract does not block the vehicle, even over the same days.
        QTest::newRow("returned contracts are free") << "2026-12-11 09:00 2026-12-13 09:00 Döndü" << "2026-12-11 10:00 2026-12-14 10:00" << false;
        // "self" stores the current contract's own period and loads that contract, so it is
        // checked against itself.
        QTest::newRow("the current contract itself") << "self" << "2026-12-11 10:00 2026-12-14 10:00" << false;
    }
    void clashQuestion()
    {
        QFETCH(QString, other);
        QFETCH(QString, current);
        QFETCH(bool, asked);
        // "-" becomes an unquoted NULL; any other time is quoted as text.
        const auto sqlTime = [](const QString& t) { return t == "-" ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(t); };
        const QStringList c = current.split(' ');
        const bool self = other == "self";
        // For "self", the stored row gets the current period and the state Kirada.
        const QStringList o = self ? c + QStringList{"Kirada"} : other.split(' ');
        // Contract 2 is on rent all December on another plate. The rows that expect no question
        // show that the check is limited to the chosen plate.
        ContractWindow cw({}, QStringLiteral("INSERT INTO Sozlesme (Kimlik, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip, Cikis_Tarihi,"
                                             " Cikis_Saati, Donus_Tarihi, Donus_Saati, Dondu) VALUES"
                                             " (1, 'Veli Kaya', '48 AA 100', 'Fiat', 'Egea', '%1', %2, '%3', %4, '%5'),"
                                             " (2, 'Ali Er', '06 BB 200', 'Fiat', 'Egea', '2026-12-01', NULL, '2026-12-31', NULL, 'Kirada')")
                                  .arg(o[0], sqlTime(o[1]), o[2], sqlTime(o[3]), o[4]));
        if (self) {
            cw.w().loadContract(1);
        } else {
            // A new contract is started, and its dates and times are set on the query directly.
            cw.click(cw.w().BitBtn1); // a new contract, its period typed below
            db::Query& q = cw.q();
            q.fieldByName("Cikis_Tarihi").setAsDate(QDate::fromString(c[0], Qt::ISODate));
            q.fieldByName("Donus_Tarihi").setAsDate(QDate::fromString(c[2], Qt::ISODate));
            // A "-" clears the time field, so the whole day counts.
            for (const auto& [field, text] : {std::pair{"Cikis_Saati", c[1]}, std::pair{"Donus_Saati", c[3]}}) {
                if (text == "-")
                    q.fieldByName(field).clear();
                else
                    q.fieldByName(field).setAsTime(QTime::fromString(text, "HH:mm"));
            }
        }
        whenShown([](QDialog* w) {
            auto* box = w->findChild<QLineEdit*>("Edit1");
            testing::typeText(box, "48 AA");
            // Only one row matches "48 AA", and Return chooses it.
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The scripted answer, No, keeps the vehicle off the contract.
        cw.prompts.answers = {ui::Answer::No};
        cw.w().SpeedButton1->click();
        QCOMPARE(cw.prompts.shown.size(), asked ? 1 : 0);
        // With no question the plate is set; after No it stays empty.
        QCOMPARE(cw.q().fieldByName("Arac_Plaka").asString(), asked ? QString() : QStringLiteral("48 AA 100"));
        if (asked) {
            // The clerk reads when the car is taken, to the minute where the contract has one.
            const QString text = cw.prompts.shown[0].text;
            QVERIFY2(text.contains("Veli Kaya"), qPrintable(text));
            // The stored back time is shown as hours and minutes, so "08:00:59" appears as
            // "08:00".
            QVERIFY2(o[3] == "-" || text.contains(o[3].left(5)), qPrintable(text));
        }
    }

    // A contract another desk stored while this one was being typed is seen by the clash check:
    // the check reads the database when the vehicle is chosen, not what the window read before.
    void theClashCheckSeesAnotherDesksContract()
    {
        ContractWindow cw({}, kContracts);
        // No kContracts row is out on 10 June, so only the row stored below can clash.
        cw.now = QDateTime(QDate(2026, 6, 10), QTime(9, 0));
        cw.click(cw.w().BitBtn1); // a new contract from 10 June to 11 June
        // Stored straight into the database after the new contract was started.
        cw.db.exec("INSERT INTO Sozlesme (Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip, Cikis_Tarihi, Donus_Tarihi, Dondu)"
                   " VALUES ('Başka Masa', '48 BB 200', 'Renault', 'Clio', '2026-06-09', '2026-06-12', 'Kirada')");
        whenShown([](QDialog* w) {
            auto* box = w->findChild<QLineEdit*>("Edit1");
            testing::typeText(box, "48 BB");
            QTest::keyClick(box, Qt::Key_Return);
        });
        cw.prompts.answers = {ui::Answer::No};
        cw.w().SpeedButton1->click();
        QCOMPARE(cw.prompts.shown.size(), 1);
        // The question names the driver of the newly stored contract.
        QVERIFY2(cw.prompts.shown[0].text.contains("Başka Masa"), qPrintable(cw.prompts.shown[0].text));
        QVERIFY(cw.q().fieldByName("Arac_Plaka").asString().isEmpty());
    }

    void clashQuestionSpeaksTheOfficesLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("buttons");
        // The buttons in on-screen order, left to right. The last one is the No clicked.
        QTest::newRow("tr") << false << QStringList{"Evet", "Hayır"};
        QTest::newRow("en") << true << QStringList{"Yes", "No"};
    }
    void clashQuestionSpeaksTheOfficesLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, buttons);
        ContractWindow cw(inLanguage(english), kContracts);
        // An English office stores the reservation state in English, so contract 3's state is
        // rewritten to match.
        if (english)
            cw.db.exec("UPDATE Sozlesme SET Dondu='Reserved' WHERE Dondu='Rezervasyon'");
        // Contract 3 (48 BB 200) is reserved 10–20 May, so a new contract from 10 May clashes with
        // it.
        cw.now = QDateTime(QDate(2026, 5, 10), QTime(9, 0));
        cw.click(cw.w().BitBtn1);
        whenShown([](QDialog* w) {
            auto* box = w->findChild<QLineEdit*>("Edit1");
            testing::typeText(box, "48 BB");
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The real question box, as the clerk sees it.
        ui::ScopedPrompts real(ui::messageBoxPrompts());
        QStringList seen;
        // Queued before the click, so it is waiting when the box opens inside that click.
        answerRealQuestion(seen, buttons.last());
        cw.w().SpeedButton1->click();
        // The box's buttons, read left to right, must be in the office's language.
        QCOMPARE(seen, buttons);
        QVERIFY(cw.q().fieldByName("Arac_Plaka").asString().isEmpty());
    }
};

// QTEST_MAIN builds the application and runs every test slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSearches)
#include "tst_searches.moc"
