#include "History.h"

#include "data/Schema.h"
#include "db/DbError.h"
#include "db/Connection.h"
#include "db/Plate.h"
#include "db/Query.h"
#include "db/SqlDialect.h"

namespace contract {

void openHistory(db::Query& history, const QString& column, const QString& value)
{
    history.close();
    history.clearSql();
    history.clearParams();
    history.addLine(QStringLiteral("Select Top 1 * From Sozlesme"));
    if (value != QLatin1String("SON")) {
        // The column is one of ours, never typed text; the value is always bound.
        if (!data::sozlesmeColumns().contains(column, Qt::CaseInsensitive))
            throw db::DbError(QStringLiteral("Gecmis_Ac: unknown column %1").arg(column));
        if (column.compare(QLatin1String("Arac_Plaka"), Qt::CaseInsensitive) == 0 && !value.isEmpty()) {
            // A plate is the same car however its spaces and letters were typed.
            history.addLine(QStringLiteral("Where %1=:Anahtar")
                                .arg(db::plate::keyOf(QStringLiteral("Arac_Plaka"), history.connection().engine())));
            history.setParam(QStringLiteral("Anahtar"), db::plate::key(value));
        } else if (value.isEmpty()) {
            history.addLine(QStringLiteral("Where (%1=:Deger or %1 is null)").arg(column));
            history.setParam(QStringLiteral("Deger"), value);
        } else if (const QStringList variants = db::SqlDialect::foldVariants(value, 64);
                   db::SqlDialect::needsTurkishMatch(value) && !variants.isEmpty()) {
            // Turkish letters in another case ("ŞAHİN" for "Şahin"), or "izm" typed for a stored
            // "İZM": every form folding takes, each found through the column's index.
            QStringList names;
            for (int i = 0; i < variants.size(); ++i) {
                names << QStringLiteral(":V%1").arg(i);
                history.setParam(QStringLiteral("V%1").arg(i), variants[i]);
            }
            history.addLine(QStringLiteral("Where %1 In (%2)").arg(column, names.join(QLatin1Char(','))));
        } else if (db::SqlDialect::needsTurkishMatch(value)) {
            // Too many forms to list: our like folds them; the start that needs no folding narrows
            // it through the column's index.
            history.addLine(QStringLiteral("Where %1 like :Deger ESCAPE '\\'").arg(column));
            history.setParam(QStringLiteral("Deger"), db::SqlDialect::literalPattern(value));
            const QString prefix = db::SqlDialect::plainPrefix(value);
            const QString upper = db::SqlDialect::prefixUpperBound(prefix);
            if (!prefix.isEmpty() && !upper.isEmpty()) {
                history.addLine(QStringLiteral("and %1>=:Alt and %1<:Ust").arg(column));
                history.setParam(QStringLiteral("Alt"), prefix);
                history.setParam(QStringLiteral("Ust"), upper);
            }
        } else {
            history.addLine(QStringLiteral("Where %1=:Deger").arg(column));
            history.setParam(QStringLiteral("Deger"), value);
        }
    }
    history.addLine(QStringLiteral("Order by Kimlik Desc"));
    history.open();
}

} // namespace contract
