#pragma once

#include <QList>
#include <QString>

namespace db {
class Query;
}

namespace contract {

// Something about a contract worth a second look that must not stop it being stored.
struct SoftWarning {
    QString field; // the column it is about
    QString key;   // language key of the explanation
};

// The soft warnings of the contract row shown: a licence that expires before the return date,
// a return reading below the out reading, a return date before the out date, a driver younger
// than 18 at the out date.
QList<SoftWarning> softWarnings(const db::Query& contract);

} // namespace contract
