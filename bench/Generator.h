#pragma once

#include <QString>

namespace bench {

// Writes a new database of `contracts` realistic contracts: a few thousand renters, drivers
// and plates repeated as in a real office, Turkish names with their letters, dates over the
// years in order of the contract numbers, six accessory rows per contract.
void generateDatabase(const QString& path, int contracts, unsigned seed = 20261212);

// The generated database of 200,000 contracts, made once and kept under the build folder.
QString sharedDatabase();

} // namespace bench
