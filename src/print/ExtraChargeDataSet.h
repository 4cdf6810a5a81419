#pragma once

#include "report/DataSet.h"

#include <QString>
#include <functional>

namespace db {
class Query;
}

namespace print {

// The extra charges of the current contract that carry an amount, one row each, so a layout
// prints them with a detail band and no empty lines: [Ek_Bedel.Aciklama] ... [Ek_Bedel.Tutar].
//   No           which of the five extras (1 to 5)
//   Aciklama     its description
//   Hesaplama    its charge mode as stored ("Günlük", "Sabit")
//   Gunluk       True when it is charged per day
//   Gun          the day count it is charged for; empty when it is charged once
//   Birim_Fiyat  the amount as typed: per day, or the whole charge
//   Tutar        what the customer pays for it
class ExtraChargeDataSet : public report::DataSet {
public:
    // `perDay`: the text of the per-day mode as the current translation has it; `charge`: what
    // extra 0 to 4 adds to the extras total. Both are the contract window's own.
    ExtraChargeDataSet(const QString& name, const db::Query& contract, std::function<QString()> perDay,
                       std::function<double(int)> charge);

    QString name() const override { return m_name; }
    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    using report::DataSet::value;

private:
    // The extras (0 to 4) that carry an amount, in order.
    QList<int> used() const;

    QString m_name;
    const db::Query& m_contract;
    std::function<QString()> m_perDay;
    std::function<double(int)> m_charge;
};

} // namespace print
