#pragma once

#include <QString>

namespace data {

// Where the office's memory is: the file beside the program, or the database server that
// MOTAVEK.ini beside the program names:
//
//     [Database]
//     Url=postgresql://user@host:5432/otofilo
//
// Passwords never stand in the file: libpq reads them from ~/.pgpass (or PGPASSFILE).
struct DatabaseChoice {
    QString location; // the file's path, or the server's URL
    bool server = false;
};

// The ini file's name, beside the program.
inline constexpr const char* SettingsFileName = "MOTAVEK.ini";

// Reads MOTAVEK.ini in `programFolder` when there is one. Throws db::DbError with a plain message
// when it names something that is not a PostgreSQL URL or holds a password; the program then
// opens no database rather than the wrong one.
DatabaseChoice chooseDatabase(const QString& programFolder, const QString& databaseFileName);

// The URL as it may be shown: without a password, should one be there after all.
QString shownLocation(const QString& location);

} // namespace data
