#include "PrefixList.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlDialect.h"

namespace search {

namespace {

// Every spelling of `c` that our "like" takes for the same letter, as ranges of a NOCASE index
// tell them apart (it folds ASCII letters only, so "i" stands for "I" too).
QStringList caseVariants(QChar c)
{
    const QString folded = db::SqlDialect::foldCase(QString(c));
    if (folded == QLatin1String("i"))
        return {QStringLiteral("i"), QStringLiteral("İ"), QStringLiteral("ı")};
    QStringList out{QString(c)};
    for (const QString& v : {QString(c.toLower()), QString(c.toUpper())}) {
        if (!out.contains(v) && db::SqlDialect::foldCase(v) == folded)
            out << v;
    }
    return out;
}

// The part of the typed text that NOCASE compares exactly as our "like" does: up to the first
// wildcard, non-ASCII character or I/i (which folds with İ and ı).
QString plainLead(const QString& text)
{
    int n = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c.unicode() >= 0x80 || c == QLatin1Char('i')
            || c == QLatin1Char('I'))
            break;
        ++n;
    }
    return text.left(n);
}

// Where the rows a prefix search may take begin on the column's index: each spelling that our
// "like" takes for the typed start; none when the text begins with a wildcard (the "like"
// alone decides then).
QStringList rangeStarts(const QString& text)
{
    QStringList starts;
    const QString lead = plainLead(text);
    if (!lead.isEmpty())
        starts << lead;
    else if (!text.isEmpty() && text.at(0) != QLatin1Char('%') && text.at(0) != QLatin1Char('_'))
        starts = caseVariants(text.at(0));
    return starts;
}

// Binds :loN and :hiN (N from `first`) to the ranges of `starts`.
void bindRanges(db::Query& list, const QStringList& starts, int first)
{
    static const QString top = QString::fromUcs4(U"\U0010FFFF");
    for (int i = 0; i < starts.size(); ++i) {
        list.setParam(QStringLiteral("lo%1").arg(first + i), starts[i]);
        list.setParam(QStringLiteral("hi%1").arg(first + i), starts[i] + top);
    }
}

QString groupBy(const QStringList& columns, const QString& first)
{
    // The same groups, listed with the searched column first so its index can serve them.
    QStringList order{first};
    for (const QString& c : columns) {
        if (c.compare(first, Qt::CaseInsensitive) != 0)
            order << c;
    }
    return order.join(QLatin1Char(','));
}

void checkColumns(const QStringList& columns, const QString& column)
{
    if (!columns.contains(column, Qt::CaseInsensitive))
        throw db::DbError(QStringLiteral("Listele: unknown column %1").arg(column));
}

// "Order by" in Turkish alphabetical order: `first`, then the rest of `columns`, so rows equal
// in the first column ("Ahmet") still come in the order a clerk reads ("Çelik" before "Yıldız").
QString orderBy(const QStringList& columns, const QStringList& first)
{
    QStringList order = first;
    for (const QString& c : columns) {
        if (!order.contains(c, Qt::CaseInsensitive))
            order << c;
    }
    for (QString& c : order)
        c += QStringLiteral(" COLLATE %1").arg(QLatin1String(db::SqlDialect::turkishCollation()));
    return QStringLiteral("Order by ") + order.join(QStringLiteral(", "));
}

} // namespace

QString prefixCondition(db::Query& query, const QString& column, const QString& text, const QString& pattern,
                        int* nextRange)
{
    const QStringList starts = rangeStarts(text);
    bindRanges(query, starts, *nextRange);
    query.setParam(pattern, text + QLatin1Char('%'));
    QString condition = QStringLiteral("%1 like :%2").arg(column, pattern);
    if (!starts.isEmpty()) {
        const QString ranges =
            db::SqlDialect::indexRanges(column, *nextRange, int(starts.size()), query.connection().engine());
        condition += QStringLiteral(" and (%1)").arg(ranges);
    }
    *nextRange += int(starts.size());
    return QLatin1Char('(') + condition + QLatin1Char(')');
}

void openWholeList(db::Query& list, const QStringList& columns, const QStringList& order)
{
    for (const QString& c : order)
        checkColumns(columns, c);
    list.close();
    list.clearSql();
    list.clearParams();
    list.addLine(QStringLiteral("Select %1 From Sozlesme").arg(columns.join(QLatin1Char(','))));
    list.addLine(QStringLiteral("Group By %1").arg(columns.join(QLatin1Char(','))));
    list.addLine(orderBy(columns, order));
    list.open();
}

void openPrefixList(db::Query& list, const QStringList& columns, const QString& column, const QString& text)
{
    checkColumns(columns, column);
    const db::Engine engine = list.connection().engine();
    const QString select = QStringLiteral("Select %1 From Sozlesme").arg(columns.join(QLatin1Char(',')));
    const QString group = QStringLiteral("Group By %1").arg(groupBy(columns, column));
    list.close();
    list.clearSql();
    list.clearParams();
    if (text.isEmpty()) {
        list.addLine(select);
        list.addLine(group);
        list.addLine(orderBy(columns, {column}));
        list.open();
        return;
    }
    const QStringList starts = rangeStarts(text);
    bindRanges(list, starts, 0);
    const QString like = QStringLiteral("%1 like :p").arg(column);
    list.setParam(QStringLiteral("p"), text + QLatin1Char('%'));
    if (db::SqlDialect::groupBeforeFolding(engine)) {
        // Materialized, so the "like" is not pushed back down to every row.
        list.addLine(QStringLiteral("With g As Materialized (%1").arg(select));
        if (!starts.isEmpty())
            list.addLine(QStringLiteral("Where ") + db::SqlDialect::indexRanges(column, 0, starts.size(), engine));
        list.addLine(group + QLatin1Char(')'));
        list.addLine(QStringLiteral("Select %1 From g Where %2").arg(columns.join(QLatin1Char(',')), like));
    } else if (starts.size() > 1) {
        // Each spelling's range read in the index's order and grouped on its own (their rows
        // are apart, so are their groups): ranges joined by "or" make SQLite read the whole
        // index or group in a temporary tree.
        QStringList parts;
        for (int i = 0; i < starts.size(); ++i)
            parts << QStringLiteral("Select %1 From Sozlesme Where %2 and %3 %4")
                         .arg(columns.join(QLatin1Char(',')), like, db::SqlDialect::indexRanges(column, i, 1, engine),
                              group);
        list.addLine(QStringLiteral("Select %1 From (%2)")
                         .arg(columns.join(QLatin1Char(',')), parts.join(QStringLiteral(" Union All "))));
    } else {
        list.addLine(select);
        list.addLine(starts.isEmpty() ? QStringLiteral("Where ") + like
                                      : QStringLiteral("Where %1 and %2")
                                            .arg(like, db::SqlDialect::indexRanges(column, 0, 1, engine)));
        list.addLine(group);
    }
    list.addLine(orderBy(columns, {column}));
    list.open();
}

} // namespace search
