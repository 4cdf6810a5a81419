// The data-access layer against real databases: events and exactly when they fire, field
// writes, storing, errors, master-detail, transactions, case folding and dates. Runs on the
// engine the test run chose (testing::testEngine): a file, or a database on a server.
#include "support/TestSupport.h"

#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/SqlDialect.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QFile>
#include <QUrl>
#include <QtTest>
#include <functional>
#include <thread>

using namespace db;
using testing::TestDatabase;

namespace {
// Chooses the engine-specific statements and expectations in the tests below.
bool onServer() { return testing::testEngine() == Engine::PostgreSQL; }
} // namespace

class TestQuery : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<Query> m_q;
    QStringList m_log;

    // Each call replaces m_q with a new query on Sozlesme, keyed by Kimlik, whose handlers write
    // each event into m_log in the order it fires.
    Query& contracts()
    {
        m_q = std::make_unique<Query>(*m_conn, QStringLiteral("ADOQuerySozlesme"));
        m_q->setUpdateTable(QStringLiteral("Sozlesme"), QStringLiteral("Kimlik"));
        m_q->onNewRecord = [this](Query&) { m_log << QStringLiteral("new"); };
        m_q->beforePost = [this](Query&) { m_log << QStringLiteral("beforePost"); };
        m_q->afterPost = [this](Query&) { m_log << QStringLiteral("afterPost"); };
        m_q->afterScroll = [this](Query& q) {
            // The logged number is the current row's Kimlik, or 0 when there is no row and nothing
            // is being edited; a new row that has not been stored yet also reads 0.
            m_log << QStringLiteral("afterScroll:%1").arg(q.isEmpty() && !q.isEditing() ? 0 : q.fieldByName("Kimlik").asInteger());
        };
        m_q->beforeDelete = [this](Query&) { m_log << QStringLiteral("beforeDelete"); };
        return *m_q;
    }

    // Reopens q on the single row with this Kimlik; load(q, 0) is used below to get an open, empty
    // set with the table's columns.
    void load(Query& q, qint64 kimlik)
    {
        q.close();
        q.clearSql();
        q.addLine(QStringLiteral("Select * From Sozlesme Where Kimlik=:Kimlik"));
        q.setParam(QStringLiteral("Kimlik"), kimlik);
        q.open();
    }

private slots:
    // Stored dates and times as read back: the forms this program stores, and the odd ones an
    // older program or a hand edit left.
    void storedDatesAndTimesRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("read");
        // 1899-12-30 is the day a time of day alone is put on, and the day that stands for an
        // empty date in the tests below.
        const QDate zero(1899, 12, 30);
        QTest::newRow("date") << "2026-05-01" << QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("date and time") << "2026-05-03 12:00:07" << QDateTime(QDate(2026, 5, 3), QTime(12, 0, 7), Qt::UTC);
        QTest::newRow("date T time") << "2026-05-03T12:00:07" << QDateTime(QDate(2026, 5, 3), QTime(12, 0, 7), Qt::UTC);
        QTest::newRow("time") << "10:30:15" << QDateTime(zero, QTime(10, 30, 15), Qt::UTC);
        QTest::newRow("time without seconds") << "10:30" << QDateTime(zero, QTime(10, 30), Qt::UTC);
        QTest::newRow("spaces around") << " 2026-05-01 " << QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC);
        // The fraction of a second is dropped when read.
        QTest::newRow("fraction of a second") << "2026-05-03 12:00:07.250" << QDateTime(QDate(2026, 5, 3), QTime(12, 0, 7), Qt::UTC);
        QTest::newRow("no such day") << "2026-02-30" << QDateTime();
        // An impossible hour does not make the whole value invalid: the date is kept at midnight,
        // unlike the impossible day in the row above.
        QTest::newRow("no such hour: the day stays") << "2026-05-03 25:00:00" << QDateTime(QDate(2026, 5, 3), QTime(0, 0), Qt::UTC);
        QTest::newRow("no such time") << "25:61:00" << QDateTime();
        QTest::newRow("letters") << "2026-0a-01" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void storedDatesAndTimesRead()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, read);
        // Each stored text must read back as exactly the expected UTC date-time; an invalid
        // QDateTime means unreadable.
        QCOMPARE(db::DateCodec::fromStorage(stored), read);
    }

    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        m_conn = std::make_unique<Connection>();
        m_conn->setDatabasePath(m_db->path());
        m_conn->open();
        m_log.clear();
    }

    void cleanup()
    {
        // The query goes first, then the connection it uses, then the database under the
        // connection.
        m_q.reset();
        m_conn.reset();
        m_db.reset();
    }

    void eventsFireExactlyWhenTheyShould()
    {
        // On a fresh table this row gets Kimlik 1, which load(q, 1) below relies on.
        m_db->exec("INSERT INTO Sozlesme (Ad) VALUES ('Ayşe')");
        Query& q = contracts();

        // "Top 1" is rewritten for the engine, as topIsRewrittenAndNothingElse shows.
        q.setSql("Select Top 1 * From Sozlesme Where Kimlik=0");
        q.open();
        QCOMPARE(m_log, QStringList{}); // an empty result runs no after-scroll
        QVERIFY(q.isEmpty());

        // Opening a set that has a row fires one afterScroll with that row's key.
        load(q, 1);
        QCOMPARE(m_log, QStringList{"afterScroll:1"});

        m_log.clear();
        // append fires onNewRecord and then afterScroll, with the new row's key reading 0 because
        // it has not been stored.
        q.append();
        QCOMPARE(m_log, (QStringList{"new", "afterScroll:0"}));
        QCOMPARE(q.state(), Query::State::Insert);

        m_log.clear();
        q.cancel(); // a cancelled new row returns to the row shown before
        QCOMPARE(m_log, QStringList{"afterScroll:1"});
        QCOMPARE(q.fieldByName("Ad").asString(), QStringLiteral("Ayşe"));

        m_log.clear();
        q.edit();
        q.fieldByName("Soyad").setAsString("Yılmaz");
        q.cancel(); // cancelling an edit restores the values and does not scroll
        QCOMPARE(m_log, QStringList{});
        QCOMPARE(q.fieldByName("Soyad").asString(), QString());

        q.edit();
        q.fieldByName("Soyad").setAsString("Yılmaz");
        // A store fires beforePost and afterPost and no afterScroll, since the current row does
        // not change.
        q.post();
        QCOMPARE(m_log, (QStringList{"beforePost", "afterPost"}));
        QCOMPARE(m_db->scalar("SELECT Soyad FROM Sozlesme WHERE Kimlik=1").toString(), QStringLiteral("Yılmaz"));

        m_log.clear();
        // Deleting the only row fires beforeDelete, then afterScroll with 0, because the set is
        // left empty.
        q.remove();
        QCOMPARE(m_log, (QStringList{"beforeDelete", "afterScroll:0"}));
        QVERIFY(q.isEmpty());
        QCOMPARE(m_db->scalar("SELECT count(*) FROM Sozlesme").toInt(), 0);
    }

    void editOnAnEmptySetAppends()
    {
        Query& q = contracts();
        q.setSql("Select Top 1 * From Sozlesme Where Kimlik=0");
        q.open();
        // edit on an empty set turns into an append: the query goes to Insert and fires the same
        // events as append.
        q.edit();
        QCOMPARE(q.state(), Query::State::Insert);
        QCOMPARE(m_log, (QStringList{"new", "afterScroll:0"}));

        // The same through a data source's auto-edit, as a control's first keystroke does.
        q.cancel();
        m_log.clear();
        DataSource ds(&q, "DSSozlesme");
        QSignalSpy states(&ds, &DataSource::stateChanged);
        // beginUserEdit returns true and puts the query in Insert, and the data source reports at
        // least one state change.
        QVERIFY(ds.beginUserEdit());
        QCOMPARE(q.state(), Query::State::Insert);
        QVERIFY(states.count() >= 1);
        // With auto-edit off, beginUserEdit refuses and leaves the query in Browse.
        ds.setAutoEdit(false);
        q.cancel();
        QVERIFY(!ds.beginUserEdit());
        QCOMPARE(q.state(), Query::State::Browse);
    }

    void postReadsBackTheAutoNumberAndNeverGivesItTwice()
    {
        Query& q = contracts();
        load(q, 0);
        q.append();
        q.fieldByName("Ad").setAsString("Mehmet");
        q.post();
        // After post, the key the database gave the new row is read back into the Kimlik field.
        const qint64 first = q.fieldByName("Kimlik").asInteger();
        QVERIFY(first > 0);
        // The first row is removed before the second append, so the check below also shows that a
        // freed number is never given again.
        q.remove();
        q.append();
        q.fieldByName("Ad").setAsString("Zeynep");
        q.post();
        QVERIFY(q.fieldByName("Kimlik").asInteger() > first);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Ad FROM Sozlesme WHERE Kimlik=%1").arg(q.fieldByName("Kimlik").asInteger())).toString(),
                 QStringLiteral("Zeynep"));
    }

    void changeHandlersRunInsideTheWriteAndNest()
    {
        Query& q = contracts();
        load(q, 0);
        QStringList order;
        // The Gunluk handler writes Kira_Tutari, whose own handler runs nested inside that write,
        // before the line after it in the Gunluk handler.
        q.setFieldChangeHandler("Gunluk", [&](Field& f) {
            order << QStringLiteral("Gunluk=%1").arg(f.asFloat());
            f.dataSet().fieldByName("Kira_Tutari").setAsFloat(f.asFloat() * 3);
            order << QStringLiteral("after Kira_Tutari=%1").arg(f.dataSet().fieldByName("Kira_Tutari").asFloat());
        });
        q.setFieldChangeHandler("Kira_Tutari", [&](Field& f) { order << QStringLiteral("Kira_Tutari=%1").arg(f.asFloat()); });
        q.append();
        q.fieldByName("Gunluk").setAsFloat(100);
        order << "next statement";
        // Expected: the Gunluk handler sees 100, the nested Kira_Tutari handler sees 300, the
        // outer handler resumes, and only then does the test's next statement run.
        QCOMPARE(order, (QStringList{"Gunluk=100", "Kira_Tutari=300", "after Kira_Tutari=300", "next statement"}));

        order.clear();
        // Writing the value Gunluk already holds still runs both handlers, giving the same three
        // entries as before.
        q.fieldByName("Gunluk").setAsFloat(100); // an unchanged value fires too
        QCOMPARE(order.size(), 3);
    }

    void writesOutsideEditAreRefusedWithTheDataSetsName()
    {
        m_db->exec("INSERT INTO Sozlesme (Ad) VALUES ('Ali')");
        Query& q = contracts();
        load(q, 1);
        try {
            q.fieldByName("Ad").setAsString("Veli");
            QFAIL("a write in browse state was accepted");
        } catch (const DbError& e) {
            // The message is the data set's name, a colon, and the refusal.
            QCOMPARE(e.message(), QStringLiteral("ADOQuerySozlesme: Dataset not in edit or insert mode"));
        }
        // The refused write leaves the field's value unchanged.
        QCOMPARE(q.fieldByName("Ad").asString(), QStringLiteral("Ali"));
    }

    void emptyValuesAndTypedConversions()
    {
        Query& q = contracts();
        load(q, 0);
        // A data set without a row reads empty: text, 0, the zero date.
        QCOMPARE(q.fieldByName("Ad").asString(), QString());
        QCOMPARE(q.fieldByName("Gun").asInteger(), 0);
        QCOMPARE(q.fieldByName("Gunluk").asFloat(), 0.0);
        // An empty date reads as 1899-12-30.
        QCOMPARE(q.fieldByName("Dogum_Tar").asDate(), QDate(1899, 12, 30));

        q.append();
        q.fieldByName("Ad").setAsString("Ali");
        q.fieldByName("Cikis_Tarihi").setAsDate(QDate(2026, 5, 1));
        q.fieldByName("Cikis_Saati").setAsTime(QTime(10, 30, 15, 250));
        q.fieldByName("Dogum_Tar").setAsDate(QDate(1899, 12, 30)); // copying an empty date
        q.fieldByName("Gun").setAsString("4");
        try {
            // A comma fraction in an integer field is refused with this exact message, and the
            // field keeps the 4 written before it.
            q.fieldByName("Gun").setAsString("4,5");
            QFAIL("a fraction was taken as a day count");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("'4,5' is not a valid integer value"));
        }
        QCOMPARE(q.fieldByName("Gun").asInteger(), 4);
        q.post();
        // The engines name a column's storage type with different functions, so the statement is
        // chosen by engine.
        const auto row =
            m_db->rows(onServer() ? "SELECT Cikis_Tarihi, Cikis_Saati, Dogum_Tar, pg_typeof(Gun)::text FROM Sozlesme"
                                  : "SELECT Cikis_Tarihi, Cikis_Saati, Dogum_Tar, typeof(Gun) FROM Sozlesme")
                .first();
        QCOMPARE(row[0].toString(), QStringLiteral("2026-05-01"));
        // The 250 milliseconds given above are not stored; the time keeps whole seconds.
        QCOMPARE(row[1].toString(), QStringLiteral("10:30:15"));
        QVERIFY(row[2].isNull()); // the zero date is stored as empty
        // "4" written as text is stored as an integer, not as text.
        QCOMPARE(row[3].toString(), QStringLiteral("integer"));

        // A stored date with a time of day keeps it.
        m_db->exec("UPDATE Sozlesme SET Donus_Tarihi='2026-05-03 12:00:00'");
        load(q, q.fieldByName("Kimlik").asInteger());
        QCOMPARE(q.fieldByName("Donus_Tarihi").asDateTime(), QDateTime(QDate(2026, 5, 3), QTime(12, 0), Qt::UTC));
        // As numbers, dates count days: 2026-05-03 12:00 minus 2026-05-01 00:00 is 2 days plus
        // half a day, that is 2.5.
        QCOMPARE(q.fieldByName("Donus_Tarihi").asFloat() - q.fieldByName("Cikis_Tarihi").asFloat(), 2.5);
    }

    void aFailedWriteLeavesTheRowInEditingWithTheUsersValues()
    {
        // A trigger that refuses every insert with the text "disk refused", written in each
        // engine's own trigger syntax.
        if (onServer())
            m_db->exec(
                "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'disk refused'; "
                "END$$; CREATE TRIGGER refuse BEFORE INSERT ON Sozlesme FOR EACH ROW EXECUTE FUNCTION refuse()");
        else
            m_db->exec(
                "CREATE TRIGGER refuse BEFORE INSERT ON Sozlesme BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
        Query& q = contracts();
        load(q, 0);
        q.append();
        q.fieldByName("Ad").setAsString("Hüseyin");
        try {
            q.post();
            QFAIL("the failed insert was reported as stored");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("disk refused"), qPrintable(e.message()));
        }
        // After the failed insert the query stays in Insert with the value the user typed, and
        // afterPost has not fired.
        QCOMPARE(q.state(), Query::State::Insert);
        QCOMPARE(q.fieldByName("Ad").asString(), QStringLiteral("Hüseyin"));
        QVERIFY(!m_log.contains("afterPost"));

        // Once the trigger is dropped, the same row is stored by a second post without being typed
        // again.
        m_db->exec(onServer() ? "DROP TRIGGER refuse ON Sozlesme" : "DROP TRIGGER refuse");
        q.post();
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(m_db->scalar("SELECT Ad FROM Sozlesme").toString(), QStringLiteral("Hüseyin"));
    }

    void aRefusalBeforePostWritesNothing()
    {
        Query& q = contracts();
        load(q, 0);
        // An Abort thrown from beforePost comes out of post itself, before anything is written.
        q.beforePost = [](Query&) { throw Abort(); };
        q.append();
        q.fieldByName("Ad").setAsString("Can");
        QVERIFY_THROWS_EXCEPTION(Abort, q.post());
        QCOMPARE(q.state(), Query::State::Insert);
        QCOMPARE(m_db->scalar("SELECT count(*) FROM Sozlesme").toInt(), 0);
    }

    void updateWritesOnlyChangedColumnsByKey()
    {
        // Rows with Kimlik 1 and 2; only row 1 is loaded and changed below.
        m_db->exec("INSERT INTO Sozlesme (Ad, Soyad) VALUES ('Ali', 'Kaya'); INSERT INTO Sozlesme (Ad) VALUES ('Other')");
        Query& q = contracts();
        load(q, 1);
        // Another copy of the program changes a column we do not touch.
        m_db->exec("UPDATE Sozlesme SET Soyad='Kaya-Demir' WHERE Kimlik=1");
        q.edit();
        q.fieldByName("Ad").setAsString("Ali Rıza");
        q.post();
        const auto row = m_db->rows("SELECT Ad, Soyad FROM Sozlesme WHERE Kimlik=1").first();
        QCOMPARE(row[0].toString(), QStringLiteral("Ali Rıza"));
        // Soyad keeps the other copy's change, because the update writes only Ad, the column this
        // query changed.
        QCOMPARE(row[1].toString(), QStringLiteral("Kaya-Demir"));
        // The update is made by key, so the other row is untouched.
        QCOMPARE(m_db->scalar("SELECT Ad FROM Sozlesme WHERE Kimlik=2").toString(), QStringLiteral("Other"));
    }

    // Another desk's store between this desk's reading and storing: refused when it changed a
    // column this desk writes, kept when it changed others. Former values of every kind: a
    // null, a date stored in another form than ours, an amount, a text differing in case only.
    void anotherDesksStoreIsNeverOverwritten_data()
    {
        QTest::addColumn<QString>("otherDesk"); // the other desk's store, after this desk read the row
        QTest::addColumn<QString>("column");    // what this desk then types
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same column") << "UPDATE Sozlesme SET Ad='Veli' WHERE Kimlik=1" << "Ad" << "Ali Rıza" << true;
        QTest::newRow("other column") << "UPDATE Sozlesme SET Soyad='Demir' WHERE Kimlik=1" << "Ad" << "Ali Rıza" << false;
        // Kir_Tel was NULL when this desk read the row, so a NULL former value is compared too.
        QTest::newRow("null filled") << "UPDATE Sozlesme SET Kir_Tel='0532' WHERE Kimlik=1" << "Kir_Tel" << "0533" << true;
        QTest::newRow("amount") << "UPDATE Sozlesme SET Gunluk=1300 WHERE Kimlik=1" << "Gunluk" << "1400" << true;
        // The date is typed in the Turkish day.month.year form, which the locale set in the test
        // accepts.
        QTest::newRow("date") << "UPDATE Sozlesme SET Cikis_Tarihi='2026-05-02' WHERE Kimlik=1" << "Cikis_Tarihi" << "03.05.2026" << true;
        // An empty otherDesk means no other store happens, so the typed value must be stored.
        QTest::newRow("nobody else") << "" << "Cikis_Tarihi" << "03.05.2026" << false;
        QTest::newRow("amount, nobody else") << "" << "Gunluk" << "1400" << false;
        QTest::newRow("null, nobody else") << "" << "Kir_Tel" << "0533" << false;
    }
    void anotherDesksStoreIsNeverOverwritten()
    {
        QFETCH(QString, otherDesk);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        // The default locale is set to Turkish, so "03.05.2026" and "1400" are read as the user at
        // the desk would type them.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // The date as an older program wrote it (date and midnight), the amount with decimals.
        m_db->exec("INSERT INTO Sozlesme (Ad, Soyad, Gunluk, Cikis_Tarihi) VALUES ('Ali', 'Kaya', 1250.5, '2026-05-01 00:00:00')");
        Query& q = contracts();
        load(q, 1);
        if (!otherDesk.isEmpty())
            m_db->exec(otherDesk);
        // A copy of the row as it stands after the other desk's store; after each refused post the
        // row must still equal it.
        const QVariantList stored = m_db->rows("SELECT * FROM Sozlesme WHERE Kimlik=1").first();
        q.edit();
        q.fieldByName(column).setAsString(typed);
        if (!refused) {
            q.post();
            QCOMPARE(q.fieldByName(column).asString(), typed);
            // Stored again from here: the row this desk wrote is what it now expects.
            q.edit();
            q.fieldByName("Aciklama").setAsString("ikinci");
            // New values for each column tried, so the second store compares against what this
            // desk wrote the first time, not against the row as it was read.
            const QHash<QString, QString> again{
                {"Ad", "Ali"}, {"Gunluk", "1500"}, {"Kir_Tel", "0544"}, {"Cikis_Tarihi", "04.05.2026"}};
            q.fieldByName(column).setAsString(again.value(column));
            q.post();
            QCOMPARE(m_db->scalar("SELECT Aciklama FROM Sozlesme WHERE Kimlik=1").toString(), QStringLiteral("ikinci"));
            return;
        }
        for (int attempt = 0; attempt < 2; ++attempt) { // a second press is refused as well
            try {
                q.post();
                QFAIL("stored over another desk's change");
            } catch (const DbError& e) {
                // The refusal says the row was changed elsewhere and gives the row's key, 1, as
                // its value.
                QCOMPARE(e.reason(), DbError::Reason::ChangedElsewhere);
                QCOMPARE(e.value(), QStringLiteral("1"));
            }
            // After a refusal the query stays in editing, and the typed value is kept for a later
            // attempt.
            QVERIFY(q.isEditing());
            QCOMPARE(q.fieldByName(column).asString(), typed); // the typing is kept
            QCOMPARE(m_db->rows("SELECT * FROM Sozlesme WHERE Kimlik=1").first(), stored);
        }
        // Reloading shows the other desk's row, and a store after that goes through.
        q.cancel();
        load(q, 1);
        q.edit();
        q.fieldByName(column).setAsString(typed);
        q.post();
        QCOMPARE(q.fieldByName(column).asString(), typed);
    }

    // A value the file holds in a form ours does not give back exactly (a fraction in a
    // whole-number column, written by another program) is no change of another desk.
    void aValueInAnotherFormIsNoChangeOfAnotherDesk()
    {
        // The row is written with 2.5 in Gun.
        m_db->exec("INSERT INTO Sozlesme (Ad, Gun) VALUES ('Ali', 2.5)");
        Query& q = contracts();
        load(q, 1);
        q.edit();
        q.fieldByName("Gun").setAsString("3");
        q.post();
        // The store goes through by key, and Gun reads 3 afterwards.
        QCOMPARE(m_db->scalar("SELECT Gun FROM Sozlesme WHERE Kimlik=1").toInt(), 3);
    }

    void aRowDeletedByAnotherDeskIsSaidSo()
    {
        m_db->exec("INSERT INTO Sozlesme (Ad) VALUES ('Ali')");
        Query& q = contracts();
        load(q, 1);
        // The row is deleted after this desk has read it and before it stores.
        m_db->exec("DELETE FROM Sozlesme WHERE Kimlik=1");
        q.edit();
        q.fieldByName("Ad").setAsString("Veli");
        try {
            q.post();
            QFAIL("stored a deleted row");
        } catch (const DbError& e) {
            // The error reason tells a deleted row apart from a changed one.
            QCOMPARE(e.reason(), DbError::Reason::DeletedElsewhere);
        }
        QVERIFY(q.isEditing());
        // The failed update did not bring the row back, and the query is still editing.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM Sozlesme").toInt(), 0);
    }

    // An update that met no row reads the row again to say why (or to store by key when only the
    // form of a value differs). That read holds the row until the store ends, so no desk changes
    // it between the read and the update by key: here the store is refused, and while this desk's
    // transaction is still open another desk's write to the row waits and gives up.
    void theRowReadAfterAMissedUpdateIsHeldUntilTheStoreEnds()
    {
        m_db->exec("INSERT INTO Sozlesme (Ad, Soyad) VALUES ('Ali', 'Kaya')");
        Query& q = contracts();
        load(q, 1);
        m_db->exec("UPDATE Sozlesme SET Ad='Veli' WHERE Kimlik=1"); // another desk stores first
        Connection other(QStringLiteral("other desk"));
        other.setDatabasePath(m_db->path());
        // A short busy timeout makes the other connection's blocked write give up after about 300
        // ms instead of waiting for a long time.
        other.setBusyTimeout(300);
        other.open();
        q.edit();
        q.fieldByName("Ad").setAsString("Ali Rıza");
        {
            // The transaction spans both the refused post and the other desk's write attempt; it
            // ends without a commit at the closing brace, which releases the row.
            Transaction action(*m_conn);
            try {
                q.post();
                QFAIL("stored over another desk's change");
            } catch (const DbError& e) {
                QCOMPARE(e.reason(), DbError::Reason::ChangedElsewhere);
            }
            try {
                other.execute("UPDATE Sozlesme SET Soyad='Demir' WHERE Kimlik=1");
                QFAIL("another desk changed the row this desk had just read to decide");
            } catch (const DbError& e) {
                // The other desk's write fails as Busy; on failure the message is printed.
                QVERIFY2(e.reason() == DbError::Reason::Busy, qPrintable(e.message()));
            }
        }
        // Once this desk's transaction is over, the other desk's write goes through.
        other.execute("UPDATE Sozlesme SET Soyad='Demir' WHERE Kimlik=1");
        // Ad is still the other desk's "Veli", because this desk's post was refused, and Soyad now
        // has the write that went through after the transaction ended.
        QCOMPARE(m_db->rows("SELECT Ad, Soyad FROM Sozlesme WHERE Kimlik=1").first(), (QVariantList{"Veli", "Demir"}));
        QVERIFY(q.isEditing());
        QCOMPARE(q.fieldByName("Ad").asString(), QStringLiteral("Ali Rıza"));
    }

    void masterDetailTakesTheParameterFromTheMastersRow()
    {
        // Contracts 1 and 2; accessory rows: 1 Kriko, 2 Stepne, 2 Zincir.
        m_db->exec("INSERT INTO Sozlesme (Ad) VALUES ('A'); INSERT INTO Sozlesme (Ad) VALUES ('B');"
                   "INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi) VALUES (1, 'Kriko'), (2, 'Stepne'), (2, 'Zincir')");
        Query& master = contracts();
        DataSource ds(&master, "DSSozlesme");
        load(master, 2);
        Query detail(*m_conn, "ADOQuerySon_Aksesuar");
        // The detail's :Kimlik is taken from the master's current row, so with master on Kimlik 2
        // the subquery picks the largest Islem_No below 2, which is 1, and gives the single row
        // "Kriko".
        detail.setMasterSource(&ds);
        detail.addLine("Select Aksesuar_Adi From Kira_Aksesuar");
        detail.addLine("Where Islem_No=(Select Max(Islem_No) From  Kira_Aksesuar ");
        detail.addLine("Where Islem_No<:Kimlik)");
        detail.open();
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail.fieldByName("Aksesuar_Adi").asString(), QStringLiteral("Kriko"));

        Query own(*m_conn, "ADOQueryAksesuarlar");
        // A query with no master source takes its parameter only from setParam: Islem_No 2 gives
        // the two rows Stepne and Zincir.
        own.setSql("Select * From Kira_Aksesuar Where Islem_No=:Kayit_No");
        own.setParam("Kayit_No", 2);
        own.open();
        QCOMPARE(own.recordCount(), 2);
    }

    void declaredColumnsMustExist()
    {
        // The column is dropped so that one declared field has no column in the result.
        m_db->exec("ALTER TABLE Sozlesme DROP COLUMN Pasaport_No");
        Query q(*m_conn, "ADOQuerySozlesme");
        // Declared fields are checked when the query opens, not when they are first read.
        q.declareFields({"Kimlik", "Ad", "Pasaport_No"});
        q.setSql("Select * From Sozlesme");
        try {
            q.open();
            QFAIL("opened without a declared column");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("ADOQuerySozlesme: Field 'Pasaport_No' not found"));
        }
        // A query whose open was refused is left inactive.
        QVERIFY(!q.isActive());
    }

    void transactionsRollBackUnlessCommitted()
    {
        {
            Transaction t(*m_conn);
            m_conn->execute("INSERT INTO Kira_Aksesuar (Islem_no) VALUES (7)");
            {
                Transaction inner(*m_conn); // joins the outer one
                m_conn->execute("INSERT INTO Kira_Aksesuar (Islem_no) VALUES (8)");
                // The inner commit does not commit on its own; both rows depend on the outer
                // transaction.
                inner.commit();
            }
        } // no commit: both rows go
        // The outer transaction ended without commit, so neither row was kept.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM Kira_Aksesuar").toInt(), 0);

        {
            Transaction t(*m_conn);
            m_conn->execute("INSERT INTO Kira_Aksesuar (Islem_no) VALUES (7)");
            t.commit();
        }
        QCOMPARE(m_db->scalar("SELECT count(*) FROM Kira_Aksesuar").toInt(), 1);

        // An inner step that failed spoils the whole action even if the outer commits.
        Transaction outer(*m_conn);
        {
            Transaction inner(*m_conn);
            m_conn->execute("INSERT INTO Kira_Aksesuar (Islem_no) VALUES (9)");
        }
        QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
        // Only the row committed earlier remains.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM Kira_Aksesuar").toInt(), 1);
    }

    // On a server a transaction's BEGIN travels with its first statement: one request less per
    // store, and still a transaction (another connection sees nothing until the commit, a rollback
    // undoes it, a failed first statement leaves the connection usable).
    void aTransactionsFirstStatementCarriesItsBegin()
    {
        const QString count = QStringLiteral("SELECT count(*) FROM Kira_Aksesuar");
        auto insert = [this](int number) {
            Statement st(*m_conn, QStringLiteral("INSERT INTO Kira_Aksesuar (Islem_no) VALUES (?)"));
            st.bindInt(1, number);
            st.run();
        };
        // Counts the requests sent to the server while the action runs, as the difference between
        // the connection's round-trip counter before and after.
        auto requestsOf = [this](const std::function<void()>& action) {
            const qint64 before = m_conn->roundTrips();
            action();
            return m_conn->roundTrips() - before;
        };
        const qint64 two = onServer() ? 2 : 0; // SQLite sends nothing anywhere

        // Expected 2 on the server: the insert carrying its BEGIN, then the rollback when t goes
        // out of scope without a commit.
        QCOMPARE(requestsOf([&] {
                     Transaction t(*m_conn);
                     insert(7);
                     QCOMPARE(m_db->scalar(count).toInt(), 0); // not yet seen by another connection
                 }),
                 two); // the insert with its BEGIN, the rollback
        QCOMPARE(m_db->scalar(count).toInt(), 0);

        // Expected 3 on the server: the first insert with its BEGIN, the second insert, and the
        // commit.
        QCOMPARE(requestsOf([&] {
                     Transaction t(*m_conn);
                     insert(7);
                     insert(8);
                     t.commit();
                 }),
                 onServer() ? 3 : 0);
        QCOMPARE(m_db->scalar(count).toInt(), 2);

        QCOMPARE(requestsOf([&] {
                     Transaction t(*m_conn);
                     t.commit();
                 }),
                 0); // nothing to begin or commit

        {
            // A transaction whose first statement fails: the error must keep the SQL that failed
            // and the engine's message.
            Transaction t(*m_conn);
            const DbError e = [&] {
                try {
                    Statement st(*m_conn, QStringLiteral("INSERT INTO Kira_Aksesuar (Nothing_Here) VALUES (1)"));
                    st.run();
                } catch (const DbError& error) {
                    return error;
                }
                return DbError(QStringLiteral("nothing was thrown"));
            }();
            QVERIFY2(e.sql().contains(QStringLiteral("Nothing_Here")), qPrintable(e.message()));
            // The server reports unquoted names in lower case, so the engine message is searched
            // without regard to case.
            QVERIFY2(e.engineMessage().contains(QStringLiteral("nothing_here"), Qt::CaseInsensitive),
                     qPrintable(e.engineMessage()));
        }
        // The connection still works after that failure: a new transaction again costs two
        // requests, the insert with BEGIN and the commit.
        QCOMPARE(requestsOf([&] {
                     Transaction t(*m_conn);
                     insert(9);
                     t.commit();
                 }),
                 two);
        // Three rows: the two committed above plus this one.
        QCOMPARE(m_db->scalar(count).toInt(), 3);
    }

    // Queued statements (an import's rows) go to a server in one request per batch and run in
    // order; a refused one is named by its place in the batch, and what follows it does not run.
    // On SQLite each runs at once and a refusal is thrown at once.
    void queuedStatementsRunInOrderAndARefusalSaysWhichOne()
    {
        const QString count = QStringLiteral("SELECT count(*) FROM Kira_Aksesuar");
        // Binds and queues each row, and resets the statement between rows; a row refused at queue
        // time records its index before the exception is rethrown, and flushQueued reports the
        // index of a row refused within the batch.
        auto queueRows = [this](const QList<int>& keys, int* failedAt) {
            Statement st(*m_conn, QStringLiteral("INSERT INTO Kira_Aksesuar (Kayit_no, Islem_no, Aksesuar_Adi) VALUES (?, 7, ?)"));
            for (int i = 0; i < keys.size(); ++i) {
                st.bindInt(1, keys[i]);
                st.bindText(2, QStringLiteral("Kriko %1").arg(i));
                try {
                    st.queue();
                } catch (const DbError&) {
                    *failedAt = i;
                    throw;
                }
                st.reset();
            }
            m_conn->flushQueued(failedAt);
        };
        {
            Transaction t(*m_conn);
            const qint64 before = m_conn->roundTrips();
            int failedAt = -1;
            queueRows({101, 102, 103, 104, 105}, &failedAt);
            QCOMPARE(failedAt, -1);
            QCOMPARE(m_conn->roundTrips() - before, onServer() ? 1 : 0); // BEGIN and five rows
            // Inside the same transaction a plain read sees the flushed rows, in the order the
            // keys give.
            Statement read(*m_conn, QStringLiteral("SELECT Aksesuar_Adi FROM Kira_Aksesuar ORDER BY Kayit_no"));
            QStringList names;
            while (read.step())
                names << read.text(0);
            QCOMPARE(names, QStringList({"Kriko 0", "Kriko 1", "Kriko 2", "Kriko 3", "Kriko 4"}));
            t.commit();
        }
        QCOMPARE(m_db->scalar(count).toInt(), 5);
        {
            Transaction t(*m_conn);
            int failedAt = -1;
            try {
                queueRows({201, 202, 102, 204}, &failedAt); // 102 is taken
                QFAIL("a taken key went in");
            } catch (const DbError& e) {
                // Key 102 is third in the list, so the refusal is reported at index 2.
                QCOMPARE(failedAt, 2);
                QVERIFY2(e.sql().contains(QStringLiteral("INSERT INTO Kira_Aksesuar")), qPrintable(e.sql()));
            }
            // After a refused batch nothing is left queued on the connection.
            QCOMPARE(m_conn->queuedCount(), 0);
        } // rolled back
        // The transaction ended without commit, so the count is still 5.
        QCOMPARE(m_db->scalar(count).toInt(), 5);
        // The connection is itself again: a plain statement runs.
        Statement again(*m_conn, count);
        QVERIFY(again.step());
        QCOMPARE(again.integer(0), 5);
    }

    // A server connection lost with rows queued: the flush says so; nothing is taken as stored.
    void queuedRowsOnALostConnectionAreNeverTakenAsStored()
    {
        if (!onServer())
            QSKIP("a lost server connection; SQLite runs each queued statement at once");
        // This connection's server process number is read so that another session can end it
        // below.
        Statement pid(*m_conn, QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(pid.step());
        const qint64 backend = pid.integer(0);
        // The read statement is replaced with an empty one, which releases it before the
        // transaction starts.
        pid = Statement();
        Transaction t(*m_conn);
        Statement st(*m_conn, QStringLiteral("INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi) VALUES (7, ?)"));
        st.bindText(1, QStringLiteral("Kriko"));
        // The first row is queued but not yet sent; the connection is ended while it is waiting.
        st.queue();
        st.reset();
        // Another session of the same role ends this one, as a server restart or a cut line would.
        Connection other;
        other.setDatabasePath(m_db->path());
        // The other connection ends this connection's session on the server; a nonzero answer
        // means it was ended.
        Statement end(other, QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer))"));
        end.bindInt(1, backend);
        QVERIFY(end.step());
        QVERIFY(end.integer(0) != 0);
        bool thrown = false;
        try {
            // Queuing a second row and flushing must fail with a DbError; any other exception
            // fails the test with its text.
            st.queue();
            m_conn->flushQueued();
        } catch (const DbError&) {
            thrown = true;
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY2(thrown, "the queued rows were taken as stored on a lost connection");
        // The failed flush leaves nothing queued, and the table has no row, so nothing was stored.
        QCOMPARE(m_conn->queuedCount(), 0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Kira_Aksesuar")).toInt(), 0);
    }

    void topIsRewrittenAndNothingElse_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("engine");
        // "Top N" after SELECT or SELECT DISTINCT is removed and "LIMIT N" is added at the end,
        // line breaks kept; "Top" inside a string or in a name such as Topla is left alone.
        QTest::newRow("top 1") << "Select Top 1 * From Sozlesme Where Kimlik=0" << "Select * From Sozlesme Where Kimlik=0 LIMIT 1";
        QTest::newRow("lines") << "Select Top 1 * From Sozlesme\nWhere Ad='x'\nOrder by Kimlik Desc"
                               << "Select * From Sozlesme\nWhere Ad='x'\nOrder by Kimlik Desc LIMIT 1";
        QTest::newRow("case and distinct") << "SELECT DISTINCT TOP 25 Ad FROM Sozlesme" << "SELECT DISTINCT Ad FROM Sozlesme LIMIT 25";
        QTest::newRow("no top") << "Select * From Sozlesme Where Ad='Top 1'" << "Select * From Sozlesme Where Ad='Top 1'";
        QTest::newRow("column named top") << "Select Topla From T" << "Select Topla From T";
    }
    void topIsRewrittenAndNothingElse()
    {
        QFETCH(QString, jet);
        QFETCH(QString, engine);
        QCOMPARE(SqlDialect::toEngine(jet), engine);
    }

    // The server numbers its parameters: ours are translated where they stand as parameters.
    void parametersBecomeTheServersNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("question marks") << "SELECT ?, ?"
                                        << "SELECT $1, $2" << QStringList {"", ""};
        // Numbered marks keep their numbers, and the names list is ordered by number, not by where
        // the marks stand in the text.
        QTest::newRow("numbered") << "SELECT ?2, ?1"
                                  << "SELECT $2, $1" << QStringList {"?1", "?2"};
        // A name used twice becomes the same server number and is listed once.
        QTest::newRow("a name used twice") << "SELECT :p WHERE :p <> ''"
                                           << "SELECT $1 WHERE $1 <> ''" << QStringList {":p"};
        QTest::newRow("each mark") << "SELECT :Ad, @Soyad, $Plaka"
                                   << "SELECT $1, $2, $3" << QStringList {":Ad", "@Soyad", "$Plaka"};
        QTest::newRow("a Turkish name") << "SELECT :Şoför_Adı"
                                        << "SELECT $1" << QStringList {":Şoför_Adı"};
        // Marks inside single-quoted strings and double-quoted names are not parameters; only the
        // last ? becomes $1, and a bare ? is listed as an empty name.
        QTest::newRow("inside quotes") << "SELECT ':Ad ?', \"x?\" FROM t WHERE a = ?"
                                       << "SELECT ':Ad ?', \"x?\" FROM t WHERE a = $1" << QStringList {""};
        QTest::newRow("a doubled quote") << "SELECT 'O''Neil :x', :y"
                                         << "SELECT 'O''Neil :x', $1" << QStringList {":y"};
        QTest::newRow("comments") << "SELECT 1 -- :x ?\n, :y /* ? */"
                                  << "SELECT 1 -- :x ?\n, $1 /* ? */" << QStringList {":y"};
        // The :: of a cast is not a parameter mark; only :v is.
        QTest::newRow("a cast") << "SELECT :v::text"
                                << "SELECT $1::text" << QStringList {":v"};
        // Neither the time in quotes nor the 10:y after a digit is taken as a parameter, so no
        // names are listed.
        QTest::newRow("a time of day") << "SELECT '10:30' WHERE x=10:y"
                                       << "SELECT '10:30' WHERE x=10:y" << QStringList {};
        // Only the first statement is kept, with its parameters numbered.
        QTest::newRow("the first statement only") << "SELECT :a; DELETE FROM t"
                                                  << "SELECT $1" << QStringList {":a"};
    }
    void parametersBecomeTheServersNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, server);
        QFETCH(QStringList, names);
        QStringList got;
        QCOMPARE(SqlDialect::toPositional(sql, &got), server);
        QCOMPARE(got, names);
    }

    void statementsAreSplitWhereTheyEnd_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("statements");
        // Each statement keeps its closing ;, and a ; inside quotes, comments or $-quoted function
        // text does not split; empty statements and text holding only a comment are dropped.
        QTest::newRow("two") << "SELECT 1; SELECT 2" << QStringList {"SELECT 1;", "SELECT 2"};
        QTest::newRow("a ; in a text") << "INSERT INTO t VALUES ('a;b'); SELECT 2"
                                       << QStringList {"INSERT INTO t VALUES ('a;b');", "SELECT 2"};
        QTest::newRow("a ; in a comment") << "-- one; two\nSELECT 1" << QStringList {"-- one; two\nSELECT 1"};
        QTest::newRow("a function's text")
            << "CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN x; END$$; SELECT 1"
            << QStringList {"CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN x; END$$;", "SELECT 1"};
        QTest::newRow("a tagged function text") << "DO $b$ BEGIN x; END $b$" << QStringList {"DO $b$ BEGIN x; END $b$"};
        QTest::newRow("nothing") << ";; -- only a comment\n" << QStringList {};
    }
    void statementsAreSplitWhereTheyEnd()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, statements);
        QCOMPARE(SqlDialect::splitStatements(sql), statements);
    }

    // Our layout's kinds as the server names them; the stored form of dates stays the text.
    void theServersLayoutTypes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("server");
        QTest::newRow("auto-number") << "Kimlik INTEGER PRIMARY KEY AUTOINCREMENT"
                                     << "Kimlik INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
        QTest::newRow("text") << "Ad VARCHAR(255) COLLATE NOCASE"
                              << "Ad VARCHAR(255) COLLATE NOCASE";
        QTest::newRow("date") << "Dogum_Tar DATE"
                              << "Dogum_Tar motavek_date";
        QTest::newRow("a name ending in Date") << "Ehliyet_Exp_Date DATE"
                                               << "Ehliyet_Exp_Date motavek_date";
        QTest::newRow("time") << "Cikis_Saati TIME"
                              << "Cikis_Saati motavek_time";
        QTest::newRow("double") << "Gunluk DOUBLE"
                                << "Gunluk DOUBLE PRECISION";
        QTest::newRow("blob") << "Logo BLOB"
                              << "Logo BYTEA";
        QTest::newRow("memo") << "Sozlesme_Maddeleri TEXT"
                              << "Sozlesme_Maddeleri TEXT";
    }
    void theServersLayoutTypes()
    {
        QFETCH(QString, column);
        QFETCH(QString, server);
        // For SQLite the CREATE TABLE statement comes back unchanged, as the only statement.
        QCOMPARE(SqlDialect::schemaStatement(QStringLiteral("CREATE TABLE T (\n  %1\n)").arg(column), Engine::SQLite),
                 QStringList {QStringLiteral("CREATE TABLE T (\n  %1\n)").arg(column)});
        const QStringList out =
            SqlDialect::schemaStatement(QStringLiteral("CREATE TABLE T (\n  %1\n)").arg(column), Engine::PostgreSQL);
        // For the server the translated CREATE TABLE is first, and the list also holds a comment
        // on each column carrying the column's name as written, e.g. "COMMENT ON COLUMN
        // T.Dogum_Tar IS 'Dogum_Tar'".
        QCOMPARE(out.value(0), QStringLiteral("CREATE TABLE T (\n  %1\n)").arg(server));
        // The column name is the first word of the column's definition.
        const QString name = column.section(u' ', 0, 0);
        QVERIFY2(out.contains(QStringLiteral("COMMENT ON COLUMN T.%1 IS '%1'").arg(name)), qPrintable(out.join(u'\n')));
    }

    void accessDdlOnTheServer_data()
    {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("comment"); // what the start-up's upgrade writes after it, if anything
        QTest::newRow("a text column") << "ALTER TABLE Sozlesme ADD Ulke NvarChar(50)"
                                       << "ALTER TABLE Sozlesme ADD COLUMN Ulke VARCHAR(50) COLLATE NOCASE"
                                       << "COMMENT ON COLUMN Sozlesme.Ulke IS 'Ulke'";
        QTest::newRow("a picture") << "ALTER TABLE Firma_Bilgisi ADD Logo IMAGE"
                                   << "ALTER TABLE Firma_Bilgisi ADD COLUMN Logo BYTEA"
                                   << "COMMENT ON COLUMN Firma_Bilgisi.Logo IS 'Logo'";
        QTest::newRow("money") << "ALTER TABLE Sozlesme ADD Vergi MONEY"
                               << "ALTER TABLE Sozlesme ADD COLUMN Vergi DOUBLE PRECISION"
                               << "COMMENT ON COLUMN Sozlesme.Vergi IS 'Vergi'";
        QTest::newRow("a date and time") << "ALTER TABLE Sozlesme ADD Tarih DATETIME"
                                         << "ALTER TABLE Sozlesme ADD COLUMN Tarih motavek_date"
                                         << "COMMENT ON COLUMN Sozlesme.Tarih IS 'Tarih'";
        QTest::newRow("a table with its key")
            << "CREATE TABLE X (Kimlik Integer IDENTITY (1,1) NOT NULL PRIMARY KEY, Ad NvarChar(20))"
            << "CREATE TABLE X (Kimlik INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Ad VARCHAR(20) COLLATE "
               "NOCASE)"
            << "";
    }
    void accessDdlOnTheServer()
    {
        QFETCH(QString, ddl);
        QFETCH(QString, server);
        QFETCH(QString, comment);
        QCOMPARE(SqlDialect::translateDdl(ddl, Engine::PostgreSQL), server);
        // For a column added to an existing table the upgrade follows the translated statement
        // with the column's comment; the CREATE TABLE row expects the translated statement alone.
        const QStringList upgrade = comment.isEmpty() ? QStringList{server} : QStringList{server, comment};
        QCOMPARE(SqlDialect::upgradeStatements(ddl, Engine::PostgreSQL), upgrade);
        // On SQLite the upgrade is just translateDdl called without an engine argument.
        QCOMPARE(SqlDialect::upgradeStatements(ddl, Engine::SQLite), QStringList{SqlDialect::translateDdl(ddl)});
    }

    void equalityAndLikeIgnoreCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("matches");
        QTest::newRow("= ascii") << "34AB12" << "=" << "34ab12" << true;
        QTest::newRow("= differs") << "34AB12" << "=" << "34AB13" << false;
        QTest::newRow("like prefix ascii") << "Mehmet" << "like" << "meh%" << true;
        QTest::newRow("like Ş/ş") << "ŞAHİN" << "like" << "şah%" << true;
        QTest::newRow("like İ/i") << "İSTANBUL" << "like" << "ist%" << true;
        QTest::newRow("like I/ı") << "IŞIK" << "like" << "ışık" << true;
        QTest::newRow("like Ğ Ü Ö Ç") << "ĞÜÖÇ" << "like" << "ğüöç" << true;
        QTest::newRow("like underscore wildcard") << "Ali" << "like" << "A_i" << true;
        QTest::newRow("like no match") << "Ayşe" << "like" << "ays%" << false;
        QTest::newRow("like apostrophe") << "O'NEIL" << "like" << "o'n%" << true;
    }
    void equalityAndLikeIgnoreCase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, condition);
        QFETCH(QString, value);
        QFETCH(bool, matches);
        Query ins(*m_conn, "ins");
        ins.setSql("INSERT INTO Sozlesme (Ad) VALUES (:v)");
        // The stored value goes in through a parameter, so quotes such as the one in O'NEIL need
        // no escaping.
        ins.setParam("v", stored);
        ins.execSql();
        Query q(*m_conn, "q");
        // The condition becomes part of the SQL text, while the searched value is bound as a
        // parameter.
        q.setSql(QStringLiteral("Select Ad From Sozlesme Where Ad %1 :v").arg(condition));
        q.setParam("v", value);
        q.open();
        // Exactly one row is stored per test, so the count is 1 for a match and 0 otherwise.
        QCOMPARE(q.recordCount(), matches ? 1 : 0);
    }

    void turkishOrder()
    {
        m_db->exec("INSERT INTO Sozlesme (Ad) VALUES ('Zeki'),('Çetin'),('cem'),('Ömer'),('Osman'),('ılgaz'),('İlker'),('Şule'),('Sena')");
        Query q(*m_conn, "q");
        q.setSql("Select Ad From Sozlesme Order by Ad COLLATE TURKCE");
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.fieldByName("Ad").asString();
        // Turkish order puts c before ç, ı before İ and i, o before ö, s before ş, and compares
        // without regard to case.
        QCOMPARE(names, (QStringList{"cem", "Çetin", "ılgaz", "İlker", "Osman", "Ömer", "Sena", "Şule", "Zeki"}));

        // Lists sorted in memory (the grid's groups) come in the same order as the collation's,
        // spellings of one name, other scripts and characters beyond the first plane included.
        // The server's ICU collation agrees on Turkish text, digits, spaces, dashes and ties of
        // case; letters outside the Turkish alphabet and symbols it orders its own way.
        if (onServer())
            m_db->exec(QStringLiteral("INSERT INTO Sozlesme (Ad) VALUES ('ILGAZ'),('Ilgaz'),('ilgaz'),('İLKER'),"
                                      "('123'),('12 3'),('a-b'),('ab'),('Ab'),('AB'),('Ça'),('ça'),('')"));
        else
            m_db->exec(QStringLiteral(
                           "INSERT INTO Sozlesme (Ad) VALUES ('ILGAZ'),('Ilgaz'),('ilgaz'),('İLKER'),('Émile'),('Zoë'),"
                           "('123'),('12 3'),('a-b'),('ab'),('Ab'),('AB'),('Ça'),('ça'),('Straße'),('Ωmega'),"
                           "('%1x'),('%2y'),('')")
                           .arg(QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U0001F600")));
        q.close();
        q.open();
        names.clear();
        for (q.first(); !q.eof(); q.next())
            names << q.fieldByName("Ad").asString();
        // Reversing first means any pair compareTurkish called equal would come out swapped
        // against the query's order and fail the comparison, so the in-memory order must match the
        // query's for every name here.
        QStringList sorted = names;
        std::reverse(sorted.begin(), sorted.end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString& a, const QString& b) { return db::SqlDialect::compareTurkish(a, b) < 0; });
        QCOMPARE(sorted, names);
        // The byte-level comparison of the UTF-8 forms must give the same result as the QString
        // comparison for every ordered pair, each name against itself included.
        for (const QString& a : std::as_const(names)) {
            for (const QString& b : std::as_const(names)) {
                const QByteArray x = a.toUtf8(), y = b.toUtf8();
                QCOMPARE(db::SqlDialect::compareTurkishUtf8(x.constData(), int(x.size()), y.constData(), int(y.size())),
                         db::SqlDialect::compareTurkish(a, b));
            }
        }
    }

    void openNeverCreatesTheFile()
    {
        if (onServer()) {
            // A database the server does not have is refused, and made by nobody.
            QUrl missing(m_db->path());
            // Only the database name in the URL is changed, so the server is reachable but does
            // not have this database.
            missing.setPath(QStringLiteral("/motavek_never_made"));
            Connection c;
            c.setDatabasePath(missing.toString());
            try {
                c.open();
                QFAIL("a database the server does not have opened");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains("motavek_never_made"), qPrintable(e.message()));
            }
            QVERIFY(!c.isOpen());
            // Read-only: opens, says so, refuses every store.
            c.setDatabasePath(m_db->path());
            // A forced read-only open succeeds and reports read-only; the store below is refused
            // with the row still in Insert.
            c.setForceReadOnly(true);
            c.open();
            QVERIFY(c.isReadOnly());
            Query q(c, "ADOQuerySozlesme");
            q.setUpdateTable("Sozlesme", "Kimlik");
            q.setSql("Select * From Sozlesme Where Kimlik=0");
            q.open();
            q.append();
            q.fieldByName("Ad").setAsString("Ali");
            try {
                q.post();
                QFAIL("a store into a read-only database was reported as done");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains("read-only"), qPrintable(e.message()));
            }
            QCOMPARE(q.state(), Query::State::Insert);
            return;
        }
        const QString missing = m_db->folder() + "/missing/OtoFilo_Sozlesme.mdb";
        Connection c;
        // Opening a file that does not exist throws, and the file is not created.
        c.setDatabasePath(m_db->folder() + "/none.mdb");
        QVERIFY_THROWS_EXCEPTION(DbError, c.open());
        QVERIFY(!QFile::exists(m_db->folder() + "/none.mdb"));

        QFile junk(m_db->folder() + "/junk.mdb");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' is a file that exists but is not a database, so the open must fail
        // with "not a database".
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        c.setDatabasePath(junk.fileName());
        try {
            c.open();
            QFAIL("a file that is no database opened");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("not a database"), qPrintable(e.message()));
        }
        QVERIFY(!c.isOpen());

        // A file that may be read but not written opens, says so, and refuses every store.
        c.setDatabasePath(m_db->path());
        c.setForceReadOnly(true);
        c.open();
        QVERIFY(c.isReadOnly());
        Query q(c, "ADOQuerySozlesme");
        q.setUpdateTable("Sozlesme", "Kimlik");
        q.setSql("Select * From Sozlesme Where Kimlik=0");
        q.open();
        q.append();
        q.fieldByName("Ad").setAsString("Ali");
        try {
            q.post();
            QFAIL("a store into a read-only file was reported as done");
        } catch (const DbError& e) {
            // The file engine words the refusal "readonly", while the server branch above checks
            // for "read-only".
            QVERIFY2(e.message().contains("readonly"), qPrintable(e.message()));
        }
        QCOMPARE(q.state(), Query::State::Insert);
    }

    void aSecondCopyWaitsInsteadOfFailing()
    {
        // Another program copy holds a write transaction for a moment; our store waits for it.
        std::atomic<bool> holding{false};
        // A second thread with its own connection inserts inside a transaction, raises holding,
        // and keeps the transaction open for about 400 ms before committing.
        std::thread other([&] {
            Connection c2;
            c2.setDatabasePath(m_db->path());
            c2.open();
            Transaction t(c2);
            c2.execute("INSERT INTO Sozlesme (Ad) VALUES ('other desk')");
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            t.commit();
        });
        // The wait ensures the other transaction really holds its write before this desk stores.
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Query& q = contracts();
        load(q, 0);
        q.append();
        q.fieldByName("Ad").setAsString("this desk");
        q.post(); // no "database is locked"
        other.join();
        // Both the other thread's row and this desk's row are stored.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM Sozlesme").toInt(), 2);
    }

    void aDataLinkWritesPendingTextBeforeTheStore()
    {
        // A link whose updateRecord writes its pending text into Ad and then clears it; post calls
        // it before storing, so typing not yet handed to the field is still stored.
        struct PendingBox : DataLink {
            Query* q;
            QString pending;
            void updateRecord() override
            {
                if (!pending.isEmpty())
                    q->fieldByName("Ad").setAsString(pending);
                pending.clear();
            }
        };
        Query& q = contracts();
        DataSource ds(&q, "DSSozlesme");
        PendingBox box;
        box.q = &q;
        ds.addLink(&box);
        load(q, 0);
        q.append();
        box.pending = QStringLiteral("Fatma");
        q.post();
        QCOMPARE(m_db->scalar("SELECT Ad FROM Sozlesme").toString(), QStringLiteral("Fatma"));
        // The link is removed from the data source before the box goes out of scope.
        ds.removeLink(&box);
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
