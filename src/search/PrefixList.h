#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

namespace search {

// Reopens `list` on the distinct combinations of `columns` in the contracts whose `column`
// begins with `text` (letter case ignored, Turkish letters too; "%" and "_" typed by the user
// are wildcards), sorted by `column`, then by the other columns, in Turkish alphabetical order.
// The text is bound, never written into the statement; an index on `column` narrows the rows
// first.
void openPrefixList(db::Query& list, const QStringList& columns, const QString& column, const QString& text);

// The distinct combinations of `columns`, as the list first opens: in Turkish alphabetical
// order of `order` (columns of `columns`).
void openWholeList(db::Query& list, const QStringList& columns, const QStringList& order);

} // namespace search
