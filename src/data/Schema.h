#pragma once

#include <QStringList>

namespace data {

// The columns of a contract (table Sozlesme), in the order the contract data sets declare them.
const QStringList& sozlesmeColumns();

} // namespace data
