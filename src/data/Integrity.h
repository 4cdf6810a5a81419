#pragma once

#include <QString>

namespace data {

// SQLite's quick integrity check of a database file, on a read-only connection of its own (so it
// can run beside the program's connection, on another thread). Empty when the file is sound;
// otherwise what the check found first. Throws nothing: a file that cannot be read at all says so.
QString quickCheck(const QString& path);

} // namespace data
