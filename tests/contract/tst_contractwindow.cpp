// The contract window driven as a clerk drives it: keys, Tab and Enter, button clicks; the
// database file read afterwards.
#include "support/ContractWindow.h"

#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"
#include "contract/Uzat.h"
#include "controls/DateEdit.h"
#include "db/Format.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using testing::ContractWindow;

class TestContractWindow : public QObject {
    Q_OBJECT

private slots:
    // Turkish is the default locale, so QLocale() reads "277,78" with a decimal comma and "1.000"
    // with a grouping dot. Dates show as 04.05.2026.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // A fresh window shows no contract. Focus is on New, the query is open but empty, and Store
    // and Cancel are off because nothing is being edited.
    void startState()
    {
        ContractWindow cw;
        QVERIFY(cw.waitActive);
        QVERIFY(cw.prompts.shown.isEmpty());
        // The fixed window size that theWindowShowsEverythingWithoutScrolling also checks on its
        // screenshot.
        QCOMPARE(cw.w().size(), QSize(1002, 670));
        QCOMPARE(cw.focusName(), QStringLiteral("BitBtn1"));
        QVERIFY(cw.q().isActive() && cw.q().isEmpty());
        for (QPushButton* b : {cw.w().BitBtn1, cw.w().BitBtn3, cw.w().BitBtn4, cw.w().BitBtn6})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        for (QPushButton* b : {cw.w().BitBtn2, cw.w().BitBtn5})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QCOMPARE(cw.w().BitBtn1->text(), QStringLiteral("Yeni"));
        // The status box lists three states, with "Döndü" third. New contracts default to "Kirada"
        // (see newContractDefaults).
        QCOMPARE(cw.w().DBComboBox1->count(), 3);
        QCOMPARE(cw.w().DBComboBox1->itemText(2), QStringLiteral("Döndü"));
        QVERIFY(!cw.w().ADOQueryAksesuarlar.isActive()); // no contract shown yet

        // The blank-contract command stands in the command column, in its place in the tab order.
        QCOMPARE(cw.w().BitBtn9->parentWidget(), cw.w().BitBtn10->parentWidget());
        QCOMPARE(cw.w().BitBtn9->text(), QStringLiteral("Boş Sözleşme"));
        // Tab from BitBtn8 must reach BitBtn9 and then BitBtn10, so the blank-contract command
        // sits between them in the tab order.
        cw.w().BitBtn8->setFocus();
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.focusName(), QStringLiteral("BitBtn9"));
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.focusName(), QStringLiteral("BitBtn10"));
    }

    // The window fits its content at its own size: no scroll bar, every control wholly inside,
    // and the blank-contract command drawn where it stands (a picture of the window shows it).
    void theWindowShowsEverythingWithoutScrolling()
    {
        ContractWindow cw;
        cw.storeContract("Ekran");
        // isVisibleTo is measured against the window, so a scroll bar counts even when only its
        // parent chain would show it.
        for (QScrollBar* bar : cw.w().findChildren<QScrollBar*>())
            QVERIFY2(!bar->isVisibleTo(&cw.w()), qPrintable(bar->parentWidget()->objectName()));
        QVERIFY(cw.w().findChildren<QScrollArea*>().isEmpty());
        const QRect window = cw.w().rect();
        for (QWidget* c : cw.w().findChildren<QWidget*>()) {
            // Skips hidden widgets, unnamed inner parts of composite controls, and pop-up windows,
            // whose geometry is not inside the contract window.
            if (!c->isVisibleTo(&cw.w()) || c->objectName().isEmpty() || c->isWindow())
                continue;
            // Maps the control's top-left into window coordinates. The rectangle must then fit
            // wholly inside the window rectangle.
            const QRect r(c->mapTo(&cw.w(), QPoint(0, 0)), c->size());
            QVERIFY2(window.contains(r), qPrintable(c->objectName()));
        }
        const QImage shot = cw.w().grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), QSize(1002, 670));
        const QPoint at = cw.w().BitBtn9->mapTo(&cw.w(), QPoint(0, 0));
        const QImage button = cw.w().BitBtn9->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The pixels at BitBtn9's place in the window shot must equal the button's own grab. This
        // shows it is drawn there and not covered.
        QCOMPARE(shot.copy(QRect(at, button.size())), button);
        // Saves the screenshot only when the environment variable names a folder.
        if (const QString dir = qEnvironmentVariable("MOTAVEK_SCREENS_DIR"); !dir.isEmpty())
            QVERIFY(shot.save(dir + QStringLiteral("/contract-window-fits.png")));
    }

    void newThenCancelReturnsToTheContractBefore()
    {
        ContractWindow cw;
        cw.storeContract("Önceki");
        cw.click(cw.w().BitBtn1);
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit1"));
        QVERIFY(!cw.w().BitBtn1->isEnabled() && cw.w().BitBtn2->isEnabled() && cw.w().BitBtn5->isEnabled());
        QVERIFY(cw.w().ADOQueryAksesuarlar.isEmpty()); // a new contract has none yet
        // Focus is in DBEdit1 after New, so "999" goes there and makes the new contract dirty.
        // That is why Cancel asks.
        QTest::keyClicks(cw.focus(), "999");
        cw.prompts.answers = {ui::Answer::Yes};
        cw.click(cw.w().BitBtn5);
        QCOMPARE(cw.prompts.shown.size(), 1); // asked first: something was typed
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        QCOMPARE(cw.q().fieldByName("Ad").asString(), QStringLiteral("Önceki"));
        QCOMPARE(cw.w().DBEdit2->text(), QStringLiteral("Önceki"));
        // Cancelling the new contract reloads the previous one, together with its six accessory
        // rows.
        QCOMPARE(cw.w().ADOQueryAksesuarlar.recordCount(), 6); // its accessories are back
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
    }

    void editOrTypingOnAnEmptyWindowStartsANewContract()
    {
        ContractWindow cw;
        // Edit with no contract shown starts a new one, with the day count at 1.
        cw.click(cw.w().BitBtn3);
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        QCOMPARE(cw.q().fieldByName("Gun").asInteger(), 1);
        cw.click(cw.w().BitBtn5);
        cw.w().DBEdit13->setFocus();
        // After Cancel, typing into an empty window also starts a new contract, with the status
        // "Kirada".
        QTest::keyClicks(cw.focus(), "Fiat");
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        QCOMPARE(cw.q().fieldByName("Dondu").asString(), QStringLiteral("Kirada"));
    }

    void deleteOnlyOnAnExplicitYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("No") << int(ui::Answer::No) << false;
        // Closing the question box or pressing Escape counts as No: only an explicit Yes deletes.
        QTest::newRow("closed or Escape") << int(ui::Answer::Closed) << false;
        QTest::newRow("Yes") << int(ui::Answer::Yes) << true;
    }
    void deleteOnlyOnAnExplicitYes()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        ContractWindow cw;
        cw.storeContract("Silinecek");
        const qint64 kimlik = cw.q().fieldByName("Kimlik").asInteger();
        cw.prompts.answers = {ui::Answer(answer)};
        cw.click(cw.w().BitBtn4);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY(cw.prompts.shown[0].question);
        QCOMPARE(cw.prompts.shown[0].title, cw.w().texts().Delete_Baslik);
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), deleted ? 0 : 1);
        // The contract's accessories go with it: 6 rows when kept, 0 when deleted.
        QCOMPARE(cw.db.scalar(QStringLiteral("SELECT count(*) FROM Kira_Aksesuar WHERE Islem_no=%1").arg(kimlik)).toInt(),
                 deleted ? 0 : 6);
        QCOMPARE(cw.q().isEmpty(), deleted);
        QCOMPARE(cw.w().ADOQueryAksesuarlar.isEmpty(), deleted);

        // With no contract shown, Delete asks nothing.
        cw.prompts.clear();
        // loadContract(0) leaves no contract shown, and Delete then asks nothing.
        cw.w().loadContract(0);
        cw.click(cw.w().BitBtn4);
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    void aFailedDeleteKeepsContractAndAccessories()
    {
        ContractWindow cw;
        cw.storeContract("Kalacak");
        // The trigger aborts any delete on Sozlesme with its message. The second prompt must carry
        // that text, and both the contract and its six accessories must survive.
        cw.db.exec("CREATE TRIGGER keep BEFORE DELETE ON Sozlesme BEGIN SELECT RAISE(ABORT, 'the file refused'); END");
        cw.prompts.answers = {ui::Answer::Yes};
        cw.click(cw.w().BitBtn4);
        QCOMPARE(cw.prompts.shown.size(), 2);
        QVERIFY(cw.prompts.shown[1].text.contains("the file refused"));
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Kira_Aksesuar").toInt(), 6);
        QCOMPARE(cw.q().fieldByName("Ad").asString(), QStringLiteral("Kalacak"));
        QCOMPARE(cw.w().ADOQueryAksesuarlar.recordCount(), 6);
    }

    // Another desk stored the same contract after it was opened here: the store is refused with
    // the contract's number, the typing stays until the clerk chooses to reload.
    void aContractChangedAtAnotherDeskIsNotOverwritten()
    {
        ContractWindow cw;
        cw.storeContract("Ayşe");
        // Written straight into the file, not through the window's query, as another desk would
        // write it.
        cw.db.exec("UPDATE Sozlesme SET Ad='Fatma' WHERE Kimlik=1"); // the other desk
        cw.w().DBEdit2->setFocus();
        cw.w().DBEdit2->selectAll();
        testing::typeText(cw.w().DBEdit2, "Zeynep");
        // No to the reload question keeps the clerk's "Zeynep" in the box and leaves "Fatma" in
        // the file.
        cw.prompts.answers = {ui::Answer::No};
        cw.click(cw.w().BitBtn2);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY(cw.prompts.shown[0].question);
        QVERIFY2(cw.prompts.shown[0].text.contains("1 numaralı sözleşme başka bir masada değiştirildi"),
                 qPrintable(cw.prompts.shown[0].text));
        QVERIFY(cw.q().isEditing());
        QCOMPARE(cw.w().DBEdit2->text(), QStringLiteral("Zeynep"));
        QCOMPARE(cw.db.scalar("SELECT Ad FROM Sozlesme WHERE Kimlik=1").toString(), QStringLiteral("Fatma"));

        // Yes reloads from the file: the typing is dropped and the box shows "Fatma". No row is
        // added or lost.
        cw.prompts.answers = {ui::Answer::Yes};
        cw.click(cw.w().BitBtn2);
        QCOMPARE(cw.prompts.shown.size(), 2);
        QVERIFY(!cw.q().isEditing());
        QCOMPARE(cw.w().DBEdit2->text(), QStringLiteral("Fatma"));
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Kira_Aksesuar").toInt(), 6);

        // Deleted at the other desk: said so, and the typing stays.
        cw.db.exec("DELETE FROM Kira_Aksesuar; DELETE FROM Sozlesme");
        cw.w().DBEdit2->setFocus();
        cw.w().DBEdit2->selectAll();
        testing::typeText(cw.w().DBEdit2, "Zeynep");
        cw.click(cw.w().BitBtn2);
        QCOMPARE(cw.prompts.shown.size(), 3);
        QVERIFY(!cw.prompts.shown[2].question);
        QVERIFY2(cw.prompts.shown[2].text.contains("başka bir masada silindi"), qPrintable(cw.prompts.shown[2].text));
        QVERIFY(cw.q().isEditing());
        QCOMPARE(cw.w().DBEdit2->text(), QStringLiteral("Zeynep"));
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 0);
    }

    void storeChecksInOrder()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        // A field that is not required. It must reach the file unchanged once the required ones
        // are filled.
        cw.q().fieldByName("TC_Kimlik_No").setAsString("11111111111");
        struct Step {
            const char* field;
            const char* value;
            QString title;
            QString text;
            const char* focus;
        };
        const auto& t = cw.w().texts();
        const Step steps[] = {{"Ad", "Ali", t.Kiralayan_Eksik_Baslik, t.Kiralayan_Eksik, "DBEdit1"},
                              {"Surucu_Ad_Soyad", "Ali Veli", t.Surucu_Eksik_Baslik, t.Surucu_Eksik, "DBEdit4"},
                              {"Arac_Plaka", "48 AB 1", t.Araba_Eksik_Baslik, t.Araba_Eksik, "DBEdit12"}};
        // Each pass stores with one more required field missing, in the order renter, driver,
        // plate. Only the first missing one is reported, its box gets the focus, and nothing is
        // written. The loop then fills that field before the next pass.
        for (const Step& s : steps) {
            cw.prompts.clear();
            cw.w().BitBtn2->setFocus();
            cw.click(cw.w().BitBtn2);
            QCOMPARE(cw.prompts.shown.size(), 1); // only the first missing one is told
            QCOMPARE(cw.prompts.shown[0].title, s.title);
            QCOMPARE(cw.prompts.shown[0].text, s.text);
            QCOMPARE(cw.prompts.shown[0].icon, ui::Icon::Warning);
            QCOMPARE(cw.focusName(), QString::fromLatin1(s.focus));
            QCOMPARE(cw.q().state(), db::Query::State::Insert);
            QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 0);
            cw.q().fieldByName(s.field).setAsString(s.value);
        }
        cw.prompts.clear();
        cw.click(cw.w().BitBtn2);
        QVERIFY(cw.prompts.shown.isEmpty());
        QCOMPARE(cw.db.scalar("SELECT TC_Kimlik_No FROM Sozlesme").toString(), QStringLiteral("11111111111"));
        // A text of blanks counts as filled.
        cw.click(cw.w().BitBtn3);
        // A name of two blanks passes the renter check, and the store shows no message.
        cw.q().fieldByName("Ad").setAsString("  ");
        cw.click(cw.w().BitBtn2);
        QVERIFY(cw.prompts.shown.isEmpty());
    }

    void dayCountFollowsTheDates_data()
    {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("back");
        QTest::addColumn<int>("gun");
        QTest::addColumn<int>("stored");
        // Day count from the dates alone: 1 May to 5 May gives 4, replacing the stored 2.
        QTest::newRow("dates say 4") << "2026-05-01" << "2026-05-05" << 2 << 4;
        QTest::newRow("already right") << "2026-05-01" << "2026-05-03" << 2 << 2;
        // A return before the out date is stored as -4, as the dates give it.
        QTest::newRow("return before out") << "2026-05-05" << "2026-05-01" << 1 << -4;
        QTest::newRow("over the new year") << "2026-12-31" << "2027-01-02" << 1 << 2;
        // The time of day is ignored: 1 May to 3 May at 12:00 still counts 2.
        QTest::newRow("a time of day on the return date") << "2026-05-01" << "2026-05-03 12:00:00" << 2 << 2;
        QTest::newRow("a time of day, days differ") << "2026-05-01 10:00:00" << "2026-05-04" << 1 << 3;
        // Without a date there are no days to count: the clerk's count is stored as it is.
        QTest::newRow("no return date") << "2026-05-01" << "" << 3 << 3;
        QTest::newRow("no out date") << "" << "2026-05-04" << 2 << 2;
        // Back the same day: one day, never none.
        QTest::newRow("back the same day") << "2026-05-01" << "2026-05-01" << 0 << 1;
        QTest::newRow("back the same day, in the evening") << "2026-05-01" << "2026-05-01 18:00:00" << 3 << 1;
    }
    void dayCountFollowsTheDates()
    {
        QFETCH(QString, out);
        QFETCH(QString, back);
        QFETCH(int, gun);
        QFETCH(int, stored);
        ContractWindow cw;
        cw.storeContract("Gün");
        const qint64 k = cw.q().fieldByName("Kimlik").asInteger();
        // An empty return date is written as NULL, while an empty out date is written as empty
        // text. Rent is fixed at 300 to show that recounting days leaves it alone.
        cw.db.exec(QStringLiteral("UPDATE Sozlesme SET Cikis_Tarihi='%1', Donus_Tarihi=%2, Gun=%3, Kira_Tutari=300 WHERE Kimlik=%4")
                       .arg(out, back.isEmpty() ? QStringLiteral("NULL") : "'" + back + "'")
                       .arg(gun)
                       .arg(k));
        cw.w().loadContract(k);
        // Edit and Store with nothing typed are enough to run the day recount on the loaded
        // contract.
        cw.click(cw.w().BitBtn3);
        cw.click(cw.w().BitBtn2);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.db.scalar(QStringLiteral("SELECT Gun FROM Sozlesme WHERE Kimlik=%1").arg(k)).toInt(), stored);
        QCOMPARE(cw.db.scalar(QStringLiteral("SELECT Kira_Tutari FROM Sozlesme WHERE Kimlik=%1").arg(k)).toDouble(), 300.0);
    }

    // Money typed through the boxes and stored with F2: every amount in the file to the kurus,
    // adding up as the contract prints it; a typed grand total stays as typed.
    void storedAmountsAddUp_data()
    {
        // Days and tax rate are typed first. The amount is then typed into the box named in `box`,
        // and `stored` lists the seven values the file must hold.
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantList>("stored"); // Gun, Gunluk, Kira_Tutari, Toplam, Vergi, Genel_Toplam, Vergi_Oran
        QTest::addColumn<QString>("shownRate");
        // Daily rate 277,78 for 3 days gives 833.34. 20 % tax is 166.668, rounded to 166.67, so
        // the grand total is 1000.01.
        QTest::newRow("daily rate, 20 %") << "3" << "20" << "DBEdit29" << "277,78"
                                          << QVariantList{3, 277.78, 833.34, 833.34, 166.67, 1000.01, 20.0} << "277,78";
        // Rent 833,33 typed: the daily rate becomes 833.33/3 = 277.7766…, kept as 277.777. Tax at
        // 18 % is 149.9994, rounded to 150.00, so the grand total is 983.33.
        QTest::newRow("rent, 18 %") << "3" << "18" << "DBEdit24" << "833,33"
                                    << QVariantList{3, 277.777, 833.33, 833.33, 150.0, 983.33, 18.0} << "277,777";
        // Grand total 1000 at 20 %: 1000/1.2 = 833.333 becomes a total of 833.33 and tax of
        // 166.67. The typed 1000 is kept.
        QTest::newRow("grand total, 20 %") << "3" << "20" << "DBEdit28" << "1000"
                                           << QVariantList{3, 277.777, 833.33, 833.33, 166.67, 1000.0, 20.0} << "277,777";
        // 456,78 at 18 %: 456.78/1.18 = 387.10 total, tax 69.68, daily rate 387.10/7 = 55.30.
        QTest::newRow("grand total, 18 %, a week") << "7" << "18" << "DBEdit28" << "456,78"
                                                   << QVariantList{7, 55.3, 387.1, 387.1, 69.68, 456.78, 18.0} << "55,30";
        // "1.000" is read with Turkish grouping as 1000. With no tax, the total equals the grand
        // total, and the daily rate is 1000/3 = 333.333.
        QTest::newRow("grand total, tax-exempt") << "3" << "0" << "DBEdit28" << "1.000"
                                                 << QVariantList{3, 333.333, 1000.0, 1000.0, 0.0, 1000.0, 0.0} << "333,333";
        // Zero days typed are stored as 1. 450 a day gives rent 450 and tax 90, so the grand total
        // is 540.
        QTest::newRow("back the same day") << "0" << "20" << "DBEdit29" << "450"
                                           << QVariantList{1, 450.0, 450.0, 450.0, 90.0, 540.0, 20.0} << "450,00";
    }
    void storedAmountsAddUp()
    {
        QFETCH(QString, days);
        QFETCH(QString, tax);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QVariantList, stored);
        QFETCH(QString, shownRate);
        ContractWindow cw;
        QTest::keyClick(cw.focus(), Qt::Key_N, Qt::ControlModifier);
        cw.q().fieldByName("Ad").setAsString("Deniz");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Deniz Kara");
        cw.q().fieldByName("Arac_Plaka").setAsString("35 DK 35");
        // Ctrl+A selects the old text so typing replaces it. Tab leaves the box, which commits the
        // value.
        const auto typeInto = [&](QWidget* w, const QString& text) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            testing::typeText(w, text);
            QTest::keyClick(w, Qt::Key_Tab);
        };
        typeInto(cw.w().DBEdit23, days);
        typeInto(cw.w().DBEdit30, tax);
        typeInto(cw.w().findChild<QWidget*>(box), typed);
        QTest::keyClick(cw.focus(), Qt::Key_F2);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        const QVariantList row =
            cw.db.rows("SELECT Gun, Gunluk, Kira_Tutari, Toplam, Vergi, Genel_Toplam, Vergi_Oran, Donus_Tarihi, Cikis_Tarihi"
                       " FROM Sozlesme").first();
        QCOMPARE(row[0].toInt(), stored[0].toInt());
        // Compares each stored amount exactly. On failure it prints 17 significant digits, so a
        // tiny rounding gap shows.
        for (int i = 1; i < stored.size(); ++i)
            QVERIFY2(row[i].toDouble() == stored[i].toDouble(),
                     qPrintable(QStringLiteral("column %1: %2, wanted %3").arg(i).arg(row[i].toDouble(), 0, 'g', 17).arg(stored[i].toDouble())));
        // Rounds to whole kurus before comparing, so 3 × 277.78 = 833.34 matches the stored rent
        // despite double error.
        const auto kurus = [](const QVariant& v) { return std::llround(v.toDouble() * 100); };
        QCOMPARE(kurus(row[0].toInt() * row[1].toDouble()), kurus(row[2])); // days x daily rate = rent
        QCOMPARE(kurus(row[3].toDouble() + row[4].toDouble()), kurus(row[5])); // total + tax = grand total
        if (box == QLatin1String("DBEdit28"))
            QCOMPARE(row[5].toDouble(), QLocale().toDouble(typed));
        if (days == QLatin1String("0"))
            QCOMPARE(row[7].toString(), row[8].toString());
        // On screen as on paper: every amount as money, the daily rate with its decimals.
        QCOMPARE(cw.w().DBEdit29->text(), shownRate);
        QCOMPARE(cw.w().DBEdit26->text(), fmt::money(stored[3].toDouble()));
    }

    // The contract's own tax rate sits in the tax caption; a tax-exempt renter's contract takes
    // 0, the company's rate stays; a rate that is no percentage is refused.
    void theTaxRateOfOneContract_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("Turkish") << false << "KDV %" << "";
        QTest::newRow("English") << true << "Tax " << "%";
    }
    void theTaxRateOfOneContract()
    {
        QFETCH(bool, english);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Chooses an English or Turkish new database. The caption's text around DBEdit30 differs
        // between the two.
        data::NewDatabaseOptions o;
        o.english = english;
        ContractWindow cw(o);
        auto* caption = cw.w().findChild<QWidget*>("VergiBaslik");
        QVERIFY(caption);
        // Direct children only: exactly the two labels before and after the rate box.
        const QList<QLabel*> labels = caption->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->text(), before);
        QCOMPARE(labels[1]->text(), after);
        QVERIFY(!cw.w().DBEdit30->toolTip().isEmpty());
        cw.storeContract("Muaf");
        QCOMPARE(cw.w().DBEdit30->text(), QStringLiteral("20"));
        cw.w().DBEdit24->setFocus();
        QTest::keyClick(cw.focus(), Qt::Key_A, Qt::ControlModifier);
        testing::typeText(cw.focus(), "1000");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        // Rent of 1000 at the company's 20 % gives a tax of 200 as soon as the box is left.
        QCOMPARE(cw.q().fieldByName("Vergi").asFloat(), 200.0);

        // Beyond a percentage: refused as letters in a number box are, the rate stays.
        cw.w().DBEdit30->setFocus();
        QTest::keyClick(cw.focus(), Qt::Key_A, Qt::ControlModifier);
        testing::typeText(cw.focus(), "150");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY2(cw.prompts.shown[0].text.contains("150"), qPrintable(cw.prompts.shown[0].text));
        // The refused 150 changes nothing stored: the rate stays 20 and the grand total stays 1000
        // + 200.
        QCOMPARE(cw.q().fieldByName("Vergi_Oran").asFloat(), 20.0);
        QCOMPARE(cw.q().fieldByName("Genel_Toplam").asFloat(), 1200.0);
        // The focus returns to the rate box after the message, so the wait is a QTRY.
        QTRY_COMPARE(cw.focusName(), QStringLiteral("DBEdit30"));
        QCOMPARE(cw.w().DBEdit30->text(), QStringLiteral("150")); // as typed, to correct

        // Tax-exempt: nought, stored as such.
        QTest::keyClick(cw.focus(), Qt::Key_A, Qt::ControlModifier);
        testing::typeText(cw.focus(), "0");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        // 0 is accepted and Tab moves on to the grand total box. Tax becomes 0 and the grand total
        // equals the rent.
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit28"));
        QCOMPARE(cw.q().fieldByName("Vergi").asFloat(), 0.0);
        QCOMPARE(cw.q().fieldByName("Genel_Toplam").asFloat(), 1000.0);
        QTest::keyClick(cw.focus(), Qt::Key_F2);
        // Still the one earlier message: storing a 0 % contract asks nothing.
        QCOMPARE(cw.prompts.shown.size(), 1);
        const QVariantList row = cw.db.rows("SELECT Vergi_Oran, Vergi, Genel_Toplam FROM Sozlesme").first();
        // The rate is stored as the number 0, not as NULL.
        QVERIFY(!row[0].isNull());
        QCOMPARE(row[0].toDouble(), 0.0);
        QCOMPARE(row[1].toDouble(), 0.0);
        QCOMPARE(row[2].toDouble(), 1000.0);
        // Only the contract's rate changed. The company's rate in Firma_Bilgisi stays 20.
        QCOMPARE(cw.db.scalar("SELECT Vergi_Orani FROM Firma_Bilgisi").toDouble(), 20.0);
        // The next contract takes the company's rate again.
        QTest::keyClick(cw.focus(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(cw.w().DBEdit30->text(), QStringLiteral("20"));
    }

    // A renter keeps the car two days more: Ctrl+U, the new return by the keyboard, F2. The
    // daily rate stays, the rent grows, the notes say so.
    void extendingByTheKeyboard()
    {
        ContractWindow cw;
        QTest::keyClick(cw.focus(), Qt::Key_N, Qt::ControlModifier);
        cw.q().fieldByName("Ad").setAsString("Deniz");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Deniz Kara");
        cw.q().fieldByName("Arac_Plaka").setAsString("35 DK 35");
        cw.q().fieldByName("Aciklama").setAsString("Çocuk koltuğu verildi.");
        // The extra amount that the extension multiplies by the day count.
        cw.q().fieldByName("Ek1").setAsFloat(10); // insurance, per day
        cw.q().fieldByName("Gun").setAsInteger(3);
        cw.w().DBEdit23->setFocus();
        QTest::keyClick(cw.focus(), Qt::Key_Tab); // the return date follows: 04.05.2026
        cw.w().DBEdit29->setFocus();
        QTest::keyClick(cw.focus(), Qt::Key_A, Qt::ControlModifier);
        testing::typeText(cw.focus(), "277,78");
        QTest::keyClick(cw.focus(), Qt::Key_F2);
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        // 3 × 277.78 = 833.34 before any extension.
        QCOMPARE(cw.q().fieldByName("Kira_Tutari").asFloat(), 833.34);
        QVERIFY(cw.w().BitBtn18->toolTip().contains("Ctrl+U"));
        // The "today" that the extension writes into each note line.
        cw.now = QDateTime(QDate(2026, 5, 3), QTime(14, 0));

        // Before the out date: refused, the window stays for a correction; Escape leaves it all.
        bool ran = false;
        // First dialog: 30.04 is before the out date and is refused with the date in the message.
        // 04.05 equals the present return and is refused as well. The dialog stays open after each
        // refusal, and Escape closes it without change.
        testing::whenModalShown([&](QDialog* d) {
            ran = true;
            auto* form = qobject_cast<TFormUzat*>(d);
            QVERIFY(form);
            QCOMPARE(QApplication::focusWidget(), form->DateEdit1);
            QVERIFY(form->Label1->text().contains("04.05.2026 09:30"));
            testing::typeToFocus("30042026");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(cw.prompts.shown.size(), 1);
            QVERIFY2(cw.prompts.shown[0].text.contains("30.04.2026"), qPrintable(cw.prompts.shown[0].text));
            QVERIFY(form->isVisible());
            // Not after the present return: nothing to extend.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            testing::typeToFocus("04052026");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(cw.prompts.shown.size(), 2);
            QVERIFY2(cw.prompts.shown[1].text.contains("sonra olmalı"), qPrintable(cw.prompts.shown[1].text));
            QVERIFY(form->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!form->isVisible());
        });
        QTest::keyClick(cw.focus(), Qt::Key_U, Qt::ControlModifier);
        QVERIFY(ran);
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        QCOMPARE(cw.q().fieldByName("Gun").asInteger(), 3);
        // The contract window gets the focus back in DBEdit29, where it was before Ctrl+U.
        QApplication::setActiveWindow(&cw.w()); // as the window system gives it back
        QTRY_COMPARE(cw.focusName(), QStringLiteral("DBEdit29"));

        ran = false;
        cw.prompts.clear();
        testing::whenModalShown([&](QDialog* d) {
            ran = true;
            auto* form = qobject_cast<TFormUzat*>(d);
            QVERIFY(form);
            testing::typeToFocus("06052026");
            // Tab moves from the date to the time edit, so the return time can be set with the
            // keyboard.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form->TimeEdit1);
            testing::typeToFocus("1800");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(cw.focus(), Qt::Key_U, Qt::ControlModifier);
        QVERIFY(ran);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        // The extension only edits the contract and does not store it. From 1 May to 6 May gives
        // Gun 5.
        QCOMPARE(cw.q().state(), db::Query::State::Edit);
        QCOMPARE(cw.q().fieldByName("Gun").asInteger(), 5);
        QApplication::setActiveWindow(&cw.w());
        QTRY_VERIFY(cw.focus());

        // Once more while it is being changed: a day more, a second line in the notes.
        ran = false;
        testing::whenModalShown([&](QDialog* d) {
            ran = true;
            auto* form = qobject_cast<TFormUzat*>(d);
            QVERIFY(form);
            // A second Ctrl+U while the contract is still in Edit shows the new, unstored return
            // of 06.05.2026 18:00 as the present one.
            QVERIFY(form->Label1->text().contains("06.05.2026 18:00"));
            // Only the date is typed. The return time stays 18:00 from the last extension.
            testing::typeToFocus("07052026");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(cw.focus(), Qt::Key_U, Qt::ControlModifier);
        QVERIFY(ran);
        QApplication::setActiveWindow(&cw.w());
        QTRY_VERIFY(cw.focus());
        QTest::keyClick(cw.focus(), Qt::Key_F2);
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        const QVariantList row = cw.db.rows("SELECT Donus_Tarihi, Donus_Saati, Gun, Gunluk, Kira_Tutari, Ek_Tutar, Toplam,"
                                            " Vergi, Genel_Toplam, Aciklama FROM Sozlesme").first();
        // 6 days of 277,78; insurance 10 a day.
        QCOMPARE(row[0].toString(), QStringLiteral("2026-05-07"));
        QCOMPARE(row[1].toString(), QStringLiteral("18:00:00"));
        QCOMPARE(row[2].toInt(), 6);
        QCOMPARE(row[3].toDouble(), 277.78);
        QCOMPARE(row[4].toDouble(), 1666.68);
        QCOMPARE(row[5].toDouble(), 60.0);
        QCOMPARE(row[6].toDouble(), 1726.68);
        QCOMPARE(row[7].toDouble(), 345.34);
        QCOMPARE(row[8].toDouble(), 2072.02);
        QCOMPARE(row[9].toString(), QStringLiteral("Çocuk koltuğu verildi.\n"
                                                   "03.05.2026: kiralama 04.05.2026 09:30 dönüşünden 06.05.2026 18:00 "
                                                   "dönüşüne uzatıldı.\n"
                                                   "03.05.2026: kiralama 06.05.2026 18:00 dönüşünden 07.05.2026 18:00 "
                                                   "dönüşüne uzatıldı."));
    }

    void newContractDefaults_data()
    {
        QTest::addColumn<bool>("translations");
        QTest::addColumn<QString>("latest"); // SQL for an earlier contract, or empty
        // Without translations the raw keys appear, such as "Ozel_Sofor". With translations the
        // Turkish texts appear.
        QTest::addColumn<QStringList>("expected"); // Dondu, modes 1-5, descriptions 1-5
        QTest::newRow("empty history, no translations")
            << false << ""
            << QStringList{"Kirada", "Gunluk", "Gunluk", "Gunluk", "Sabit", "Sabit", "Sigorta", "Ozel_Sofor", "Bebek_Koltugu", "Benzin_Bedeli", ""};
        QTest::newRow("empty history, Turkish")
            << true << ""
            << QStringList{"Kirada", "Günlük", "Günlük", "Günlük", "Sabit", "Sabit", "Sigorta", "Özel Şoför", "Bebek Koltuğu", "Benzin Bedeli", ""};
        // The latest contract's modes and descriptions are copied as they are. That includes a
        // NULL fourth mode, which reads as empty, and an empty second description.
        QTest::newRow("copied from the latest contract")
            << true
            << "INSERT INTO Sozlesme (Ad, Ek1_Gun_Sec, Ek2_Gun_Sec, Ek3_Gun_Sec, Ek4_Gun_Sec, Ek5_Gun_Sec, Ek1_Aciklama, Ek2_Aciklama,"
               " Ek3_Aciklama, Ek4_Aciklama, Ek5_Aciklama, Ek1, Ek5) VALUES ('x','Sabit','Sabit','Günlük',NULL,'Günlük','Kasko','',"
               "'GPS','Yakıt','Temizlik', 99, 77)"
            << QStringList{"Kirada", "Sabit", "Sabit", "Günlük", "", "Günlük", "Kasko", "", "GPS", "Yakıt", "Temizlik"};
        // With no first mode in the latest contract, all defaults apply, and its Sabit and Kasko
        // are ignored.
        QTest::newRow("latest without a first mode: defaults")
            << true
            << "INSERT INTO Sozlesme (Ad, Ek2_Gun_Sec, Ek1_Aciklama) VALUES ('x','Sabit','Kasko')"
            << QStringList{"Kirada", "Günlük", "Günlük", "Günlük", "Sabit", "Sabit", "Sigorta", "Özel Şoför", "Bebek Koltuğu", "Benzin Bedeli", ""};
    }
    void newContractDefaults()
    {
        QFETCH(bool, translations);
        QFETCH(QString, latest);
        QFETCH(QStringList, expected);
        data::NewDatabaseOptions o;
        o.translations = translations;
        // `latest` is run as setup SQL. An empty string leaves the history empty.
        ContractWindow cw(o, latest);
        // Out on 31 December at 17:45:20, so the default return crosses into 2027-01-01 and the
        // out time keeps its seconds.
        cw.now = QDateTime(QDate(2026, 12, 31), QTime(17, 45, 20));
        cw.click(cw.w().BitBtn1);
        auto s = [&](const char* f) { return cw.q().fieldByName(f).asString(); };
        QCOMPARE((QStringList{s("Dondu"), s("Ek1_Gun_Sec"), s("Ek2_Gun_Sec"), s("Ek3_Gun_Sec"), s("Ek4_Gun_Sec"), s("Ek5_Gun_Sec"),
                              s("Ek1_Aciklama"), s("Ek2_Aciklama"), s("Ek3_Aciklama"), s("Ek4_Aciklama"), s("Ek5_Aciklama")}),
                 expected);
        QCOMPARE(cw.q().fieldByName("Cikis_Tarihi").asDate(), QDate(2026, 12, 31));
        QCOMPARE(cw.q().fieldByName("Donus_Tarihi").asDate(), QDate(2027, 1, 1));
        QCOMPARE(cw.q().fieldByName("Cikis_Saati").asTime(), QTime(17, 45, 20));
        QCOMPARE(cw.q().fieldByName("Gun").asInteger(), 1);
        QCOMPARE(cw.q().fieldByName("Vergi_Oran").asFloat(), 20.0);
        QCOMPARE(cw.q().fieldByName("Para_Birimi").asString(), QStringLiteral("TL"));
        // Ek1 was 99 in the latest contract, yet the new one starts with it empty.
        QVERIFY(cw.q().fieldByName("Ek1").isNull()); // amounts are never copied
        QVERIFY(cw.q().fieldByName("Ad").isNull());
        QCOMPARE(cw.w().DBComboBox1->currentText(), expected[0]);
    }

    void accessoriesAStoredContractReceives()
    {
        ContractWindow cw;
        const auto names = [&](qint64 k) {
            QStringList out;
            for (const auto& r : cw.db.rows(QStringLiteral("SELECT Aksesuar_Adi, Oncesi, Sonrasi FROM Kira_Aksesuar WHERE Islem_no=%1 ORDER BY Kayit_no").arg(k)))
                out << r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString();
            return out;
        };
        // The first contract gets the six standard rows.
        cw.storeContract("Birinci");
        const qint64 first = cw.q().fieldByName("Kimlik").asInteger();
        QCOMPARE(names(first), (QStringList{"Radyo/Teyp|True|False", "Stepne|True|False", "Kriko|True|False",
                                            "Trafik Seti|True|False", "Anahtarlık|True|False", "Kar Zinciri|True|False"}));
        QCOMPARE(cw.w().ADOQueryAksesuarlar.recordCount(), 6);

        // The car's next contract gets the names its latest earlier contract that has any had,
        // ticked out and not yet back, whatever came back last time.
        cw.db.exec(QStringLiteral("DELETE FROM Kira_Aksesuar WHERE Islem_no=%1 AND Aksesuar_Adi NOT IN ('Kriko','Kar Zinciri');"
                                  "UPDATE Kira_Aksesuar SET Sonrasi='True'").arg(first));
        // A contract with no accessory rows. The third contract's copies pass over it and come
        // from the first one, ticked out and not back.
        cw.db.exec("INSERT INTO Sozlesme (Ad, Arac_Plaka) VALUES ('without accessories', '48 AB 100')");
        cw.storeContract("Üçüncü");
        const qint64 third = cw.q().fieldByName("Kimlik").asInteger();
        QCOMPARE(names(third), (QStringList{"Kriko|True|False", "Kar Zinciri|True|False"}));

        // An edited contract that has rows gets none.
        cw.click(cw.w().BitBtn3);
        cw.q().fieldByName("Soyad").setAsString("Değişti");
        cw.click(cw.w().BitBtn2);
        QCOMPARE(names(third).size(), 2);

        // One whose rows were all removed gets copies again, from the latest earlier one.
        cw.db.exec(QStringLiteral("DELETE FROM Kira_Aksesuar WHERE Islem_no=%1").arg(third));
        // A row under a later contract number must not be the source. The copies come again from
        // the first contract.
        cw.db.exec(QStringLiteral("INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi) VALUES (%1, 'Later')").arg(third + 5));
        cw.click(cw.w().BitBtn3);
        cw.click(cw.w().BitBtn2);
        QCOMPARE(names(third), (QStringList{"Kriko|True|False", "Kar Zinciri|True|False"}));
    }

    void aFailedAccessoryCopyStoresNothing()
    {
        ContractWindow cw;
        // Only the Kriko insert fails, after the contract and some rows would already be written.
        // The counts then show that the whole store is rolled back.
        cw.db.exec("CREATE TRIGGER refuse BEFORE INSERT ON Kira_Aksesuar WHEN NEW.Aksesuar_Adi='Kriko'"
                   " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        cw.click(cw.w().BitBtn1);
        cw.q().fieldByName("Ad").setAsString("Ali");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali");
        cw.q().fieldByName("Arac_Plaka").setAsString("48 A 1");
        cw.click(cw.w().BitBtn2);
        QCOMPARE(cw.prompts.shown.size(), 1);
        QVERIFY(cw.prompts.shown[0].text.contains("disk full"));
        // The contract and its accessories are one store: neither is written.
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 0);
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Kira_Aksesuar").toInt(), 0);
        // The clerk still has the contract as typed, and stores it once the disk is back.
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        QCOMPARE(cw.q().fieldByName("Ad").asString(), QStringLiteral("Ali"));
        QCOMPARE(cw.w().DBEdit12->text(), QStringLiteral("48 A 1"));
        QVERIFY(cw.w().ADOQueryAksesuarlar.isEmpty());
        cw.db.exec("DROP TRIGGER refuse");
        cw.click(cw.w().BitBtn2);
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Kira_Aksesuar").toInt(), 6);
        QCOMPARE(cw.w().ADOQueryAksesuarlar.recordCount(), 6);
    }

    void keysMoveBetweenControls()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        cw.w().DBMemo1->setFocus();
        testing::typeText(cw.focus(), "Gül Sok.");
        // Return in the memo moves on to BitBtn16 and does not add a line break.
        QTest::keyClick(cw.focus(), Qt::Key_Return);
        QCOMPARE(cw.focusName(), QStringLiteral("BitBtn16"));
        QCOMPARE(cw.q().fieldByName("Kir_Adres").asString(), QStringLiteral("Gül Sok.")); // no line break typed
        QTest::keyClick(cw.focus(), Qt::Key_Up);
        QCOMPARE(cw.focusName(), QStringLiteral("DBMemo1"));

        cw.w().DBComboBox1->setFocus();
        const int before = cw.w().DBComboBox1->currentIndex();
        // Down in the status combo moves on to DBEdit12, leaving the selected item unchanged.
        QTest::keyClick(cw.focus(), Qt::Key_Down);
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit12"));
        QCOMPARE(cw.w().DBComboBox1->currentIndex(), before);

        // Tinted computed fields are skipped.
        cw.w().DBEdit24->setFocus();
        // The chain DBEdit24 → BitBtn13 → DBEdit26 → DBEdit30 → DBEdit28 → BitBtn12 pins the order
        // through the money area.
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.focusName(), QStringLiteral("BitBtn13"));
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit26"));
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit30")); // the tax rate, in its caption
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit28"));
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QCOMPARE(cw.focusName(), QStringLiteral("BitBtn12"));
    }

    // Close with typing asks "Kaydedilsin mi?": Yes stores, No drops the typing, Cancel stays with
    // it; with nothing typed it closes without a question. The file tells what was kept.
    void closeAsksAboutTyping_data()
    {
        // The kinds: a new contract with typing, an edit with typing, each of those with nothing
        // typed, and no contract being edited.
        QTest::addColumn<QString>("pending"); // new, edited, untouched new, untouched edit, nothing
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QStringList>("stored"); // Ad|Soyad of each stored contract
        const int yes = int(ui::Answer::Yes), no = int(ui::Answer::No), cancel = int(ui::Answer::Cancel);
        // "Yılmaz" was never committed by leaving its box, yet Yes stores it. The close takes the
        // text still in the box.
        QTest::newRow("new, Yes") << "new" << yes << true << true << QStringList{"Ali|Yılmaz"};
        QTest::newRow("new, No") << "new" << no << true << true << QStringList{};
        QTest::newRow("new, Cancel") << "new" << cancel << true << false << QStringList{};
        QTest::newRow("edited, Yes") << "edited" << yes << true << true << QStringList{"Kayıtlı|Yılmaz"};
        // No drops the edit: the stored contract keeps an empty Soyad.
        QTest::newRow("edited, No") << "edited" << no << true << true << QStringList{"Kayıtlı|"};
        QTest::newRow("edited, Cancel") << "edited" << cancel << true << false << QStringList{"Kayıtlı|"};
        // No question is shown, so the Cancel answer is never used and the window closes.
        QTest::newRow("a new contract nobody typed in") << "untouched new" << cancel << false << true << QStringList{};
        QTest::newRow("an edit that changed nothing") << "untouched edit" << cancel << false << true
                                                      << QStringList{"Kayıtlı|"};
        QTest::newRow("nothing pending") << "nothing" << cancel << false << true << QStringList{"Kayıtlı|"};
    }
    void closeAsksAboutTyping()
    {
        QFETCH(QString, pending);
        QFETCH(int, answer);
        ContractWindow cw;
        // Every kind except a new contract starts from one stored contract named "Kayıtlı".
        if (pending != "new" && pending != "untouched new")
            cw.storeContract("Kayıtlı");
        if (pending == "new" || pending == "untouched new")
            cw.click(cw.w().BitBtn1);
        if (pending == "edited" || pending == "untouched edit")
            cw.click(cw.w().BitBtn3);
        if (pending == "new") {
            cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali Yılmaz");
            cw.q().fieldByName("Arac_Plaka").setAsString("48 A 1");
            cw.w().DBEdit2->setFocus();
            testing::typeText(cw.focus(), "Ali");
        }
        if (pending == "new" || pending == "edited") {
            cw.w().DBEdit3->setFocus();
            testing::typeText(cw.focus(), "Yılmaz"); // still in its box when Close is pressed
        }
        cw.prompts.answers = {ui::Answer(answer)};
        cw.click(cw.w().BitBtn11);

        QFETCH(bool, asked);
        QCOMPARE(cw.prompts.shown.size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(cw.prompts.shown[0].withCancel);
            QCOMPARE(cw.prompts.shown[0].text, QStringLiteral("Kaydedilsin mi?"));
        }
        QFETCH(bool, closed);
        // A closed window is no longer visible. A cancelled close keeps it shown with the query
        // still editing.
        QCOMPARE(!cw.w().isVisible(), closed);
        if (!closed) { // Cancel: the typing is there as it was
            QVERIFY(cw.q().isEditing());
            QCOMPARE(cw.w().DBEdit3->text(), QStringLiteral("Yılmaz"));
        }
        QStringList got;
        for (const auto& r : cw.db.rows("SELECT Ad, Soyad FROM Sozlesme ORDER BY Kimlik"))
            got << r[0].toString() + "|" + r[1].toString();
        // QTEST compares the list with the current row's "stored" column.
        QTEST(got, "stored");
    }

    // Yes with a contract the store refuses: the message, and the window stays with the typing.
    void closingWithARefusedStoreStaysOpen()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        // Focus is in DBEdit1 after New, so the number goes into the renter's number box.
        QTest::keyClicks(cw.focus(), "22222222222");
        cw.prompts.answers = {ui::Answer::Yes};
        cw.click(cw.w().BitBtn11);
        QVERIFY(cw.w().isVisible());
        // The first prompt is the close question. The second is the store's refusal for the
        // missing renter name.
        QCOMPARE(cw.prompts.shown.size(), 2);
        QCOMPARE(cw.prompts.shown[1].text, cw.w().texts().Kiralayan_Eksik);
        QCOMPARE(cw.q().fieldByName("TC_Kimlik_No").asString(), QStringLiteral("22222222222"));
        // Each answer is used once, so it is set again before each attempt.
        cw.prompts.answers = {ui::Answer::Yes};
        // The close box goes through the same question and refused store, so close() returns
        // false.
        QVERIFY(!cw.w().close()); // the close box too
        cw.q().fieldByName("Ad").setAsString("Ali");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali");
        cw.q().fieldByName("Arac_Plaka").setAsString("48 A 1");
        cw.prompts.answers = {ui::Answer::Yes};
        cw.click(cw.w().BitBtn11);
        QVERIFY(!cw.w().isVisible());
        QCOMPARE(cw.db.scalar("SELECT Ad FROM Sozlesme").toString(), QStringLiteral("Ali"));
    }

    // The Cancel command, by click or Escape, asks before it drops typing; with nothing typed
    // there is nothing to lose and it cancels at once.
    void cancelAsksOnlyWhenSomethingWasTyped_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("cancelled");
        for (bool escape : {false, true}) {
            const char* how = escape ? "Escape" : "click";
            // Names each row after its case and whether it was made by click or Escape, and
            // returns the row so values can be chained.
            auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", name, how); };
            row("typed new, Yes") << "new" << escape << int(ui::Answer::Yes) << true << true;
            row("typed new, No") << "new" << escape << int(ui::Answer::No) << true << false;
            row("typed new, box closed") << "new" << escape << int(ui::Answer::Closed) << true << false;
            row("typed edit, Yes") << "edited" << escape << int(ui::Answer::Yes) << true << true;
            row("typed edit, No") << "edited" << escape << int(ui::Answer::No) << true << false;
            // Nothing typed: the No answer is never asked for, and the contract is cancelled at
            // once.
            row("untouched new") << "untouched new" << escape << int(ui::Answer::No) << false << true;
            row("untouched edit") << "untouched edit" << escape << int(ui::Answer::No) << false << true;
        }
    }
    void cancelAsksOnlyWhenSomethingWasTyped()
    {
        QFETCH(QString, pending);
        QFETCH(bool, byEscape);
        QFETCH(int, answer);
        ContractWindow cw;
        cw.storeContract("Kayıtlı");
        // Names ending in "new" start with New; the others start with Edit.
        cw.click(pending.endsWith("new") ? cw.w().BitBtn1 : cw.w().BitBtn3);
        if (!pending.startsWith("untouched")) {
            cw.w().DBEdit3->setFocus();
            testing::typeText(cw.focus(), "Yazılan");
            // Tab commits the typed surname before the cancel.
            QTest::keyClick(cw.focus(), Qt::Key_Tab);
        }
        cw.prompts.answers = {ui::Answer(answer)};
        if (byEscape)
            QTest::keyClick(cw.focus(), Qt::Key_Escape);
        else
            cw.click(cw.w().BitBtn5);
        QFETCH(bool, asked);
        QCOMPARE(cw.prompts.shown.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(cw.prompts.shown[0].text, QStringLiteral("Yapılan değişiklikler geri alınsın mı?"));
        QFETCH(bool, cancelled);
        QCOMPARE(!cw.q().isEditing(), cancelled);
        // The stored contract has no surname, so an accepted cancel leaves the box empty.
        QCOMPARE(cw.w().DBEdit3->text(), cancelled ? QString() : QStringLiteral("Yazılan"));
        if (cancelled)
            QCOMPARE(cw.w().DBEdit2->text(), QStringLiteral("Kayıtlı")); // the stored contract again
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
        // Whatever the answer, the typed surname never reaches the file.
        QVERIFY(cw.db.scalar("SELECT Soyad FROM Sozlesme").isNull());
    }

    // Ctrl+K or the small button beside the first driver's number: the renter drives. The number
    // goes in as if typed (the driver's fill-in brings the licence), the renter's name with it.
    void theRenterDrives_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Ctrl+K") << true;
        QTest::newRow("button") << false;
    }
    void theRenterDrives()
    {
        QFETCH(bool, byKey);
        // 777 drove once for somebody else, with licence E-7.
        ContractWindow cw({}, "INSERT INTO Sozlesme (TC_Kimlik_No, Ad, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Ehliyet_No,"
                              " Arac_Plaka) VALUES ('111', 'Başka', '777', 'Eski Yazım', 'E-7', '48 A 1')");
        QTest::keyClick(cw.focus(), Qt::Key_N, Qt::ControlModifier);
        cw.typeTab("777");    // DBEdit1: no contract had 777 as renter
        cw.typeTab("Cem");    // DBEdit2
        // "Ak" is left in DBEdit3 uncommitted. The driver's name "Cem Ak" shows that the pending
        // text is read.
        testing::typeText(cw.focus(), "Ak"); // DBEdit3, still being typed
        QVERIFY(cw.w().SpeedButton5->toolTip().contains("Ctrl+K"));
        if (byKey)
            QTest::keyClick(cw.focus(), Qt::Key_K, Qt::ControlModifier);
        else
            cw.click(cw.w().SpeedButton5);
        QCOMPARE(cw.w().DBEdit6->text(), QStringLiteral("777"));
        QCOMPARE(cw.w().DBEdit4->text(), QStringLiteral("Cem Ak"));
        // The licence comes from the earlier contract where 777 was the driver, even though no
        // contract had 777 as renter.
        QCOMPARE(cw.w().DBEdit8->text(), QStringLiteral("E-7")); // from the driver's history
        QCOMPARE(cw.q().fieldByName("Soyad").asString(), QStringLiteral("Ak"));
        QVERIFY(cw.prompts.shown.isEmpty());
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit3")); // back where the clerk was
        // A plate is required for the store, as storeChecksInOrder shows.
        cw.q().fieldByName("Arac_Plaka").setAsString("48 B 2");
        QTest::keyClick(cw.focus(), Qt::Key_F2);
        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.db.scalar("SELECT Surucu_Ad_Soyad FROM Sozlesme WHERE TC_Kimlik_No='777'").toString(),
                 QStringLiteral("Cem Ak"));
    }

    void theLastContractsStatusGoesWithANewOne()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        cw.q().fieldByName("Ad").setAsString("Ali");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali Can");
        cw.q().fieldByName("Arac_Plaka").setAsString("48 AB 1");
        cw.click(cw.w().BitBtn2);
        // A successful store leaves a status line with the contract number, and starting a new
        // contract clears it.
        QCOMPARE(cw.w().status(), QStringLiteral("Sözleşme 1 kaydedildi."));
        cw.click(cw.w().BitBtn1);
        QCOMPARE(cw.w().status(), QString());
        // A new contract begun by typing into an empty window, too.
        cw.click(cw.w().BitBtn5); // nothing typed: cancelled without a question
        QVERIFY(cw.prompts.shown.isEmpty());
        cw.w().loadContract(0);
        // A status line is set by hand so the test can see that starting a new contract by typing
        // clears it too.
        cw.w().setStatus(QStringLiteral("Sözleşme 1 silindi."));
        cw.w().DBEdit13->setFocus();
        QTest::keyClicks(cw.focus(), "Fiat");
        QCOMPARE(cw.q().state(), db::Query::State::Insert);
        QCOMPARE(cw.w().status(), QString());
    }

    void aWholeContractTypedWithTheKeyboard()
    {
        ContractWindow cw;
        // Focus starts on New (BitBtn1), so Space presses it.
        QTest::keyClick(cw.focus(), Qt::Key_Space); // New, from the keyboard
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit1"));
        cw.typeTab("12345678901");            // DBEdit1
        cw.typeTab("Şükrü");                  // DBEdit2
        cw.typeTab("Öztürk");                 // DBEdit3
        cw.typeTab("0532 111 22 33");         // DBEdit7
        cw.typeTab("Çiçek Mah. No:5");        // DBMemo1
        QCOMPARE(cw.focusName(), QStringLiteral("BitBtn16"));
        // The empty text only passes over the focused button.
        cw.typeTab("");
        cw.typeTab("12345678901");            // DBEdit6
        cw.typeTab("Şükrü Öztürk");           // DBEdit4
        cw.typeTab("İzmir");                  // DBEdit5
        cw.typeTab("23041980");               // dxDBDateEdit1
        cw.typeTab("A-778899");               // DBEdit8
        cw.typeTab("Muğla");                  // DBEdit9
        cw.typeTab("01062001");               // dxDBDateEdit2
        cw.typeTab("01062031");               // dxDBDateEdit5
        QCOMPARE(cw.focusName(), QStringLiteral("BitBtn15"));
        cw.typeTab("");
        cw.typeTab("Ayşe Yıldız");            // DBEdit11
        cw.typeTab("0533 444 55 66");         // DBEdit14
        cw.typeTab("Fethiye");                // DBMemo2
        QCOMPARE(cw.focusName(), QStringLiteral("dxDBDateEdit3"));
        // Empty out date and time keep their defaults, stored as 2026-05-01 and 09:30:00.
        cw.typeTab("");                       // out date: today's default
        cw.typeTab("");                       // out time
        cw.typeTab("Dalaman Havalimanı");     // DBEdit10
        cw.typeTab("48250");                  // DBEdit18
        cw.typeTab("1/2");                    // DBEdit21
        QCOMPARE(cw.focusName(), QStringLiteral("dxDBDateEdit4"));
        // Home puts the cursor at the start of the date, so the typed digits replace the default
        // return date.
        QTest::keyClick(cw.focus(), Qt::Key_Home);
        cw.typeTab("04052026");               // return date
        cw.typeTab("1800");                   // return time
        cw.typeTab("Fethiye Ofis");           // DBEdit20
        cw.typeTab("");                       // DBEdit19
        cw.typeTab("");                       // DBEdit22
        QCOMPARE(cw.focusName(), QStringLiteral("DBComboBox1"));
        // The status combo is left as it is, so the contract is stored as "Kirada".
        cw.typeTab("");
        QCOMPARE(cw.focusName(), QStringLiteral("DBEdit12"));
        // The plate is typed without leaving the box. Clicking Store still takes it.
        testing::typeText(cw.focus(), "48 ABC 123");
        cw.click(cw.w().BitBtn2);

        QVERIFY2(cw.prompts.shown.isEmpty(), qPrintable(cw.prompts.texts().join('\n')));
        QCOMPARE(cw.q().state(), db::Query::State::Browse);
        const auto row = cw.db.rows("SELECT TC_Kimlik_No, Ad, Soyad, Kir_Tel, Kir_Adres, Surucu_TC_Kimlik, Surucu_Ad_Soyad,"
                                    " Dogum_Yeri, Dogum_Tar, Ehliyet_No, Ehliyet_Ver_Yer, Ehliyet_Tar, Ehliyet_Exp_Date,"
                                    " Kefil_Ad_Soyad, Kefil_Tel, Kefil_Adres, Cikis_Tarihi, Cikis_Saati, Cikis_Ist, Cikis_Km,"
                                    " Cikis_Ben, Donus_Tarihi, Donus_Saati, Donus_Ist, Dondu, Arac_Plaka, Gun FROM Sozlesme").first();
        QStringList got;
        for (const QVariant& v : row)
            got << v.toString();
        // The stored day count of 3 comes from 1 May to 4 May; no day count was typed.
        QCOMPARE(got, (QStringList{"12345678901", "Şükrü", "Öztürk", "0532 111 22 33", "Çiçek Mah. No:5", "12345678901",
                                   "Şükrü Öztürk", "İzmir", "1980-04-23", "A-778899", "Muğla", "2001-06-01", "2031-06-01",
                                   "Ayşe Yıldız", "0533 444 55 66", "Fethiye", "2026-05-01", "09:30:00", "Dalaman Havalimanı",
                                   "48250", "1/2", "2026-05-04", "18:00:00", "Fethiye Ofis", "Kirada", "48 ABC 123", "3"}));
        // The new contract receives the six standard accessory rows with the same store.
        QCOMPARE(cw.db.scalar("SELECT count(*) FROM Kira_Aksesuar").toInt(), 6);
    }
};

QTEST_MAIN(TestContractWindow)
#include "tst_contractwindow.moc"
