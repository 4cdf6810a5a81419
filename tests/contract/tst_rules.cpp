// The record rules of a contract on its data sets, without the window: a new contract's
// defaults, the refused stores, the day count at a store, the accessories that follow a
// contract, and the vehicle clash.
#include "support/TestSupport.h"

#include "contract/ContractQuery.h"
#include "contract/History.h"
#include "contract/RecordRules.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DbError.h"
#include "db/Plate.h"
#include "db/SqlDialect.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "i18n/MessageTexts.h"
#include "i18n/Translator.h"

#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// The test database, made before the data sets that open it.
struct DatabaseOf {
    // The test database is built from the options in the member initializer, before this body
    // runs. The company row is then set to a tax rate of 20 and TL, and only after that is the
    // case's own SQL run, so seeded contracts land in a database whose company row is already in
    // place.
    DatabaseOf(const data::NewDatabaseOptions& options, const QString& setupSql) : db(options)
    {
        // With options.companyRow false there is no row for this UPDATE to change, so the database
        // keeps no tax rate and no currency; the "no company row" case expects 0 and an empty
        // currency from exactly this.
        db.exec("UPDATE Firma_Bilgisi SET Vergi_Orani=20, Para_Birimi='TL'");
        // An empty string means no seed rows. The data rows often pass several statements joined
        // by semicolons in one string, as otherContract's output is built to be concatenated.
        if (!setupSql.isEmpty())
            db.exec(setupSql);
    }
    testing::TestDatabase db;
};

// One desk's connection to a database and its contract's data sets, set up as the window sets
// them up, with the rules wired to their events.
struct DeskOn {
    // Members are built in declaration order before this body, so every query below already holds
    // a reference to conn, but none of them is opened until the connection has a path and is open.
    explicit DeskOn(const QString& path)
    {
        // The path must be set before open; each desk made on the same path, as in the two-desk
        // test, gets its own connection to one shared file.
        conn.setDatabasePath(path);
        conn.open();
        // The lambda captures this local translator by reference, so it is only valid while
        // refresh runs; refusedStores later compares texts.byKey against Language_Tbl long after
        // the translator is gone.
        i18n::Translator translator(language);
        texts.refresh([&](const QString& key) { return translator.Ceviri_Bul(key); });
        // Every column of the company table; a new contract takes its tax rate and currency from
        // this open query, and noCompanyQueryOpen closes it to check a contract still starts
        // untaxed.
        company.setSql("Select * From Firma_Bilgisi");
        company.open();
        // The four contract data sets, the data source and the rules' event handlers are wired
        // together here, before the contract query is opened below, in the same order the window
        // uses.
        contract::setUpContractQuery({q, history, accessories, lastAccessories}, source, rules.events());
        // The tests expect this open to show no contract, even when contracts are already stored:
        // nothingShownWantsTodayAndTomorrow asserts the query is empty on a freshly seeded desk.
        q.open();
    }

    // A contract with the three required columns, stored through the data set.
    qint64 store(const QString& ad, const QString& plate = QStringLiteral("48 AB 100"))
    {
        // Posting runs the wired rules: the refusal check first, then the accessory list for a
        // contract stored for the first time.
        q.append();
        q.fieldByName("Ad").setAsString(ad);
        q.fieldByName("Surucu_Ad_Soyad").setAsString(ad + " Sürücü");
        // Every contract stored through this helper shares the default plate unless told
        // otherwise, so a second store inherits the first contract's accessories;
        // accessoriesFollowTheContract depends on that.
        q.fieldByName("Arac_Plaka").setAsString(plate);
        q.post();
        // Read after post because the stored row is reloaded; aCompleteContractIsStored checks
        // this number is the one the database gave.
        return q.fieldByName("Kimlik").asInteger();
    }
    // Walks the accessory data set from its first row to eof, so afterwards the cursor sits past
    // the end; any recNo check must come before a call, as in accessoriesGivenAtFirstStore.
    QStringList shownAccessories()
    {
        QStringList out;
        for (accessories.first(); !accessories.eof(); accessories.next())
            out << accessories.fieldByName("Aksesuar_Adi").asString();
        return out;
    }

    // Declared first so that every query and the rules below can be built with a reference to it.
    db::Connection conn;
    db::Query q{conn, "ADOQuerySozlesme"};
    db::Query history{conn, "ADOQueryGecmis"};
    db::Query accessories{conn, "ADOQueryAksesuarlar"};
    db::Query lastAccessories{conn, "ADOQuerySon_Aksesuar"};
    db::Query company{conn, "ADOQueryFirma_"};
    db::Query language{conn, "ADOQueryLanguage"};
    // The source points at q, which is declared before it, so the pointer refers to a built
    // object.
    db::DataSource source{&q, "DSSozlesme"};
    i18n::MessageTexts texts;
    // A fixed clock for every desk: new contracts go out at 1 May 09:30 and come back at 2 May
    // 09:30, and a clash check with no contract shown covers 1 and 2 May.
    QDateTime now{QDate(2026, 5, 1), QTime(9, 30, 0)};
    // Declared last, so every data set, the company query and the texts it refers to already
    // exist. The lambda reads now at each call, not at construction, so a later change to now is
    // seen by the next rule.
    contract::RecordRules rules{{q, history, accessories, lastAccessories}, company, texts, [this] { return now; }};
};

// The first desk on a fresh database. The company row has a tax rate of 20 and TL.
struct Desk : DatabaseOf, DeskOn {
    // Base classes are built in declaration order, DatabaseOf before DeskOn, so db.path() already
    // names a seeded file when DeskOn opens its connection.
    explicit Desk(const data::NewDatabaseOptions& options = {}, const QString& setupSql = QString())
        : DatabaseOf(options, setupSql), DeskOn(db.path())
    {
    }

    // The table name is pasted into the SQL, so only fixed table names are passed.
    int count(const QString& table) const { return db.scalar("SELECT count(*) FROM " + table).toInt(); }
    // Each row becomes "name|Oncesi|Sonrasi", for example "Kriko|True|False", in Kayit_no order,
    // so comparing with an expected list also checks the order of the rows.
    QStringList storedAccessories(qint64 contract) const
    {
        QStringList out;
        for (const auto& r : db.rows(QStringLiteral("SELECT Aksesuar_Adi, Oncesi, Sonrasi FROM Kira_Aksesuar"
                                                    " WHERE Islem_no=%1 ORDER BY Kayit_no")
                                         .arg(contract)))
            out << r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString();
        return out;
    }
};

// Five mode columns, then five description columns; newContractDefaults reads them in this order
// and compares with its extras list.
const QStringList kExtras{"Ek1_Gun_Sec", "Ek2_Gun_Sec", "Ek3_Gun_Sec", "Ek4_Gun_Sec", "Ek5_Gun_Sec",
                          "Ek1_Aciklama", "Ek2_Aciklama", "Ek3_Aciklama", "Ek4_Aciklama", "Ek5_Aciklama"};

// One stored contract of the clash table: number, plate, state, out and back ("YYYY-MM-DD" with
// an optional " HH:MM:SS"; the time is stored in its own column, none when absent).
QString otherContract(int kimlik, const QString& plate, const QString& state, const QString& out, const QString& back)
{
    // Takes the first ten characters, the date: "2026-05-01 10:00:00" gives '2026-05-01'.
    const auto day = [](const QString& at) { return "'" + at.left(10) + "'"; };
    // The time starts after the space at index 10: "2026-05-01 10:00:00" gives '10:00:00', and a
    // bare date gives NULL, a contract with no time of day.
    const auto time = [](const QString& at) { return at.size() > 10 ? "'" + at.mid(11) + "'" : QStringLiteral("NULL"); };
    // The first arg fills both %1 places, the number and the driver's name, so contract 7's driver
    // is "Sürücü 7" as aClashSaysWhoAndWhen expects; the remaining six placeholders are filled in
    // one pass. The trailing semicolon lets several calls be concatenated into one setup string.
    return QStringLiteral("INSERT INTO Sozlesme (Kimlik, Ad, Surucu_Ad_Soyad, Arac_Plaka, Dondu, Cikis_Tarihi,"
                          " Cikis_Saati, Donus_Tarihi, Donus_Saati) VALUES (%1, 'Diğer', 'Sürücü %1', '%2', '%3', %4, %5, %6, %7);")
        .arg(kimlik)
        .arg(plate, state, day(out), time(out), day(back), time(back));
}

// Sets a contract's date and time columns from "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS".
void setAt(db::Query& q, const char* dateField, const char* timeField, const QString& at)
{
    // An empty text leaves the contract with neither date nor time, the "no return date" case of
    // the clash check.
    if (at.isEmpty()) {
        q.fieldByName(dateField).clear();
        q.fieldByName(timeField).clear();
        return;
    }
    // The date alone goes into the date column; the time of day is kept in its own column.
    q.fieldByName(dateField).setAsDate(QDate::fromString(at.left(10), Qt::ISODate));
    // A bare date clears the time column rather than leaving the new contract's default 09:30
    // there; otherwise "a day without a time is the whole day" would be checked against a time
    // that was never meant.
    if (at.size() > 10)
        q.fieldByName(timeField).setAsTime(QTime::fromString(at.mid(11), Qt::ISODate));
    else
        q.fieldByName(timeField).clear();
}

} // namespace

class TestRecordRules : public QObject {
    Q_OBJECT

private slots:
    // Every test in this class runs with Turkish as the default QLocale, the setting under which
    // the plate and text cases are expected to pass.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // Each row builds a fresh database and appends one contract, then reads its state, dates, tax,
    // currency and the ten extras columns.
    void newContractDefaults_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("companyRow");
        QTest::addColumn<QString>("setupSql");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("extras"); // in the order of kExtras

        // The standard extras: three charged per day, two charged once, and a fifth without a
        // description.
        const QStringList turkish{"Günlük", "Günlük", "Günlük", "Sabit", "Sabit",
                                  "Sigorta", "Özel Şoför", "Bebek Koltuğu", "Benzin Bedeli", ""};
        QTest::newRow("first contract") << false << true << QString() << 20.0 << "TL" << "Kirada" << turkish;
        // The company row is absent, so tax and currency come out as 0 and empty, while the state
        // and extras keep their defaults.
        QTest::newRow("no company row") << false << false << QString() << 0.0 << "" << "Kirada" << turkish;
        QTest::newRow("english database")
            << true << true << QString() << 20.0 << "TL" << "On rent"
            << QStringList{"Per day", "Per day", "Per day", "Once", "Once",
                           "Insurance", "Chauffeur", "Baby seat", "Fuel charge", ""};
        // The latest contract's extras are copied, also where the office left one empty.
        QTest::newRow("after a contract")
            << false << true
            << "INSERT INTO Sozlesme (Kimlik, Ad, Ek1_Gun_Sec, Ek2_Gun_Sec, Ek3_Gun_Sec, Ek4_Gun_Sec, Ek5_Gun_Sec,"
               " Ek1_Aciklama, Ek2_Aciklama, Ek3_Aciklama, Ek4_Aciklama, Ek5_Aciklama, Vergi_Oran, Para_Birimi) VALUES"
               " (1, 'Eski', 'Sabit', 'Günlük', 'Sabit', 'Günlük', 'Günlük', 'Kasko', 'Navigasyon', '', 'Temizlik',"
               " 'Köprü', 8, 'EUR'),"
               " (2, 'Son', 'Günlük', 'Sabit', 'Günlük', 'Sabit', 'Sabit', 'Mini hasar', 'Wi-Fi', 'Kış lastiği', 'Vale',"
               " 'Otoyol', 8, 'EUR')"
            << 20.0 << "TL" << "Kirada"
            << QStringList{"Günlük", "Sabit", "Günlük", "Sabit", "Sabit",
                           "Mini hasar", "Wi-Fi", "Kış lastiği", "Vale", "Otoyol"};
        // A contract without a first mode is taken for one written before the extras existed.
        QTest::newRow("after a contract without modes")
            << false << true << "INSERT INTO Sozlesme (Kimlik, Ad, Ek1_Aciklama) VALUES (1, 'Eski', 'Kasko')"
            << 20.0 << "TL" << "Kirada" << turkish;
    }
    // Only append is called; the defaults must appear while the record is in Insert, without any
    // post.
    void newContractDefaults()
    {
        QFETCH(bool, english);
        QFETCH(bool, companyRow);
        QFETCH(QString, setupSql);
        QFETCH(double, tax);
        QFETCH(QString, currency);
        QFETCH(QString, state);
        QFETCH(QStringList, extras);
        data::NewDatabaseOptions options;
        options.english = english;
        options.companyRow = companyRow;
        Desk d(options, setupSql);
        // Counted before append so the last check can prove that starting a contract writes no
        // row.
        const int before = d.count("Sozlesme");

        d.q.append();
        QCOMPARE(d.q.state(), db::Query::State::Insert);
        QCOMPARE(d.q.fieldByName("Dondu").asString(), state);
        // The out date and time come from the desk's fixed clock, 1 May at 09:30; the return is
        // one day later at the same time, and Gun is 1.
        QCOMPARE(d.q.fieldByName("Cikis_Tarihi").asDate(), QDate(2026, 5, 1));
        QCOMPARE(d.q.fieldByName("Cikis_Saati").asTime(), QTime(9, 30));
        QCOMPARE(d.q.fieldByName("Donus_Tarihi").asDate(), QDate(2026, 5, 2));
        QCOMPARE(d.q.fieldByName("Donus_Saati").asTime(), QTime(9, 30));
        QCOMPARE(d.q.fieldByName("Gun").asInteger(), 1);
        QCOMPARE(d.q.fieldByName("Vergi_Oran").asFloat(), tax);
        QCOMPARE(d.q.fieldByName("Para_Birimi").asString(), currency);
        QStringList got;
        for (const QString& f : kExtras)
            got << d.q.fieldByName(f).asString();
        QCOMPARE(got, extras);
        QVERIFY(d.accessories.isEmpty());
        QCOMPARE(d.count("Sozlesme"), before); // nothing is stored by starting one
    }

    // Closing the company query after the desk is built mimics a start-up in which it never
    // opened.
    void noCompanyQueryOpen()
    {
        // The company query failed to open at start-up: the contract still starts, untaxed.
        Desk d;
        d.company.close();
        d.q.append();
        QCOMPARE(d.q.fieldByName("Vergi_Oran").asFloat(), 0.0);
        QCOMPARE(d.q.fieldByName("Para_Birimi").asString(), QString());
    }

    // The checks run in a fixed order, renter, then driver, then plate, and only the first missing
    // one is reported: "nothing given" yields the renter's keys and "no driver, no plate" the
    // driver's.
    void refusedStores_data()
    {
        QTest::addColumn<QString>("renter");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<QString>("column");
        QTest::newRow("nothing given") << "" << "" << "" << "Kiralayan_Eksik_Baslik" << "Kiralayan_Eksik" << "Ad";
        QTest::newRow("no renter") << "" << "Ali Veli" << "48 AB 100" << "Kiralayan_Eksik_Baslik" << "Kiralayan_Eksik"
                                   << "Ad";
        QTest::newRow("no driver") << "Ali" << "" << "48 AB 100" << "Surucu_Eksik_Baslik" << "Surucu_Eksik"
                                   << "Surucu_Ad_Soyad";
        QTest::newRow("no driver, no plate") << "Ali" << "" << "" << "Surucu_Eksik_Baslik" << "Surucu_Eksik"
                                             << "Surucu_Ad_Soyad";
        QTest::newRow("no plate") << "Ali" << "Ali Veli" << "" << "Araba_Eksik_Baslik" << "Araba_Eksik"
                                  << "Arac_Plaka";
    }
    // The expected refusal is compared twice, once from refusal() before any store and once from
    // the exception post throws.
    void refusedStores()
    {
        QFETCH(QString, renter);
        QFETCH(QString, driver);
        QFETCH(QString, plate);
        QFETCH(QString, titleKey);
        QFETCH(QString, textKey);
        QFETCH(QString, column);
        const contract::Refusal expected(titleKey, textKey, column);
        Desk d;
        d.q.append();
        d.q.fieldByName("Ad").setAsString(renter);
        d.q.fieldByName("Surucu_Ad_Soyad").setAsString(driver);
        d.q.fieldByName("Arac_Plaka").setAsString(plate);
        // A typed value outside the three checked columns, used at the end to show the refused
        // store keeps the record as typed.
        d.q.fieldByName("Soyad").setAsString("Yazılan");

        // refusal() reports the same outcome as a store without attempting one.
        const std::optional<contract::Refusal> found = d.rules.refusal();
        QVERIFY(found);
        QCOMPARE(found->column, column);
        QVERIFY(*found == expected);
        // The flag proves post threw at all; assertions inside the catch alone would pass silently
        // if nothing were thrown.
        bool refused = false;
        try {
            d.q.post();
        } catch (const contract::Refusal& r) {
            refused = true;
            QCOMPARE(r.titleKey, titleKey);
            QCOMPARE(r.textKey, textKey);
            QCOMPARE(r.column, column);
        }
        QVERIFY(refused);
        // The keys name texts the window holds, in the office's language.
        for (const QString& key : {titleKey, textKey}) {
            // The key is looked up by the Degisken column and its text read from Language; the
            // text the desk loaded at start-up must match it.
            const QString row = d.db.scalar("SELECT Language FROM Language_Tbl WHERE Degisken='" + key + "'").toString();
            QVERIFY2(!row.isEmpty(), qPrintable(key));
            QCOMPARE(d.texts.byKey(key), row);
        }
        // Nothing stored, the contract still in editing as typed.
        QCOMPARE(d.count("Sozlesme"), 0);
        QCOMPARE(d.count("Kira_Aksesuar"), 0);
        // The record stays in Insert, so the clerk can fill in what is missing and store again.
        QCOMPARE(d.q.state(), db::Query::State::Insert);
        QCOMPARE(d.q.fieldByName("Soyad").asString(), QStringLiteral("Yazılan"));
    }

    // The counterpart of refusedStores: with renter, driver and plate given, refusal() is empty
    // and post writes one row.
    void aCompleteContractIsStored()
    {
        Desk d;
        d.q.append();
        d.q.fieldByName("Ad").setAsString("Ali");
        d.q.fieldByName("Surucu_Ad_Soyad").setAsString("Ali Veli");
        d.q.fieldByName("Arac_Plaka").setAsString("48 AB 100");
        QVERIFY(!d.rules.refusal());
        d.q.post();
        QCOMPARE(d.count("Sozlesme"), 1);
        // Reloaded: the row shown is the stored one, by its number.
        QCOMPARE(d.q.state(), db::Query::State::Browse);
        // After the store the query holds just the stored contract, in Browse.
        QCOMPARE(d.q.recordCount(), 1);
        QCOMPARE(d.q.fieldByName("Kimlik").asInteger(), d.db.scalar("SELECT Kimlik FROM Sozlesme").toLongLong());
    }

    // The count stored is the number of calendar days between the dates: 1 May to 4 May stores 3
    // whatever was typed.
    void dayCountAtStore_data()
    {
        QTest::addColumn<QString>("out"); // as stored: "YYYY-MM-DD" or with " HH:MM:SS"; empty: no date
        QTest::addColumn<QString>("back");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("dates three days apart") << "2026-05-01" << "2026-05-04" << 1 << 3;
        QTest::newRow("count already matching") << "2026-05-01" << "2026-05-06" << 5 << 5;
        // From 22:00 on 1 May to 08:00 on 3 May is 34 hours, yet the stored count is 2, the
        // difference of the dates alone.
        QTest::newRow("times of day: only the days count") << "2026-05-01 22:00:00" << "2026-05-03 08:00:00" << 1 << 2;
        QTest::newRow("same time of day, count matching")
            << "2026-05-01 10:00:00" << "2026-05-04 10:00:00" << 3 << 3;
        // A return four days before the out date is stored as -4, not refused or clamped.
        QTest::newRow("return before out") << "2026-05-05" << "2026-05-01" << 1 << -4;
        // Back the same day is one day, never none.
        QTest::newRow("same day") << "2026-05-01" << "2026-05-01" << 0 << 1;
        QTest::newRow("same day, a time of day") << "2026-05-01 09:00:00" << "2026-05-01 17:30:00" << 3 << 1;
        QTest::newRow("no out date: the clerk's count stays") << "" << "2026-05-04" << 7 << 7;
        QTest::newRow("no return date: the clerk's count stays") << "2026-05-01" << "" << 7 << 7;
    }
    // The dates are written straight into the record with no rule run before post, so any change
    // to Gun can only come from the store itself.
    void dayCountAtStore()
    {
        QFETCH(QString, out);
        QFETCH(QString, back);
        QFETCH(int, typed);
        QFETCH(int, stored);
        Desk d;
        d.q.append();
        d.q.fieldByName("Ad").setAsString("Ali");
        d.q.fieldByName("Surucu_Ad_Soyad").setAsString("Ali Veli");
        d.q.fieldByName("Arac_Plaka").setAsString("48 AB 100");
        // A bare date gets " 00:00:00" appended so one format parses both forms; an empty text
        // clears the column, the case in which the typed count must survive.
        const auto put = [&](const char* field, const QString& at) {
            if (at.isEmpty())
                d.q.fieldByName(field).clear();
            else
                d.q.fieldByName(field).setAsDateTime(QDateTime::fromString(at.size() > 10 ? at : at + " 00:00:00",
                                                                           "yyyy-MM-dd HH:mm:ss"));
        };
        put("Cikis_Tarihi", out);
        put("Donus_Tarihi", back);
        d.q.fieldByName("Gun").setAsInteger(typed);
        d.q.post();
        // Checked both in the database and in the reloaded record, so the corrected count is what
        // is shown as well as what is stored.
        QCOMPARE(d.db.scalar("SELECT Gun FROM Sozlesme").toInt(), stored);
        QCOMPARE(d.q.fieldByName("Gun").asInteger(), stored);
    }

    // A stored contract without accessories gets the list its car carried last (the latest
    // earlier contract of the same plate that has any), else the six standard ones; never
    // another car's. All are ticked out and not yet back.
    void accessoriesGivenAtFirstStore_data()
    {
        // Each row seeds earlier contracts and their accessories, then stores one new contract
        // with the default plate and reads which list it received.
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("setupSql");
        QTest::addColumn<QStringList>("names");
        const QStringList six{"Radyo/Teyp", "Stepne", "Kriko", "Trafik Seti", "Anahtarlık", "Kar Zinciri"};
        QTest::newRow("first contract: the six standard ones") << false << QString() << six;
        QTest::newRow("english database")
            << true << QString()
            << QStringList{"Car radio", "Spare wheel", "Jack", "Safety kit", "Key ring", "Snow chains"};
        // Contract 2 is the car's latest; its two names are copied, but the stored flags become
        // True|False even where the old row had True|True or False|False.
        QTest::newRow("the car's last contract")
            << false
            << "INSERT INTO Sozlesme (Kimlik, Ad, Arac_Plaka) VALUES (1, 'Eski', '48 AB 100'), (2, 'Son', '48 AB 100');"
               "INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi, Oncesi, Sonrasi) VALUES"
               " (1, 'Eski radyo', 'True', 'True'), (2, 'Navigasyon', 'True', 'False'), (2, 'Çocuk koltuğu', 'False', 'False')"
            << QStringList{"Navigasyon", "Çocuk koltuğu"};
        // Contract 2 is the latest overall but belongs to another plate, so contract 1's list is
        // taken.
        QTest::newRow("not the contract shown last, another car's")
            << false
            << "INSERT INTO Sozlesme (Kimlik, Ad, Arac_Plaka) VALUES (1, 'Bu araç', '48 AB 100'), (2, 'Başka araç', '06 X 1');"
               "INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi) VALUES (1, 'Eski radyo'), (2, 'Navigasyon')"
            << QStringList{"Eski radyo"};
        // The plate is matched by its key, not its text, so this lower-case spelling and the
        // spaceless one below are the same car as "48 AB 100".
        QTest::newRow("the car stored in other letters' case")
            << false
            << "INSERT INTO Sozlesme (Kimlik, Ad, Arac_Plaka) VALUES (1, 'Eski', '48 ab 100');"
               "INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi) VALUES (1, 'Eski radyo')"
            << QStringList{"Eski radyo"};
        QTest::newRow("the car stored without its spaces")
            << false
            << "INSERT INTO Sozlesme (Kimlik, Ad, Arac_Plaka) VALUES (1, 'Eski', '48AB100');"
               "INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi) VALUES (1, 'Eski radyo')"
            << QStringList{"Eski radyo"};
        // Contract 2 is later but has no accessories, so the search goes back to contract 1.
        QTest::newRow("the car's latest contract that has any")
            << false
            << "INSERT INTO Sozlesme (Kimlik, Ad, Arac_Plaka) VALUES (1, 'Eski', '48 AB 100'), (2, 'Hiçsiz', '48 AB 100');"
               "INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi) VALUES (1, 'Eski radyo')"
            << QStringList{"Eski radyo"};
        QTest::newRow("only other cars had any: the standard ones")
            << false
            << "INSERT INTO Sozlesme (Kimlik, Ad, Arac_Plaka) VALUES (1, 'Başka', '06 X 1');"
               "INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi) VALUES (1, 'Navigasyon')"
            << six;
        QTest::newRow("previous contracts without any")
            << false << "INSERT INTO Sozlesme (Kimlik, Ad, Arac_Plaka) VALUES (1, 'Eski', '48 AB 100')" << six;
    }
    // Stores a new contract with the Desk's default plate and checks the accessories it received.
    void accessoriesGivenAtFirstStore()
    {
        QFETCH(bool, english);
        QFETCH(QString, setupSql);
        QFETCH(QStringList, names);
        data::NewDatabaseOptions options;
        options.english = english;
        Desk d(options, setupSql);
        const qint64 k = d.store("Ali");
        QStringList expected;
        for (const QString& n : names)
            expected << n + "|True|False"; // out with the car, not yet back, whatever came back last time
        QCOMPARE(d.storedAccessories(k), expected);
        // Checked before shownAccessories, which moves the cursor to eof.
        QCOMPARE(d.accessories.recNo(), 0); // the list starts at its first row
        QCOMPARE(d.shownAccessories(), names);

        // A later store of the same contract gives none again.
        d.q.edit();
        d.q.fieldByName("Soyad").setAsString("Yeni");
        d.q.post();
        QCOMPARE(d.storedAccessories(k), expected);
        // Neither does a store of a contract that already has its own.
        d.db.exec(QStringLiteral("DELETE FROM Kira_Aksesuar WHERE Islem_no=%1 AND Kayit_no>(SELECT min(Kayit_no)"
                                 " FROM Kira_Aksesuar WHERE Islem_no=%1)").arg(k));
        // Reloads the contract so the desk works from the rows as they now stand in the database,
        // not from the six it showed before the delete.
        d.rules.loadContract(k);
        d.q.edit();
        d.q.fieldByName("Soyad").setAsString("Daha yeni");
        d.q.post();
        // Still one row: a contract that already has accessories gets none added at a store.
        QCOMPARE(d.storedAccessories(k), expected.mid(0, 1));
    }

    // Each row makes one of the six standard names fail to insert, at the first, a middle or the
    // last position, to show the list is given whole or not at all.
    void aFailingAccessoryLeavesNone_data()
    {
        QTest::addColumn<bool>("atStore"); // through the first store, or on a stored contract
        QTest::addColumn<QString>("failing");
        QTest::newRow("first of six, at the store") << true << "Radyo/Teyp";
        QTest::newRow("third of six, at the store") << true << "Kriko";
        QTest::newRow("last of six, at the store") << true << "Kar Zinciri";
        QTest::newRow("third of six, on a stored contract") << false << "Kriko";
    }
    void aFailingAccessoryLeavesNone()
    {
        QFETCH(bool, atStore);
        QFETCH(QString, failing);
        Desk d;
        // Makes the database refuse any insert into Kira_Aksesuar whose name is the failing one.
        d.db.refuse("refuse", "INSERT", "Kira_Aksesuar", QStringLiteral("NEW.Aksesuar_Adi='%1'").arg(failing));
        if (atStore) {
            d.q.append();
            d.q.fieldByName("Ad").setAsString("Ali");
            d.q.fieldByName("Surucu_Ad_Soyad").setAsString("Ali Veli");
            d.q.fieldByName("Arac_Plaka").setAsString("48 AB 100");
            // The accessories belong to the same store, so their failure takes the contract with
            // it: nothing in Sozlesme, and the record back in Insert with its typed renter.
            QVERIFY_THROWS_EXCEPTION(db::DbError, d.q.post());
            // Neither the contract nor any accessory; the contract is back in editing as typed.
            QCOMPARE(d.count("Sozlesme"), 0);
            QCOMPARE(d.q.state(), db::Query::State::Insert);
            QCOMPARE(d.q.fieldByName("Ad").asString(), QStringLiteral("Ali"));
        } else {
            // A contract written directly, without accessories; giveAccessories is then called on
            // its own, outside a store.
            d.db.exec("INSERT INTO Sozlesme (Kimlik, Ad, Surucu_Ad_Soyad, Arac_Plaka) VALUES (5, 'Kayıtlı', 'Kayıtlı', '48 A 1')");
            d.rules.loadContract(5);
            QVERIFY_THROWS_EXCEPTION(db::DbError, d.rules.giveAccessories());
            QCOMPARE(d.count("Sozlesme"), 1);
        }
        // Zero even when the failing name is the third or the last, so the rows inserted before it
        // must not remain.
        QCOMPARE(d.count("Kira_Aksesuar"), 0);
        QVERIFY(!d.accessories.isEditing());
        QCOMPARE(d.shownAccessories(), QStringList()); // no rolled-back row on show

        // Once the file takes them, the next store gives all six.
        d.db.dropRefusal("refuse", "Kira_Aksesuar");
        d.q.post();
        if (!atStore) {
            d.q.edit();
            d.q.post();
        }
        // Six in all, since only one contract exists in either case.
        QCOMPARE(d.count("Kira_Aksesuar"), 6);
        QCOMPARE(d.shownAccessories().size(), 6);
    }

    // Shows the accessory list is read again for whichever contract is loaded, and is neither
    // cached nor shared between contracts.
    void accessoriesFollowTheContract()
    {
        Desk d;
        const qint64 first = d.store("Ali");
        // Leaves the first contract with only "Kriko", the list a later contract of the same plate
        // will inherit.
        d.db.exec(QStringLiteral("DELETE FROM Kira_Aksesuar WHERE Islem_no=%1 AND Aksesuar_Adi<>'Kriko'").arg(first));
        // The same default plate, so the second contract inherits the first's single accessory.
        const qint64 second = d.store("Veli");
        QCOMPARE(d.shownAccessories(), QStringList{"Kriko"}); // the first one's, now
        d.rules.loadContract(first);
        QCOMPARE(d.shownAccessories(), QStringList{"Kriko"});
        d.rules.loadContract(second);
        QCOMPARE(d.shownAccessories(), QStringList{"Kriko"});
        // Changed directly in the database; only reloading the second contract shows "Stepne", and
        // the first keeps "Kriko".
        d.db.exec(QStringLiteral("UPDATE Kira_Aksesuar SET Aksesuar_Adi='Stepne' WHERE Islem_no=%1").arg(second));
        d.rules.loadContract(first);
        QCOMPARE(d.shownAccessories(), QStringList{"Kriko"});
        d.rules.loadContract(second);
        QCOMPARE(d.shownAccessories(), QStringList{"Stepne"});

        // A new contract shows none, a cancelled one the shown contract's again.
        d.q.append();
        // A new contract has no number yet, so it shows no accessories; cancelling brings back the
        // list of the contract shown before.
        QVERIFY(d.accessories.isEmpty());
        d.q.cancel();
        QCOMPARE(d.shownAccessories(), QStringList{"Stepne"});
    }

    // A row appended to the accessory data set takes the shown contract's number and the
    // out-and-not-back flags before anything is typed.
    void aNewAccessoryBelongsToTheContract()
    {
        Desk d;
        const qint64 k = d.store("Ali");
        d.accessories.append();
        QCOMPARE(d.accessories.fieldByName("Islem_no").asInteger(), k);
        QCOMPARE(d.accessories.fieldByName("Oncesi").asString(), QStringLiteral("True"));
        QCOMPARE(d.accessories.fieldByName("Sonrasi").asString(), QStringLiteral("False")); // ticked at the return
        d.accessories.fieldByName("Aksesuar_Adi").setAsString("Navigasyon");
        d.accessories.post();
        QCOMPARE(d.storedAccessories(k).last(), QStringLiteral("Navigasyon|True|False"));
    }

    // Both contracts get six accessories; the second, current after its store, is deleted inside a
    // transaction.
    void aDeletedContractTakesItsAccessories()
    {
        Desk d;
        const qint64 first = d.store("Ali");
        const qint64 second = d.store("Veli");
        QCOMPARE(d.storedAccessories(second).size(), 6);
        {
            db::Transaction t(d.conn);
            d.q.remove();
            t.commit();
        }
        QCOMPARE(d.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
        // Its accessories go with it, and the first contract's six stay.
        QCOMPARE(d.storedAccessories(second), QStringList());
        QCOMPARE(d.storedAccessories(first).size(), 6);

        // A refused delete keeps both the contract and its accessories.
        d.rules.loadContract(first);
        // Makes the database refuse every delete from Sozlesme.
        d.db.refuse("keep", "DELETE", "Sozlesme");
        // The exception leaves t's scope without commit being reached; QFAIL is only hit if the
        // delete went through.
        try {
            db::Transaction t(d.conn);
            d.q.remove();
            t.commit();
            QFAIL("the delete went through");
        } catch (const db::DbError&) {
        }
        QCOMPARE(d.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
        // Both the contract and its six accessories are still there after the refused delete.
        QCOMPARE(d.storedAccessories(first).size(), 6);
    }

    // Two desks store new contracts at the same moment, round after round: each contract gets a
    // number of its own and its own six accessories, and neither desk hangs on the other (a desk
    // that had to wait past its busy timeout would fail its store and the test with it).
    void twoDesksStoringAtOnceKeepEachOthersContracts()
    {
        // Desk a owns the database; desk b opens the same file from its own thread.
        Desk a;
        constexpr int kRounds = 8;
        // readyB counts the rounds b has appended and typed; go tells b which round it may post.
        // Each waits for the other, so both posts start close together in every round.
        std::atomic<int> readyB{0};
        std::atomic<int> go{0};
        QList<qint64> storedByB;
        QString failedB;
        std::thread b([&] {
            try {
                // Built inside the thread, so b's connection and data sets are made and used only
                // by that thread.
                DeskOn other(a.db.path());
                for (int i = 0; i < kRounds; ++i) {
                    other.q.append();
                    other.q.fieldByName("Ad").setAsString(QStringLiteral("B%1").arg(i));
                    other.q.fieldByName("Surucu_Ad_Soyad").setAsString(QStringLiteral("B Sürücü"));
                    other.q.fieldByName("Arac_Plaka").setAsString(QStringLiteral("06 B %1").arg(i));
                    // Signals that b's round i is typed, then waits until a lets it post.
                    ++readyB;
                    while (go.load() <= i)
                        std::this_thread::yield();
                    other.q.post();
                    // Read right after post, the number the stored row received.
                    storedByB << other.q.fieldByName("Kimlik").asInteger();
                }
            } catch (const std::exception& e) {
                failedB = QString::fromUtf8(e.what());
                go = kRounds; // nothing more to wait for
            }
        });
        QList<qint64> storedByA;
        for (int i = 0; i < kRounds && failedB.isEmpty(); ++i) {
            a.q.append();
            a.q.fieldByName("Ad").setAsString(QStringLiteral("A%1").arg(i));
            a.q.fieldByName("Surucu_Ad_Soyad").setAsString(QStringLiteral("A Sürücü"));
            a.q.fieldByName("Arac_Plaka").setAsString(QStringLiteral("34 A %1").arg(i));
            // a waits until b has typed round i, then releases b and posts its own straight after.
            while (readyB.load() <= i && failedB.isEmpty())
                std::this_thread::yield();
            go = i + 1;
            a.q.post();
            storedByA << a.q.fieldByName("Kimlik").asInteger();
        }
        // After join, b's list and failure text are read only by this thread.
        b.join();
        QVERIFY2(failedB.isEmpty(), qPrintable(failedB));
        QCOMPARE(storedByA.size(), kRounds);
        QCOMPARE(storedByB.size(), kRounds);
        QSet<qint64> numbers(storedByA.begin(), storedByA.end());
        numbers.unite(QSet<qint64>(storedByB.begin(), storedByB.end()));
        // Sixteen distinct numbers: no store took the other desk's number.
        QCOMPARE(numbers.size(), 2 * kRounds);
        for (int i = 0; i < kRounds; ++i) {
            for (const auto& [desk, number] :
                 {std::pair{QStringLiteral("A"), storedByA[i]}, std::pair{QStringLiteral("B"), storedByB[i]}}) {
                // The name stored under each number is the desk's letter and round, "A3" or "B3",
                // so no contract was overwritten by the other desk's.
                QCOMPARE(a.db.scalar(QStringLiteral("SELECT Ad FROM Sozlesme WHERE Kimlik=%1").arg(number)).toString(),
                         desk + QString::number(i));
                QCOMPARE(a.storedAccessories(number).size(), 6);
            }
        }
        QCOMPARE(a.count("Sozlesme"), 2 * kRounds);
        // Twelve per round: six for each of the two contracts.
        QCOMPARE(a.count("Kira_Aksesuar"), 12 * kRounds);
    }

    // Every other contract uses plate "48 AB 100" unless a row says otherwise; the shown contract
    // is new unless stored is true.
    void vehicleClash_data()
    {
        QTest::addColumn<QString>("others"); // statements storing the other contracts
        QTest::addColumn<bool>("stored");    // the contract shown is stored (number 1) with the plate
        QTest::addColumn<QString>("out");    // the contract shown; empty date: none
        QTest::addColumn<QString>("back");
        QTest::addColumn<QList<qint64>>("clashing");
        const QString plate = QStringLiteral("48 AB 100");
        const auto other = [&](int k, const QString& state, const QString& out, const QString& back) {
            return otherContract(k, plate, state, out, back);
        };
        // The other contract comes back at 10:00 and ours goes out at 09:59, one minute of
        // overlap, so contract 2 clashes.
        QTest::newRow("overlapping by a minute")
            << other(2, "Kirada", "2026-04-28 09:00:00", "2026-05-01 10:00:00") << false << "2026-05-01 09:59:00"
            << "2026-05-03 09:59:00" << QList<qint64>{2};
        QTest::newRow("a minute apart")
            << other(2, "Kirada", "2026-04-28 09:00:00", "2026-05-01 10:00:00") << false << "2026-05-01 10:01:00"
            << "2026-05-03 09:59:00" << QList<qint64>{};
        // 10:00:59 counts as 10:00, so ours at 10:01 is a minute clear: seconds are dropped before
        // comparing.
        QTest::newRow("seconds do not count")
            << other(2, "Kirada", "2026-04-28 09:00:00", "2026-05-01 10:00:59") << false << "2026-05-01 10:01:00"
            << "2026-05-03 09:59:00" << QList<qint64>{};
        // Ends are inclusive: back at 10:00 and out at 10:00 is still a clash.
        QTest::newRow("touching ends: back at the minute it goes out")
            << other(2, "Kirada", "2026-04-28 09:00:00", "2026-05-01 10:00:00") << false << "2026-05-01 10:00:00"
            << "2026-05-03 09:59:00" << QList<qint64>{2};
        QTest::newRow("touching ends: out at the minute it comes back")
            << other(2, "Rezervasyon", "2026-05-03 09:59:00", "2026-05-05 09:00:00") << false << "2026-05-01 10:00:00"
            << "2026-05-03 09:59:00" << QList<qint64>{2};
        // A return date without a time covers all of 1 May, so ours going out at 23:00 that day
        // clashes.
        QTest::newRow("a day without a time is the whole day")
            << other(2, "Kirada", "2026-04-28", "2026-05-01") << false << "2026-05-01 23:00:00" << "2026-05-03 09:00:00"
            << QList<qint64>{2};
        // A contract in the Döndü state is left out whatever its dates.
        QTest::newRow("returned contract ignored")
            << other(2, "Döndü", "2026-04-28 09:00:00", "2026-05-02 10:00:00") << false << "2026-05-01 09:30:00"
            << "2026-05-03 09:30:00" << QList<qint64>{};
        QTest::newRow("reserved counts")
            << other(2, "Rezervasyon", "2026-05-02 12:00:00", "2026-05-06 12:00:00") << false << "2026-05-01 09:30:00"
            << "2026-05-03 09:30:00" << QList<qint64>{2};
        QTest::newRow("other plate")
            << otherContract(2, "48 AB 101", "Kirada", "2026-04-28 09:00:00", "2026-05-02 10:00:00") << false
            << "2026-05-01 09:30:00" << "2026-05-03 09:30:00" << QList<qint64>{};
        // The shown contract is stored as number 1 with this plate; it must not clash with itself.
        QTest::newRow("own contract ignored") << QString() << true << "2026-05-01 09:30:00" << "2026-05-03 09:30:00"
                                              << QList<qint64>{};
        QTest::newRow("own contract ignored, another not")
            << other(2, "Kirada", "2026-05-02 09:00:00", "2026-05-04 09:00:00") << true << "2026-05-01 09:30:00"
            << "2026-05-03 09:30:00" << QList<qint64>{2};
        // Contracts 2, 4 and 3 overlap ours from 1 May 09:30 to 3 May 09:30 and come back in the
        // order they go out. Contract 5 goes out at 09:31, one minute after ours is back, and is
        // left out.
        QTest::newRow("several, in out order")
            << other(3, "Rezervasyon", "2026-05-03 08:00:00", "2026-05-04 08:00:00")
                   + other(2, "Kirada", "2026-04-30 08:00:00", "2026-05-01 12:00:00")
                   + other(4, "Kirada", "2026-05-01 12:00:00", "2026-05-01 13:00:00")
                   + other(5, "Kirada", "2026-05-03 09:31:00", "2026-05-04 08:00:00")
            << false << "2026-05-01 09:30:00" << "2026-05-03 09:30:00" << QList<qint64>{2, 4, 3};
        // Ours goes out on 3 May and comes back on 1 May; the check still finds contract 2 on 2
        // May, within the span between the two dates.
        QTest::newRow("dates the wrong way round")
            << other(2, "Kirada", "2026-05-02 09:00:00", "2026-05-02 18:00:00") << false << "2026-05-03 09:30:00"
            << "2026-05-01 09:30:00" << QList<qint64>{2};
        // With no return date, no contract is reported, even one that overlaps the out date.
        QTest::newRow("no return date: no check")
            << other(2, "Kirada", "2026-04-28 09:00:00", "2026-05-02 10:00:00") << false << "2026-05-01 09:30:00" << ""
            << QList<qint64>{};
    }
    // Seeds the other contracts, sets the shown one's dates, then asks which contracts clash on
    // the plate.
    void vehicleClash()
    {
        QFETCH(QString, others);
        QFETCH(bool, stored);
        QFETCH(QString, out);
        QFETCH(QString, back);
        QFETCH(QList<qint64>, clashing);
        Desk d(data::NewDatabaseOptions{}, others);
        // The stored case loads contract 1, edits it and posts the new dates, so the database row
        // holds them when clashes runs.
        if (stored) {
            d.db.exec("INSERT INTO Sozlesme (Kimlik, Ad, Surucu_Ad_Soyad, Arac_Plaka, Dondu) VALUES"
                      " (1, 'Ben', 'Ben', '48 AB 100', 'Kirada')");
            d.rules.loadContract(1);
            d.q.edit();
        } else {
            // The unstored case stays in Insert, with dates only in the record.
            d.q.append();
        }
        setAt(d.q, "Cikis_Tarihi", "Cikis_Saati", out);
        setAt(d.q, "Donus_Tarihi", "Donus_Saati", back);
        if (stored)
            d.q.post();

        QList<qint64> found;
        for (const contract::Clash& c : d.rules.clashes("48 AB 100"))
            found << c.number;
        QCOMPARE(found, clashing);
    }

    void aClashSaysWhoAndWhen()
    {
        // Contract 7 goes out with a time and comes back on a bare date; contract 8 goes out on a
        // bare date and comes back with a time. The new contract's default span, 1 May 09:30 to 2
        // May 09:30, touches both.
        Desk d(data::NewDatabaseOptions{},
               otherContract(7, "48 AB 100", "Rezervasyon", "2026-04-30 08:15:00", "2026-05-01") + otherContract(8, "48 AB 100", "Kirada", "2026-05-02", "2026-05-02 18:00:00"));
        d.q.append();
        const QList<contract::Clash> found = d.rules.clashes("48 AB 100");
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].number, 7);
        QCOMPARE(found[0].driver, QStringLiteral("Sürücü 7"));
        // Times are compared as UTC values; the outTimed and backTimed flags tell a stored time
        // from a whole day.
        QCOMPARE(found[0].span.out, QDateTime(QDate(2026, 4, 30), QTime(8, 15), Qt::UTC));
        QVERIFY(found[0].span.outTimed);
        QCOMPARE(found[0].span.back.date(), QDate(2026, 5, 1));
        QVERIFY(!found[0].span.backTimed);
        QCOMPARE(found[1].number, 8);
        QVERIFY(!found[1].span.outTimed);
        QCOMPARE(found[1].span.back, QDateTime(QDate(2026, 5, 2), QTime(18, 0), Qt::UTC));
        QVERIFY(found[1].span.backTimed);
    }

    // With no contract shown, the check covers all of today and tomorrow from the desk's clock, 1
    // and 2 May.
    void nothingShownWantsTodayAndTomorrow_data()
    {
        QTest::addColumn<QString>("others");
        QTest::addColumn<QList<qint64>>("clashing");
        // Back at 23:59 on 30 April, the day before, so no clash; back at 00:00 on 1 May falls
        // inside the span.
        QTest::newRow("back yesterday") << otherContract(2, "48 AB 100", "Kirada", "2026-04-28", "2026-04-30 23:59:00")
                                        << QList<qint64>{};
        QTest::newRow("back this morning") << otherContract(2, "48 AB 100", "Kirada", "2026-04-28", "2026-05-01 00:00:00")
                                           << QList<qint64>{2};
        // Out at 23:59 on 2 May is still within tomorrow; out on 3 May is not.
        QTest::newRow("out late tomorrow")
            << otherContract(2, "48 AB 100", "Rezervasyon", "2026-05-02 23:59:00", "2026-05-04") << QList<qint64>{2};
        QTest::newRow("out the day after") << otherContract(2, "48 AB 100", "Rezervasyon", "2026-05-03", "2026-05-04")
                                           << QList<qint64>{};
    }
    void nothingShownWantsTodayAndTomorrow()
    {
        QFETCH(QString, others);
        QFETCH(QList<qint64>, clashing);
        Desk d(data::NewDatabaseOptions{}, others);
        QVERIFY(d.q.isEmpty());
        QList<qint64> found;
        for (const contract::Clash& c : d.rules.clashes("48 AB 100"))
            found << c.number;
        QCOMPARE(found, clashing);
    }

    // Two forms of a plate: the stored form, upper case with single spaces between its parts, and
    // the key, with no blanks and Turkish letters folded to plain ones.
    void plateForms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("key");
        QTest::newRow("already in form") << "35 ABC 123" << "35 ABC 123" << "35ABC123";
        QTest::newRow("lower case") << "35 abc 123" << "35 ABC 123" << "35ABC123";
        QTest::newRow("no spaces") << "35abc123" << "35 ABC 123" << "35ABC123";
        QTest::newRow("one space missing") << "35 ABC123" << "35 ABC 123" << "35ABC123";
        // Blanks around and between the parts are dropped, and "izm" becomes "İZM" under Turkish
        // casing but "IZM" in the key.
        QTest::newRow("blanks around and between") << "  06   izm  06 " << "06 İZM 06" << "06IZM06";
        QTest::newRow("dotted capital typed") << "06 İZM 06" << "06 İZM 06" << "06IZM06";
        QTest::newRow("dotless i") << "06 ızm 06" << "06 IZM 06" << "06IZM06";
        QTest::newRow("pasted with a tab") << "34\tAB\t1234" << "34 AB 1234" << "34AB1234";
        QTest::newRow("one letter, four digits") << "34a1234" << "34 A 1234" << "34A1234";
        // A foreign plate keeps its hyphen in both forms.
        QTest::newRow("foreign plate keeps its parts") << "b-ab 1234" << "B-AB 1234" << "B-AB1234";
        QTest::newRow("Turkish letters fold in the key") << "34 şğü 12" << "34 ŞĞÜ 12" << "34SGU12";
        QTest::newRow("empty") << "" << "" << "";
    }
    void plateForms()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, key);
        // The key of the typed text and the key of its stored form must agree, so storing a plate
        // never changes which car it matches.
        QCOMPARE(db::plate::storedForm(typed), stored);
        QCOMPARE(db::plate::key(typed), key);
        QCOMPARE(db::plate::key(stored), key);
    }

    // Older rows keep the plate as it was typed; every lookup still finds the car, through the
    // index of the plate's key, and the engine folds as the program does.
    void everySpellingIsOneCar()
    {
        const QStringList spellings{"35 ABC 123", "35abc123", "35 abc 123", "35ABC 123", "06 İZM 06", "06 izm 06",
                                    "06 IZM 06", "06ızm06", "34 ŞĞÜ 12", "34 şğü 12"};
        QString setup;
        for (int i = 0; i < spellings.size(); ++i)
            setup += otherContract(i + 2, spellings[i], "Kirada", QStringLiteral("2026-04-%1 09:00:00").arg(10 + i),
                                   QStringLiteral("2026-04-%1 08:00:00").arg(11 + i));
        Desk d(data::NewDatabaseOptions{}, setup);
        const db::Engine engine = d.conn.engine();
        // The engine's SQL expression for the key must yield, for each stored spelling, the same
        // key the program computes.
        const QString keySql = db::plate::keyOf("Arac_Plaka", engine);
        for (const auto& r : d.db.rows("SELECT Arac_Plaka, " + keySql + " FROM Sozlesme"))
            QCOMPARE(r[1].toString(), db::plate::key(r[0].toString()));

        // The fill-in's lookup takes the latest contract of the car, however it is typed now.
        for (const auto& [typed, latest] : std::initializer_list<std::pair<QString, qint64>>{
                 {"35 ABC 123", 5}, {"35abc123", 5}, {"06 izm 06", 9}, {"06IZM06", 9}, {"34sgu12", 11}}) {
            contract::openHistory(d.history, "Arac_Plaka", typed);
            QCOMPARE(d.history.fieldByName("Kimlik").asInteger(), latest);
        }

        // The clash check meets the car under every spelling.
        d.q.append();
        // This span, 10 to 30 April, covers every seeded contract, so the clash check returns all
        // four spellings of the searched plate in out order: 6, 7, 8, 9.
        setAt(d.q, "Cikis_Tarihi", "Cikis_Saati", "2026-04-10 12:00:00");
        setAt(d.q, "Donus_Tarihi", "Donus_Saati", "2026-04-30 12:00:00");
        QList<qint64> found;
        for (const contract::Clash& c : d.rules.clashes("06izm06"))
            found << c.number;
        QCOMPARE(found, (QList<qint64>{6, 7, 8, 9}));

        // Through the index, not a scan of the contracts.
        contract::openHistory(d.history, "Arac_Plaka", "35 abc 123");
        // On PostgreSQL sequential scans are switched off so the planner uses an index wherever
        // one can serve the query.
        const bool server = engine == db::Engine::PostgreSQL;
        if (server)
            d.conn.execute("SET enable_seqscan = off");
        db::Query plan(d.conn, "plan");
        // The history query's own SQL, converted for the engine, is explained with the key bound
        // to the Anahtar parameter.
        plan.setSql((server ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + db::SqlDialect::toEngine(d.history.sql()));
        plan.setParam("Anahtar", "35ABC123");
        plan.open();
        QString text;
        for (plan.first(); !plan.eof(); plan.next())
            text += plan.valueAt(plan.recNo(), server ? 0 : plan.fieldIndex("detail")).toString() + '\n';
        QVERIFY2(text.contains(db::plate::keyIndexName(), Qt::CaseInsensitive), qPrintable(text));
        // A full scan of Sozlesme, "SCAN Sozlesme" on SQLite or "Seq Scan" on PostgreSQL, would
        // mean the key index was not used.
        QVERIFY2(!text.contains("SCAN Sozlesme\n") && !text.contains("Seq Scan"), qPrintable(text));
    }
};

// Creates the application object for the test run and runs each private slot, with every data row
// of the _data slots.
QTEST_MAIN(TestRecordRules)
#include "tst_rules.moc"
