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
} // namespace

QList<SoftWarning> softWarnings(const db::Query& q)
{
    QList<SoftWarning> out;
    if (!q.isActive() || (q.isEmpty() && !q.isEditing()))
        return out;
    const QDate out_ = dateOf(q, "Cikis_Tarihi");
    const QDate back = dateOf(q, "Donus_Tarihi");
    auto expires = [&](const char* column, const char* key) {
        const QDate d = dateOf(q, column);
        if (d.isValid() && back.isValid() && d < back)
            out << SoftWarning{QLatin1String(column), QLatin1String(key)};
    };
    expires("Ehliyet_Exp_Date", "Uyari_Ehliyet");
    expires("Sofor2_Exp_Date", "Uyari_Ehliyet");
    const db::Field* kmOut = q.findField(QStringLiteral("Cikis_Km"));
    const db::Field* kmBack = q.findField(QStringLiteral("Donus_Km"));
    if (kmOut && kmBack && !kmOut->isNull() && !kmBack->isNull() && kmBack->asInteger() < kmOut->asInteger())
        out << SoftWarning{QStringLiteral("Donus_Km"), QStringLiteral("Uyari_Km")};
    // Without both dates there is no day count to trust.
    if (!out_.isValid())
        out << SoftWarning{QStringLiteral("Cikis_Tarihi"), QStringLiteral("Uyari_Tarih_Bos")};
    if (!back.isValid())
        out << SoftWarning{QStringLiteral("Donus_Tarihi"), QStringLiteral("Uyari_Tarih_Bos")};
    if (out_.isValid() && back.isValid() && back < out_)
        out << SoftWarning{QStringLiteral("Donus_Tarihi"), QStringLiteral("Uyari_Donus")};
    auto young = [&](const char* column) {
        const QDate born = dateOf(q, column);
        if (born.isValid() && out_.isValid() && born.addYears(18) > out_)
            out << SoftWarning{QLatin1String(column), QStringLiteral("Uyari_Yas")};
    };
    young("Dogum_Tar");
    young("Sofor2_Dog_Tar");
    return out;
}

} // namespace contract
