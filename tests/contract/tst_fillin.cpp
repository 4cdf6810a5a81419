// Filling a person's or a vehicle's columns from the latest stored contract that carries the
// same number or plate, without the window.
#include "support/TestSupport.h"

#include "contract/FillIn.h"
#include "contract/History.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QtTest>

// Each test function gets a fresh database seeded by history(), a query on an empty result holding
// one appended new row, and a FillIn watching that query. The fields are released in cleanup() in
// the reverse of the order init() creates them.
class TestFillIn : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_conn;
    std::unique_ptr<db::Query> m_q;
    std::unique_ptr<db::Query> m_history;
    std::unique_ptr<contract::FillIn> m_fill;
    // Counts every call of the lookup callback handed to FillIn, including the call that throws.
    // init() sets it back to zero before each test.
    int m_lookups = 0;
    // The lookup count at which the callback throws db::DbError. The callback increments the count
    // before comparing, so the first call sees 1 and the default -1 is never reached.
    int m_failAt = -1;

    db::Query& q() { return *m_q; }
    // Writing a column through set() is what drives the installed fill-in, so most tests only set
    // a key column and read the others back with s().
    QString s(const char* f) { return q().fieldByName(f).asString(); }
    void set(const char* f, const QString& v) { q().fieldByName(f).setAsString(v); }

    // Person A: renter and own driver; B rented with driver C; D drove only as second driver.
    void history()
    {
        // Contracts 1 and 2 share renter 111 and plate 34AB12, and contract 2 has the higher
        // Kimlik. Contract 3 has 111 as second driver, and contract 4 and contract 3's plate carry
        // apostrophes written as doubled quotes in the SQL.
        m_db->exec(
            "INSERT INTO Sozlesme (Kimlik, TC_Kimlik_No, Ad, Soyad, Kir_Tel, Kir_Adres, Is_Adres, Is_Tel, Pasaport_No, Ulke,"
            " Surucu_TC_Kimlik, Surucu_Ad_Soyad, Dogum_Yeri, Dogum_Tar, Ehliyet_No, Ehliyet_Ver_Yer, Ehliyet_Tar, Ehliyet_Exp_Date,"
            " Sofor2_TC_Kimlik, Sofor2_Ad_Soyad, Sofor2_Dog_Yer, Sofor2_Dog_Tar, Sofor2_Ehliyet_No, Sofor2_Ehliyet_Ver_Yer,"
            " Sofor2_Ehliyet_Tar, Sofor2_Exp_Date, Arac_Plaka, Marka, Tip, Model, Renk) VALUES"
            "(1,'111','Eski','Ad','0','','','','','','111','Eski Ad','','1970-01-01','','','1990-01-01','2020-01-01',"
            " NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,'34AB12','Fiat','Egea','2020','Gri'),"
            "(2,'111','Şükrü','Öztürk','0532','Çiçek Sk.','İş adresi','0212','P-1','Türkiye','111','Şükrü Öztürk','İzmir',"
            " '1980-04-23','E1','Muğla','2001-06-01','2031-06-01','444','Dördüncü Kişi','Van','1975-05-05','E4','Van',"
            " '1995-01-01','2030-01-01','34AB12','Renault','Clio','2023','Beyaz'),"
            "(3,'222','Bora','Kaya','0533','Gül Sk.','','','','','333','Cem Yılmaz','Bursa','1990-02-02','E3','Bursa',"
            " '2010-02-02','2030-02-02','111','Şükrü Ö. (2)','X','1980-04-23','E1b','X','2001-06-01','2031-06-01',"
            " 'O''NEIL 1','Ford','Focus','2019','Mavi'),"
            "(4,'O''NEIL','Sean','O''Neil','','','','','','İrlanda','O''NEIL','Sean O''Neil','Dublin','1985-03-03','IE9','Dublin',"
            " '2005-03-03','2035-03-03',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,'34 AB''12','Opel','Corsa','2022','Kırmızı')");
    }

private slots:
    // Qt Test runs this before every test function, so rows inserted or updated by one test never
    // reach the next.
    void init()
    {
        m_db = std::make_unique<testing::TestDatabase>();
        // The rows are written through the test database before the connection below is opened.
        history();
        m_conn = std::make_unique<db::Connection>();
        m_conn->setDatabasePath(m_db->path());
        m_conn->open();
        m_q = std::make_unique<db::Query>(*m_conn, "ADOQuerySozlesme");
        m_q->setUpdateTable("Sozlesme", "Kimlik");
        // No seeded contract has Kimlik 0, so the query opens with the table's columns and no
        // rows, and append() below works on a blank contract.
        m_q->setSql("Select * From Sozlesme Where Kimlik=0");
        m_q->open();
        m_history = std::make_unique<db::Query>(*m_conn, "ADOQueryGecmis");
        m_lookups = 0;
        m_failAt = -1;
        // The callback passes its two arguments straight to contract::openHistory on m_history.
        // The counter goes up before the comparison, so setting m_failAt to m_lookups + 1 fails
        // exactly the next lookup.
        m_fill = std::make_unique<contract::FillIn>(*m_q, *m_history, [this](const QString& c, const QString& v) {
            if (++m_lookups == m_failAt)
                throw db::DbError("lookup failed");
            contract::openHistory(*m_history, c, v);
        });
        // install() comes before append(), so every write a test makes on the new row goes through
        // the fill-in.
        m_fill->install();
        m_q->append();
    }
    void cleanup()
    {
        // FillIn holds references to both queries, and the queries hold the connection. Resetting
        // in this order means nothing is destroyed while something still refers to it.
        m_fill.reset();
        m_history.reset();
        m_q.reset();
        m_conn.reset();
        m_db.reset();
    }

    // 111 appears as renter in contracts 1 and 2, and the later contract 2 wins: "Şükrü", not
    // "Eski". In contract 2 its driver number equals the renter's, so the first driver's columns
    // come along too.
    void renterWhoDroveFillsTheFirstDriverToo()
    {
        set("TC_Kimlik_No", "111");
        QCOMPARE((QStringList{s("Ad"), s("Soyad"), s("Kir_Tel"), s("Kir_Adres"), s("Is_Adres"), s("Is_Tel"), s("Pasaport_No"), s("Ulke")}),
                 (QStringList{"Şükrü", "Öztürk", "0532", "Çiçek Sk.", "İş adresi", "0212", "P-1", "Türkiye"}));
        QCOMPARE((QStringList{s("Surucu_TC_Kimlik"), s("Surucu_Ad_Soyad"), s("Dogum_Yeri"), s("Ehliyet_No"), s("Ehliyet_Ver_Yer")}),
                 (QStringList{"111", "Şükrü Öztürk", "İzmir", "E1", "Muğla"}));
        QCOMPARE(q().fieldByName("Dogum_Tar").asDate(), QDate(1980, 4, 23));
        QCOMPARE(q().fieldByName("Ehliyet_Exp_Date").asDate(), QDate(2031, 6, 1));
        // The mode reads "HAYIR" again once the fill has finished.
        QCOMPARE(m_fill->Doldurma_Modu, QStringLiteral("HAYIR"));
        QVERIFY(s("Sofor2_TC_Kimlik").isEmpty()); // the second driver is never filled from the renter
    }

    // In contract 3, 222 rented with driver 333. The driver gets only the renter's own number and
    // name, and the typed birth place and licence number stay.
    void renterWhoHadAnotherDriver()
    {
        set("Dogum_Yeri", "kept");
        set("Ehliyet_No", "kept");
        set("TC_Kimlik_No", "222");
        QCOMPARE(s("Ad"), QStringLiteral("Bora"));
        QCOMPARE(s("Surucu_TC_Kimlik"), QStringLiteral("222"));
        QCOMPARE(s("Surucu_Ad_Soyad"), QStringLiteral("Bora Kaya"));
        QCOMPARE(s("Dogum_Yeri"), QStringLiteral("kept"));
        QCOMPARE(s("Ehliyet_No"), QStringLiteral("kept"));
    }

    // A first driver already present is left alone when the renter is filled.
    void renterWithADriverAlreadyThere()
    {
        set("Surucu_TC_Kimlik", "999");
        set("Surucu_Ad_Soyad", "Başka Biri");
        set("TC_Kimlik_No", "111");
        QCOMPARE(s("Ad"), QStringLiteral("Şükrü"));
        QCOMPARE(s("Surucu_TC_Kimlik"), QStringLiteral("999"));
        QCOMPARE(s("Surucu_Ad_Soyad"), QStringLiteral("Başka Biri"));
    }

    // Every renter and driver column is emptied, including a date that was typed.
    void unknownRenterEmptiesTheRenterAndDriver()
    {
        set("Ad", "typed");
        set("Dogum_Yeri", "typed");
        q().fieldByName("Dogum_Tar").setAsDate(QDate(2000, 1, 1));
        set("TC_Kimlik_No", "000");
        QVERIFY(s("Ad").isEmpty());
        QVERIFY(s("Surucu_TC_Kimlik").isEmpty());
        QVERIFY(s("Dogum_Yeri").isEmpty());
        // A null date field reads back as 1899-12-30 here.
        QCOMPARE(q().fieldByName("Dogum_Tar").asDate(), QDate(1899, 12, 30));
        QVERIFY(q().fieldByName("Dogum_Tar").isNull()); // the zero date is stored as empty
    }

    void firstDriver_data()
    {
        QTest::addColumn<QString>("renterBefore");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("birthPlace");
        QTest::addColumn<QString>("renterAfter");
        QTest::newRow("latest as first driver") << "" << "333" << "Cem Yılmaz" << "Bursa" << "";
        QTest::newRow("only ever a second driver") << "" << "444" << "Dördüncü Kişi" << "Van" << "";
        QTest::newRow("driver who also rented fills the renter") << "" << "O'NEIL" << "Sean O'Neil" << "Dublin" << "O'NEIL";
        // With a renter already present, the driver's contract fills only the driver.
        QTest::newRow("not with a renter present") << "555" << "O'NEIL" << "Sean O'Neil" << "Dublin" << "555";
        // The lower-case number finds contract 4, and the renter is written in the stored case,
        // "O'NEIL".
        QTest::newRow("another letter case") << "" << "o'neil" << "Sean O'Neil" << "Dublin" << "O'NEIL";
        QTest::newRow("unknown: nothing changes") << "" << "777" << "" << "" << "";
    }
    void firstDriver()
    {
        QFETCH(QString, renterBefore);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, birthPlace);
        QFETCH(QString, renterAfter);
        if (!renterBefore.isEmpty()) {
            m_fill->Doldurma_Modu = "KIMLIK"; // put a renter number there without its fill-in
            set("TC_Kimlik_No", renterBefore);
            // Restored so that the driver write below runs its own fill-in.
            m_fill->Doldurma_Modu = "HAYIR";
        }
        set("Surucu_TC_Kimlik", number);
        QCOMPARE(s("Surucu_Ad_Soyad"), name);
        QCOMPARE(s("Dogum_Yeri"), birthPlace);
        QCOMPARE(s("TC_Kimlik_No"), renterAfter);
        // Ulke is checked only when the renter came from contract 4, whose country is İrlanda.
        if (renterAfter == "O'NEIL" && renterBefore.isEmpty())
            QCOMPARE(s("Ulke"), QStringLiteral("İrlanda"));
        // The typed driver number is never overwritten. For example, "o'neil" stays lower-case
        // while the renter becomes "O'NEIL".
        QCOMPARE(s("Surucu_TC_Kimlik"), number);
    }

    void secondDriverPrefersTheFirstDriverRole()
    {
        // 111 drove as first driver in contract 2 and as second driver in the later contract 3.
        set("Sofor2_TC_Kimlik", "111");
        QCOMPARE(s("Sofor2_Ad_Soyad"), QStringLiteral("Şükrü Öztürk"));
        QCOMPARE(s("Sofor2_Ehliyet_No"), QStringLiteral("E1"));
        QCOMPARE(q().fieldByName("Sofor2_Exp_Date").asDate(), QDate(2031, 6, 1));
        // Filling the second driver touches neither the renter nor the first driver.
        QVERIFY(s("Ad").isEmpty() && s("Surucu_TC_Kimlik").isEmpty());
        set("Sofor2_TC_Kimlik", "444");
        QCOMPARE(s("Sofor2_Ad_Soyad"), QStringLiteral("Dördüncü Kişi"));
        set("Sofor2_TC_Kimlik", "777"); // unknown: nothing changes
        QCOMPARE(s("Sofor2_Ad_Soyad"), QStringLiteral("Dördüncü Kişi"));
    }

    // Each row types a plate into Arac_Plaka after Marka has been set to "typed". An unknown plate
    // therefore has to empty a column that held something.
    void vehicle_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("details");
        QTest::newRow("latest of the plate") << "34AB12" << QStringList{"Renault", "Clio", "2023", "Beyaz"};
        QTest::newRow("other letter case") << "34ab12" << QStringList{"Renault", "Clio", "2023", "Beyaz"};
        QTest::newRow("apostrophe in the plate") << "34 AB'12" << QStringList{"Opel", "Corsa", "2022", "Kırmızı"};
        QTest::newRow("unknown plate empties") << "06 ZZ 99" << QStringList{"", "", "", ""};
        // "SON" brings contract 4, which has the highest Kimlik in the seed.
        QTest::newRow("SON: the latest contract") << "SON" << QStringList{"Opel", "Corsa", "2022", "Kırmızı"};
        // % is matched as a plain character, so "34AB%" finds no plate and the details are
        // emptied.
        QTest::newRow("a wildcard is a character") << "34AB%" << QStringList{"", "", "", ""};
    }
    void vehicle()
    {
        QFETCH(QString, plate);
        QFETCH(QStringList, details);
        set("Marka", "typed");
        set("Arac_Plaka", plate);
        QCOMPARE((QStringList{s("Marka"), s("Tip"), s("Model"), s("Renk")}), details);
    }

    // A new contract's out readings start where the car came back last time: the return
    // readings of the plate's latest contract, written into empty boxes only.
    void outReadingsFromTheCarsLastReturn_data()
    {
        QTest::addColumn<QString>("setupSql");
        QTest::addColumn<QString>("typedKm"); // typed before the plate; empty: nothing
        QTest::addColumn<QString>("typedFuel");
        QTest::addColumn<QString>("km");
        QTest::addColumn<QString>("fuel");
        // Contract 2 is the latest for 34AB12, so these are the readings the fill should bring.
        const QString returned = "UPDATE Sozlesme SET Donus_Km=48250, Donus_Ben='3/4' WHERE Kimlik=2";
        QTest::newRow("the car's last return") << returned << "" << "" << "48250" << "3/4";
        QTest::newRow("readings typed first are kept") << returned << "50000" << "1/2" << "50000" << "1/2";
        QTest::newRow("only the fuel typed") << returned << "" << "1/2" << "48250" << "1/2";
        // With no fuel reading stored, the out fuel stays empty.
        QTest::newRow("only the km known") << "UPDATE Sozlesme SET Donus_Km=48250 WHERE Kimlik=2" << "" << "" << "48250"
                                           << "";
        // Its latest contract has it still out: an earlier return is no reading of the car now.
        QTest::newRow("still out") << "UPDATE Sozlesme SET Donus_Km=30000, Donus_Ben='1/4' WHERE Kimlik=1" << "" << ""
                                   << "" << "";
    }
    void outReadingsFromTheCarsLastReturn()
    {
        QFETCH(QString, setupSql);
        QFETCH(QString, typedKm);
        QFETCH(QString, typedFuel);
        // The readings are written after init() has seeded the rows, so each data row starts from
        // the plain seed.
        m_db->exec(setupSql);
        if (!typedKm.isEmpty())
            set("Cikis_Km", typedKm);
        if (!typedFuel.isEmpty())
            set("Cikis_Ben", typedFuel);
        set("Arac_Plaka", "34ab12");
        QTEST(s("Cikis_Km"), "km");
        QTEST(s("Cikis_Ben"), "fuel");
        // One lookup per plate write brings both the vehicle details and the readings.
        QCOMPARE(m_lookups, 1); // the plate's one lookup brings them
    }

    void outReadingsFollowTheCarTyped()
    {
        // Contract 3 is the latest for plate "O'NEIL 1", so it gets its own readings.
        m_db->exec("UPDATE Sozlesme SET Donus_Km=48250, Donus_Ben='3/4' WHERE Kimlik=2;"
                   "UPDATE Sozlesme SET Donus_Km=9100, Donus_Ben='1/2' WHERE Kimlik=3");
        set("Arac_Plaka", "34AB12");
        QCOMPARE(s("Cikis_Km"), QStringLiteral("48250"));
        set("Arac_Plaka", "O'NEIL 1"); // another car: its own readings replace the first one's
        QCOMPARE(s("Cikis_Km"), QStringLiteral("9100"));
        QCOMPARE(s("Cikis_Ben"), QStringLiteral("1/2"));
        set("Arac_Plaka", "06 ZZ 99"); // a car never rented: no reading to go by
        // The readings filled for the previous car are taken away again, not left behind.
        QVERIFY(q().fieldByName("Cikis_Km").isNull());
        QCOMPARE(s("Cikis_Ben"), QString());
        set("Arac_Plaka", "O'NEIL 1");
        QCOMPARE(s("Cikis_Km"), QStringLiteral("9100"));

        // The next new contract: a reading the clerk typed that happens to equal the last fill is
        // the clerk's own.
        m_q->cancel();
        m_q->append();
        set("Cikis_Km", "9100");
        set("Arac_Plaka", "06 ZZ 99");
        QCOMPARE(s("Cikis_Km"), QStringLiteral("9100"));

        // A stored contract keeps the readings it was stored with.
        set("Ad", "Kayıtlı");
        // Posting stores the row. edit() then reopens it as a stored contract, where a plate
        // change must not refill the emptied km.
        m_q->post();
        m_q->edit();
        set("Cikis_Km", "");
        set("Arac_Plaka", "34AB12");
        QVERIFY(q().fieldByName("Cikis_Km").isNull());
    }

    void turkishLettersInAnotherCase()
    {
        // Upper-case Ç, Ğ and Ş are stored, and lower-case ones are typed below.
        m_db->exec("INSERT INTO Sozlesme (Kimlik, Arac_Plaka, Marka) VALUES (9, 'ÇĞŞ 1', 'Tofaş')");
        set("Arac_Plaka", "çğş 1");
        QCOMPARE(s("Marka"), QStringLiteral("Tofaş"));
    }

    // A plate with many letters that fold (I ı İ i) is looked up by a folding like over the range
    // of its plain start; that range holds the plate in either engine's order, whatever
    // character the start ends with.
    void plateWithManyFoldingLetters_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("start ends in a digit") << "34 Z9İIıi" << "34 z9iiii";
        QTest::newRow("start ends in z") << "34 AZİIıi" << "34 azıiİI";
        QTest::newRow("start ends in a space") << "34 Z İIıi" << "34 z iiii";
    }
    void plateWithManyFoldingLetters()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        // The stored plate goes into the SQL unescaped, and none of the rows holds an apostrophe.
        m_db->exec(QStringLiteral("INSERT INTO Sozlesme (Kimlik, Arac_Plaka, Marka) VALUES (9, '%1', 'Tofaş')").arg(stored));
        set("Arac_Plaka", typed);
        QCOMPARE(s("Marka"), QStringLiteral("Tofaş"));
    }

    // An empty key is not looked up, so columns filled earlier from 111 stay as they were.
    void emptyingABoxChangesNothing()
    {
        set("TC_Kimlik_No", "111");
        const QString name = s("Ad");
        for (const char* key : {"TC_Kimlik_No", "Surucu_TC_Kimlik", "Sofor2_TC_Kimlik", "Arac_Plaka"})
            set(key, "");
        QCOMPARE(s("Ad"), name);
        QCOMPARE(s("Surucu_Ad_Soyad"), QStringLiteral("Şükrü Öztürk"));
    }

    void aFailureInsideAFillInDoesNotLeaveTheOtherOff()
    {
        // A name too long for the driver's column fails while the driver's number is being
        // written; the driver's own fill-in must work again afterwards.
        const QString longName(200, QLatin1Char('x'));
        m_db->exec(QStringLiteral("INSERT INTO Sozlesme (Kimlik, TC_Kimlik_No, Ad, Soyad, Surucu_TC_Kimlik) VALUES (10, '888', '%1', '%1', '999')")
                       .arg(longName));
        // The 200-character name fails while the renter fill writes the driver's columns. The mode
        // must come back to "HAYIR" anyway.
        QVERIFY_THROWS_EXCEPTION(db::DbError, set("TC_Kimlik_No", "888"));
        QCOMPARE(m_fill->Doldurma_Modu, QStringLiteral("HAYIR"));
        set("Surucu_TC_Kimlik", "333");
        QCOMPARE(s("Surucu_Ad_Soyad"), QStringLiteral("Cem Yılmaz"));

        // The next call of the lookup callback throws, before FillIn receives anything.
        m_failAt = m_lookups + 1; // a lookup that fails leaves nothing half-set either
        QVERIFY_THROWS_EXCEPTION(db::DbError, set("Arac_Plaka", "34AB12"));
        QCOMPARE(m_fill->Doldurma_Modu, QStringLiteral("HAYIR"));
    }
};

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestFillIn)
#include "tst_fillin.moc"
