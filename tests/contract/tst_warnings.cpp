// Soft warnings: shown on the boxes they are about, following the values, never stopping a store.
#include "support/ContractWindow.h"

#include "contract/Warnings.h"
#include "controls/DbDateEdit.h"
#include "controls/DbEdit.h"

#include <QLabel>
#include <QPushButton>

using testing::ContractWindow;

class TestWarnings : public QObject {
    Q_OBJECT

private slots:
    // Set once for the whole class. Each query, window and compared warning text below is made
    // under the Turkish locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // Each row overwrites one column of the stored contract with `value`. It lists the warnings
    // expected, in order, as field|key|driver strings. An empty list means no warning at all.
    void rules_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("warned"); // column|key|the driver named
        // The contract: out 1 May 2026, back 5 May, out reading 1000, drivers Ali Can and Veli Uzun.
        QTest::newRow("nothing odd") << "Donus_Km" << "1200" << QStringList{};
        // 999 is one below the out reading of 1000, which gives Uyari_Km with no driver named.
        QTest::newRow("return reading below out") << "Donus_Km" << "999" << QStringList{"Donus_Km|Uyari_Km|"};
        // 20 April is before the out date of 1 May, so the licence has already run out. That is
        // Uyari_Ehliyet_Dolmus, not Uyari_Ehliyet.
        QTest::newRow("licence expired before the out date")
            << "Ehliyet_Exp_Date" << "2026-04-20" << QStringList{"Ehliyet_Exp_Date|Uyari_Ehliyet_Dolmus|Ali Can"};
        // Expiring on the out day itself counts as running out during the rental, not as expired.
        QTest::newRow("licence expires on the out date")
            << "Ehliyet_Exp_Date" << "2026-05-01" << QStringList{"Ehliyet_Exp_Date|Uyari_Ehliyet|Ali Can"};
        QTest::newRow("licence expires during the rental")
            << "Ehliyet_Exp_Date" << "2026-05-03" << QStringList{"Ehliyet_Exp_Date|Uyari_Ehliyet|Ali Can"};
        // Good through the return day of 5 May, so no warning.
        QTest::newRow("licence expires on the return day") << "Ehliyet_Exp_Date" << "2026-05-05" << QStringList{};
        QTest::newRow("second driver's licence expired")
            << "Sofor2_Exp_Date" << "2026-01-01" << QStringList{"Sofor2_Exp_Date|Uyari_Ehliyet_Dolmus|Veli Uzun"};
        QTest::newRow("second driver's licence expires during the rental")
            << "Sofor2_Exp_Date" << "2026-05-04" << QStringList{"Sofor2_Exp_Date|Uyari_Ehliyet|Veli Uzun"};
        QTest::newRow("return before out") << "Donus_Tarihi" << "2026-04-30" << QStringList{"Donus_Tarihi|Uyari_Donus|"};
        // Born 2 May 2008, the driver is one day short of 18 on the out date of 1 May 2026. The
        // next row, born 1 May 2008, turns 18 that day and gets nothing.
        QTest::newRow("driver 17") << "Dogum_Tar" << "2008-05-02" << QStringList{"Dogum_Tar|Uyari_Yas|Ali Can"};
        QTest::newRow("driver 18 that day") << "Dogum_Tar" << "2008-05-01" << QStringList{};
        QTest::newRow("second driver 16") << "Sofor2_Dog_Tar" << "2010-01-01" << QStringList{"Sofor2_Dog_Tar|Uyari_Yas|Veli Uzun"};
    }
    void rules()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QStringList, warned);
        testing::TestDatabase db;
        // Both statements go through one exec: the contract is inserted with fixed dates, reading
        // and drivers, then the row's column is overwritten.
        db.exec(QStringLiteral("INSERT INTO Sozlesme (Kimlik, Cikis_Tarihi, Donus_Tarihi, Cikis_Km, Surucu_Ad_Soyad, Sofor2_Ad_Soyad)"
                               " VALUES (1, '2026-05-01', '2026-05-05', 1000, 'Ali Can', 'Veli Uzun');"
                               "UPDATE Sozlesme SET %1='%2'").arg(column, value));
        // softWarnings reads an open query, so a bare connection and query over the one contract
        // are enough, with no window.
        db::Connection c;
        c.setDatabasePath(db.path());
        c.open();
        db::Query q(c, "q");
        q.setSql("Select * From Sozlesme");
        q.open();
        QStringList got;
        // Compared as a list, so order counts as well as content. No extra warning may appear
        // either.
        for (const auto& w : contract::softWarnings(q))
            got << w.field + "|" + w.key + "|" + w.driverName;
        QCOMPARE(got, warned);
    }

    // The status lines name the driver each warning is about; a driver without a name yet by
    // their place on the contract.
    void eachWarningNamesItsDriver()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1); // out 1 May 2026, back 2 May
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali Can");
        // 30 April, before the out day: the first driver's licence has expired.
        cw.q().fieldByName("Ehliyet_Exp_Date").setAsDate(QDate(2026, 4, 30));
        // Born 2010, the second driver is 16 on the out day. With no name typed yet, that driver
        // is named by their place, "2. Sürücü".
        cw.q().fieldByName("Sofor2_Dog_Tar").setAsDate(QDate(2010, 1, 1));
        auto* lines = cw.w().findChild<QLabel*>("LabelUyari");
        QVERIFY(lines);
        // One line per warning: the first driver's licence, then the second driver's age.
        QCOMPARE(lines->text().split('\n'),
                 (QStringList{"Ali Can: Ehliyetin süresi dolmuş.", "2. Sürücü: Sürücü çıkış tarihinde 18 yaşından küçük."}));
        // The licence box shows only its own warning as its tool tip.
        QCOMPARE(cw.w().dxDBDateEdit5->toolTip(), QStringLiteral("Ali Can: Ehliyetin süresi dolmuş."));
        QCOMPARE(cw.w().BitBtn15->toolTip(),
                 QStringLiteral("2. Sürücü: Sürücü çıkış tarihinde 18 yaşından küçük.\n2. Sürücü (F10)")); // its key stays
        cw.q().fieldByName("Sofor2_Ad_Soyad").setAsString("Veli Uzun");
        cw.q().fieldByName("Sofor2_Exp_Date").setAsDate(QDate(2026, 5, 1)); // good for the out day only
        // Naming the second driver renames the age line and adds the licence line. The first
        // driver's line stays first.
        QCOMPARE(lines->text().split('\n'),
                 (QStringList{"Ali Can: Ehliyetin süresi dolmuş.",
                              "Veli Uzun: Ehliyetin süresi dönüş tarihinden önce doluyor.",
                              "Veli Uzun: Sürücü çıkış tarihinde 18 yaşından küçük."}));
        QVERIFY(cw.prompts.shown.isEmpty()); // never a message box
        // Clearing both of the second driver's values removes their warnings. The button's tool
        // tip goes back to its key text alone.
        cw.q().fieldByName("Sofor2_Exp_Date").clear();
        cw.q().fieldByName("Sofor2_Dog_Tar").clear();
        QCOMPARE(cw.w().BitBtn15->toolTip(), QStringLiteral("2. Sürücü (F10)"));
    }

    void theBoxIsTintedAndTheContractStillStores()
    {
        ContractWindow cw;
        cw.click(cw.w().BitBtn1);
        // The base colour before any warning, kept to compare against.
        const QColor normal = cw.w().DBEdit19->palette().color(QPalette::Base);
        // An out reading of 5000 makes the 4000 typed below a lower return reading.
        cw.q().fieldByName("Cikis_Km").setAsInteger(5000);
        cw.w().DBEdit19->setFocus();
        // Typed and left with Tab, so the warning comes from editing the box, not from setting the
        // field.
        testing::typeText(cw.focus(), "4000");
        QTest::keyClick(cw.focus(), Qt::Key_Tab);
        QVERIFY(cw.w().DBEdit19->palette().color(QPalette::Base) != normal);
        QCOMPARE(cw.w().DBEdit19->toolTip(), QStringLiteral("Dönüş kilometresi çıkış kilometresinden düşük."));
        cw.q().fieldByName("Ad").setAsString("Ali");
        cw.q().fieldByName("Surucu_Ad_Soyad").setAsString("Ali");
        cw.q().fieldByName("Arac_Plaka").setAsString("48 A 1");
        cw.click(cw.w().BitBtn2);
        QVERIFY(cw.prompts.shown.isEmpty()); // never a message box
        // The lower reading is written as typed: the warning did not hold the store back.
        QCOMPARE(cw.db.scalar("SELECT Donus_Km FROM Sozlesme").toInt(), 4000);
        QVERIFY(cw.w().DBEdit19->palette().color(QPalette::Base) != normal); // still shown after the store
        cw.click(cw.w().BitBtn3);
        // 5600 is above the out reading of 5000, so the tint and tool tip must go as soon as the
        // value changes.
        cw.q().fieldByName("Donus_Km").setAsInteger(5600);
        QCOMPARE(cw.w().DBEdit19->palette().color(QPalette::Base), normal); // gone with the value
        QVERIFY(cw.w().DBEdit19->toolTip().isEmpty());
    }
};

QTEST_MAIN(TestWarnings)
#include "tst_warnings.moc"
