/*
 * Decides which database the program opens. The default is the named file in the program folder; a
 * non-empty Url under [Database] in the settings ini there selects a PostgreSQL server instead.
 * chooseDatabase reads that value through iniValue and throws db::DbError rather than fall back
 * when the ini cannot be read, the value is not a valid postgres or postgresql URL, or it carries
 * a password. shownLocation strips passwords from server URLs for the messages.
 */
#include "DatabaseChoice.h"

#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace data {

namespace {

// The value of `key` in `section` of an ini text: names compared ignoring case, the value
// taken whole (a URL's commas and semicolons are not lists here), surrounding quotes dropped.
QString iniValue(const QString& text, const QString& section, const QString& key)
{
    // Only keys below the latest matching header count; any later header of another name turns
    // this off again, and the first matching key wins.
    bool inSection = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[ database ]" loses its brackets, is trimmed to "database" and matches "Database".
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    // An absent section or key gives empty, which the caller reads as "no server".
    return QString();
}

} // namespace

QString shownLocation(const QString& location)
{
    // Case-insensitive "postgres" covers both accepted schemes; anything else is shown as a native
    // file path.
    if (!location.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive))
        return QDir::toNativeSeparators(location);
    QUrl url(location);
    if (!url.isValid())
        return QStringLiteral("the database server");
    QUrlQuery query(url);
    // The password is removed from the query here and from the user part by RemovePassword below.
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    return url.toString(QUrl::RemovePassword);
}

DatabaseChoice chooseDatabase(const QString& programFolder, const QString& databaseFileName)
{
    const QDir folder(QDir::fromNativeSeparators(programFolder));
    DatabaseChoice choice;
    // Set before the ini is read, so every early return gives the file.
    choice.location = folder.filePath(databaseFileName);
    const QString iniPath = folder.filePath(QLatin1String(SettingsFileName));
    // Only a missing ini falls back silently; one that exists but cannot be read throws below.
    if (!QFileInfo::exists(iniPath))
        return choice;
    QFile ini(iniPath);
    if (!ini.open(QIODevice::ReadOnly))
        throw db::DbError(
            QStringLiteral("\"%1\" cannot be read: %2").arg(QDir::toNativeSeparators(iniPath), ini.errorString()));
    const QString url = iniValue(QString::fromUtf8(ini.readAll()), QStringLiteral("Database"), QStringLiteral("Url"));
    if (url.isEmpty())
        return choice; // an ini without a server: the file, as without an ini
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")))
        throw db::DbError(QStringLiteral("\"%1\" names the database \"%2\", which is not a PostgreSQL address "
                                         "(postgresql://user@host:5432/database). No database was opened.")
                              .arg(QDir::toNativeSeparators(iniPath), shownLocation(url)));
    if (!parsed.password().isEmpty() || QUrlQuery(parsed).hasQueryItem(QStringLiteral("password")))
        throw db::DbError(QStringLiteral("\"%1\" holds a password. Passwords belong in ~/.pgpass, where only you "
                                         "may read them (see the README); remove it from the file. No database "
                                         "was opened.")
                              .arg(QDir::toNativeSeparators(iniPath)));
    // The text as written, not the re-serialized QUrl, goes to the connection.
    choice.location = url;
    choice.server = true;
    return choice;
}

} // namespace data
