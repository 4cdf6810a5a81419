#include "Plate.h"

#include <QLocale>
#include <QRegularExpression>

namespace db::plate {

namespace {

// Turkish letters and the ASCII letter a plate key takes for each; the SQL below folds the same.
const QString kTurkish = QStringLiteral("çğıiöşüÇĞİÖŞÜ");
const QString kAscii = QStringLiteral("CGIIOSUCGIOSU");

} // namespace

QString storedForm(const QString& typed)
{
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
    static const QRegularExpression turkish(QStringLiteral(R"(^(\d{2})\s?(\p{L}{1,3})\s?(\d{2,5})$)"));
    QString text = QLocale(QLocale::Turkish).toUpper(typed.trimmed());
    text.replace(blanks, QStringLiteral(" "));
    if (const auto m = turkish.match(text); m.hasMatch())
        return m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(3);
    return text;
}

QString key(const QString& plate)
{
    QString out;
    out.reserve(plate.size());
    for (const QChar c : plate) {
        if (c.isSpace())
            continue; // a blank the program never stores (a tab) is no part of the plate either
        if (const qsizetype i = kTurkish.indexOf(c); i >= 0)
            out += kAscii[i];
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            out += QChar(c.unicode() - ('a' - 'A')); // the engines' upper() folds ASCII only
        else
            out += c;
    }
    return out;
}

QString keyOf(const QString& column, Engine engine)
{
    if (engine == Engine::PostgreSQL) {
        // "C": the column's own collation folds case without being deterministic, which replace()
        // refuses; under "C" upper() folds ASCII only, as SQLite's does.
        return QStringLiteral("upper(translate(replace(%1 COLLATE \"C\", ' ', ''), '%2', '%3'))")
            .arg(column, kTurkish, kAscii);
    }
    QString sql = QStringLiteral("replace(%1, ' ', '')").arg(column);
    for (qsizetype i = 0; i < kTurkish.size(); ++i)
        sql = QStringLiteral("replace(%1, '%2', '%3')").arg(sql, kTurkish[i], kAscii[i]);
    return QStringLiteral("upper(%1)").arg(sql);
}

QString keyIndexName() { return QStringLiteral("Sozlesme_Plaka_Anahtar_Inx"); }

QStringList keyIndexNames() { return {keyIndexName(), QStringLiteral("Sozlesme_Plaka_Anahtar_Cikis_Inx")}; }

QStringList keyIndexStatements(Engine engine)
{
    const QString key = keyOf(QStringLiteral("Arac_Plaka"), engine);
    const QStringList names = keyIndexNames();
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON Sozlesme ((%2), Kimlik)").arg(names[0], key),
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON Sozlesme ((%2), Cikis_Tarihi, Donus_Tarihi)")
                .arg(names[1], key)};
}

} // namespace db::plate
