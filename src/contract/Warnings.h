#pragma once

#include <QList>
#include <QString>

namespace db {
class Query;
}

namespace contract {

// Something about a contract worth a second look that must not stop it being stored.
struct SoftWarning {
    enum class Driver { None, First, Second };

    QString field; // the column it is about
    QString key; // language key of the explanation
    Driver driver = Driver::None; // the driver it is about, if any
    QString driverName; // that driver's name as the contract holds it (may be empty)

    bool operator==(const SoftWarning& o) const
    {
        return field == o.field && key == o.key && driver == o.driver && driverName == o.driverName;
    }
};

// The soft warnings of the contract row shown: for each driver, a licence that has expired by
// the out date or expires before the return date, and an age under 18 at the out date; a
// return reading below the out reading; a return date before the out date; an empty date.
QList<SoftWarning> softWarnings(const db::Query& contract);

} // namespace contract
