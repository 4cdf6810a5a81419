// The pricing rules on a contract data set, without the window: each user action and its
// net effect, the worked example step by step, and the faults that must not happen.
#include "support/TestSupport.h"

#include "contract/Pricing.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QtTest>
#include <cmath>

class TestPricing : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_conn;
    std::unique_ptr<db::Query> m_q;
    std::unique_ptr<contract::Pricing> m_p;

    db::Query& q() { return *m_q; }
    double n(const char* f) { return q().fieldByName(f).asFloat(); }
    void set(const char* f, double v) { q().fieldByName(f).setAsFloat(v); }
    void setText(const char* f, const QString& v) { q().fieldByName(f).setAsString(v); }

    // A new contract as the window starts one: out 1 May, back 2 May, one day, tax 20,
    // extra 1 per day, extra 4 once.
    void newContract(double tax = 20)
    {
        q().append();
        q().fieldByName("Cikis_Tarihi").setAsDate(QDate(2026, 5, 1));
        q().fieldByName("Donus_Tarihi").setAsDate(QDate(2026, 5, 2));
        q().fieldByName("Gun").setAsInteger(1);
        set("Vergi_Oran", tax);
        for (const char* m : {"Ek1_Gun_Sec", "Ek2_Gun_Sec", "Ek3_Gun_Sec"})
            setText(m, "Günlük");
        for (const char* m : {"Ek4_Gun_Sec", "Ek5_Gun_Sec"})
            setText(m, "Sabit");
    }

private slots:
    void init()
    {
        m_db = std::make_unique<testing::TestDatabase>();
        m_conn = std::make_unique<db::Connection>();
        m_conn->setDatabasePath(m_db->path());
        m_conn->open();
        m_q = std::make_unique<db::Query>(*m_conn, "ADOQuerySozlesme");
        m_q->setUpdateTable("Sozlesme", "Kimlik");
        m_q->setSql("Select * From Sozlesme Where Kimlik=0");
        m_q->open();
        m_p = std::make_unique<contract::Pricing>(*m_q, [] { return QStringLiteral("Günlük"); });
        m_p->install();
    }
    void cleanup()
    {
        m_p.reset();
        m_q.reset();
        m_conn.reset();
        m_db.reset();
    }

    void aNewContractStartsAtZeroNotEmpty()
    {
        newContract();
        for (const char* f : {"Gunluk", "Kira_Tutari", "Ek_Tutar", "Toplam", "Vergi", "Genel_Toplam"}) {
            QVERIFY2(!q().fieldByName(f).isNull(), f);
            QCOMPARE(n(f), 0.0);
        }
    }

    void theWorkedExample()
    {
        newContract();
        q().fieldByName("Gun").setAsInteger(3);
        set("Ek1", 10);
        set("Ek4", 50);
        QCOMPARE(n("Ek_Tutar"), 80.0);

        // 1. A daily rate of 100.
        set("Gunluk", 100);
        m_p->dailyRateLeft();
        QCOMPARE(n("Kira_Tutari"), 300.0);
        QCOMPARE(n("Toplam"), 380.0);
        QCOMPARE(n("Vergi"), 76.0);
        QCOMPARE(n("Genel_Toplam"), 456.0);
        QCOMPARE(n("Gunluk"), 100.0);

        // 2. Five days: the return date follows, the rent stays, the daily rate becomes 60.
        q().fieldByName("Gun").setAsInteger(5);
        m_p->dayCountLeft();
        QCOMPARE(q().fieldByName("Donus_Tarihi").asDate(), QDate(2026, 5, 6));
        QCOMPARE(n("Ek_Tutar"), 100.0);
        QCOMPARE(n("Toplam"), 400.0);
        QCOMPARE(n("Vergi"), 80.0);
        QCOMPARE(n("Genel_Toplam"), 480.0);
        QCOMPARE(n("Kira_Tutari"), 300.0);
        QCOMPARE(n("Gunluk"), 60.0);

        // 3. A typed grand total of 600: rent 400, daily rate 80, and total and tax add up to it.
        set("Genel_Toplam", 600);
        QCOMPARE(n("Kira_Tutari"), 400.0);
        QCOMPARE(n("Gunluk"), 80.0);
        QCOMPARE(n("Toplam"), 500.0);
        QCOMPARE(n("Vergi"), 100.0);
        QCOMPARE(n("Genel_Toplam"), 600.0);
        m_p->rentLeft(); // 400 = 5 x 80: nothing moves
        QCOMPARE(n("Toplam"), 500.0);
        QCOMPARE(n("Genel_Toplam"), 600.0);
    }

    void typedAmounts_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rate");  // daily rate after
        QTest::addColumn<double>("rent");  // rent after
        QTest::addColumn<double>("total"); // total after
        // extras: 10 per day + 50 once
        QTest::newRow("daily rate, 4 days") << 4 << "Gunluk" << 250.0 << 250.0 << 1000.0 << 1090.0;
        QTest::newRow("rent, 4 days") << 4 << "Kira_Tutari" << 1000.0 << 250.0 << 1000.0 << 1090.0;
        QTest::newRow("total, 4 days") << 4 << "Toplam" << 1090.0 << 250.0 << 1000.0 << 1090.0;
        QTest::newRow("total, no days: one amount") << 0 << "Toplam" << 500.0 << 450.0 << 450.0 << 500.0;
        QTest::newRow("daily rate, no days") << 0 << "Gunluk" << 400.0 << 400.0 << 400.0 << 450.0;
        QTest::newRow("rent, negative days") << -2 << "Kira_Tutari" << 300.0 << 300.0 << 300.0 << 330.0;
        // The rate keeps the decimals that give the rent back: 3 x 33,333 = 99,999, 100,00 printed.
        QTest::newRow("rent that does not divide") << 3 << "Kira_Tutari" << 100.0 << 33.333 << 100.0 << 180.0;
    }
    void typedAmounts()
    {
        QFETCH(int, days);
        QFETCH(QString, action);
        QFETCH(double, value);
        QFETCH(double, rate);
        QFETCH(double, rent);
        QFETCH(double, total);
        newContract();
        q().fieldByName("Gun").setAsInteger(days);
        set("Ek1", 10);
        set("Ek4", 50);
        q().fieldByName(action).setAsFloat(value);
        if (action == "Gunluk")
            m_p->dailyRateLeft();
        else if (action == "Kira_Tutari")
            m_p->rentLeft();
        else
            m_p->totalLeft();
        QCOMPARE(n("Gunluk"), rate);
        QCOMPARE(n("Kira_Tutari"), rent);
        QCOMPARE(n("Toplam"), total);
        QCOMPARE(n("Vergi"), total * 20 / 100);
        QCOMPARE(n("Genel_Toplam"), total + total * 20 / 100);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDate>("out");
        QTest::addColumn<QDate>("back");
        QTest::addColumn<int>("gunBefore");
        QTest::addColumn<QDate>("backAfter");
        QTest::addColumn<int>("gunAfter");
        QTest::addColumn<double>("rateAfter"); // the daily rate of the rent of 300
        const QDate may1(2026, 5, 1);
        QTest::newRow("out date moved before the return") << "out" << may1 << QDate(2026, 5, 5) << 2 << QDate(2026, 5, 5) << 4 << 75.0;
        QTest::newRow("out date moved past the return") << "out" << QDate(2026, 5, 9) << QDate(2026, 5, 5) << 2 << QDate(2026, 5, 11) << 2 << 150.0;
        // Back the same day is a rental of one day, never of none.
        QTest::newRow("out date onto the return's day") << "out" << QDate(2026, 5, 5) << QDate(2026, 5, 5) << 2 << QDate(2026, 5, 5) << 1 << 300.0;
        QTest::newRow("day count moves the return") << "days" << may1 << QDate(2026, 5, 3) << 7 << QDate(2026, 5, 8) << 7 << 42.857;
        QTest::newRow("nought days: back the same day") << "days" << may1 << QDate(2026, 5, 3) << 0 << may1 << 1 << 300.0;
        QTest::newRow("a same-day rental keeps its day") << "days" << may1 << may1 << 1 << may1 << 1 << 300.0;
        QTest::newRow("return date gives the days") << "back" << may1 << QDate(2026, 5, 10) << 1 << QDate(2026, 5, 10) << 9 << 33.333;
        QTest::newRow("return onto the out day") << "back" << may1 << may1 << 3 << may1 << 1 << 300.0;
        QTest::newRow("return before out: negative") << "back" << may1 << QDate(2026, 4, 28) << 1 << QDate(2026, 4, 28) << -3 << 300.0;
        // An empty date counts no days: the count stays, and the per-day extras with it.
        QTest::newRow("emptied return date") << "back" << may1 << QDate() << 1 << QDate(1899, 12, 30) << 1 << 0.0;
        QTest::newRow("emptied out date") << "out" << QDate() << QDate(2026, 5, 3) << 1 << QDate(2026, 5, 3) << 1 << 0.0;
        QTest::newRow("day count with no out date") << "days" << QDate() << QDate(2026, 5, 3) << 1 << QDate(2026, 5, 3) << 1 << 0.0;
    }
    void dates()
    {
        QFETCH(QString, rule);
        QFETCH(QDate, out);
        QFETCH(QDate, back);
        QFETCH(int, gunBefore);
        QFETCH(QDate, backAfter);
        QFETCH(int, gunAfter);
        QFETCH(double, rateAfter);
        newContract();
        set("Ek1", 10); // per day
        set("Kira_Tutari", 300);
        q().fieldByName("Gun").setAsInteger(gunBefore);
        q().fieldByName("Cikis_Tarihi").setAsDate(out);
        q().fieldByName("Donus_Tarihi").setAsDate(back);
        if (rule == "out")
            m_p->outDateLeft();
        else if (rule == "days")
            m_p->dayCountLeft();
        else
            m_p->returnDateLeft();
        QCOMPARE(q().fieldByName("Donus_Tarihi").asDate(), backAfter);
        QCOMPARE(int(q().fieldByName("Gun").asInteger()), gunAfter);
        QCOMPARE(n("Ek_Tutar"), 10.0 * gunAfter); // the per-day extra follows the days
        QCOMPARE(n("Kira_Tutari"), 300.0);          // the rent stays
        QCOMPARE(n("Gunluk"), rateAfter); // nought: no rule ran, the rate was never derived
    }

    void datesWithATimeOfDayCountWholeDays()
    {
        m_db->exec("INSERT INTO Sozlesme (Kimlik, Cikis_Tarihi, Donus_Tarihi, Gun) VALUES (1, '2026-05-01 10:00:00', '2026-05-04', 1)");
        m_q->close();
        m_q->setSql("Select * From Sozlesme Where Kimlik=1");
        m_q->open();
        q().edit();
        m_p->returnDateLeft();
        QCOMPARE(q().fieldByName("Gun").asInteger(), 3);
    }

    void extrasAndModes()
    {
        newContract();
        q().fieldByName("Gun").setAsInteger(3);
        set("Ek5", 7);
        QCOMPARE(n("Ek_Tutar"), 7.0); // the fifth counts like the others, at once
        setText("Ek5_Gun_Sec", "Günlük");
        QCOMPARE(n("Ek_Tutar"), 21.0);
        setText("Ek5_Gun_Sec", "Per day"); // stored under another language: once
        QCOMPARE(n("Ek_Tutar"), 7.0);
        setText("Ek5_Gun_Sec", "günlük"); // not the same letters: once
        QCOMPARE(n("Ek_Tutar"), 7.0);
        set("Ek2", 10);
        QCOMPARE(n("Ek_Tutar"), 37.0);
        QCOMPARE(n("Toplam"), 37.0);
        QCOMPARE(n("Genel_Toplam"), 37.0 * 1.2);
        QCOMPARE(n("Kira_Tutari"), 0.0);
    }

    // Every amount a rule computes is stored to the kurus, so that what prints adds up: total +
    // tax = grand total, days x daily rate = rent, each extra's line into the extras total; a
    // typed grand total stays as typed.
    void amountsToTheKurus_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("perDay"); // extra 1, charged per day
        QTest::addColumn<double>("once");   // extra 4, charged once
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rate"); // daily rate after
        QTest::addColumn<double>("rent");
        QTest::addColumn<double>("extras");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("grand");
        QTest::newRow("grand total of 1000 at 20 %, 3 days")
            << 3 << 20.0 << 0.0 << 0.0 << "Genel_Toplam" << 1000.0 << 277.777 << 833.33 << 0.0 << 833.33 << 166.67 << 1000.0;
        QTest::newRow("grand total at 18 %, extras, 7 days")
            << 7 << 18.0 << 10.0 << 0.0 << "Genel_Toplam" << 456.78 << 45.3 << 317.1 << 70.0 << 387.1 << 69.68 << 456.78;
        QTest::newRow("grand total, no tax")
            << 3 << 0.0 << 0.0 << 0.0 << "Genel_Toplam" << 1000.0 << 333.333 << 1000.0 << 0.0 << 1000.0 << 0.0 << 1000.0;
        QTest::newRow("a long rental: four decimals")
            << 70 << 20.0 << 0.0 << 0.0 << "Genel_Toplam" << 10000.0 << 119.0476 << 8333.33 << 0.0 << 8333.33 << 1666.67 << 10000.0;
        QTest::newRow("total of 1000 at 18 %")
            << 3 << 18.0 << 0.0 << 0.0 << "Toplam" << 1000.0 << 333.333 << 1000.0 << 0.0 << 1000.0 << 180.0 << 1180.0;
        QTest::newRow("rent at 18 %, 3 days")
            << 3 << 18.0 << 0.0 << 0.0 << "Kira_Tutari" << 833.33 << 277.777 << 833.33 << 0.0 << 833.33 << 150.0 << 983.33;
        QTest::newRow("daily rate at 20 %")
            << 3 << 20.0 << 0.0 << 0.0 << "Gunluk" << 277.78 << 277.78 << 833.34 << 0.0 << 833.34 << 166.67 << 1000.01;
        // 10 % of 2,85 is 0,285: half a kurus, which goes up though its double lies below.
        QTest::newRow("tax of half a kurus")
            << 3 << 10.0 << 0.0 << 0.0 << "Gunluk" << 0.95 << 0.95 << 2.85 << 0.0 << 2.85 << 0.29 << 3.14;
        QTest::newRow("a per-day extra of three decimals")
            << 3 << 20.0 << 10.555 << 49.99 << "Gunluk" << 100.0 << 100.0 << 300.0 << 81.66 << 381.66 << 76.33 << 457.99;
    }
    void amountsToTheKurus()
    {
        QFETCH(int, days);
        QFETCH(double, tax);
        QFETCH(double, perDay);
        QFETCH(double, once);
        QFETCH(QString, typed);
        QFETCH(double, value);
        newContract(tax);
        q().fieldByName("Gun").setAsInteger(days);
        m_p->dayCountLeft();
        set("Ek1", perDay);
        set("Ek4", once);
        q().fieldByName(typed).setAsFloat(value);
        if (typed == "Gunluk")
            m_p->dailyRateLeft();
        else if (typed == "Kira_Tutari")
            m_p->rentLeft();
        else if (typed == "Toplam")
            m_p->totalLeft();
        QFETCH(double, rate);
        QFETCH(double, rent);
        QFETCH(double, extras);
        QFETCH(double, total);
        QFETCH(double, vat);
        QFETCH(double, grand);
        const QList<QPair<const char*, double>> wanted {{"Gunluk", rate},  {"Kira_Tutari", rent}, {"Ek_Tutar", extras},
                                                        {"Toplam", total}, {"Vergi", vat},        {"Genel_Toplam", grand}};
        for (const auto& [column, want] : wanted) {
            // Exactly the decimal, not a hair beside it: what is stored is what prints.
            QVERIFY2(n(column) == want, qPrintable(QStringLiteral("%1 = %2, wanted %3")
                                                       .arg(QLatin1String(column))
                                                       .arg(n(column), 0, 'g', 17)
                                                       .arg(want, 0, 'g', 17)));
        }
        // What holds on paper, whatever the figures.
        const auto kurus = [](double v) { return std::llround(v * 100); };
        QCOMPARE(kurus(n("Toplam") + n("Vergi")), kurus(n("Genel_Toplam")));
        QCOMPARE(kurus(n("Kira_Tutari") + n("Ek_Tutar")), kurus(n("Toplam")));
        QCOMPARE(kurus(m_p->extraCharge(0) + m_p->extraCharge(3)), kurus(n("Ek_Tutar")));
        if (days <= 100)
            QCOMPARE(kurus(days * n("Gunluk")), kurus(n("Kira_Tutari")));
        if (typed == "Genel_Toplam")
            QCOMPARE(n("Genel_Toplam"), value);
    }

    // Extending keeps the daily rate; the days, the rent, the per-day extras and the totals
    // follow the new return.
    void extendingKeepsTheDailyRate()
    {
        newContract(20);
        set("Ek1", 10); // per day
        set("Ek4", 50); // once
        q().fieldByName("Gun").setAsInteger(3);
        m_p->dayCountLeft();
        set("Genel_Toplam", 1000); // rent 753,33 over 3 days: 251,11
        QCOMPARE(n("Gunluk"), 251.11);
        m_p->extendTo(QDate(2026, 5, 6), QTime(18, 0));
        QCOMPARE(q().fieldByName("Donus_Tarihi").asDate(), QDate(2026, 5, 6));
        QCOMPARE(q().fieldByName("Donus_Saati").asTime(), QTime(18, 0));
        QCOMPARE(q().fieldByName("Gun").asInteger(), 5);
        QCOMPARE(n("Gunluk"), 251.11);
        QCOMPARE(n("Kira_Tutari"), 1255.55);
        QCOMPARE(n("Ek_Tutar"), 100.0);
        QCOMPARE(n("Toplam"), 1355.55);
        QCOMPARE(n("Vergi"), 271.11);
        QCOMPARE(n("Genel_Toplam"), 1626.66);
        // Back the same day it went out: one day.
        m_p->extendTo(QDate(2026, 5, 1), QTime());
        QCOMPARE(q().fieldByName("Gun").asInteger(), 1);
        QVERIFY(q().fieldByName("Donus_Saati").isNull());
        QCOMPARE(n("Kira_Tutari"), 251.11);
    }

    void taxOfMinusHundredChangesNothing()
    {
        newContract(-100);
        set("Gunluk", 100);
        set("Kira_Tutari", 100);
        set("Genel_Toplam", 500);
        for (const char* f : {"Gunluk", "Kira_Tutari", "Toplam", "Vergi"})
            QVERIFY2(std::isfinite(n(f)), f);
        QCOMPARE(n("Kira_Tutari"), 100.0);
        QCOMPARE(n("Gunluk"), 100.0);
        m_p->dailyRateLeft(); // total 100, tax -100, grand total 0: nothing infinite either
        QCOMPARE(n("Genel_Toplam"), 0.0);
        QCOMPARE(n("Kira_Tutari"), 100.0);
    }

    void passingThroughAShownContractChangesNothing()
    {
        m_db->exec("INSERT INTO Sozlesme (Kimlik, Gunluk, Kira_Tutari, Gun, Cikis_Tarihi, Donus_Tarihi) VALUES (1, 100, 250, 2, '2026-05-01', '2026-05-09')");
        m_q->close();
        m_q->setSql("Select * From Sozlesme Where Kimlik=1");
        m_q->open();
        m_p->dailyRateLeft();
        m_p->rentLeft();
        m_p->totalLeft();
        m_p->outDateLeft();
        m_p->dayCountLeft();
        m_p->returnDateLeft();
        QCOMPARE(q().state(), db::Query::State::Browse);
        QCOMPARE(n("Kira_Tutari"), 250.0);
        QCOMPARE(q().fieldByName("Gun").asInteger(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPricing)
#include "tst_pricing.moc"
