/*
 * Presents the current contract's five extras as detail rows, keeping only those whose amount
 * column, Ek1 to Ek5, is non-null and non-zero. Nothing is cached: every rowCount and value call
 * runs used() again against the query's current row, so the rows follow the contract as it moves.
 * Line totals come from the charge function the contract window supplies.
 */
#include "ExtraChargeDataSet.h"

#include "db/Field.h"
#include "db/Query.h"

namespace print {

namespace {

// Must list the fields in the order fieldNames gives them, since value switches on that index.
enum Field { No, Aciklama, Hesaplama, Gunluk, Gun, Birim_Fiyat, Tutar };

// column(0, "_Aciklama") gives "Ek1_Aciklama"; an empty suffix gives the amount column, "Ek1".
QString column(int extra, const char* suffix)
{
    return QStringLiteral("Ek%1%2").arg(extra + 1).arg(QLatin1String(suffix));
}

} // namespace

ExtraChargeDataSet::ExtraChargeDataSet(const QString& name, const db::Query& contract, std::function<QString()> perDay,
                                       std::function<double(int)> charge)
    : m_name(name), m_contract(contract), m_perDay(std::move(perDay)), m_charge(std::move(charge))
{
}

QStringList ExtraChargeDataSet::fieldNames() const
{
    return {QStringLiteral("No"),  QStringLiteral("Aciklama"),    QStringLiteral("Hesaplama"), QStringLiteral("Gunluk"),
            QStringLiteral("Gun"), QStringLiteral("Birim_Fiyat"), QStringLiteral("Tutar")};
}

QList<int> ExtraChargeDataSet::used() const
{
    QList<int> extras;
    if (!m_contract.isActive() || m_contract.isEmpty())
        return extras;
    for (int i = 0; i < 5; ++i) {
        const db::Field& amount = m_contract.fieldByName(column(i, ""));
        // An extra with no amount, or nought, charges nothing and prints no line.
        if (!amount.isNull() && amount.asFloat() != 0)
            extras << i;
    }
    return extras;
}

int ExtraChargeDataSet::rowCount() const { return int(used().size()); }

QVariant ExtraChargeDataSet::value(int row, int field) const
{
    // Example: Ek1 0, Ek2 null and Ek3 12 give extras {2}, so row 0 is extra 2 and No reads 3.
    const QList<int> extras = used();
    if (row < 0 || row >= extras.size())
        return QVariant();
    const int i = extras[row];
    const QString mode = m_contract.fieldByName(column(i, "_Gun_Sec")).asString();
    // An exact match against the current translation's per-day text; any other mode counts as
    // charged once.
    const bool daily = mode == m_perDay();
    switch (field) {
    case No: return qint64(i + 1);
    case Aciklama: {
        const QString text = m_contract.fieldByName(column(i, "_Aciklama")).asString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Hesaplama: return mode.isEmpty() ? QVariant() : QVariant(mode);
    case Gunluk: return daily;
    case Gun: return daily ? QVariant(m_contract.fieldByName(QStringLiteral("Gun")).asInteger()) : QVariant();
    case Birim_Fiyat: return m_contract.fieldByName(column(i, "")).asFloat();
    case Tutar: return m_charge(i);
    default: return QVariant();
    }
}

} // namespace print
