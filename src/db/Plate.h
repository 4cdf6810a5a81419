#pragma once

#include "db/SqlDialect.h"

#include <QString>
#include <QStringList>

// A vehicle's plate in the forms the program stores and compares it.
namespace db::plate {

// The form a typed plate is stored in: upper case the Turkish way ("izm" gives "İZM"), blanks
// trimmed and each run of them one space; a Turkish plate typed without its spaces gets them
// between its parts ("35abc123" gives "35 ABC 123"). Any other text keeps its parts as typed.
QString storedForm(const QString& typed);

// What lookups compare: no spaces, ASCII letters upper case, each Turkish letter as its ASCII
// letter ("06 İzm 06", "06izm06" and "06 IZM 06" give "06IZM06").
QString key(const QString& plate);

// key() of `column` in SQL, with the engine's own functions only (any SQLite tool still reads and
// writes the file). An index on the same expression serves "<this> = :key".
QString keyOf(const QString& column, Engine engine);

// The indexes of the plate's key on the contracts: with the number (a car's latest contract),
// and with the out and return dates (the car's rentals around a day, read from the index).
QString keyIndexName();
QStringList keyIndexNames();
QStringList keyIndexStatements(Engine engine);

} // namespace db::plate
