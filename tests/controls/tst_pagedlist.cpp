// A long list read by pages: the same rows as a plain read in every order, from either end,
// grouped and counted by the database, chosen after scrolling, and written to a spreadsheet.
#include "support/ContractWindow.h"
#include "support/TestSupport.h"

#include "controls/DbGrid.h"
#include "controls/GridCsv.h"
#include "controls/GridGroupModel.h"
#include "controls/QueryTableModel.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DatabaseFile.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/SqlDialect.h"
#include "db/Statement.h"
#include "search/Sozlesme_Ara.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFile>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>
#include <random>
#include <sqlite3.h>

namespace {

bool onServer() { return testing::testEngine() == db::Engine::PostgreSQL; }

// The fill inserts this many rows. Each list test expects exactly this count.
constexpr int kContracts = 3000;
// Small pages and few of them kept, so every walk through the list reads and drops pages.
constexpr int kPage = 16;
// At most kPage * kKept = 48 rows are held. The rowsHeld checks below use this bound.
constexpr int kKept = 3;

// In SQLite, a unary + on a column keeps that term from choosing an index. The statement ends
// inside its Where clause because callers append " and ..." and " Order by ...".
const char* const kList = "Select Kimlik, Ad, Soyad, Arac_Plaka, Marka, Cikis_Tarihi, Cikis_Saati, Dondu, Cikis_Km From Sozlesme"
                          " Where +Kimlik>0";

// Contracts with the spellings a real office has: one make typed three ways, Turkish first
// letters, empty and missing values.
void fill(const QString& path)
{
    // Through a connection of its own, on whichever engine the test runs.
    db::Connection file(QStringLiteral("fill"));
    file.setDatabasePath(path);
    // One transaction covers all 3000 inserts. ANALYZE after COMMIT gives the planner statistics
    // for the index checks in sortedKeysComeFromAnIndex.
    file.execute(QStringLiteral("BEGIN"));
    db::Statement ins(file, QStringLiteral("INSERT INTO Sozlesme (Ad, Soyad, Surucu_Ad_Soyad, Arac_Plaka, Marka, "
                                           "Cikis_Tarihi, Cikis_Saati, Dondu, Cikis_Km)"
                                           " VALUES (?1, ?2, ?1, ?3, ?4, ?5, ?6, ?7, ?8)"));
    const QStringList names{"Ahmet", "AHMET", "Çağla", "Cem", "Işıl", "İsmail", "ismail", "Ismail", "Ömer", "Oya",
                            "Şule", "Sıla", "Zeki", "Ümit", "ümit", "Gülşen"};
    const QStringList surnames{"Yılmaz", "Çelik", "Öz", "Er", "Kaya", "Şahin", "Ak", "Uç"};
    const QStringList makes{"Tofaş", "TOFAŞ", "tofaş", "Renault", "RENAULT", "Fiat", "ılgaz", "ILGAZ", "Çağdaş", "Dacia", "", "-"};
    const QStringList states{"Döndü", "Kirada", "Rezervasyon"};
    // A fixed seed gives the same rows on every run, because std::mt19937's sequence is fixed by
    // the standard. pick(n) yields 0 to n-1 by remainder.
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int k = 0; k < kContracts; ++k) {
        ins.bindText(1, names[pick(names.size())]);
        ins.bindText(2, surnames[pick(surnames.size())]);
        // Plates run "48 AA 100" to "48 AE 119": five letters and twenty numbers.
        ins.bindText(3, QStringLiteral("48 A%1 %2").arg(QChar('A' + pick(5))).arg(100 + pick(20)));
        const QString make = makes[pick(makes.size())];
        // "-" stores a NULL make while "" stores an empty string, so the list holds both missing
        // and empty makes.
        if (make == "-")
            ins.bindNull(4);
        else
            ins.bindText(4, make);
        // Dates fall between 2024-01-01 and 699 days later.
        ins.bindText(5, QDate(2024, 1, 1).addDays(pick(700)).toString(Qt::ISODate));
        // Hours 08 to 19 and minutes 00, 15, 30 or 45, zero-padded. For example, picks 3 and 2
        // give "11:30:00".
        ins.bindText(6, QStringLiteral("%1:%2:00").arg(8 + pick(12), 2, 10, QLatin1Char('0')).arg(pick(4) * 15, 2, 10, QLatin1Char('0')));
        ins.bindText(7, states[pick(states.size())]);
        // Kilometres fall between 1000 and 100999.
        ins.bindInt(8, 1000 + pick(100000));
        ins.run();
        // reset lets the same prepared insert run again with the next row's bindings.
        ins.reset();
    }
    // The insert is replaced by an empty statement before COMMIT, so it no longer remains on the
    // connection.
    ins = db::Statement();
    file.execute(QStringLiteral("COMMIT; ANALYZE"));
}

// Every value of every row, as the data set reads them.
QList<QVariantList> everyRow(db::Query& q, const QList<int>& order)
{
    // valueAt is used for every cell, so on a paged query the walk itself makes the query read and
    // drop pages.
    QList<QVariantList> out;
    for (int r : order) {
        QVariantList row;
        for (int c = 0; c < q.fieldCount(); ++c)
            row << q.valueAt(r, c);
        out << row;
    }
    return out;
}

QList<int> upTo(int n)
{
    QList<int> out;
    for (int i = 0; i < n; ++i)
        out << i;
    return out;
}

// Pictures for a person to look at, only when MOTAVEK_SCREENSHOTS names a folder.
void picture(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("MOTAVEK_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // qWait lets pending events, such as repaints, run before the grab.
    QTest::qWait(30);
    QVERIFY(w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name)));
}

class StopAt : public ui::CsvProgress {
public:
    // Every update appends the written count to *m_seen.
    StopAt(QList<int>* seen, int stopAfter) : m_seen(seen), m_stopAfter(stopAfter) {}
    bool update(int written, int) override
    {
        *m_seen << written;
        // With stopAfter 3, calls one and two return true and the third returns false, which stops
        // the writing. A stopAfter of 0 or less never stops. The count includes entries already in
        // the list, so callers clear it between exports.
        return m_stopAfter <= 0 || m_seen->size() < m_stopAfter;
    }

private:
    QList<int>* m_seen;
    int m_stopAfter;
};

} // namespace

// initTestCase fills m_db once, and m_connection serves every slot. aJumpKeepsTheCountOfTheOpening
// changes rows, so it uses a database of its own.
class TestPagedList : public QObject {
    Q_OBJECT

    testing::TestDatabase m_db;
    db::Connection m_connection;

    // The list read by pages, opened with `sql`, with a plain read beside it.
    std::unique_ptr<db::Query> paged(const QString& sql = QString::fromLatin1(kList) + " Order by Kimlik Desc")
    {
        auto q = std::make_unique<db::Query>(m_connection, "ADOQueryPaged");
        // Paging is set before the statement and the open. By default the list reads newest first,
        // by Kimlik descending.
        q->setPaging("Kimlik", kPage, kKept);
        q->setSql(sql);
        q->open();
        return q;
    }
    std::unique_ptr<db::Query> plain(const QString& sql)
    {
        // The same connection without paging. The plain query is the reference every paged result
        // is compared with.
        auto q = std::make_unique<db::Query>(m_connection, "ADOQueryPlain");
        q->setSql(sql);
        q->open();
        return q;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // The fill runs through its own connection before m_connection opens, so m_connection sees
        // the committed rows.
        fill(m_db.path());
        m_connection.setDatabasePath(m_db.path());
        m_connection.open();
    }

    // ---- rows -------------------------------------------------------------------------------

    void rowsAreThoseOfAPlainRead_data()
    {
        QTest::addColumn<QString>("sortField"); // clicked; empty: the statement's own order
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("plainOrder");
        QTest::newRow("statement's order") << "" << false << "Order by Kimlik Desc";
        // Kimlik Desc breaks ties, so equal names come in the same order as in the paged list's
        // own order.
        QTest::newRow("name up") << "Ad" << false << "Order by Ad COLLATE TURKCE, Kimlik Desc";
        QTest::newRow("name down") << "Ad" << true << "Order by Ad COLLATE TURKCE Desc, Kimlik Desc";
        QTest::newRow("make up, empty ones first") << "Marka" << false << "Order by Marka COLLATE TURKCE, Kimlik Desc";
        QTest::newRow("date up") << "Cikis_Tarihi" << false << "Order by Cikis_Tarihi, Kimlik Desc";
        QTest::newRow("number down") << "Cikis_Km" << true << "Order by Cikis_Km Desc, Kimlik Desc";
    }
    void rowsAreThoseOfAPlainRead()
    {
        QFETCH(QString, sortField);
        QFETCH(bool, descending);
        QFETCH(QString, plainOrder);
        const auto expected = plain(QString::fromLatin1(kList) + ' ' + plainOrder);
        QCOMPARE(expected->recordCount(), kContracts);
        // The plain read's rows in its order, indexed by row number for the walks below.
        const QList<QVariantList> all = everyRow(*expected, upTo(kContracts));

        // Forward, backward, and jumping between the ends and the middle, each from a fresh
        // list: every way gives the rows of the plain read.
        QList<int> backward = upTo(kContracts);
        std::reverse(backward.begin(), backward.end());
        // The walk jumps between ends and middle: 2999, 0, 1500, 2998, 1, 1499, 1000.
        QList<int> jumps{kContracts - 1, 0, kContracts / 2, kContracts - 2, 1, kContracts / 2 - 1, kContracts / 3};
        for (const QList<int>& walk : {upTo(kContracts), backward, jumps}) {
            // Each walk starts from a fresh list, so no pages read in an earlier walk help the
            // next one.
            const auto q = paged();
            q->sortBy(sortField, descending);
            QCOMPARE(q->recordCount(), kContracts);
            // After sortBy the list stands on its first row.
            QCOMPARE(q->recNo(), 0);
            QList<QVariantList> want;
            for (int r : walk)
                want << all[r];
            QCOMPARE(everyRow(*q, walk), want);
            // Even after all 3000 rows are visited, no more than 48 rows stay held.
            QVERIFY2(q->rowsHeld() <= kPage * kKept, qPrintable(QString::number(q->rowsHeld())));
        }
        // Texts come in Turkish alphabetical order.
        if ((sortField == "Ad" || sortField == "Marka") && onServer())
            QSKIP("the server's turkce collation breaks an I/i tie and places an empty value differently (a known gap); "
                  "the paged rows above are the plain read's");
        if (sortField == "Ad" || sortField == "Marka") {
            const int column = expected->fieldIndex(sortField);
            for (int r = 1; r < kContracts; ++r) {
                // Neighbouring rows are compared with the Turkish comparison. Ascending needs each
                // pair at or below 0, descending at or above 0.
                const int c = db::SqlDialect::compareTurkish(all[r - 1][column].toString(), all[r][column].toString());
                QVERIFY2(descending ? c >= 0 : c <= 0, qPrintable(all[r][column].toString()));
            }
        }
    }

    // A clicked header reads the first keys from an index holding the column and the key, not
    // from every row of the table (the list's own statement, as it reads keys).
    void sortedKeysComeFromAnIndex_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("index");
        QTest::newRow("name") << "Ad COLLATE TURKCE"
                              << ""; // several indexes hold the name
        QTest::newRow("make") << "Marka COLLATE TURKCE DESC"
                              << "";
        QTest::newRow("out date") << "Cikis_Tarihi"
                                  << "Sozlesme_Cikis_Inx";
        QTest::newRow("state") << "Dondu COLLATE TURKCE"
                               << "Sozlesme_Dondu_Inx";
        QTest::newRow("state, from the end") << "Dondu COLLATE TURKCE DESC"
                                             << "Sozlesme_Dondu_Inx";
    }
    void sortedKeysComeFromAnIndex()
    {
        QFETCH(QString, order);
        QFETCH(QString, index);
        if (onServer())
            QSKIP("the plan is read with SQLite's EXPLAIN QUERY PLAN");
        // The statement reads one page, kPage (16) keys, ordered by the clicked column and then
        // Kimlik. The last column of each plan row is its detail text.
        db::Statement plan(
            m_connection,
            QStringLiteral("EXPLAIN QUERY PLAN SELECT Kimlik FROM (%1) AS paged ORDER BY %2, Kimlik DESC LIMIT %3")
                .arg(QString::fromLatin1(kList), order)
                .arg(kPage));
        QStringList details;
        while (plan.step())
            details << plan.text(plan.columnCount() - 1);
        const QString all = details.join('\n');
        QVERIFY2(all.contains("USING COVERING INDEX " + index), qPrintable(all));
    }

    void theCountAndTheLastRowsNeedNoWholeRead()
    {
        const auto q = paged();
        // The count is the table's count.
        QCOMPARE(q->recordCount(), m_db.scalar("SELECT count(*) FROM Sozlesme").toInt());
        QCOMPARE(q->rowsHeld(), 0); // nothing read but keys until a row is looked at
        // The end first, as End does.
        QCOMPARE(q->valueAt(kContracts - 1, q->fieldIndex("Kimlik")).toLongLong(),
                 m_db.scalar("SELECT min(Kimlik) FROM Sozlesme").toLongLong());
        // 3000 = 187 × 16 + 8, so reading the last row holds only the short last page of 8 rows.
        QCOMPARE(q->rowsHeld(), kContracts % kPage == 0 ? kPage : kContracts % kPage);
        q->last();
        // In descending order, the last row has the smallest Kimlik.
        QCOMPARE(q->fieldByName("Kimlik").asInteger(), m_db.scalar("SELECT min(Kimlik) FROM Sozlesme").toLongLong());
        // A filter that finds a few rows, and one that finds none.
        const auto few = paged(QString::fromLatin1(kList) + " and Marka='Dacia' and Ad='Cem' Order by Kimlik Desc");
        QCOMPARE(few->recordCount(), m_db.scalar("SELECT count(*) FROM Sozlesme WHERE Marka='Dacia' and Ad='Cem'").toInt());
        const auto none = paged(QString::fromLatin1(kList) + " and Marka='Yok' Order by Kimlik Desc");
        QVERIFY(none->isEmpty());
        // An empty list stands on no row (recNo -1), yet it still knows its fields.
        QCOMPARE(none->recNo(), -1);
        QCOMPARE(none->fieldCount(), few->fieldCount());
    }

    // Another desk stores and deletes contracts while the list is on screen; a jump to its
    // middle reads every key, and the list keeps the count it opened with, so the count shown,
    // the grid's rows and the list agree.
    void aJumpKeepsTheCountOfTheOpening_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("removed");
        QTest::newRow("contracts added") << 40 << 0;
        QTest::newRow("contracts deleted") << 0 << 40;
        QTest::newRow("both") << 25 << 40;
    }
    void aJumpKeepsTheCountOfTheOpening()
    {
        QFETCH(int, added);
        QFETCH(int, removed);
        // A database of its own, since rows are deleted and added here. The shared database keeps
        // exactly kContracts rows.
        testing::TestDatabase own;
        fill(own.path());
        db::Connection connection;
        connection.setDatabasePath(own.path());
        connection.open();
        const QString sql = QString::fromLatin1(kList) + " Order by Ad";
        db::Query q(connection, "ADOQueryPaged");
        q.setPaging("Kimlik", kPage, kKept);
        q.setSql(sql);
        q.open();
        ui::QueryTableModel model;
        model.setQuery(&q);
        // The spy shows whether the model was reset while the list changed underneath it.
        QSignalSpy resets(&q, &db::Query::rowsReset);
        const int opened = q.recordCount();
        QCOMPARE(opened, kContracts);

        // The names sort among the others, so the new rows are spread through the list.
        own.exec(QStringLiteral(
                     "DELETE FROM Sozlesme WHERE Kimlik IN (SELECT Kimlik FROM Sozlesme ORDER BY Kimlik LIMIT %1)")
                     .arg(removed));
        // The recursive CTE always yields at least one number. The outer WHERE therefore inserts
        // nothing when `added` is 0.
        own.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                " INSERT INTO Sozlesme (Ad, Dondu) SELECT 'Mert', 'Kirada' FROM n WHERE %1 > 0")
                     .arg(added));
        // The middle row is read after the changes, so its keys are read after the other writes.
        const QVariant middle = q.valueAt(kContracts / 2, q.fieldIndex("Kimlik"));
        QVERIFY(middle.isValid());
        QCOMPARE(q.recordCount(), opened);
        QCOMPARE(model.rowCount(), opened);
        QCOMPARE(resets.size(), 0);
        // Every place still answers, a row gone as an empty one.
        const int last = opened - 1;
        const QVariant lastKey = q.valueAt(last, q.fieldIndex("Kimlik"));
        // A place left without a row reads as null. For example, 25 added and 40 removed leave
        // 2985 rows, so row 2999 is null; with only additions, it still holds a key.
        QCOMPARE(lastKey.isNull(), removed > added);

        // Opened again, the list counts what is there now.
        q.close();
        q.open();
        // On reopening, the count reflects the changes: 3000 + 25 − 40 = 2985 in the "both" row.
        QCOMPARE(q.recordCount(), kContracts + added - removed);
    }

    void aPagedListIsReadOnly()
    {
        const auto q = paged();
        // Each editing call throws DbError, and the table still holds every row.
        QVERIFY_THROWS_EXCEPTION(db::DbError, q->edit());
        QVERIFY_THROWS_EXCEPTION(db::DbError, q->append());
        QVERIFY_THROWS_EXCEPTION(db::DbError, q->remove());
        QCOMPARE(m_db.scalar("SELECT count(*) FROM Sozlesme").toInt(), kContracts);
    }

    // ---- grouping -----------------------------------------------------------------------------

    void groupsAreCountedByTheDatabase_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("make") << QStringList{"Marka"};
        QTest::newRow("name") << QStringList{"Ad"};
        QTest::newRow("make, then name") << QStringList{"Marka", "Ad"};
        QTest::newRow("date") << QStringList{"Cikis_Tarihi"};
    }
    void groupsAreCountedByTheDatabase()
    {
        QFETCH(QStringList, fields);
        const QString sql = QString::fromLatin1(kList) + " Order by Kimlik Desc";
        // The same grouping over the same list held whole in memory is what the tree must show.
        const auto whole = plain(sql);
        ui::QueryTableModel wholeModel;
        wholeModel.setQuery(whole.get());
        ui::GridGroupModel wholeGroups(&wholeModel);
        wholeGroups.setGroupFields(fields);

        const auto q = paged(sql);
        ui::QueryTableModel model;
        model.setQuery(q.get());
        // The tester checks the model's consistency and reports through QtTest.
        QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ui::GridGroupModel groups(&model);
        groups.setGroupFields(fields);
        QVERIFY(q->rowsHeld() <= kPage * kKept); // the groups came from the database, not from the rows

        // Top groups: the same captions and counts; the counts those of a folded GROUP BY.
        QCOMPARE(groups.rowCount(), wholeGroups.rowCount());
        QHash<QString, int> folded;
        // GROUP BY runs on exact values. Their counts are then added per foldCase key, so "Tofaş",
        // "TOFAŞ" and "tofaş" add into one group's count.
        for (const QVariantList& row : m_db.rows(QStringLiteral("SELECT %1, count(*) FROM Sozlesme GROUP BY 1")
                                                        .arg(db::SqlDialect::exactly(fields[0], testing::testEngine()))))
            folded[db::SqlDialect::foldCase(row[0].toString())] += row[1].toInt();
        int total = 0;
        for (int r = 0; r < groups.rowCount(); ++r) {
            const QModelIndex g = groups.index(r, 0);
            QCOMPARE(g.data().toString(), wholeGroups.index(r, 0).data().toString());
            QCOMPARE(groups.groupCount(g), wholeGroups.groupCount(wholeGroups.index(r, 0)));
            // Each top group's count must appear among the folded counts.
            QVERIFY(folded.values().contains(groups.groupCount(g)));
            total += groups.groupCount(g);
            // Groups within groups are counted at once; rows are read when their group opens.
            QCOMPARE(groups.rowCount(g), fields.size() > 1 ? wholeGroups.rowCount(wholeGroups.index(r, 0)) : 0);
            QVERIFY(groups.hasChildren(g));
        }
        // Every row lies in exactly one top group, so the counts add up to 3000.
        QCOMPARE(total, kContracts);

        // Opened (as the tree opens them), every group holds what the whole list's group holds.
        std::function<void(const QModelIndex&, const QModelIndex&)> compare = [&](const QModelIndex& a, const QModelIndex& b) {
            // fetchMore loads a group's rows, as a tree view does when the group is expanded.
            if (groups.canFetchMore(a))
                groups.fetchMore(a);
            QCOMPARE(groups.rowCount(a), wholeGroups.rowCount(b));
            for (int r = 0; r < groups.rowCount(a); ++r) {
                const QModelIndex ca = groups.index(r, 0, a);
                const QModelIndex cb = wholeGroups.index(r, 0, b);
                QCOMPARE(groups.isGroup(ca), wholeGroups.isGroup(cb));
                if (groups.isGroup(ca)) {
                    QCOMPARE(ca.data().toString(), cb.data().toString());
                    compare(ca, cb);
                } else {
                    QCOMPARE(groups.sourceRow(ca), wholeGroups.sourceRow(cb));
                    // indexOfSourceRow must lead back to the same index.
                    QCOMPARE(groups.indexOfSourceRow(groups.sourceRow(ca)), ca);
                }
            }
        };
        // Only the first four top groups are opened, which keeps the rows read small.
        for (int r = 0; r < qMin(groups.rowCount(), 4); ++r)
            compare(groups.index(r, 0), wholeGroups.index(r, 0));
        // A row whose group is closed is found by opening its groups.
        const int row = kContracts - 3;
        // Row 2997 sits in a closed group, so revealSourceRow must open its groups to return a
        // valid index.
        QVERIFY(groups.revealSourceRow(row).isValid());
        QCOMPARE(groups.sourceRow(groups.revealSourceRow(row)), row);
        // The model is checked again after the fetches have changed it.
        QAbstractItemModelTester groupTester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // ---- the grid -----------------------------------------------------------------------------

    void aRowChosenAfterScrollingIsTheOneShown()
    {
        const auto q = paged();
        db::DataSource source(q.get(), "DSPaged");
        source.setAutoEdit(false);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new ui::DbGrid(&window);
        layout->addWidget(grid);
        grid->setReadOnly(true);
        grid->setDataSource(&source);
        // The tester watches the grid's model through the key and scroll moves below.
        QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy chosen(grid, &ui::DbGrid::activated);
        window.resize(700, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView* table = grid->tableView();
        table->setFocus();
        // The scroll bar spans the whole list.
        QCOMPARE(table->verticalScrollBar()->maximum() + table->verticalScrollBar()->pageStep(), kContracts);
        const auto shownKimlik = [&] {
            return grid->model()->data(grid->model()->index(table->currentIndex().row(), grid->columnOf("Kimlik"))).toLongLong();
        };
        // After each key sequence, the query's current row and Kimlik must match the table's.
        // Return then emits activated, three times in all.
        for (const auto& keys : std::initializer_list<std::initializer_list<Qt::Key>>{
                 {Qt::Key_End, Qt::Key_Up, Qt::Key_Up},
                 {Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Down},
                 {Qt::Key_End, Qt::Key_PageUp}}) {
            for (Qt::Key key : keys)
                QTest::keyClick(table, key);
            QCOMPARE(q->recNo(), table->currentIndex().row());
            QCOMPARE(q->fieldByName("Kimlik").asInteger(), shownKimlik());
            QTest::keyClick(table, Qt::Key_Return);
        }
        QCOMPARE(chosen.size(), 3);
        // Dragging the scroll bar to the bottom shows the last rows.
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        // The row two pixels above the viewport's bottom must be one of the last two rows.
        QVERIFY(table->rowAt(table->viewport()->height() - 2) >= kContracts - 2);
        QCOMPARE(grid->model()->data(grid->model()->index(kContracts - 1, grid->columnOf("Kimlik"))).toLongLong(),
                 m_db.scalar("SELECT min(Kimlik) FROM Sozlesme").toLongLong());

        // A clicked header sorts in the database, then the other way; the indicator follows.
        QHeaderView* header = table->horizontalHeader();
        const int ad = grid->columnOf("Ad");
        // The click point is the middle of the Ad header section.
        const QPoint at(header->sectionViewportPosition(ad) + header->sectionSize(ad) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(q->sortField(), QStringLiteral("Ad"));
        QVERIFY(!q->isSortedDescending());
        QCOMPARE(header->sortIndicatorSection(), ad);
        // Sorting returns both the query and the table to the first row.
        QCOMPARE(q->recNo(), 0);
        QCOMPARE(table->currentIndex().row(), 0);
        const auto firstName = [&](const char* direction) {
            // The first Ad of a plain read sorted the same way, with Kimlik Desc breaking ties.
            return plain(QStringLiteral("Select Ad From Sozlesme Order by Ad COLLATE TURKCE %1, Kimlik Desc").arg(direction))
                ->fieldByName("Ad")
                .asString();
        };
        QCOMPARE(q->fieldByName("Ad").asString(), firstName(""));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(q->isSortedDescending());
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(q->fieldByName("Ad").asString(), firstName("Desc"));
        QCOMPARE(table->currentIndex().row(), 0);
        picture(&window, "paged-list-sorted");
    }

    void theContractSearchListsEveryContract()
    {
        testing::ContractWindow cw;
        {
            // Through a connection of its own, on whichever engine the test runs.
            db::Connection file(QStringLiteral("fill"));
            file.setDatabasePath(cw.db.path());
            file.execute(QStringLiteral("BEGIN"));
            db::Statement ins(file, QStringLiteral("INSERT INTO Sozlesme (Ad, Soyad, Surucu_Ad_Soyad, Arac_Plaka, Marka, Model, Tip,"
                                                   " Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Donus_Saati, Dondu)"
                                                   " VALUES (?1, 'Yılmaz', 'Sürücü', ?2, ?3, '2024', 'Egea', ?4, '09:30:00', ?5,"
                                                   " '18:00:00', 'Döndü')"));
            const QStringList names{"Ahmet", "Ayşe", "Cem", "Çağla", "Şule"};
            const QStringList makes{"Fiat", "Tofaş", "Renault"};
            for (int i = 1; i <= kContracts; ++i) {
                // Names cycle with i % 5 and makes with i % 3. For example, i = 1 gives Ayşe and
                // Tofaş, so there are exactly three makes.
                ins.bindText(1, names[i % 5]);
                ins.bindText(2, QStringLiteral("48 AB %1").arg(100 + i % 450));
                ins.bindText(3, makes[i % 3]);
                // i / 4 gives four contracts per day, with returns two days later.
                ins.bindText(4, QDate(2024, 1, 1).addDays(i / 4).toString(Qt::ISODate));
                ins.bindText(5, QDate(2024, 1, 3).addDays(i / 4).toString(Qt::ISODate));
                ins.run();
                ins.reset();
            }
            ins = db::Statement();
            file.execute(QStringLiteral("COMMIT"));
        }
        TFormSozlesme_Ara f(cw.context(), &cw.w());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.CheckBox1->setChecked(false);
        f.BitBtn3->click();
        QVERIFY(f.list().isPaged());
        QCOMPARE(f.list().recordCount(), kContracts);
        // The count is said, and the scroll bar spans every contract.
        const auto* count = f.findChild<QLabel*>("LabelKayitSayisi");
        QVERIFY(count);
        // The count is formatted in the current locale: 3000 is shown as "3.000" under Turkish.
        QCOMPARE(count->text(), QLocale().toString(kContracts));
        QScrollBar* bar = f.dxDBGrid1->tableView()->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum() + bar->pageStep(), kContracts);
        // The search list holds well under its 3000 rows.
        QVERIFY(f.list().rowsHeld() < 500);
        picture(&f, "search-contracts-every-contract");
        bar->setValue(bar->maximum());
        picture(&f, "search-contracts-every-contract-end");
        QCOMPARE(f.dxDBGrid1->model()->data(f.dxDBGrid1->model()->index(kContracts - 1, f.dxDBGrid1->columnOf("Kimlik"))).toLongLong(),
                 cw.db.scalar("SELECT min(Kimlik) FROM Sozlesme").toLongLong());
        f.dxDBGrid1->groupBy("Marka");
        const ui::GridGroupModel* groups = f.dxDBGrid1->groupModel();
        // Three groups, one per make, because every contract has one of three makes.
        QCOMPARE(groups->rowCount(), 3);
        QCOMPARE(groups->index(0, 0).data().toString(),
                 QStringLiteral("Marka: Fiat (%1)").arg(cw.db.scalar("SELECT count(*) FROM Sozlesme WHERE Marka='Fiat'").toInt()));
        picture(&f, "search-contracts-every-contract-grouped");
    }

    // ---- spreadsheet ----------------------------------------------------------------------------

    void csvStreamsTheSameBytesAsAPlainRead()
    {
        const QString sql = QString::fromLatin1(kList) + " Order by Kimlik Desc";
        const auto whole = plain(sql);
        ui::QueryTableModel wholeModel;
        wholeModel.setQuery(whole.get());
        const auto q = paged(sql);
        ui::QueryTableModel model;
        model.setQuery(q.get());
        const QList<int> columns = upTo(model.columnCount());
        QList<int> seen;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The callback keeps the writing going only while the total it is given is 3000. Returning
        // false would stop it.
        QVERIFY(ui::writeCsv(out, model, columns, ';', [&](int written, int rows) {
            seen << written;
            return rows == kContracts;
        }));
        // The paged list must write the same bytes as toCsv over the plain read.
        QCOMPARE(out.data(), ui::toCsv(wholeModel, columns, ';'));
        QVERIFY(q->rowsHeld() <= kPage * kKept);
        // Progress goes up to every row.
        QVERIFY(seen.size() > 2);
        // Progress counts never go down, and the last one is every row.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.last(), kContracts);
    }

    // Written through in large pages by one statement: the same bytes as a plain read in any
    // order, a short last page included, few rows held, and no statement left behind whether
    // the writing ends or is stopped.
    void csvReadsThroughWithOneStatement_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<QString>("plainOrder");
        QTest::addColumn<int>("stopAfter"); // progress calls; 0: to the end
        QTest::newRow("statement's order") << "" << "" << "Order by Kimlik Desc" << 0;
        QTest::newRow("by name") << "" << "Ad" << "Order by Ad COLLATE TURKCE, Kimlik Desc" << 0;
        // Marka<>'Dacia' drops both the Dacia and the NULL makes. The count is then not a multiple
        // of 1000, so the last page is short.
        QTest::newRow("by state, a short last page") << " and Marka<>'Dacia'" << "Dondu"
                                                    << "Order by Dondu COLLATE TURKCE, Kimlik Desc" << 0;
        QTest::newRow("stopped") << "" << "Ad" << "Order by Ad COLLATE TURKCE, Kimlik Desc" << 3;
    }
    void csvReadsThroughWithOneStatement()
    {
        QFETCH(QString, where);
        QFETCH(QString, sortField);
        QFETCH(QString, plainOrder);
        QFETCH(int, stopAfter);
        const auto whole = plain(QString::fromLatin1(kList) + where + ' ' + plainOrder);
        ui::QueryTableModel wholeModel;
        wholeModel.setQuery(whole.get());
        const auto q = paged(QString::fromLatin1(kList) + where + " Order by Kimlik Desc");
        // An empty field keeps the statement's own order, as in the first row of
        // rowsAreThoseOfAPlainRead.
        q->sortBy(sortField, false);
        // 1000 is the page size the checks below assume. A filtered row must end on a short page.
        QVERIFY(q->recordCount() % 1000 != 0 || where.isEmpty());
        ui::QueryTableModel model;
        model.setQuery(q.get());
        const QList<int> columns = upTo(model.columnCount());
        // Counted on the SQLite file; a server's statement holds nothing between its reads.
        const auto statements = [this] {
            int n = 0;
            if (!m_connection.handle())
                return n;
            for (sqlite3_stmt* st = sqlite3_next_stmt(m_connection.handle(), nullptr); st;
                 st = sqlite3_next_stmt(m_connection.handle(), st))
                ++n;
            return n;
        };
        const int before = statements();
        int calls = 0;
        int mostHeld = 0;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const bool written = ui::writeCsv(out, model, columns, ';', [&](int, int) {
            mostHeld = std::max(mostHeld, q->rowsHeld());
            // The statement is reset between pages: nothing holds the file from another desk.
            for (sqlite3_stmt* st = m_connection.handle() ? sqlite3_next_stmt(m_connection.handle(), nullptr) : nullptr; st;
                 st = sqlite3_next_stmt(m_connection.handle(), st))
                [&] { QVERIFY2(!sqlite3_stmt_busy(st), sqlite3_sql(st)); }();
            // With stopAfter 3, the third call returns false.
            return stopAfter == 0 || ++calls < stopAfter;
        });
        // writeCsv reports true only when it reached the end.
        QCOMPARE(written, stopAfter == 0);
        // The statement count is the same before and after, whether the writing ended or was
        // stopped.
        QCOMPARE(statements(), before);
        // No more than two pages of 1000 rows were ever held during the writing.
        QVERIFY2(mostHeld <= 2 * 1000, qPrintable(QString::number(mostHeld)));
        // Afterwards the list pages as before.
        QVERIFY(q->rowsHeld() <= kPage * kKept);
        // Row 17 is read again through paging and must equal the plain read's raw value.
        QCOMPARE(q->valueAt(kPage + 1, 0), wholeModel.data(wholeModel.index(kPage + 1, 0), ui::QueryTableModel::RawValueRole));
        if (stopAfter == 0)
            QCOMPARE(out.data(), ui::toCsv(wholeModel, columns, ';'));
    }

    void csvExportStoppedLeavesNoFile_data()
    {
        QTest::addColumn<bool>("earlier"); // a file of that name was there before
        QTest::newRow("new file") << false;
        QTest::newRow("earlier file stays") << true;
    }
    void csvExportStoppedLeavesNoFile()
    {
        QFETCH(bool, earlier);
        const auto q = paged();
        db::DataSource source(q.get(), "DSPaged");
        QWidget window;
        auto* grid = new ui::DbGrid(&window);
        grid->setDataSource(&source);
        // Any file left from an earlier data row is removed first.
        const QString path = m_db.folder() + "/list.csv";
        QFile::remove(path);
        if (earlier) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // f closes at the end of this block, leaving "before" on disk.
            f.write("before");
        }
        QList<int> seen;
        // The current hooks are kept, and the guard puts them back so later slots use them again.
        const auto chooser = ui::csvFileChooser();
        const auto progress = ui::csvProgress();
        auto restore = qScopeGuard([&] {
            ui::csvFileChooser() = chooser;
            ui::csvProgress() = progress;
        });
        ui::csvFileChooser() = [&](QWidget*, const QString&, const ui::Lookup&) { return path; };
        ui::csvProgress() = [&](QWidget*, int rows, const ui::Lookup&) {
            // The lambda lets QVERIFY-style checks run inside a hook that returns a value. The
            // total given must be every row.
            [&] { QCOMPARE(rows, kContracts); }();
            // Each export gets a new StopAt, which stops at the third progress call.
            return std::make_unique<StopAt>(&seen, 3);
        };
        ui::exportCsv(*grid);
        QCOMPARE(seen.size(), 3);
        // A stopped export leaves no new file, and an earlier file keeps its own contents.
        QCOMPARE(QFile::exists(path), earlier);
        if (earlier) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("before"));
        }
        // The patterns also match dot-files and names with more after ".csv", so a partly written
        // file beside the list would be counted.
        QCOMPARE(QDir(m_db.folder()).entryList({"*.csv*", ".*csv*"}, QDir::Files | QDir::Hidden).size(), earlier ? 1 : 0);

        // Not stopped: the whole list, as a plain read writes it.
        seen.clear();
        // A stopAfter of 0 never stops, so the whole list is written.
        ui::csvProgress() = [&](QWidget*, int, const ui::Lookup&) { return std::make_unique<StopAt>(&seen, 0); };
        ui::exportCsv(*grid);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const auto whole = plain(QString::fromLatin1(kList) + " Order by Kimlik Desc");
        ui::QueryTableModel wholeModel;
        wholeModel.setQuery(whole.get());
        QList<int> shown;
        // The grid's shown columns, in grid order, are mapped to model columns. The separator is
        // the current Turkish ';'.
        for (const ui::GridColumn& c : grid->columns())
            shown << grid->columnOf(c.fieldName);
        QCOMPARE(f.readAll(), ui::toCsv(wholeModel, shown, ui::csvSeparator()));
    }
};

QTEST_MAIN(TestPagedList)
#include "tst_pagedlist.moc"
