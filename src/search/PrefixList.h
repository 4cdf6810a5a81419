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

// The condition "`column` begins with `text`" as the prefix searches write it, for a statement
// of `query`: the folding "like" on the parameter `pattern` (text + "%"), narrowed to ranges of
// the column's index (parameters :loN and :hiN, N from `*nextRange`, which moves past the ones
// used). Binds its parameters on `query`.
QString prefixCondition(db::Query& query, const QString& column, const QString& text, const QString& pattern,
                        int* nextRange);

// The distinct combinations of `columns`, as the list first opens: in Turkish alphabetical
// order of `order` (columns of `columns`).
void openWholeList(db::Query& list, const QStringList& columns, const QStringList& order);

} // namespace search
