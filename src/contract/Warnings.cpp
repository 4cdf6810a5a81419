#include "Warnings.h"

#include "db/Field.h"
#include "db/Query.h"

namespace contract {

namespace {
QDate dateOf(const db::Query& q, const char* column)
{
    const db::Field* f = q.findField(QLatin1String(column));
    if (!f || f->isNull())
        return QDate();
    const QDate d = f->asDate();
    return db::isZeroDate(d) ? QDate() : d;
}

QString textOf(const db::Query& q, const char* column)
{
    const db::Field* f = q.findField(QLatin1String(column));
    return f ? f->asString().trimmed() : QString();
}

// The columns a driver's checks read: name, licence expiry, birth date.
struct DriverColumns {
    SoftWarning::Driver driver;
    const char* name;
    const char* expiry;
    const char* born;
};
constexpr DriverColumns kDrivers[] = {
    {SoftWarning::Driver::First, "Surucu_Ad_Soyad", "Ehliyet_Exp_Date", "Dogum_Tar"},
    {SoftWarning::Driver::Second, "Sofor2_Ad_Soyad", "Sofor2_Exp_Date", "Sofor2_Dog_Tar"},
};
} // namespace

QList<SoftWarning> softWarnings(const db::Query& q)
{
    QList<SoftWarning> out;
    if (!q.isActive() || (q.isEmpty() && !q.isEditing()))
        return out;
    const QDate out_ = dateOf(q, "Cikis_Tarihi");
    const QDate back = dateOf(q, "Donus_Tarihi");
    // Each driver is checked alike, and each warning names the driver it is about.
    for (const DriverColumns& d : kDrivers) {
        const QString name = textOf(q, d.name);
        auto warn = [&](const char* column, const char* key) {
            out << SoftWarning {QLatin1String(column), QLatin1String(key), d.driver, name};
        };
        // A licence no longer valid when the car goes out has expired; one valid then but not
        // until the return expires during the rental (the return day itself is still covered).
        const QDate expiry = dateOf(q, d.expiry);
        if (expiry.isValid() && out_.isValid() && expiry < out_)
            warn(d.expiry, "Uyari_Ehliyet_Dolmus");
        else if (expiry.isValid() && back.isValid() && expiry < back)
            warn(d.expiry, "Uyari_Ehliyet");
    }
    // The rental's own warnings, about no driver.
    auto rental = [&out](const QString& column, const QString& key) {
        out << SoftWarning {column, key, SoftWarning::Driver::None, QString()};
    };
    const db::Field* kmOut = q.findField(QStringLiteral("Cikis_Km"));
    const db::Field* kmBack = q.findField(QStringLiteral("Donus_Km"));
    if (kmOut && kmBack && !kmOut->isNull() && !kmBack->isNull() && kmBack->asInteger() < kmOut->asInteger())
        rental(QStringLiteral("Donus_Km"), QStringLiteral("Uyari_Km"));
    // Without both dates there is no day count to trust.
    if (!out_.isValid())
        rental(QStringLiteral("Cikis_Tarihi"), QStringLiteral("Uyari_Tarih_Bos"));
    if (!back.isValid())
        rental(QStringLiteral("Donus_Tarihi"), QStringLiteral("Uyari_Tarih_Bos"));
    if (out_.isValid() && back.isValid() && back < out_)
        rental(QStringLiteral("Donus_Tarihi"), QStringLiteral("Uyari_Donus"));
    for (const DriverColumns& d : kDrivers) {
        const QDate born = dateOf(q, d.born);
        if (born.isValid() && out_.isValid() && born.addYears(18) > out_)
            out << SoftWarning {QLatin1String(d.born), QStringLiteral("Uyari_Yas"), d.driver, textOf(q, d.name)};
    }
    return out;
}

} // namespace contract
