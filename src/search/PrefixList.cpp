#include "PrefixList.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlDialect.h"

namespace search {

namespace {

// Every spelling of `c` that our "like" takes for the same letter.
QStringList caseVariants(QChar c)
{
    const QString folded = db::SqlDialect::foldCase(QString(c));
    if (folded == QLatin1String("i"))
        return {QStringLiteral("i"), QStringLiteral("I"), QStringLiteral("İ"), QStringLiteral("ı")};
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
    list.close();
    list.clearSql();
    list.clearParams();
    list.addLine(QStringLiteral("Select %1 From Sozlesme").arg(columns.join(QLatin1Char(','))));
    if (!text.isEmpty()) {
        // Ranges on the column's index hold every row the "like" can match; "like" decides.
        static const QString top = QString::fromUcs4(U"\U0010FFFF");
        QStringList ranges;
        const QString lead = plainLead(text);
        if (!lead.isEmpty()) {
            ranges << QStringLiteral("(%1>=:lo0 and %1<:hi0)").arg(column);
            list.setParam(QStringLiteral("lo0"), lead);
            list.setParam(QStringLiteral("hi0"), lead + top);
        } else if (text.at(0) != QLatin1Char('%') && text.at(0) != QLatin1Char('_')) {
            const QStringList variants = caseVariants(text.at(0));
            for (int i = 0; i < variants.size(); ++i) {
                ranges << QStringLiteral("(%1>=:lo%2 and %1<:hi%2)").arg(column).arg(i);
                list.setParam(QStringLiteral("lo%1").arg(i), variants[i]);
                list.setParam(QStringLiteral("hi%1").arg(i), variants[i] + top);
            }
        }
        QString where = QStringLiteral("Where %1 like :p").arg(column);
        if (!ranges.isEmpty())
            where += QStringLiteral(" and (%1)").arg(ranges.join(QStringLiteral(" or ")));
        list.addLine(where);
        list.setParam(QStringLiteral("p"), text + QLatin1Char('%'));
    }
    list.addLine(QStringLiteral("Group By %1").arg(groupBy(columns, column)));
    list.addLine(orderBy(columns, {column}));
    list.open();
}

} // namespace search
