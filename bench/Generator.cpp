/*
 * Fills a new database with synthetic rental contracts for the benchmarks, and hands out one
 * shared copy of it. generateDatabase first draws pools of 4000 people and 450 vehicles from one
 * Mersenne Twister seeded with `seed`. It then inserts each contract through one prepared
 * statement that returns its key, followed by one multi-row accessory insert keyed by that number,
 * all inside one transaction. sharedDatabase generates the file only when it is missing, so later
 * runs reuse it.
 */
#include "Generator.h"

#include "data/NewDatabase.h"
#include "db/Connection.h"
#include "db/SqlDialect.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <random>

namespace bench {

namespace {

// Pools sampled uniformly by name(); several entries hold Turkish letters, so the stored text is
// not only ASCII.
const QStringList firstNames = {
    "Ahmet", "Mehmet", "Mustafa", "Ayşe", "Fatma", "Emine", "Hüseyin", "İbrahim", "Şükrü", "Çağla", "Gülşen", "Özlem",
    "Ümit", "İsmail", "Ömer", "Yusuf", "Zeynep", "Elif", "Hatice", "Murat", "Serkan", "Gökhan", "Büşra", "Şeyma",
    "Işıl", "Oğuz", "Doğan", "Ece", "Cem", "Barış", "Tuğba", "Gizem", "Ali", "Veli", "Kübra", "Burak", "Çiğdem",
    "Ilgaz", "Erdoğan", "Sevgi"};
const QStringList lastNames = {
    "Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Yıldız", "Yıldırım", "Öztürk", "Aydın", "Özdemir", "Arslan",
    "Doğan", "Kılıç", "Aslan", "Çetin", "Kara", "Koç", "Kurt", "Özkan", "Şimşek", "Polat", "Öz", "Güneş", "Erdoğan",
    "Ünal", "Işık", "Türkmen", "Akgül", "Bulut", "Karakuş"};
const QStringList cities = {"İstanbul", "Ankara", "İzmir", "Bursa", "Antalya", "Muğla", "Eskişehir", "Çanakkale",
                            "Şanlıurfa", "Diyarbakır", "Gaziantep", "Trabzon"};
const QStringList stations = {"Dalaman Havalimanı", "Fethiye Ofis", "Antalya Havalimanı", "Göcek Marina", "Otel teslim"};
// Keeps a make and its type together, so a vehicle never pairs one make with another's type.
struct Car {
    const char* make;
    const char* type;
};
// Ten entries; the fleet loop draws with pick(10), so that count must match this array's length.
const Car cars[] = {{"Renault", "Clio"}, {"Fiat", "Egea"}, {"Toyota", "Corolla"}, {"Hyundai", "i20"},
                    {"Volkswagen", "Polo"}, {"Dacia", "Duster"}, {"Opel", "Corsa"}, {"Peugeot", "301"},
                    {"Ford", "Focus"}, {"Citroën", "C-Elysée"}};
const QStringList colours = {"Beyaz", "Gri", "Siyah", "Kırmızı", "Lacivert", "Gümüş"};
const QStringList accessories = {"Radyo-Teyp", "Stepne", "Kriko", "Trafik Seti", "Anahtarlık", "Zincir"};

// Drawn once; contracts refer to these by index as renter, driver or guarantor, so one person
// repeats across many contracts.
struct Person {
    QString tc, first, last, phone, address, birthPlace, licenceNo, licencePlace;
    QDate birth, licence, expiry;
};
struct Vehicle {
    QString plate, make, type, model, colour;
};

} // namespace

void generateDatabase(const QString& path, int contracts, unsigned seed)
{
    data::createNewDatabase(path);
    std::mt19937 rng(seed);
    // Returns rng() % n, a value in [0, n); n must be positive, since n of zero divides by zero.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto name = [&](const QStringList& l) { return l[pick(l.size())]; };

    std::vector<Person> people(4000);
    for (size_t i = 0; i < people.size(); ++i) {
        Person& p = people[i];
        p.tc = QString::number(10000000000LL + static_cast<qint64>(rng() % 89999999999ULL));
        p.first = name(firstNames);
        p.last = name(lastNames);
        // 300000000 plus up to 99999998 gives nine digits, so phones run from 05300000000 to
        // 05399999998.
        p.phone = QStringLiteral("05%1").arg(300000000 + pick(99999999));
        p.birthPlace = name(cities);
        p.address = QStringLiteral("%1 Mah. %2 Sok. No:%3\n%4").arg(name(lastNames)).arg(pick(90) + 1).arg(pick(60) + 1).arg(p.birthPlace);
        // Days stop at 28, so every month gives a valid date.
        p.birth = QDate(1950 + pick(50), pick(12) + 1, pick(28) + 1);
        // The licence comes 18 to 27 years after birth.
        p.licence = p.birth.addYears(18 + pick(10));
        p.expiry = QDate(2026 + pick(10), pick(12) + 1, pick(28) + 1);
        p.licenceNo = QString::number(100000 + pick(899999));
        p.licencePlace = name(cities);
    }
    std::vector<Vehicle> fleet(450);
    for (size_t i = 0; i < fleet.size(); ++i) {
        const Car& c = cars[pick(10)];
        const char letters[] = "ABCDEFGHJKLMNPRSTUVYZ";
        // A plate such as "48 KR 517": two letters drawn from the 21 in `letters` (pick(21) never
        // reaches its closing NUL) and a number from 100 to 998.
        fleet[i] = {QStringLiteral("48 %1%2 %3").arg(QChar(letters[pick(21)])).arg(QChar(letters[pick(21)])).arg(100 + pick(899)),
                    QString::fromUtf8(c.make), QString::fromUtf8(c.type), QString::number(2015 + pick(11)), name(colours)};
    }

    db::Connection db(QStringLiteral("generator"));
    db.setDatabasePath(path);
    db.open();
    if (db.engine() == db::Engine::SQLite)
        db.execute(QStringLiteral("PRAGMA synchronous=OFF"));
    // Held by pointer so it can be committed and destroyed before ANALYZE runs outside it.
    auto t = std::make_unique<db::Transaction>(db);
    const char* sql =
        "INSERT INTO Sozlesme (TC_Kimlik_No, Ad, Soyad, Dogum_Yeri, Dogum_Tar, Ehliyet_Ver_Yer, Ehliyet_No, Ehliyet_Tar,"
        " Surucu_Ad_Soyad, Kir_Adres, Kir_Tel, Arac_Plaka, Marka, Model, Tip, Renk, Cikis_Tarihi, Cikis_Saati,"
        " Donus_Tarihi, Donus_Saati, Cikis_Km, Donus_Km, Dondu, Surucu_TC_Kimlik, Cikis_Ist, Donus_Ist, Cikis_Ben,"
        " Donus_Ben, Gunluk, Para_Birimi, Toplam, Kira_Tutari, Ek_Tutar, Vergi, Genel_Toplam, Ek1, Ek4, Ek1_Aciklama,"
        " Ek2_Aciklama, Ek3_Aciklama, Ek4_Aciklama, Gun, Vergi_Oran, Ek1_Gun_Sec, Ek2_Gun_Sec, Ek3_Gun_Sec, Ek4_Gun_Sec,"
        " Ek5_Gun_Sec, Ehliyet_Exp_Date, Kefil_Ad_Soyad, Kefil_Tel)"
        " VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24,?25,?26,?27,"
        "?28,?29,?30,?31,?32,?33,?34,?35,?36,?37,?38,?39,?40,?41,?42,?43,?44,?45,?46,?47,?48,?49,?50,?51)";
    // Stepping this statement yields the new row's Kimlik as column 0, which is read back after
    // each insert.
    db::Statement ins(db, db::SqlDialect::insertReturning(QString::fromUtf8(sql), QStringLiteral("Kimlik")));
    // A contract's accessories in one statement: on a server, one round trip instead of six.
    QString accSql = QStringLiteral("INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi, Oncesi, Sonrasi) VALUES ");
    // Builds six groups that share ?1: i=0 adds "(?1,?2,'True',?3)" and i=1 adds
    // ",(?1,?4,'True',?5)", so names sit at even parameters and the after-state at odd ones.
    for (int i = 0; i < accessories.size(); ++i)
        accSql += QStringLiteral("%1(?1,?%2,'True',?%3)").arg(i ? QStringLiteral(",") : QString()).arg(2 + 2 * i).arg(3 + 2 * i);
    db::Statement acc(db, accSql);
    auto text = [&](int i, const QString& s) { ins.bindText(i, s); };
    const QDate first(2020, 1, 2);
    for (int k = 0; k < contracts; ++k) {
        // Regular customers come back: a quarter of the people make most of the contracts.
        const Person& renter = people[static_cast<size_t>(pick(4) == 0 ? pick(4000) : pick(1000))];
        // Seven in ten contracts are driven by the renter.
        const bool selfDrive = pick(10) < 7;
        const Person& driver = selfDrive ? renter : people[static_cast<size_t>(pick(4000))];
        const Vehicle& car = fleet[static_cast<size_t>(pick(static_cast<int>(fleet.size())))];
        // Exit dates rise with k, spread evenly over 2400 days: with 200000 contracts, k = 100000
        // goes out 1200 days after the start.
        const QDate out = first.addDays(static_cast<qint64>(k) * 2400 / contracts);
        const int days = 1 + pick(14);
        // The daily rate ranges from 800 to 2750 in steps of 50.
        const double rate = 800 + pick(40) * 50;
        const double rent = rate * days;
        // 150 per day plus a flat 500, matching the Ek1 and Ek4 amounts bound as 150 and 500
        // below.
        const double extras = 150.0 * days + 500;
        const double total = rent + extras;
        const int km = 10000 + pick(150000);
        text(1, renter.tc);
        text(2, renter.first);
        text(3, renter.last);
        text(4, driver.birthPlace);
        text(5, driver.birth.toString(Qt::ISODate));
        text(6, driver.licencePlace);
        text(7, driver.licenceNo);
        text(8, driver.licence.toString(Qt::ISODate));
        text(9, driver.first + ' ' + driver.last);
        text(10, renter.address);
        text(11, renter.phone);
        text(12, car.plate);
        text(13, car.make);
        text(14, car.model);
        text(15, car.type);
        text(16, car.colour);
        text(17, out.toString(Qt::ISODate));
        // The exit time runs from 08:00 to 19:45 in quarter hours, zero-padded, e.g. "09:15:00".
        text(18, QStringLiteral("%1:%2:00").arg(8 + pick(12), 2, 10, QLatin1Char('0')).arg(pick(4) * 15, 2, 10, QLatin1Char('0')));
        text(19, out.addDays(days).toString(Qt::ISODate));
        text(20, QStringLiteral("10:00:00"));
        ins.bindInt(21, km);
        ins.bindInt(22, km + days * (100 + pick(300)));
        // Only the last 39 contracts (k from contracts-39 up) are still out; every earlier one is
        // returned.
        text(23, k > contracts - 40 ? QStringLiteral("Kirada") : QStringLiteral("Döndü"));
        text(24, driver.tc);
        text(25, name(stations));
        text(26, name(stations));
        text(27, QStringLiteral("1/2"));
        text(28, QStringLiteral("1/2"));
        ins.bindDouble(29, rate);
        text(30, QStringLiteral("TL"));
        ins.bindDouble(31, total);
        ins.bindDouble(32, rent);
        ins.bindDouble(33, extras);
        // Tax is 20% of the total and the grand total is 1.2 times it, matching the rate of 20
        // bound at 43.
        ins.bindDouble(34, total * 0.2);
        ins.bindDouble(35, total * 1.2);
        ins.bindDouble(36, 150);
        ins.bindDouble(37, 500);
        text(38, QStringLiteral("Sigorta"));
        text(39, QStringLiteral("Özel Şoför"));
        text(40, QStringLiteral("Bebek Koltuğu"));
        text(41, QStringLiteral("Benzin Bedeli"));
        ins.bindInt(42, days);
        ins.bindDouble(43, 20);
        text(44, QStringLiteral("Günlük"));
        text(45, QStringLiteral("Günlük"));
        text(46, QStringLiteral("Günlük"));
        text(47, QStringLiteral("Sabit"));
        text(48, QStringLiteral("Sabit"));
        text(49, driver.expiry.toString(Qt::ISODate));
        // One contract in five names a guarantor; the rest leave both columns null.
        if (pick(5) == 0) {
            const Person& g = people[static_cast<size_t>(pick(4000))];
            text(50, g.first + ' ' + g.last);
            text(51, g.phone);
        } else {
            ins.bindNull(50);
            ins.bindNull(51);
        }
        // A step that yields no row means no key came back, and the whole load stops by exception.
        if (!ins.step())
            throw db::DbError(QStringLiteral("the contract's key did not come back"));
        const qint64 id = ins.integer(0);
        // Reset before binding the next contract; the key has already been read.
        ins.reset();
        acc.bindInt(1, id);
        for (int i = 0; i < accessories.size(); ++i) {
            acc.bindText(2 + 2 * i, accessories[i]);
            // About one accessory in fifty comes back marked False.
            acc.bindText(3 + 2 * i, pick(50) == 0 ? QStringLiteral("False") : QStringLiteral("True"));
        }
        acc.run();
        acc.reset();
    }
    // Releases both statements before commit and close, which they would otherwise outlive.
    ins = db::Statement();
    acc = db::Statement();
    // The company row gets its name, currency and a tax rate of 20, in line with the contracts.
    db.execute(QStringLiteral("UPDATE Firma_Bilgisi SET Firma_Adi='Ege Oto Kiralama', Para_Birimi='TL', Vergi_Orani=20"));
    t->commit();
    t.reset();
    // Run after commit, so the statistics cover every inserted row.
    db.execute(QStringLiteral("ANALYZE"));
    db.close();
}

QString sharedDatabase()
{
    // bench-data sits beside the executable, so each build folder keeps its own copy.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-data"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("OtoFilo_Sozlesme.mdb"));
    // Only the file's existence is checked, not its contents.
    if (!QFileInfo::exists(path))
        generateDatabase(path, 200000);
    return path;
}

} // namespace bench
