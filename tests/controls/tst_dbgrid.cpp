// The data grid against real database files: the accessories list edited in place (cells,
// tick boxes, adding, deleting, storing when a row is left), the read-only contract list
// (current row both ways, choosing, formats) and grouping rows as a tree.
#include "support/TestSupport.h"

#include "controls/DbGrid.h"
#include "controls/GridGroupModel.h"
#include "controls/GroupPanel.h"
#include "controls/QueryTableModel.h"
#include "controls/TabChain.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using ui::DbGrid;
using ui::GridColumn;

// Registers the answer enum with the meta-type system, which QTest::addColumn and QFETCH need so
// that ctrlDeleteAsksFirst can carry ui::Answer values through its data table.
Q_DECLARE_METATYPE(ui::Answer)

namespace {

// A grid in a small window over one data set of a fresh database, with a button after it.
struct GridWindow {
    // Declared first, so it is destroyed last, after the connection, query and grid that use it.
    testing::TestDatabase database;
    db::Connection connection;
    // The query runs over the connection declared just above; members are built in declaration
    // order, so the connection exists before the query is given it.
    db::Query query{connection, QStringLiteral("ADOQueryTest")};
    // The data source wraps the query, and the grid binds to this source in open(), never to the
    // query directly.
    db::DataSource source{&query, QStringLiteral("DSTest")};
    // Both buttons and the grid are children of this widget, so destroying it destroys all three,
    // before the data source and query declared above it.
    QWidget window; // the grid goes before the data source it is bound to
    // Every change the models announce is checked as it happens; they go before the grid.
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    std::unique_ptr<QAbstractItemModelTester> groupTester;
    QPushButton* before = nullptr;
    DbGrid* grid = nullptr;
    QPushButton* after = nullptr;

    // The layout order (button, grid, button) matches the tab chain set in showActive, so a Tab
    // out of the grid lands on the second button and a Backtab lands on the first.
    GridWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Filtre"), &window);
        grid = new DbGrid(&window);
        after = new QPushButton(QStringLiteral("Kapat"), &window);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        window.resize(640, 480);
    }

    // The order matters: the database path is set before the connection opens, and the query is
    // opened before the grid is bound. The model testers are created last, over the models the
    // grid has by then, so every later row insert, removal or reset is checked.
    void open(const QString& sql)
    {
        connection.setDatabasePath(database.path());
        connection.open();
        query.setSql(sql);
        query.open();
        grid->setDataSource(&source);
        modelTester = std::make_unique<QAbstractItemModelTester>(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        groupTester = std::make_unique<QAbstractItemModelTester>(grid->groupModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // The tab chain is set before showing, which the Tab and Backtab tests rely on. The result is
    // false when the window does not become active within the wait, and tests QVERIFY it because
    // every simulated key goes to the focus widget of the active window.
    bool showActive()
    {
        ui::setTabChain(&window, {before, grid, after});
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    QTableView* table() const { return grid->tableView(); }
    // Cells are looked up by field name through the grid's column map, so a test does not depend
    // on where a hidden column sits.
    QModelIndex cell(int row, const QString& field) const { return grid->model()->index(row, grid->columnOf(field)); }
    QString text(int row, const QString& field) const { return cell(row, field).data().toString(); }
    // Reads the row's marker from the vertical header: tests expect one text on the current row,
    // others on a new or edited row, and an empty string on every other row.
    QString marker(int row) const { return grid->model()->headerData(row, Qt::Vertical).toString(); }
};

// Keys go where the focus is, as a clerk's typing does.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The target is looked up at each press, so a key sent after an editor opened goes to that
    // editor and not to the table.
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, key, modifiers);
}

void type(const QString& text)
{
    // The focus widget is read again for each character, because the first key may open a cell
    // editor that takes the focus. Each character is sent as its Latin-1 code, so only such
    // characters can be typed this way; the names, numbers and times used here are plain ASCII.
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target, "nothing has the focus");
        QTest::keyClick(target, c.toLatin1());
    }
}

void click(QAbstractItemView* view, const QModelIndex& index)
{
    // Scrolling first keeps the cell's rectangle inside the viewport, so a click on a row far down
    // a 3000-row list still hits it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Press, release, double-click, release: what a mouse sends.
void doubleClick(QAbstractItemView* view, const QModelIndex& index)
{
    // As in click, the cell is scrolled into view first, so the computed centre point lies inside
    // the viewport.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

// The :Kayit_No parameter is bound to the contract number by setParam in accessories(), so only
// that contract's rows are loaded.
const QString accessorySql = QStringLiteral("Select * From Kira_Aksesuar Where Islem_No=:Kayit_No");

} // namespace

// Each test builds a fresh window and database through accessories() or contracts(), and init and
// cleanup wrap every test so prompts are scripted and recorded per test.
class TestDbGrid : public QObject {
    Q_OBJECT

    testing::ScriptedPrompts m_prompts;
    // While this scope lives, prompts raised by the grid or query go to m_prompts, which answers
    // from its queue and records what was shown.
    std::unique_ptr<ui::ScopedPrompts> m_promptScope;
    // Replaced by each call to accessories() or contracts() and reset in cleanup, so no window,
    // query or database survives into the next test.
    std::unique_ptr<GridWindow> m_w;
    int m_newRows = 0; // runs of the accessories' new-record handler

    // The accessories of contract 7, edited in place; a new row belongs to contract 7, ticked.
    GridWindow& accessories()
    {
        // Replacing the pointer destroys any earlier window before the new one is set up.
        m_w = std::make_unique<GridWindow>();
        GridWindow& w = *m_w;
        // Three rows for contract 7 and one for contract 8; the extra row lets newRowIsStored
        // check that storing a new row leaves the other contract's data alone.
        w.database.exec(QStringLiteral(
            "Insert Into Kira_Aksesuar (Islem_no, Aksesuar_Adi, Oncesi, Sonrasi) Values "
            "(7, 'Stepne', 'True', 'True'), (7, 'Kriko', 'True', 'False'), (7, 'Zincir', 'False', 'True'), "
            "(8, 'Baska', 'True', 'True')"));
        // Names the table and key column that posting writes through; without it the query would
        // have no target for inserts, updates and deletes.
        w.query.setUpdateTable(QStringLiteral("Kira_Aksesuar"), QStringLiteral("Kayit_no"));
        w.query.setParam(QStringLiteral("Kayit_No"), 7);
        m_newRows = 0;
        // Runs on each new record: the row is tied to contract 7 with both ticks set, which is why
        // an untyped new row shows as "|True|True". The counter lets downPastLastRowAppends prove
        // that a second Down made no second new record.
        w.query.onNewRecord = [this](db::Query& q) {
            ++m_newRows;
            q[QStringLiteral("Islem_no")].setAsInteger(7);
            q[QStringLiteral("Oncesi")].setAsString(QStringLiteral("True"));
            q[QStringLiteral("Sonrasi")].setAsString(QStringLiteral("True"));
        };
        // Five columns: the two key columns hidden, the name at width 270, and two tick columns at
        // width 42, as columnsShowAsConfigured checks row by row.
        w.grid->setColumns({GridColumn::hidden(QStringLiteral("Kayit_no")), GridColumn::hidden(QStringLiteral("Islem_no")),
                            GridColumn::shown(QStringLiteral("Aksesuar_Adi"), QStringLiteral("Ekipmanlar"), 270),
                            GridColumn::ticks(QStringLiteral("Oncesi"), QStringLiteral("Cikis"), 42),
                            GridColumn::ticks(QStringLiteral("Sonrasi"), QStringLiteral("Donus"), 42)});
        w.open(accessorySql);
        // The window stores a pending row when the grid is left.
        connect(w.grid, &DbGrid::exited, w.grid, [grid = w.grid] { grid->commitPending(); });
        return w;
    }

    // `count` contracts, newest first, in a read-only list; see the comment on the values.
    GridWindow& contracts(int count, bool editable = false)
    {
        m_w = std::make_unique<GridWindow>();
        GridWindow& w = *m_w;
        // Kimlik i: brand by i % 3 (Fiat, Renault, Toyota), first name by i % 4, daily rate i * 10.5.
        w.database.exec(QStringLiteral(
            "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < %1) "
            "Insert Into Sozlesme (Kimlik, Ad, Soyad, Marka, Model, Arac_Plaka, Dondu, Gunluk, Cikis_Tarihi, Cikis_Saati) "
            "Select i, Case i % 4 When 0 Then 'Ali' When 1 Then 'Ayse' When 2 Then 'Mehmet' Else 'Zeynep' End, "
            "'Soyad' || i, Case i % 3 When 0 Then 'Fiat' When 1 Then 'Renault' Else 'Toyota' End, 'Model' || (i % 5), "
            "'34 AB ' || i, Case i % 2 When 0 Then 'Kirada' Else 'Dondu' End, i * 10.5, "
            "date('2024-01-01', '+' || (i % 30) || ' days'), '09:30:00' From n Where i <= %1")
                               .arg(count));
        w.query.setUpdateTable(QStringLiteral("Sozlesme"), QStringLiteral("Kimlik"));
        // The money and time formats are checked in valuesShowInTheirFormats: under the Turkish
        // locale 1234567.5 shows as "1.234.567,50", 0.5 as ",50" and a stored 09:05:00 as "09:05".
        w.query.setDisplayFormat(QStringLiteral("Gunluk"), QStringLiteral("#.0,0"));
        w.query.setDisplayFormat(QStringLiteral("Cikis_Saati"), QStringLiteral("hh:mm"));
        w.source.setAutoEdit(editable);
        w.grid->setReadOnly(!editable);
        w.grid->setGroupPanelVisible(!editable);
        // Nine of the eleven columns are shown, the count groupingBuildsTheTree expects from the
        // tree; five of them are tinted, as identifyingColumnsAreTinted checks.
        w.grid->setColumns({GridColumn::hidden(QStringLiteral("Kimlik")),
                            GridColumn::shown(QStringLiteral("Dondu"), QStringLiteral("Durum")).tinted(),
                            GridColumn::shown(QStringLiteral("Ad")).tinted(), GridColumn::shown(QStringLiteral("Soyad")),
                            GridColumn::shown(QStringLiteral("Arac_Plaka"), QStringLiteral("Plaka")).tinted(),
                            GridColumn::shown(QStringLiteral("Marka")), GridColumn::shown(QStringLiteral("Model")).tinted(),
                            GridColumn::shown(QStringLiteral("Cikis_Tarihi"), QStringLiteral("C_Tarihi")).tinted(),
                            GridColumn::shown(QStringLiteral("Cikis_Saati"), QStringLiteral("C_Saat")),
                            GridColumn::shown(QStringLiteral("Gunluk")), GridColumn::hidden(QStringLiteral("Donus_Km"))});
        // Descending order makes row r hold Kimlik count - r; with 3000 rows, row 5 is Kimlik 2995
        // and row 1500 is Kimlik 1500, which several tests use to check the current record.
        w.open(QStringLiteral("Select * From Sozlesme Where Kimlik>0 Order by Kimlik Desc"));
        return w;
    }

    // Reads straight from the database file, past the query, so it shows only what was actually
    // posted; ordering by key puts a newly stored row last.
    QStringList storedAccessories() const
    {
        QStringList out;
        const auto rows = m_w->database.rows(QStringLiteral(
            "Select Aksesuar_Adi, Oncesi, Sonrasi From Kira_Aksesuar Where Islem_no=7 Order By Kayit_no"));
        for (const QVariantList& row : rows)
            out << QStringLiteral("%1|%2|%3").arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
        return out;
    }

    // Builds the same "name|tick|tick" form as storedAccessories from what the model shows,
    // turning check states into True or False so that both lists compare with initial.
    QStringList shownAccessories() const
    {
        QStringList out;
        for (int r = 0; r < m_w->grid->model()->rowCount(); ++r) {
            const auto tick = [&](const QString& field) {
                return m_w->cell(r, field).data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("True")
                                                                                            : QStringLiteral("False");
            };
            out << QStringLiteral("%1|%2|%3").arg(m_w->text(r, QStringLiteral("Aksesuar_Adi")), tick(QStringLiteral("Oncesi")),
                                                   tick(QStringLiteral("Sonrasi")));
        }
        return out;
    }

    // Lists the column-0 text of each child of parent: the top-level group captions by default, or
    // the sub-groups or rows of one group when a group index is passed.
    static QStringList topGroups(const ui::GridGroupModel* model, const QModelIndex& parent = QModelIndex())
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(parent); ++r)
            out << model->index(r, 0, parent).data().toString();
        return out;
    }

    // The three contract-7 rows in key order, as both storedAccessories and shownAccessories
    // return them before any change.
    const QStringList initial{QStringLiteral("Stepne|True|True"), QStringLiteral("Kriko|True|False"),
                              QStringLiteral("Zincir|False|True")};

private slots:
    void initTestCase()
    {
        // Money, dates and typed numbers as the office's Turkish desktop shows them.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }

    // Both the queued answers and the record of shown prompts start empty, so a test that checks
    // shown.isEmpty() sees only prompts it caused.
    void init()
    {
        m_prompts.answers.clear();
        m_prompts.clear();
        m_promptScope = std::make_unique<ui::ScopedPrompts>(m_prompts);
    }

    // The window goes first, so anything the grid or query asks while being torn down still
    // reaches the scripted prompts; the scope is removed only after that.
    void cleanup()
    {
        m_w.reset();
        m_promptScope.reset();
    }

    // ---- the accessories list ------------------------------------------------------------

    void columnsShowAsConfigured_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("tickBox");
        // A width of 0 skips the width check in columnsShowAsConfigured, since a hidden column has
        // no width worth checking.
        QTest::newRow("key") << "Kayit_no" << true << 0 << "Kayit_no" << false;
        QTest::newRow("contract") << "Islem_no" << true << 0 << "Islem_no" << false;
        QTest::newRow("name") << "Aksesuar_Adi" << false << 270 << "Ekipmanlar" << false;
        QTest::newRow("out tick") << "Oncesi" << false << 42 << "Cikis" << true;
        QTest::newRow("return tick") << "Sonrasi" << false << 42 << "Donus" << true;
    }

    void columnsShowAsConfigured()
    {
        QFETCH(QString, field);
        QFETCH(bool, hidden);
        QFETCH(int, width);
        QFETCH(QString, caption);
        QFETCH(bool, tickBox);
        GridWindow& w = accessories();
        QVERIFY(w.showActive());
        const int column = w.grid->columnOf(field);
        QVERIFY2(column >= 0, qPrintable(field));
        QCOMPARE(w.table()->isColumnHidden(column), hidden);
        QCOMPARE(w.grid->model()->headerData(column, Qt::Horizontal).toString(), caption);
        // Worked bounds: for a 42-pixel tick column whose caption needs 50 pixels, the shown width
        // must lie between 50 and 62; when the caption fits in 42, the width must be exactly 42.
        if (width > 0) {
            // The configured width, or wider where the caption needs it.
            const int shown = w.table()->columnWidth(column);
            QHeaderView* header = w.table()->horizontalHeader();
            const int needed = header->fontMetrics().horizontalAdvance(caption)
                               + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            QVERIFY2(shown >= width && shown >= needed, qPrintable(QStringLiteral("%1 px").arg(shown)));
            QVERIFY(shown <= std::max(width, needed + 12));
        }
        // Only tick columns answer the check-state role, so a valid value there is what makes a
        // column a tick box.
        QCOMPARE(w.cell(0, field).data(Qt::CheckStateRole).isValid(), tickBox);
        QCOMPARE(shownAccessories(), initial);
        QCOMPARE(w.table()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(w.table()->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!w.table()->alternatingRowColors());
    }

    void newRowIsStored_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        QTest::newRow("typed, then Up") << "up" << "Bagaj";
        QTest::newRow("typed, then Tab out of the grid") << "tab" << "Bagaj";
        QTest::newRow("typed, then click on another row") << "click" << "Bagaj";
    }

    // Insert appends the new row at the end (row 3) even though row 0 was current, and the markers
    // move with it; nothing reaches the database until the row is left.
    void newRowIsStored()
    {
        QFETCH(QString, how);
        QFETCH(QString, name);
        GridWindow& w = accessories();
        QVERIFY(w.showActive());
        w.grid->setFocus();
        QCOMPARE(w.marker(0), QStringLiteral("\u25B6"));

        press(Qt::Key_Insert);
        QCOMPARE(w.query.state(), db::Query::State::Insert);
        QCOMPARE(w.grid->model()->rowCount(), 4);
        QCOMPARE(w.grid->currentRow(), 3);
        QCOMPARE(w.table()->currentIndex().row(), 3);
        QCOMPARE(w.marker(3), QStringLiteral("\u2731"));
        QCOMPARE(w.marker(0), QString());
        QCOMPARE(shownAccessories().last(), QStringLiteral("|True|True")); // the new row's defaults
        QCOMPARE(storedAccessories(), initial);                           // nothing stored yet

        if (!name.isEmpty()) {
            // The new row starts with an empty name, so the name cell is made current before
            // typing; the first typed key opens the cell editor.
            w.table()->setCurrentIndex(w.cell(3, QStringLiteral("Aksesuar_Adi")));
            type(name);
            QVERIFY(w.grid->isEditingCell());
        }
        if (how == QLatin1String("commit")) {
            QVERIFY(w.grid->commitPending());
        } else if (how == QLatin1String("up")) {
            // Up from the new row 3 stores it and lands on row 2.
            press(Qt::Key_Up);
            QCOMPARE(w.grid->currentRow(), 2);
        } else if (how == QLatin1String("tab")) {
            press(Qt::Key_Tab);
            // Focus leaving the grid raises exited, which the window's connection turns into
            // commitPending.
            QCOMPARE(QApplication::focusWidget(), w.after);
        } else {
            click(w.table(), w.cell(0, QStringLiteral("Aksesuar_Adi")));
            QCOMPARE(w.grid->currentRow(), 0);
        }
        QCOMPARE(w.query.state(), db::Query::State::Browse);
        // The stored row carries the typed name and the two ticks set by the new-record handler.
        QCOMPARE(storedAccessories(), initial + QStringList{name + QStringLiteral("|True|True")});
        // The other contract's single row is still its only one.
        QCOMPARE(w.database.scalar(QStringLiteral("Select Count(*) From Kira_Aksesuar Where Islem_no=8")).toInt(), 1);
        QVERIFY2(m_prompts.shown.isEmpty(), qPrintable(m_prompts.texts().join(QLatin1Char('\n'))));
    }

    void untouchedNewRowIsDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stored by the window") << "commit";
        QTest::newRow("Tab out of the grid") << "tab";
        QTest::newRow("Up") << "up";
    }
    // A new row with no name typed is dropped, not stored, by each of the three ways of leaving
    // it, and no prompt is shown.
    void untouchedNewRowIsDropped()
    {
        QFETCH(QString, how);
        GridWindow& w = accessories();
        QVERIFY(w.showActive());
        w.grid->setFocus();
        press(Qt::Key_Insert);
        QCOMPARE(w.query.state(), db::Query::State::Insert);
        if (how == QLatin1String("commit"))
            QVERIFY(w.grid->commitPending());
        else if (how == QLatin1String("tab"))
            press(Qt::Key_Tab);
        else
            press(Qt::Key_Up);
        QCOMPARE(w.query.state(), db::Query::State::Browse);
        QCOMPARE(storedAccessories(), initial); // no row without a name
        QCOMPARE(w.grid->model()->rowCount(), 3);
        QVERIFY2(m_prompts.shown.isEmpty(), qPrintable(m_prompts.texts().join(QLatin1Char('\n'))));
    }

    void typedNameIsStoredOnLeaving_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("leave"); // how the clerk leaves the row
        QTest::newRow("Down") << 0 << "down";
        QTest::newRow("Up") << 2 << "up";
        QTest::newRow("Enter, then Down") << 1 << "enter-down";
        QTest::newRow("Tab out of the grid") << 1 << "tab";
        QTest::newRow("click on another row") << 2 << "click";
    }

    // Each case edits one row's name and leaves it in a different way; the row must be posted on
    // leaving, the grid back in Browse, and the current row showing the browse marker again.
    void typedNameIsStoredOnLeaving()
    {
        QFETCH(int, row);
        QFETCH(QString, leave);
        GridWindow& w = accessories();
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.table()->setCurrentIndex(w.cell(row, QStringLiteral("Aksesuar_Adi")));
        QCOMPARE(w.query.recNo(), row);

        // Typing into a browsed cell opens the editor and puts the query in Edit at the same time.
        type(QStringLiteral("Hidrolik"));
        QVERIFY(w.grid->isEditingCell());
        QCOMPARE(w.query.state(), db::Query::State::Edit);
        QCOMPARE(w.marker(row), QStringLiteral("\u270E"));
        if (leave == QLatin1String("down")) {
            press(Qt::Key_Down);
        } else if (leave == QLatin1String("up")) {
            press(Qt::Key_Up);
        } else if (leave == QLatin1String("enter-down")) {
            // Return closes the editor and writes the text into the query's row, but the row is
            // only posted by the Down that follows.
            press(Qt::Key_Return);
            QVERIFY(!w.grid->isEditingCell());
            QCOMPARE(w.text(row, QStringLiteral("Aksesuar_Adi")), QStringLiteral("Hidrolik"));
            QCOMPARE(storedAccessories(), initial); // written into the row, not yet stored
            press(Qt::Key_Down);
        } else if (leave == QLatin1String("tab")) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w.after);
        } else {
            click(w.table(), w.cell(0, QStringLiteral("Aksesuar_Adi")));
        }
        QVERIFY(!w.grid->isEditingCell());
        QCOMPARE(w.query.state(), db::Query::State::Browse);
        QStringList expected = initial;
        // Replaces the name part before the first '|': for row 1, "Kriko|True|False" becomes
        // "Hidrolik|True|False".
        expected[row] = QStringLiteral("Hidrolik") + expected[row].mid(expected[row].indexOf(QLatin1Char('|')));
        QCOMPARE(storedAccessories(), expected);
        QCOMPARE(shownAccessories(), expected);
        QCOMPARE(w.marker(w.grid->currentRow()), QStringLiteral("\u25B6"));
        QVERIFY2(m_prompts.shown.isEmpty(), qPrintable(m_prompts.texts().join(QLatin1Char('\n'))));
    }

    void cellEditorOpens_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text"); // in the editor once it opened
        QTest::newRow("typing") << "typing" << "K";
        QTest::newRow("F2") << "f2" << "Kriko";
        QTest::newRow("Enter") << "enter" << "Kriko";
        QTest::newRow("double-click") << "double-click" << "Kriko";
    }

    // Typing replaces the cell text with the typed letter, while F2, Enter and a double-click open
    // the editor on the existing text; in every case the editor takes focus and the query enters
    // Edit on row 1.
    void cellEditorOpens()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        GridWindow& w = accessories();
        QVERIFY(w.showActive());
        w.grid->setFocus();
        const QModelIndex name = w.cell(1, QStringLiteral("Aksesuar_Adi"));
        if (how == QLatin1String("double-click")) {
            doubleClick(w.table(), name);
        } else {
            w.table()->setCurrentIndex(name);
            if (how == QLatin1String("typing"))
                type(QStringLiteral("K"));
            else
                press(how == QLatin1String("f2") ? Qt::Key_F2 : Qt::Key_Return);
        }
        QVERIFY(w.grid->isEditingCell());
        auto* editor = qobject_cast<QLineEdit*>(w.table()->indexWidget(name));
        QVERIFY(editor);
        QCOMPARE(editor->text(), text);
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(w.query.state(), db::Query::State::Edit);
        QCOMPARE(w.query.recNo(), 1);

        // Escape in the cell gives up the cell, and the row's editing that only the cell began.
        press(Qt::Key_Escape);
        QVERIFY(!w.grid->isEditingCell());
        QCOMPARE(w.query.state(), db::Query::State::Browse);
        QCOMPARE(QApplication::focusWidget(), w.table());
        QCOMPARE(shownAccessories(), initial);
        QCOMPARE(storedAccessories(), initial);
    }

    void refusedStoreKeepsTheRow_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Down") << "down";
        QTest::newRow("click on another row") << "click";
        QTest::newRow("Insert") << "insert";
        QTest::newRow("stored by the window") << "commit";
    }

    // beforePost throws for the name "Yasak"; the grid must show the error text as a prompt and
    // keep the row in Edit, current and with its typed text.
    void refusedStoreKeepsTheRow()
    {
        QFETCH(QString, leave);
        GridWindow& w = accessories();
        w.query.beforePost = [](db::Query& q) {
            if (q[QStringLiteral("Aksesuar_Adi")].asString() == QLatin1String("Yasak"))
                throw db::DbError(QStringLiteral("Bu ekipman kaydedilemez"));
        };
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.table()->setCurrentIndex(w.cell(1, QStringLiteral("Aksesuar_Adi")));
        type(QStringLiteral("Yasak"));
        // Returns commitPending's result for the window-commit case and true for the key and mouse
        // cases, so the first check expects false only when the window itself tried to store.
        const auto leaveRow = [&] {
            if (leave == QLatin1String("down"))
                press(Qt::Key_Down);
            else if (leave == QLatin1String("click"))
                click(w.table(), w.cell(0, QStringLiteral("Aksesuar_Adi")));
            else if (leave == QLatin1String("insert"))
                press(Qt::Key_Insert);
            else
                return w.grid->commitPending();
            return true;
        };

        QCOMPARE(leaveRow(), leave != QLatin1String("commit"));
        QCOMPARE(m_prompts.texts(), QStringList{QStringLiteral("Bu ekipman kaydedilemez")});
        QCOMPARE(w.query.state(), db::Query::State::Edit);
        QCOMPARE(w.query.recNo(), 1);
        QCOMPARE(w.grid->currentRow(), 1);
        QCOMPARE(w.table()->currentIndex().row(), 1);
        QCOMPARE(w.grid->model()->rowCount(), 3);
        QCOMPARE(w.text(1, QStringLiteral("Aksesuar_Adi")), QStringLiteral("Yasak")); // nothing typed is lost
        QCOMPARE(storedAccessories(), initial);

        // Corrected, the row is stored the same way.
        QTRY_VERIFY(w.grid->isEditingCell() ? QApplication::focusWidget() == w.table()->indexWidget(w.cell(1, QStringLiteral("Aksesuar_Adi")))
                                           : QApplication::focusWidget() == w.table());
        // A closed editor is reopened with F2 so Ctrl+A and the typing below go into the cell.
        if (!w.grid->isEditingCell())
            press(Qt::Key_F2);
        // Ctrl+A selects the editor's whole text, so the typed name replaces "Yasak" rather than
        // being appended to it.
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("Kriko2"));
        // Forgets the refusal shown earlier, so the emptiness check below covers only the second
        // attempt.
        m_prompts.clear();
        QVERIFY(leaveRow());
        QVERIFY2(m_prompts.shown.isEmpty(), qPrintable(m_prompts.texts().join(QLatin1Char('\n'))));
        QCOMPARE(storedAccessories().at(1), QStringLiteral("Kriko2|True|False"));
    }

    void tickBoxesToggle_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("before");
        QTest::newRow("Space, out tick") << 0 << "Oncesi" << "space" << "True";
        QTest::newRow("Space, return tick") << 1 << "Sonrasi" << "space" << "False";
        QTest::newRow("click, row not yet current") << 2 << "Oncesi" << "click" << "False";
        QTest::newRow("click, current row") << 0 << "Sonrasi" << "click" << "True";
    }

    // Row 2's click case leaves another row current first, so the click must both move to row 2
    // and toggle its tick; the other cases toggle on the current row.
    void tickBoxesToggle()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, how);
        QFETCH(QString, before);
        GridWindow& w = accessories();
        QVERIFY(w.showActive());
        w.grid->setFocus();
        if (how == QLatin1String("space") || row == 0)
            w.table()->setCurrentIndex(w.cell(row, field));
        // The tick's value after one toggle, the opposite of before: "True" becomes "False".
        const QString after = before == QLatin1String("True") ? QStringLiteral("False") : QStringLiteral("True");
        const auto toggle = [&] {
            if (how == QLatin1String("space"))
                press(Qt::Key_Space);
            else
                click(w.table(), w.cell(row, field));
        };
        // Reads the tick of the row-th contract-7 row by key order; row 1 skips one row and reads
        // the second one.
        const auto storedTick = [&] {
            return w.database.scalar(QStringLiteral("Select %1 From Kira_Aksesuar Where Islem_no=7 Order By Kayit_no Limit 1 Offset %2")
                                         .arg(field)
                                         .arg(row))
                .toString();
        };

        toggle();
        QCOMPARE(w.query.recNo(), row);
        // A toggle writes the field into the query's row at once, puts the row in Edit and shows
        // the edited marker; commitPending then posts it.
        QCOMPARE(w.query[field].asString(), after); // written at once, into the row
        QCOMPARE(w.cell(row, field).data(Qt::CheckStateRole).toInt(), int(after == QLatin1String("True") ? Qt::Checked : Qt::Unchecked));
        QCOMPARE(w.marker(row), QStringLiteral("\u270E"));
        QVERIFY(w.grid->commitPending());
        QCOMPARE(storedTick(), after);

        // A second toggle restores the first value, which is posted the same way, and no cell
        // editor is left open.
        toggle();
        QCOMPARE(w.query[field].asString(), before);
        QVERIFY(w.grid->commitPending());
        QCOMPARE(storedTick(), before);
        QVERIFY(!w.grid->isEditingCell());
    }

    // Down on the last row appends a new row; Down again on an untouched new row adds nothing, and
    // Up drops it.
    void downPastLastRowAppends()
    {
        GridWindow& w = accessories();
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.table()->setCurrentIndex(w.cell(1, QStringLiteral("Aksesuar_Adi")));
        press(Qt::Key_End);
        QCOMPARE(w.grid->currentRow(), 2);

        press(Qt::Key_Down);
        QCOMPARE(w.query.state(), db::Query::State::Insert);
        QCOMPARE(w.grid->model()->rowCount(), 4);
        QCOMPARE(w.table()->currentIndex().row(), 3);
        press(Qt::Key_Down); // an untouched new row gets no second one
        QCOMPARE(w.grid->model()->rowCount(), 4);
        QCOMPARE(m_newRows, 1);
        press(Qt::Key_Up); // nothing typed: the new row goes away
        QCOMPARE(w.query.state(), db::Query::State::Browse);
        QCOMPARE(w.grid->model()->rowCount(), 3);
        QCOMPARE(w.grid->currentRow(), 2);
        QCOMPARE(w.table()->currentIndex().row(), 2);
        QCOMPARE(storedAccessories(), initial);

        // A typed new row is stored by the next Down, which adds another.
        press(Qt::Key_Down);
        type(QStringLiteral("Bagaj"));
        press(Qt::Key_Down);
        QCOMPARE(storedAccessories(), initial + QStringList{QStringLiteral("Bagaj|True|True")});
        QCOMPARE(w.grid->model()->rowCount(), 5);
        QCOMPARE(w.grid->currentRow(), 4);
        press(Qt::Key_Escape);
        QCOMPARE(w.grid->model()->rowCount(), 4);
        QCOMPARE(w.grid->currentRow(), 3);
        QCOMPARE(shownAccessories(), initial + QStringList{QStringLiteral("Bagaj|True|True")});
    }

    void ctrlDeleteAsksFirst_data()
    {
        QTest::addColumn<ui::Answer>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Yes") << ui::Answer::Yes << true;
        QTest::newRow("No") << ui::Answer::No << false;
        QTest::newRow("box closed") << ui::Answer::Closed << false;
    }

    // Ctrl+Delete asks the configured question once; only a Yes deletes. Afterwards the query
    // stays at record 1, which after a deletion is the row that followed the deleted one.
    void ctrlDeleteAsksFirst()
    {
        QFETCH(ui::Answer, answer);
        QFETCH(bool, deleted);
        GridWindow& w = accessories();
        w.grid->setDeleteQuestion(QStringLiteral("Sil"), QStringLiteral("Bu satir silinsin mi?"));
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.table()->setCurrentIndex(w.cell(1, QStringLiteral("Aksesuar_Adi")));
        m_prompts.answers = {answer};

        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(m_prompts.shown.size(), 1);
        QVERIFY(m_prompts.shown.first().question);
        QCOMPARE(m_prompts.shown.first().title, QStringLiteral("Sil"));
        QCOMPARE(m_prompts.shown.first().text, QStringLiteral("Bu satir silinsin mi?"));
        QStringList expected = initial;
        if (deleted)
            expected.removeAt(1);
        QCOMPARE(storedAccessories(), expected);
        QCOMPARE(shownAccessories(), expected);
        QCOMPARE(w.table()->currentIndex().row(), w.grid->currentRow());
        QCOMPARE(w.query.recNo(), 1);
    }

    void escapeDropsPendingChange_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::newRow("typed into a stored row") << false;
        QTest::newRow("new row") << true;
    }

    void escapeDropsPendingChange()
    {
        QFETCH(bool, newRow);
        GridWindow& w = accessories();
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.table()->setCurrentIndex(w.cell(1, QStringLiteral("Aksesuar_Adi")));
        // With a new row the insert goes to the end, yet after Escape the current row is 1 again,
        // the row that was current before Insert.
        if (newRow)
            press(Qt::Key_Insert);
        type(QStringLiteral("Bagaj"));
        // Return writes the typed name into the row without posting it, so Escape below has a
        // pending change to drop.
        press(Qt::Key_Return); // written into the row
        QVERIFY(w.query.isModified());

        press(Qt::Key_Escape);
        QCOMPARE(w.query.state(), db::Query::State::Browse);
        QCOMPARE(shownAccessories(), initial);
        QCOMPARE(storedAccessories(), initial);
        QCOMPARE(w.grid->currentRow(), 1);
        QCOMPARE(w.table()->currentIndex().row(), 1);
    }

    void refusedCellKeepsItsText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("stored");
        QTest::newRow("money") << "Gunluk" << "abc" << "'abc' is not a valid number" << "1234,5" << "1234.5";
        QTest::newRow("date") << "Cikis_Tarihi" << "31.02.2024" << "'31.02.2024' is not a valid date" << "01.03.2024"
                              << "2024-03-01";
        QTest::newRow("time") << "Cikis_Saati" << "25:99" << "'25:99' is not a valid time" << "10:15" << "10:15:00";
    }

    // Row 1 of three contracts is Kimlik 2, which is the row the final database check reads.
    void refusedCellKeepsItsText()
    {
        QFETCH(QString, field);
        QFETCH(QString, bad);
        QFETCH(QString, message);
        QFETCH(QString, good);
        QFETCH(QString, stored);
        GridWindow& w = contracts(3, true);
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.table()->setCurrentIndex(w.cell(1, field));

        type(bad);
        // Leaving the row makes the grid write the typed text into the field; text that cannot be
        // converted is refused with one prompt, and the cell editor stays open on row 1 with the
        // bad text.
        press(Qt::Key_Down); // leaving the row tries to write the text
        QCOMPARE(m_prompts.texts(), QStringList{message});
        QVERIFY(w.grid->isEditingCell());
        QCOMPARE(w.query.recNo(), 1);
        QCOMPARE(w.table()->currentIndex(), w.cell(1, field));
        auto* editor = qobject_cast<QLineEdit*>(w.table()->indexWidget(w.cell(1, field)));
        QVERIFY(editor);
        QCOMPARE(editor->text(), bad);
        QTRY_COMPARE(QApplication::focusWidget(), editor);

        press(Qt::Key_A, Qt::ControlModifier);
        type(good);
        // The corrected text converts under the Turkish locale, for example "1234,5" into 1234.5,
        // and the Down moves on to row 2 after storing it.
        press(Qt::Key_Down);
        // The prompt record is not cleared, so a list still holding only the first message means
        // no second message was shown.
        QCOMPARE(m_prompts.texts(), QStringList{message}); // no second message
        QCOMPARE(w.query.recNo(), 2);
        QCOMPARE(w.database.scalar(QStringLiteral("Select %1 From Sozlesme Where Kimlik=2").arg(field)).toString(), stored);
    }

    // The grid is destroyed while its editor still holds "Bagaj"; the query stays in Edit and can
    // still post and move.
    void gridGoesAwayWithAnOpenCell()
    {
        GridWindow& w = accessories();
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.table()->setCurrentIndex(w.cell(0, QStringLiteral("Aksesuar_Adi")));
        type(QStringLiteral("Bagaj"));
        QVERIFY(w.grid->isEditingCell());

        delete w.grid; // the data set outlives the window that edited it
        w.grid = nullptr;
        QCOMPARE(w.query.state(), db::Query::State::Edit);
        // Only the editor held the typed text, so posting stores the unchanged row and the stored
        // rows stay as initial.
        w.query.post(); // no link to the freed grid is left behind
        QCOMPARE(storedAccessories(), initial);
        w.query.moveTo(2);
        QCOMPARE(w.query[QStringLiteral("Aksesuar_Adi")].asString(), QStringLiteral("Zincir"));
    }

    // The translator is asked for every column caption key (hidden columns use their field names),
    // then for the group panel hint and for one key the grid adds on its own, in that order.
    void captionsAndHintTranslate()
    {
        GridWindow& w = accessories();
        w.grid->setGroupPanelHint(QStringLiteral("Grup_Ipucu"));
        QStringList asked;
        w.grid->translateCaptions([&](const QString& key) {
            asked << key;
            return key.toUpper();
        });
        QCOMPARE(asked, (QStringList{"Kayit_no", "Islem_no", "Ekipmanlar", "Cikis", "Donus", "Grup_Ipucu", "Excel_Aktar"}));
        QCOMPARE(w.grid->caption(QStringLiteral("Aksesuar_Adi")), QStringLiteral("EKIPMANLAR"));
        QCOMPARE(w.grid->model()->headerData(w.grid->columnOf(QStringLiteral("Sonrasi")), Qt::Horizontal).toString(),
                 QStringLiteral("DONUS"));
        QCOMPARE(w.grid->groupPanelHint(), QStringLiteral("GRUP_IPUCU"));

        // A second translation starts from the keys again, not from the texts shown.
        asked.clear();
        // Passing the identity function gives back the untranslated captions, which shows the grid
        // kept the keys and did not translate the already translated text.
        w.grid->translateCaptions([&](const QString& key) {
            asked << key;
            return key;
        });
        QCOMPARE(asked.first(), QStringLiteral("Kayit_no"));
        QCOMPARE(w.grid->caption(QStringLiteral("Aksesuar_Adi")), QStringLiteral("Ekipmanlar"));
    }

    // ---- the contract list -----------------------------------------------------------------

    void currentRowFollowsTheDataSet()
    {
        // Moving the query without touching the view must move the table's current row, its
        // selection and its marker, and scroll the row into view.
        GridWindow& w = contracts(3000);
        QVERIFY(w.showActive());
        QCOMPARE(w.grid->model()->rowCount(), 3000);
        QCOMPARE(w.table()->currentIndex().row(), 0);
        QVERIFY(!w.table()->isColumnHidden(w.grid->columnOf(QStringLiteral("Ad"))));
        QVERIFY(w.table()->isColumnHidden(w.grid->columnOf(QStringLiteral("Kimlik"))));

        w.query.moveTo(1500);
        QCOMPARE(w.table()->currentIndex().row(), 1500);
        QVERIFY(w.table()->selectionModel()->isRowSelected(1500, QModelIndex()));
        QCOMPARE(w.marker(1500), QStringLiteral("\u25B6"));
        QCOMPARE(w.marker(0), QString());
        QVERIFY(w.table()->viewport()->rect().intersects(w.table()->visualRect(w.cell(1500, QStringLiteral("Ad")))));
        w.query.last();
        QCOMPARE(w.table()->currentIndex().row(), 2999);
        w.query.first();
        QCOMPARE(w.table()->currentIndex().row(), 0);
    }

    void viewMovesTheDataSet_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected"); // -1: a page further on
        QTest::newRow("Down") << 10 << "down" << 11;
        QTest::newRow("Up") << 10 << "up" << 9;
        QTest::newRow("Up on the first row") << 0 << "up" << 0;
        QTest::newRow("Down on the last row") << 2999 << "down" << 2999;
        QTest::newRow("Home") << 700 << "home" << 0;
        QTest::newRow("End") << 700 << "end" << 2999;
        QTest::newRow("PageDown") << 0 << "pagedown" << -1;
        QTest::newRow("click") << 0 << "click 7" << 7;
    }

    // Each key or click on the table must move the query to the matching record and leave it in
    // Browse.
    void viewMovesTheDataSet()
    {
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(int, expected);
        GridWindow& w = contracts(3000);
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.query.moveTo(start);

        if (action == QLatin1String("down"))
            press(Qt::Key_Down);
        else if (action == QLatin1String("up"))
            press(Qt::Key_Up);
        else if (action == QLatin1String("home"))
            press(Qt::Key_Home);
        else if (action == QLatin1String("end"))
            press(Qt::Key_End);
        else if (action == QLatin1String("pagedown"))
            press(Qt::Key_PageDown);
        else
            click(w.table(), w.cell(action.mid(6).toInt(), QStringLiteral("Soyad")));

        // PageDown's step depends on how many rows fit, so the check only asks for more than five
        // rows down from the start.
        if (expected < 0)
            QVERIFY2(w.query.recNo() > start + 5, qPrintable(QString::number(w.query.recNo())));
        else
            QCOMPARE(w.query.recNo(), expected);
        QCOMPARE(w.table()->currentIndex().row(), w.query.recNo());
        // With descending keys, record 11 of 3000 holds Kimlik 2989, so the view, the query and
        // the data all agree.
        QCOMPARE(w.query[QStringLiteral("Kimlik")].asInteger(), 3000 - w.query.recNo());
        QCOMPARE(w.query.state(), db::Query::State::Browse);
    }

    void choosingARow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("Enter") << "enter";
    }

    // The slot reads the current Kimlik when the signal arrives, so it proves the query was
    // already on the chosen row: row 5 holds Kimlik 2995.
    void choosingARow()
    {
        QFETCH(QString, how);
        GridWindow& w = contracts(3000);
        QVERIFY(w.showActive());
        w.grid->setFocus();
        QSignalSpy doubleClicked(w.grid, &DbGrid::doubleClicked);
        QSignalSpy activated(w.grid, &DbGrid::activated);
        qint64 chosen = 0;
        const auto record = [&] { chosen = w.query[QStringLiteral("Kimlik")].asInteger(); };
        connect(w.grid, &DbGrid::doubleClicked, this, record);
        connect(w.grid, &DbGrid::activated, this, record);

        if (how == QLatin1String("double-click")) {
            doubleClick(w.table(), w.cell(5, QStringLiteral("Marka")));
            QCOMPARE(doubleClicked.size(), 1);
            QCOMPARE(activated.size(), 0);
        } else {
            // Five Downs from row 0 reach row 5, the same row the double-click case uses.
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            press(Qt::Key_Return);
            QCOMPARE(activated.size(), 1);
            QCOMPARE(doubleClicked.size(), 0);
        }
        QCOMPARE(chosen, 2995); // the row was current before the grid told
        QCOMPARE(w.query.recNo(), 5);
        QVERIFY(!w.grid->isEditingCell());
        QCOMPARE(w.query.state(), db::Query::State::Browse);
    }

    void readOnlyListChangesNothing_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Insert") << 3 << int(Qt::Key_Insert) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+Delete") << 3 << int(Qt::Key_Delete) << int(Qt::ControlModifier);
        QTest::newRow("Space") << 3 << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("a letter") << 3 << int(Qt::Key_X) << int(Qt::NoModifier);
        QTest::newRow("F2") << 3 << int(Qt::Key_F2) << int(Qt::NoModifier);
        QTest::newRow("Down on the last row") << 49 << int(Qt::Key_Down) << int(Qt::NoModifier);
        QTest::newRow("Escape") << 3 << int(Qt::Key_Escape) << int(Qt::NoModifier);
    }

    // A Yes is queued so that a delete question, if one were shown, would be accepted; the test
    // still requires that no prompt is shown, nothing changes, and the query stays on its row.
    void readOnlyListChangesNothing()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        GridWindow& w = contracts(50);
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.query.moveTo(start);
        m_prompts.answers = {ui::Answer::Yes};
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w.query.state(), db::Query::State::Browse);
        QCOMPARE(w.query.recNo(), start);
        QCOMPARE(w.grid->model()->rowCount(), 50);
        QVERIFY(!w.grid->isEditingCell());
        QVERIFY(m_prompts.shown.isEmpty());
        QCOMPARE(w.database.scalar(QStringLiteral("Select Count(*) From Sozlesme")).toInt(), 50);
    }

    void valuesShowInTheirFormats_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored"); // SQL literal
        QTest::addColumn<QString>("shown");
        QTest::newRow("money") << "Gunluk" << "1234567.5" << "1.234.567,50";
        QTest::newRow("money below one") << "Gunluk" << "0.5" << ",50";
        QTest::newRow("money zero") << "Gunluk" << "0" << ",00";
        QTest::newRow("date") << "Cikis_Tarihi" << "'2024-03-05'" << "05.03.2024";
        QTest::newRow("no date") << "Cikis_Tarihi" << "Null" << "";
        QTest::newRow("time") << "Cikis_Saati" << "'09:05:00'" << "09:05";
        QTest::newRow("text") << "Ad" << "'Şükrü'" << "Şükrü";
    }

    // The empty list gets one row holding only Kimlik 1 and the field under test; reopening the
    // query loads it. Only the money column is right-aligned.
    void valuesShowInTheirFormats()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        GridWindow& w = contracts(0);
        w.database.exec(QStringLiteral("Insert Into Sozlesme (Kimlik, %1) Values (1, %2)").arg(field, stored));
        w.query.close();
        w.query.open();
        QCOMPARE(w.grid->model()->rowCount(), 1);
        QCOMPARE(w.text(0, field), shown);
        QCOMPARE(w.grid->model()->data(w.cell(0, field), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
                 field == QLatin1String("Gunluk") ? int(Qt::AlignRight) : 0);
    }

    void identifyingColumnsAreTinted_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("tinted");
        QTest::newRow("state") << "Dondu" << true;
        QTest::newRow("first name") << "Ad" << true;
        QTest::newRow("surname") << "Soyad" << false;
        QTest::newRow("plate") << "Arac_Plaka" << true;
        QTest::newRow("out date") << "Cikis_Tarihi" << true;
        QTest::newRow("out time") << "Cikis_Saati" << false;
    }

    // Only tinted columns return a background value, and it is always the same light colour.
    void identifyingColumnsAreTinted()
    {
        QFETCH(QString, field);
        QFETCH(bool, tinted);
        GridWindow& w = contracts(3);
        const QVariant background = w.cell(1, field).data(Qt::BackgroundRole);
        QCOMPARE(background.isValid(), tinted);
        if (tinted)
            QCOMPARE(background.value<QBrush>().color(), QColor(247, 241, 172));
    }

    // The table is one tab stop: its headers take no focus, so Tab goes from the first button to
    // the table and on to the second button.
    void theGridIsOneTabStop()
    {
        GridWindow& w = contracts(50);
        QVERIFY(w.showActive());
        w.before->setFocus();
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.table());
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.after);
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), w.table());
        QCOMPARE(w.table()->horizontalHeader()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.table()->verticalHeader()->focusPolicy(), Qt::NoFocus);

        // Grouped, the tree stands in the same place of the chain.
        w.grid->groupBy(QStringLiteral("Marka"));
        QCOMPARE(QApplication::focusWidget(), w.grid->treeView());
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), w.before);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.grid->treeView());
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.after);
    }

    // ---- grouping --------------------------------------------------------------------------

    void groupingBuildsTheTree_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("top");
        QTest::addColumn<QStringList>("firstGroup"); // rows under the first top group
        QTest::newRow("brand") << QStringList{"Marka"}
                               << QStringList{"Marka: Fiat (1000)", "Marka: Renault (1000)", "Marka: Toyota (1000)"}
                               << QStringList{};
        QTest::newRow("brand, then first name")
            << QStringList{"Marka", "Ad"}
            << QStringList{"Marka: Fiat (1000)", "Marka: Renault (1000)", "Marka: Toyota (1000)"}
            << QStringList{"Ad: Ali (250)", "Ad: Ayse (250)", "Ad: Mehmet (250)", "Ad: Zeynep (250)"};
        QTest::newRow("state, then brand")
            << QStringList{"Dondu", "Marka"} << QStringList{"Durum: Dondu (1500)", "Durum: Kirada (1500)"}
            << QStringList{"Marka: Fiat (500)", "Marka: Renault (500)", "Marka: Toyota (500)"};
    }

    // Counts follow the inserted data: with 3000 rows each brand (i % 3) has 1000; the names cycle
    // with i % 4, so each brand-and-name pair has 3000 / 12 = 250; odd and even i give 1500 per
    // state and 500 per brand within each. Group captions use the column caption, so the state
    // field shows as "Durum".
    void groupingBuildsTheTree()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, top);
        QFETCH(QStringList, firstGroup);
        GridWindow& w = contracts(3000);
        QVERIFY(w.showActive());
        for (const QString& field : fields)
            w.grid->groupBy(field);
        QCOMPARE(w.grid->groupFields(), fields);
        QVERIFY(w.grid->isGrouped());
        auto* stack = w.grid->findChild<QStackedWidget*>();
        QVERIFY(stack);
        QCOMPARE(stack->currentWidget(), w.grid->treeView());
        QCOMPARE(w.grid->groupPanel()->groups(), fields);

        const ui::GridGroupModel* groups = w.grid->groupModel();
        QCOMPARE(topGroups(groups), top);
        const QModelIndex first = groups->index(0, 0);
        QVERIFY(groups->isGroup(first));
        const QStringList under = topGroups(groups, first);
        if (fields.size() == 1) {
            // The Fiats themselves, in the list's order: Kimlik 3000, 2997, 2994, ...
            QCOMPARE(under.size(), 1000);
            // Tree columns are not grid columns, because hidden columns are left out of the tree,
            // so the grid column is mapped to its tree column first.
            const int marka = groups->columnOfSource(w.grid->columnOf(QStringLiteral("Marka")));
            for (int r = 0; r < 3; ++r) {
                const QModelIndex row = groups->index(r, marka, first);
                QVERIFY(!groups->isGroup(row));
                // The first brand's rows are Kimlik 3000, 2997, 2994, which sit in list rows 0, 3
                // and 6, so child r maps back to row 3 * r.
                QCOMPARE(groups->sourceRow(row), 3 * r);
                QCOMPARE(row.data().toString(), QStringLiteral("Fiat"));
            }
        } else {
            QCOMPARE(under, firstGroup);
        }
        // Only shown columns appear in the tree.
        QCOMPARE(groups->columnCount(), 9);
        QCOMPARE(groups->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Durum"));

        // Ungrouping level by level ends in the plain table.
        w.grid->ungroup(fields.first());
        QCOMPARE(w.grid->groupFields(), fields.mid(1));
        for (const QString& field : fields)
            w.grid->ungroup(field);
        QVERIFY(!w.grid->isGrouped());
        QCOMPARE(stack->currentWidget(), w.table());
        // With no grouping the tree model is empty, while the table still holds all 3000 rows and
        // follows the query's record.
        QCOMPARE(groups->rowCount(), 0);
        QCOMPARE(w.grid->model()->rowCount(), 3000);
        QCOMPARE(w.table()->currentIndex().row(), w.query.recNo());
    }

    void treeRowsChoose()
    {
        // With 300 rows each brand has 100. Record 5 is Kimlik 295, with 295 % 3 = 1, so it falls
        // in the second brand's group, which grouping opens with that row current.
        GridWindow& w = contracts(300);
        QVERIFY(w.showActive());
        w.grid->setFocus();
        w.query.moveTo(5); // Kimlik 295, a Renault
        w.grid->groupBy(QStringLiteral("Marka"));
        QTreeView* tree = w.grid->treeView();
        const ui::GridGroupModel* groups = w.grid->groupModel();
        QCOMPARE(QApplication::focusWidget(), tree);
        QCOMPARE(groups->sourceRow(tree->currentIndex()), 5);
        QCOMPARE(tree->currentIndex().parent().data().toString(), QStringLiteral("Marka: Renault (100)"));
        QVERIFY(tree->isExpanded(tree->currentIndex().parent()));

        // The data set moving moves the tree, opening the row's group.
        w.query.moveTo(3); // Kimlik 297, a Fiat
        QCOMPARE(groups->sourceRow(tree->currentIndex()), 3);
        QCOMPARE(tree->currentIndex().parent().data().toString(), QStringLiteral("Marka: Fiat (100)"));

        // Enter on a group row opens and closes it; the data set stays.
        const QModelIndex toyota = groups->index(2, 0);
        // Making a group row current does not move the query, which stays on record 3.
        tree->setCurrentIndex(toyota);
        QCOMPARE(w.query.recNo(), 3);
        QVERIFY(!tree->isExpanded(toyota));
        press(Qt::Key_Return);
        QVERIFY(tree->isExpanded(toyota));
        press(Qt::Key_Return);
        QVERIFY(!tree->isExpanded(toyota));

        // Down into an opened group moves the data set to that row.
        QSignalSpy activated(w.grid, &DbGrid::activated);
        tree->expand(toyota);
        // Down from the opened group row enters its first child, and the query follows it; Return
        // on a data row then raises activated.
        press(Qt::Key_Down);
        QCOMPARE(w.query.recNo(), groups->sourceRow(groups->index(0, 0, toyota)));
        QCOMPARE(w.query[QStringLiteral("Marka")].asString(), QStringLiteral("Toyota"));
        press(Qt::Key_Return);
        QCOMPARE(activated.size(), 1);

        // A double-click on a data row makes it current first.
        QSignalSpy doubleClicked(w.grid, &DbGrid::doubleClicked);
        qint64 chosen = 0;
        connect(w.grid, &DbGrid::doubleClicked, this, [&] { chosen = w.query[QStringLiteral("Kimlik")].asInteger(); });
        // Column 1 of the group's third child is a data cell, so the double-click lands on a data
        // row; the query moves there before doubleClicked, and Kimlik = 300 - row.
        const QModelIndex third = groups->index(2, 1, toyota);
        doubleClick(tree, third);
        QCOMPARE(doubleClicked.size(), 1);
        QCOMPARE(w.query.recNo(), groups->sourceRow(third));
        QCOMPARE(chosen, 300 - groups->sourceRow(third));

        // A reopened data set keeps the grouping and the opened groups.
        w.query.close();
        w.query.open();
        QCOMPARE(topGroups(groups).size(), 3);
        QVERIFY(tree->isExpanded(groups->index(2, 0)));
    }

    void groupPanelTakesDroppedHeaders()
    {
        GridWindow& w = contracts(300);
        QVERIFY(w.showActive());
        ui::GroupPanel* panel = w.grid->groupPanel();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->hint(), QStringLiteral("Drag a column header here to group by that column"));

        // Simulates a drag: if the drag-enter is not accepted the drop is never sent and false is
        // returned; otherwise the drop is delivered and its acceptance is the result. The mime
        // data is built by the panel's own helper, marked as coming from the panel or from a
        // header.
        const auto drop = [](QWidget* target, const QString& field, bool fromPanel, const QPoint& pos) {
            std::unique_ptr<QMimeData> data(ui::GroupPanel::mimeFor(field, fromPanel));
            QDragEnterEvent enter(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(QPointF(pos), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &dropped);
            return dropped.isAccepted();
        };
        // A hidden column and an unknown field are both refused at drag-enter, so the grid stays
        // ungrouped.
        QVERIFY(!drop(panel, QStringLiteral("Kimlik"), false, QPoint(5, 5))); // a hidden column
        QVERIFY(!drop(panel, QStringLiteral("Yok"), false, QPoint(5, 5)));
        QVERIFY(!w.grid->isGrouped());

        QVERIFY(drop(panel, QStringLiteral("Ad"), false, QPoint(5, 5)));
        // A drop at x = 2 falls before the existing chip, so the brand becomes the outer level.
        QVERIFY(drop(panel, QStringLiteral("Marka"), false, QPoint(2, 5))); // before the chip of Ad
        QCOMPARE(w.grid->groupFields(), (QStringList{"Marka", "Ad"}));
        QCOMPARE(panel->groups(), (QStringList{"Marka", "Ad"}));
        // Once chips are present the hint label is hidden; QTRY waits in case that happens only
        // after pending events are processed.
        QTRY_VERIFY(!panel->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)->isVisible());

        // A chip dropped on the header removes its level; so does its ×.
        QVERIFY(drop(w.grid->treeView()->header()->viewport(), QStringLiteral("Marka"), true, QPoint(5, 5)));
        QCOMPARE(w.grid->groupFields(), QStringList{"Ad"});
        QCOMPARE(topGroups(w.grid->groupModel()).first(), QStringLiteral("Ad: Ali (75)"));
        // Each chip holds a button whose click removes that chip's level; removing the last level
        // brings back the plain table.
        auto* close = panel->chip(QStringLiteral("Ad"))->findChild<QToolButton*>();
        QVERIFY(close);
        close->click();
        QVERIFY(!w.grid->isGrouped());
        QCOMPARE(w.grid->findChild<QStackedWidget*>()->currentWidget(), w.table());
    }
};

// Creates the application object the widgets need and runs every private slot as a test; the moc
// include below is needed because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestDbGrid)
#include "tst_dbgrid.moc"
