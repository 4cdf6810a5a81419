// motavek-screens FOLDER: pictures of the windows for a person to look at, written into FOLDER.
// Each window runs offscreen over a fresh database; nothing is checked beyond that it could be
// pictured, so this is a tool, not a test.
#include "support/TestSupport.h"

#include "app/Startup.h"
#include "contract/Aciklama.h"
#include "contract/Ev_Adresi.h"
#include "contract/Sofor2.h"
#include "contract/Aksesuarlar.h"
#include "contract/Sozlesme_Ek_Bedel.h"
#include "controls/DateEdit.h"
#include "controls/DbGrid.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kiralayan_Ara.h"
#include "search/Sozlesme_Ara.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

class TestScreens : public QObject {
    Q_OBJECT

    QString m_dir;

public:
    explicit TestScreens(const QString& dir) : m_dir(dir) {}

private slots:
    void initTestCase() { QVERIFY(QDir().mkpath(m_dir)); }

    void contractWindow_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("stored");
        QTest::newRow("tr-new") << false << false;
        QTest::newRow("tr-stored") << false << true;
        QTest::newRow("en-new") << true << false;
        QTest::newRow("en-stored") << true << true;
    }
    void contractWindow()
    {
        QFETCH(bool, english);
        QFETCH(bool, stored);
        QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Turkish, QLocale::Turkey));
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        data::NewDatabaseOptions o;
        o.english = english;
        testing::TestDatabase db(o);
        db.exec("UPDATE Firma_Bilgisi SET Vergi_Orani=20, Para_Birimi='TL'");
        Startup s(db.folder() + "/MOTAVEK");
        TFormSozlesme& w = s.mainWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        db::Query& q = w.ADOQuerySozlesme;
        q.append();
        if (stored) {
            auto set = [&](const char* f, const QString& v) { q.fieldByName(f).setAsString(v); };
            set("TC_Kimlik_No", "12345678901");
            set("Ad", "Şükrü");
            set("Soyad", "Öztürk");
            set("Kir_Tel", "0532 123 45 67");
            set("Kir_Adres", "Çiçek Mah. Gül Sok. No:5\nFethiye / Muğla");
            set("Surucu_TC_Kimlik", "12345678901");
            set("Surucu_Ad_Soyad", "Şükrü Öztürk");
            set("Dogum_Yeri", "İzmir");
            q.fieldByName("Dogum_Tar").setAsDate(QDate(1980, 4, 23));
            set("Ehliyet_No", "A123456");
            set("Ehliyet_Ver_Yer", "Muğla");
            q.fieldByName("Ehliyet_Tar").setAsDate(QDate(2001, 6, 1));
            q.fieldByName("Ehliyet_Exp_Date").setAsDate(QDate(2031, 6, 1));
            set("Kefil_Ad_Soyad", "Ayşe Yıldız");
            set("Kefil_Tel", "0533 987 65 43");
            set("Cikis_Ist", "Dalaman Havalimanı");
            set("Donus_Ist", "Fethiye Ofis");
            set("Cikis_Km", "48250");
            set("Cikis_Ben", "1/2");
            set("Arac_Plaka", "48 ABC 123");
            set("Marka", "Renault");
            set("Tip", "Clio");
            set("Model", "2023");
            set("Renk", "Beyaz");
            set("Gunluk", "1250");
            set("Kira_Tutari", "1250");
            set("Ek_Tutar", "350");
            set("Toplam", "1600");
            set("Vergi", "320");
            set("Genel_Toplam", "1920");
            set("Sofor2_TC_Kimlik", "98765432109");
            set("Sofor2_Ad_Soyad", "Mehmet Çelik");
            set("Is_Adres", "Cumhuriyet Cd. 44\nBodrum");
            set("Pasaport_No", "U1234567");
            set("Aciklama", "Ön tamponda çizik var.\nBebek koltuğu teslim edildi.");
            set("Ek1", "150");
            set("Ek4", "200");
            q.post();
        }
        QTest::qWait(50);
        const QString name = QStringLiteral("%1/contract-%2.png").arg(m_dir, QTest::currentDataTag());
        QVERIFY(w.grab().save(name));
        if (stored) {
            TFormEk_Bedeller extras(w);
            extras.show();
            QVERIFY(QTest::qWaitForWindowExposed(&extras));
            QVERIFY(extras.grab().save(QStringLiteral("%1/extras-%2.png").arg(m_dir, QTest::currentDataTag())));
            TFormSofor2 driver(w);
            TFormEv_Adresi address(w);
            TFormMemo notes(w);
            const std::pair<QDialog*, const char*> sides[] = {{&driver, "driver2"}, {&address, "address"}, {&notes, "notes"}};
            for (const auto& [dialog, name] : sides) {
                dialog->show();
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                QVERIFY(dialog->grab().save(QStringLiteral("%1/%2-%3.png").arg(m_dir, QLatin1String(name), QTest::currentDataTag())));
            }
        }
        QVERIFY(prompts.shown.isEmpty());
    }

    void searchWindows()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        testing::TestDatabase db;
        const char* names[][3] = {{"Şükrü", "Öztürk", "48 ABC 123"}, {"Ayşe", "Yıldız", "48 ABC 123"}, {"Mehmet", "Çelik", "48 KL 700"},
                                  {"İsmail", "Güneş", "34 ZT 55"}, {"Gülşen", "Çakır", "48 ABC 123"}, {"Ömer", "Aydın", "07 FE 901"}};
        const char* cars[][2] = {{"Renault", "Clio"}, {"Renault", "Clio"}, {"Toyota", "Corolla"}, {"Fiat", "Egea"}, {"Renault", "Clio"}, {"Dacia", "Duster"}};
        const char* dates[][3] = {{"2026-05-08", "2026-05-12", "Kirada"}, {"2026-05-11", "2026-05-16", "Rezervasyon"}, {"2026-05-09", "2026-05-10", "Döndü"},
                                  {"2026-05-10", "2026-05-14", "Kirada"}, {"2026-05-18", "2026-05-21", "Rezervasyon"}, {"2026-05-10", "2026-05-11", "Döndü"}};
        for (int i = 0; i < 6; ++i)
            db.exec(QStringLiteral("INSERT INTO Sozlesme (TC_Kimlik_No, Ad, Soyad, Surucu_TC_Kimlik, Surucu_Ad_Soyad, Arac_Plaka, Marka, Tip, Model,"
                                   " Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Donus_Saati, Dondu) VALUES ('%1','%2','%3','%1','%2 %3','%4','%5','%6','2024','%7','09:30:00','%8','18:00:00','%9')")
                        .arg(QString::number(10000000000LL + i * 7919), QString::fromUtf8(names[i][0]), QString::fromUtf8(names[i][1]),
                             QString::fromUtf8(names[i][2]), QString::fromUtf8(cars[i][0]), QString::fromUtf8(cars[i][1]),
                             QLatin1String(dates[i][0]), QLatin1String(dates[i][1]), QString::fromUtf8(dates[i][2])));
        Startup s(db.folder() + "/MOTAVEK");
        TFormSozlesme& w = s.mainWindow();
        w.clock = [] { return QDateTime(QDate(2026, 5, 10), QTime(10, 0)); };
        w.show();
        w.loadContract(1);
        auto save = [&](QWidget& d, const char* name) {
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QTest::qWait(30);
            QVERIFY(d.grab().save(QStringLiteral("%1/%2.png").arg(m_dir, QLatin1String(name))));
        };
        {
            TFormSozlesme_Ara f(s.context(), &w);
            f.show();
            f.CheckBox1->setChecked(false);
            f.BitBtn3->click();
            save(f, "search-contracts");
            f.dxDBGrid1->groupBy("Arac_Plaka");
            save(f, "search-contracts-grouped");
        }
        {
            TFormKiralayan f(s.context(), &w);
            save(f, "search-renters");
        }
        {
            TFormKefil_Ara f(s.context(), &w);
            save(f, "search-drivers");
        }
        {
            TFormArac_Ara f(s.context(), &w);
            f.DateTimePicker1->setDate(QDate(2026, 5, 7));
            f.setContractPeriod(QDate(2026, 5, 10), QDate(2026, 5, 13));
            f.findChild<QLineEdit*>("Edit1")->setText("48 ABC");
            save(f, "search-vehicles");
        }
        {
            TFormAksesuarlar f(w);
            save(f, "accessories");
        }
    }
};

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: motavek-screens FOLDER\n");
        return 2;
    }
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Offscreen unless asked otherwise, and a home of its own: the program puts a shortcut on
    // the desktop when it starts, and that desktop must not be the user's.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QApplication app(argc, argv);
    TestScreens screens(dir);
    char* args[] = {argv[0]};
    return QTest::qExec(&screens, 1, args);
}

#include "screens.moc"
