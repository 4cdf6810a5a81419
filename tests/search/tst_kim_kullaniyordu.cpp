// "Who had it?": the rentals that had a car at a minute, from a plate typed any way, on a small
// literal database; the window by the keyboard from the contract window; the plan on both engines.
#include "support/ContractWindow.h"
#include "support/VisibleTexts.h"

#include "contract/Sozlesme_Giris.h"
#include "controls/DateEdit.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "search/Kim_Kullaniyordu.h"
#include "search/Sozlesme_Ara.h"
#include "search/WhoHadIt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using testing::ContractWindow;

namespace {

// 06 ABC 123 handed over on 5 March at 14:00 (1 back, 2 out), reserved on 20-22 March without
// times, a cancelled contract between, one stored in small letters, a long rental before; 06 ABC
// 124 is another car.
const char* kContracts =
    "INSERT INTO Sozlesme (Kimlik, TC_Kimlik_No, Ad, Soyad, Kir_Tel, Is_Tel, Kir_Adres, Surucu_TC_Kimlik,"
    " Surucu_Ad_Soyad, Ehliyet_No, Sofor2_TC_Kimlik, Sofor2_Ad_Soyad, Arac_Plaka, Marka, Tip,"
    " Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Donus_Saati, Dondu) VALUES"
    "(1, '11111111110', 'Ayşe', 'Yılmaz', '0532 111 22 33', '0212 444 55 66', 'Moda Cad. 5, Kadıköy', '11111111110',"
    " 'Ayşe Yılmaz', 'E-1001', '22222222220', 'Mehmet Kaya', '06 ABC 123', 'Fiat', 'Egea',"
    " '2026-03-01', '09:00:00', '2026-03-05', '14:00:00', 'Döndü'),"
    "(2, '33333333330', 'Şükrü', 'Öztürk', '0533 999 88 77', NULL, 'Atatürk Bul. 1, Ankara', '44444444440',"
    " 'İsmail Çelik', 'E-2002', NULL, NULL, '06 ABC 123', 'Fiat', 'Egea',"
    " '2026-03-05', '14:00:00', '2026-03-09', '10:00:00', 'Kirada'),"
    "(3, '55555555550', 'Can', 'Ak', NULL, NULL, NULL, '55555555550', 'Can Ak', NULL, NULL, NULL, '06 ABC 124',"
    " 'Renault', 'Clio', '2026-03-01', '08:00:00', '2026-03-31', '18:00:00', 'Kirada'),"
    "(4, '66666666660', 'Deniz', 'Su', NULL, NULL, NULL, '66666666660', 'Deniz Su', NULL, NULL, NULL, '06 ABC 123',"
    " 'Fiat', 'Egea', '2026-03-20', NULL, '2026-03-22', NULL, 'Rezervasyon'),"
    "(5, '77777777770', 'Ece', 'Er', NULL, NULL, NULL, '77777777770', 'Ece Er', NULL, NULL, NULL, '06 ABC 123',"
    " 'Fiat', 'Egea', '2026-03-10', '10:00:00', '2026-03-12', '10:00:00', 'İptal'),"
    "(6, '88888888880', 'Oya', 'Kaya', NULL, NULL, NULL, '88888888880', 'Oya Kaya', NULL, NULL, NULL, '06 abc 123',"
    " 'Fiat', 'Egea', '2026-04-01', '08:00:00', '2026-04-02', '08:00:00', 'Döndü'),"
    "(7, '99999999990', 'Ali', 'Uzun', NULL, NULL, NULL, '99999999990', 'Ali Uzun', NULL, NULL, NULL, '06 ABC 123',"
    " 'Fiat', 'Egea', '2025-06-01', '12:00:00', '2026-02-28', '23:00:00', 'Döndü')";

// Keeps the found contracts' numbers in the order whoHadIt returned them, so the comparisons also
// check order: at the hand-over, {1, 2} requires the returning contract before the outgoing one.
QList<qint64> numbers(const QList<search::Holder>& holders)
{
    QList<qint64> out;
    for (const search::Holder& h : holders)
        out << h.number;
    return out;
}

} // namespace

// Runs the "who had it" search on the seven literal contracts, both directly and through the
// windows that open it, and checks that its query is served by one index range on either engine.
class TestKimKullaniyordu : public QObject {
    Q_OBJECT

private slots:
    // Set once before every test, so the windows' texts and the typed days follow Turkish
    // conventions; the keyboard test types "05032026" for 5 March.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // Each way a clerk types the plate, at a minute before, inside, at the hand-over and after.
    void whoHadIt_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time"); // invalid: the whole day
        QTest::addColumn<QList<qint64>>("listed");
        QTest::addColumn<QList<qint64>>("handedOver");
        struct When {
            const char* name;
            QDate day;
            QTime time;
            QList<qint64> listed;
            QList<qint64> handedOver;
        };
        // Bounds count on both sides: contract 1 is listed at its 09:00 out minute and contract 2
        // at its 10:00 back minute, while 08:59 and 10:01 find nothing. At 5 March 14:00 contract
        // 1 comes back and contract 2 goes out, so both are listed and both are marked as
        // hand-overs; a minute later only 2 is. A reservation without times covers its days up to
        // 23:59, and the cancelled contract 5 is never listed.
        const QList<When> whens {
            {"before the first goes out", {2026, 3, 1}, {8, 59}, {}, {}},
            {"the minute it goes out", {2026, 3, 1}, {9, 0}, {1}, {}},
            {"inside", {2026, 3, 3}, {12, 0}, {1}, {}},
            {"at the hand-over", {2026, 3, 5}, {14, 0}, {1, 2}, {1, 2}},
            {"a minute after the hand-over", {2026, 3, 5}, {14, 1}, {2}, {}},
            {"the hand-over's day", {2026, 3, 5}, {}, {1, 2}, {1, 2}},
            {"the minute it comes back", {2026, 3, 9}, {10, 0}, {2}, {}},
            {"after", {2026, 3, 9}, {10, 1}, {}, {}},
            {"a cancelled contract is no rental", {2026, 3, 11}, {12, 0}, {}, {}},
            {"a reservation without times, any minute of its days", {2026, 3, 22}, {23, 59}, {4}, {}},
            {"stored in small letters", {2026, 4, 1}, {12, 0}, {6}, {}},
            {"a rental of nine months", {2026, 2, 15}, {12, 0}, {7}, {}},
        };
        // Four typings with other spaces and letter cases, each run over all twelve moments, give
        // 48 rows. The same lists are expected every time, so spaces and case must not change what
        // is found, and contract 6, stored in small letters, is found by every typing.
        for (const char* typed : {"06 ABC 123", "06abc123", "06 abc 123", " 06 Abc  123 "}) {
            for (const When& w : whens)
                QTest::addRow("'%s', %s", typed, w.name)
                    << QString::fromUtf8(typed) << w.day << w.time << w.listed << w.handedOver;
        }
    }
    void whoHadIt()
    {
        QFETCH(QString, plate);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QList<qint64>, listed);
        QFETCH(QList<qint64>, handedOver);
        // Each row gets a fresh database filled with the same contracts.
        testing::TestDatabase db;
        db.exec(kContracts);
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        // Only these three status words are given; the cancelled contract's status is not among
        // them, and the table expects it never to be listed.
        i18n::MessageTexts texts;
        texts.Kirada = "Kirada";
        texts.Rezervasyon = "Rezervasyon";
        texts.Dondu = "Döndü";
        const QList<search::Holder> found = search::whoHadIt(c, texts, plate, day, time);
        QCOMPARE(numbers(found), listed);
        QList<qint64> marked;
        for (const search::Holder& h : found) {
            // Only contracts 1 and 2 meet at a hand-over, so every marked holder must carry the
            // same moment, 5 March 14:00 UTC.
            if (h.isHandOver()) {
                marked << h.number;
                QCOMPARE(h.handOverAt, QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC));
            }
            // Contract 4 is the only reservation in the data, so the flag must be set for it and
            // for no other.
            QCOMPARE(h.isReservation(), h.number == 4);
        }
        QCOMPARE(marked, handedOver);
    }

    // The people of a rental come with it: renter, both drivers, identity numbers, phones.
    void theRentersAndDriversComeWithIt()
    {
        testing::TestDatabase db;
        db.exec(kContracts);
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        i18n::MessageTexts texts;
        texts.Kirada = "Kirada";
        texts.Dondu = "Döndü";
        // 3 March 12:00 falls only inside contract 1, which has a renter, a main driver and a
        // second driver, so every person field can be checked on one holder. Here the texts lack
        // the reservation word, and the contract found has already been returned.
        const QList<search::Holder> found = search::whoHadIt(c, texts, "06abc123", {2026, 3, 3}, {12, 0});
        QCOMPARE(found.size(), 1);
        const search::Holder& h = found.first();
        QCOMPARE(h.renter, QStringLiteral("Ayşe Yılmaz"));
        QCOMPARE(h.renterId, QStringLiteral("11111111110"));
        QCOMPARE(h.renterPhone, QStringLiteral("0532 111 22 33"));
        QCOMPARE(h.workPhone, QStringLiteral("0212 444 55 66"));
        QCOMPARE(h.driver, QStringLiteral("Ayşe Yılmaz"));
        QCOMPARE(h.driverId, QStringLiteral("11111111110"));
        QCOMPARE(h.driver2, QStringLiteral("Mehmet Kaya"));
        QCOMPARE(h.driver2Id, QStringLiteral("22222222220"));
        // The stored dates and times are combined into UTC date-times.
        QCOMPARE(h.out, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        QCOMPARE(h.back, QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC));
    }

    // From the contract window by the keyboard alone: Shift+F3, the plate, Tab, the day, Tab, the
    // time, Enter lists, Down goes into the list, Enter opens the contract there.
    void shiftF3FindsAndOpensTheContract_data()
    {
        QTest::addColumn<QString>("typedTime");
        QTest::addColumn<int>("downs");
        QTest::addColumn<qint64>("opened");
        // The day typed follows the time: "1400" goes with 5 March, which lists 1 and 2, so two
        // Downs reach contract 2; "1200" goes with 3 March, which lists only 1.
        QTest::newRow("inside") << "1200" << 1 << qint64(1);
        QTest::newRow("the hand-over, the second row") << "1400" << 2 << qint64(2);
    }
    void shiftF3FindsAndOpensTheContract()
    {
        QFETCH(QString, typedTime);
        QFETCH(int, downs);
        QFETCH(qint64, opened);
        ContractWindow cw({}, kContracts);
        QVERIFY(cw.waitActive);
        QStringList listed;
        bool seen = false;
        // The dialog runs modally, so it is driven from this callback, registered before the key
        // press that opens it; seen shows that the callback ran.
        testing::whenModalShown([&](QDialog* w) {
            auto* f = qobject_cast<TFormKim_Kullaniyordu*>(w);
            QVERIFY(f);
            seen = true;
            // Focus must start in the plate box, and each Tab must move on in the order plate,
            // day, time.
            QCOMPARE(QApplication::focusWidget(), f->plateBox);
            testing::typeText(QApplication::focusWidget(), "06 abc 123");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), f->dayBox);
            testing::typeText(QApplication::focusWidget(), typedTime == "1400" ? "05032026" : "03032026");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), f->timeBox);
            testing::typeText(QApplication::focusWidget(), typedTime);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(f->isVisible()); // Enter in a box lists, it never chooses
            // Read before Enter in the list, which closes the window.
            for (const search::Holder& h : f->holders())
                listed << QString::number(h.number);
            // The first Down leaves the time box for the list's first row, and each further Down
            // moves one row on.
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), f->list);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(cw.w().BitBtn1, Qt::Key_F3, Qt::ShiftModifier);
        QVERIFY(seen);
        // Derived from opened: opening contract 2 needs the hand-over day, whose list holds 1 and
        // 2.
        const QStringList expected = opened == 2 ? QStringList {"1", "2"} : QStringList {"1"};
        QCOMPARE(listed, expected);
        // After the dialog closes, the contract window's query must be browsing the chosen
        // contract, with no prompt shown on the way.
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), opened);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
    }

    // What the list shows of a hand-over and a reservation, in the office's words.
    void theListMarksHandOversAndReservations()
    {
        ContractWindow cw({}, kContracts);
        TFormKim_Kullaniyordu f(cw.context(), &cw.w());
        testing::showActive(f);
        f.plateBox->setText("06ABC123");
        f.dayBox->setDate({2026, 3, 5});
        // No time is set, so the whole of 5 March is searched and both contracts of the hand-over
        // are listed.
        QTest::keyClick(f.plateBox, Qt::Key_Return);
        QCOMPARE(f.list->rowCount(), 2);
        // The first row's second column names the hand-over minute, its fifth shows contract 1's
        // renter phone and its seventh the second driver; the detail label shows that contract's
        // address.
        QVERIFY2(f.list->item(0, 1)->text().contains("Teslim anı: 14:00"), qPrintable(f.list->item(0, 1)->text()));
        QVERIFY(f.list->item(0, 4)->text().contains("0532 111 22 33"));
        QVERIFY(f.list->item(0, 6)->text().contains("Mehmet Kaya"));
        QVERIFY(f.detailLabel->text().contains("Moda Cad. 5"));
        // 21 March lies within reservation 4 only, so one row is listed, carrying the reservation
        // note checked below.
        f.dayBox->setDate({2026, 3, 21});
        QTest::keyClick(f.plateBox, Qt::Key_Return);
        QCOMPARE(f.list->rowCount(), 1);
        QVERIFY(f.list->item(0, 1)->text().contains("Araç çıkmamış olabilir"));
        // No contract of this car covers 15 March: the cancelled one ended on the 12th and the
        // reservation starts on the 20th. The result label then repeats the plate as it was typed.
        f.dayBox->setDate({2026, 3, 15});
        QTest::keyClick(f.plateBox, Qt::Key_Return);
        QCOMPARE(f.list->rowCount(), 0);
        QVERIFY(f.resultLabel->text().contains("06ABC123"));
        // Nothing to open: Enter in the list and OK leave the window open.
        f.okButton->click();
        // With nothing listed, OK must not close the window.
        QVERIFY(f.isVisible());
        QVERIFY(testing::foreignTexts(&f, false).isEmpty());
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    // Bad input is said plainly, in the box it was typed in; nothing is listed from it.
    void badInputIsSaid_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("focus");
        // Each case must raise exactly one prompt containing the given words, leave focus on the
        // widget with the given object name and list nothing; "2561" fails as an hour of 25, "12"
        // as too few digits.
        QTest::newRow("no plate") << ""
                                  << "1200"
                                  << "plakasını"
                                  << "EditPlaka";
        QTest::newRow("half a time") << "06 ABC 123"
                                     << "12"
                                     << "geçerli bir saat değil"
                                     << "EditSaat";
        QTest::newRow("no such hour") << "06 ABC 123"
                                      << "2561"
                                      << "geçerli bir saat değil"
                                      << "EditSaat";
    }
    void badInputIsSaid()
    {
        QFETCH(QString, plate);
        QFETCH(QString, time);
        QFETCH(QString, said);
        QFETCH(QString, focus);
        ContractWindow cw({}, kContracts);
        TFormKim_Kullaniyordu f(cw.context(), &cw.w());
        testing::showActive(f);
        testing::typeText(f.plateBox, plate);
        f.dayBox->setDate({2026, 3, 3});
        // Focus moves to the time box before typing, so Enter arrives in the box where the time
        // was just typed.
        f.timeBox->setFocus();
        testing::typeText(f.timeBox, time);
        QTest::keyClick(f.timeBox, Qt::Key_Return);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY2(cw.prompts.shown[0].text.contains(said), qPrintable(cw.prompts.shown[0].text));
        QCOMPARE(f.focusWidget()->objectName(), focus);
        QCOMPARE(f.list->rowCount(), 0);
        QVERIFY(f.isVisible());
    }

    // The contract search's button asks the same question; its answer is the search's choice.
    void theContractSearchAsksWhoHadIt()
    {
        // BitBtn6 opens the contract search. Its callback fills the plate, registers a second
        // callback for the dialog that the whoHadIt button opens, and only then clicks that
        // button, because each dialog blocks until it is closed.
        ContractWindow cw({}, kContracts);
        testing::whenModalShown([&](QDialog* w) {
            auto* search = qobject_cast<TFormSozlesme_Ara*>(w);
            QVERIFY(search);
            search->Edit1->setText("06 ABC 123");
            testing::whenModalShown([&](QDialog* inner) {
                auto* f = qobject_cast<TFormKim_Kullaniyordu*>(inner);
                QVERIFY(f);
                QCOMPARE(f->plateBox->text(), QStringLiteral("06 ABC 123")); // taken from the search
                // On 7 March only contract 2 has the car, since contract 1 came back on the 5th,
                // so one Down and Enter choose it and the contract window ends on Kimlik 2.
                f->dayBox->setDate({2026, 3, 7});
                QTest::keyClick(f->plateBox, Qt::Key_Return);
                QTest::keyClick(f->plateBox, Qt::Key_Down);
                QTest::keyClick(f->list, Qt::Key_Return);
            });
            search->whoHadItButton->click();
        });
        cw.click(cw.w().BitBtn6);
        QCOMPARE(cw.q().fieldByName("Kimlik").asInteger(), 2);
    }

    // The plate and the out date are one range of an index; the table is never read whole.
    void theSearchIsOneIndexRange()
    {
        // Left empty: only the plan is read, so no contracts are loaded.
        testing::TestDatabase db;
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        const bool server = testing::testEngine() == db::Engine::PostgreSQL;
        // The server reads an empty table whole however it is indexed; asked to avoid that, it
        // shows whether an index can serve the search.
        if (server)
            c.execute("SET enable_seqscan = off");
        db::Query q(c, "q");
        // Only prepares the query text and its parameters; the plan query below reuses both.
        search::prepareWhoHadIt(q, "06 abc 123", QDate(2026, 3, 5));
        db::Query plan(c, "plan");
        plan.setSql((server ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + q.sql());
        // The four parameters are copied by name, so the planner sees the same bound values as the
        // real search.
        for (const QString p : {"Plaka", "Ilk", "Sonraki", "Gun"})
            plan.setParam(p, q.param(p));
        plan.open();
        QString text;
        // The server's plan comes as one text column, while the SQLite plan keeps each step's text
        // in "detail".
        for (plan.first(); !plan.eof(); plan.next())
            text += plan.valueAt(plan.recNo(), server ? 0 : plan.fieldIndex("detail")).toString() + '\n';
        if (server) {
            // The server must walk the plate-and-out-date index directly, with no sequential or
            // bitmap scan, and its index condition must bound cikis_tarihi from below and from
            // above, which makes the search one range.
            QVERIFY2(text.contains("Index Scan using sozlesme_plaka_anahtar_cikis_inx") && !text.contains("Seq Scan")
                         && !text.contains("Bitmap Heap Scan"),
                     qPrintable(text));
            QVERIFY2(text.contains(QRegularExpression(R"(Index Cond: .*cikis_tarihi\S* >= .*cikis_tarihi\S* < )")),
                     qPrintable(text));
            QVERIFY2(!text.contains("Sort"), qPrintable(text)); // read in the index's order
        } else {
            // SQLite must use the same index with both bounds on Cikis_Tarihi, never scan the
            // table and build no temporary B-tree, so rows also come in the index's order without
            // a sort.
            QVERIFY2(text.contains("USING INDEX Sozlesme_Plaka_Anahtar_Cikis_Inx")
                         && text.contains("Cikis_Tarihi>? AND Cikis_Tarihi<?") && !text.contains("SCAN Sozlesme")
                         && !text.contains("TEMP B-TREE"),
                     qPrintable(text));
        }
    }
};

QTEST_MAIN(TestKimKullaniyordu)
#include "tst_kim_kullaniyordu.moc"
