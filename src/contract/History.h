#pragma once

#include <QString>

namespace db {
class Query;
}

namespace contract {

// Leaves `history` on the latest stored contract whose `column` equals `value` (letter case
// ignored, Turkish letters too), or on the latest of all for the marker "SON". The value is
// bound as a parameter, so an apostrophe is just a character.
void openHistory(db::Query& history, const QString& column, const QString& value);

} // namespace contract
