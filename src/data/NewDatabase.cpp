#include "NewDatabase.h"

#include "DatabaseChoice.h"
#include "PrivateFile.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/Plate.h"
#include "db/SqlDialect.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QRegularExpression>
#include <QTextStream>

namespace data {

namespace {

QString readResource(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("The program's own file %1 is missing.").arg(name));
    return QString::fromUtf8(f.readAll());
}

} // namespace

QStringList schemaStatements()
{
    const QString text = readResource(QStringLiteral(":/install/schema.sql"));
    QString clean;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("--")) || t.isEmpty())
            continue;
        clean += line + QLatin1Char('\n');
    }
    QStringList out;
    for (const QString& s : clean.split(QLatin1Char(';'))) {
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    }
    return out;
}

QStringList schemaStatementsFor(const QString& table)
{
    const QRegularExpression re(QStringLiteral(R"(^CREATE\s+(?:TABLE\s+%1\b|INDEX\s+\w+\s+ON\s+%1\b))")
                                    .arg(QRegularExpression::escape(table)),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& s : schemaStatements()) {
        if (re.match(s).hasMatch())
            out << s;
    }
    return out;
}

QList<LanguageRow> languageRows()
{
    const QString text = readResource(QStringLiteral(":/install/language.tsv"));
    QList<LanguageRow> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size(); ++i) { // the first line names the columns
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() != 3)
            throw db::DbError(QStringLiteral("language.tsv line %1: expected 3 columns").arg(i + 1));
        rows.append({cols[0], cols[1], cols[2]});
    }
    return rows;
}

QStringList layoutTables()
{
    static const QRegularExpression createTable(QStringLiteral(R"(^CREATE\s+TABLE\s+(\w+))"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString& s : schemaStatements()) {
        if (const auto m = createTable.match(s); m.hasMatch())
            tables << m.captured(1);
    }
    return tables;
}

void refuseLayoutTables(db::Connection& connection)
{
    const QStringList present = connection.tableNames();
    for (const QString& t : layoutTables()) {
        if (present.contains(t, Qt::CaseInsensitive))
            throw db::DbError(QStringLiteral("The database %1 already holds the table %2; it was left as it is.")
                                  .arg(shownLocation(connection.databasePath()), t));
    }
}

void writeLayout(db::Connection& connection)
{
    const db::Engine engine = connection.engine();
    for (const QString& s : db::SqlDialect::engineSetup(engine) + db::SqlDialect::schemaFor(schemaStatements(), engine))
        connection.execute(s);
    // An index on an expression that differs between the engines: not in the shared layout text.
    for (const QString& s : db::plate::keyIndexStatements(engine))
        connection.execute(s);
}

qint64 writeLanguageRows(db::Connection& connection, const QList<LanguageRow>& rows, bool english, const QSet<QString>& skip)
{
    db::Statement insert(connection,
                         QStringLiteral("INSERT INTO Language_Tbl (Degisken, English, Language) VALUES (?1, ?2, ?3)"));
    qint64 written = 0;
    for (const LanguageRow& r : rows) {
        if (skip.contains(r.key.toLower()))
            continue;
        insert.bindText(1, r.key);
        insert.bindText(2, r.english);
        insert.bindText(3, english ? r.english : r.turkish);
        try {
            insert.run();
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("Language_Tbl, key %1: %2").arg(r.key, e.message()));
        }
        insert.reset();
        ++written;
    }
    return written;
}

void shareFoldingLike(db::Connection& connection)
{
    if (connection.engine() != db::Engine::PostgreSQL)
        return;
    try {
        db::Statement name(connection, QStringLiteral("SELECT current_database()"));
        if (name.step())
            connection.execute(QStringLiteral("ALTER DATABASE %1 SET search_path = public, pg_catalog")
                                   .arg(db::SqlDialect::quotedName(name.text(0), db::Engine::SQLite)));
    } catch (const db::DbError&) {
    }
}

namespace {

// The layout, the translations and the company row on an open connection, in one transaction.
void writeNewDatabase(db::Connection& connection, const NewDatabaseOptions& options)
{
    const QList<LanguageRow> rows = options.translations ? languageRows() : QList<LanguageRow>();
    db::Transaction t(connection);
    writeLayout(connection);
    writeLanguageRows(connection, rows, options.english);
    if (options.companyRow)
        connection.execute(QStringLiteral("INSERT INTO Firma_Bilgisi DEFAULT VALUES"));
    t.commit();
}

// The layout in an empty database on a server: everything in one transaction (the server's DDL
// is transactional), so a failure leaves the database as empty as it was.
void createOnServer(const QString& url, const NewDatabaseOptions& options)
{
    db::Connection connection(QStringLiteral("motavek-newdb"));
    connection.setDatabasePath(url);
    connection.open();
    refuseLayoutTables(connection);
    writeNewDatabase(connection, options);
    shareFoldingLike(connection);
}

} // namespace

void createNewDatabase(const QString& path, const NewDatabaseOptions& options)
{
    if (db::SqlDialect::engineOf(path) == db::Engine::PostgreSQL)
        return createOnServer(path, options);
    if (QFileInfo::exists(path))
        throw db::DbError(QStringLiteral("The file \"%1\" already exists; it was left as it is.").arg(path));
    // Written under a temporary name and renamed at the end: a failure leaves nothing that
    // could be taken for a database.
    const QString temp = path + QStringLiteral(".new");
    if (QFileInfo::exists(temp) || QFileInfo(temp).isSymLink()) {
        // What an interrupted run left goes; a file of that name that is not ours stays.
        const bool empty = QFileInfo(temp).isFile() && !QFileInfo(temp).isSymLink() && QFileInfo(temp).size() == 0;
        if (!empty && !isUnfinishedDatabase(temp))
            throw db::DbError(QStringLiteral("\"%1\" is in the way and is not a file this tool left; it was left as it "
                                             "is. Move it away and try again.")
                                  .arg(temp));
        QFile::remove(temp + QStringLiteral("-journal"));
        QFile::remove(temp);
    }
    // Contracts hold names and identity numbers: the file is its owner's alone from the first
    // byte, and SQLite gives the journal the same mode.
    QString why;
    if (!createPrivateFile(temp, &why))
        throw db::DbError(QStringLiteral("Cannot create \"%1\": %2").arg(path, why));
    try {
        db::Connection connection(QStringLiteral("motavek-newdb"));
        connection.setDatabasePath(temp);
        connection.open();
        connection.execute(QStringLiteral("PRAGMA application_id=%1").arg(static_cast<qint32>(kUnfinishedDatabaseMark)));
        writeNewDatabase(connection, options);
        connection.close();
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // rename() refuses an existing target, so a file made meanwhile is not overwritten either.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw db::DbError(QStringLiteral("Cannot create \"%1\" (the file exists or the folder cannot be written).").arg(path));
    }
    // Named: no longer a leftover.
    try {
        db::DatabaseFile(path, db::DatabaseFile::Mode::ReadWrite).exec(QStringLiteral("PRAGMA application_id=0"));
    } catch (const db::DbError&) {
        // A mark left on is harmless.
    }
}

bool isUnfinishedDatabase(const QString& file)
{
    if (QFileInfo(file).isSymLink())
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(100);
    return h.size() == 100 && h.startsWith(QByteArray("SQLite format 3\0", 16))
           && qFromBigEndian<quint32>(h.constData() + 68) == kUnfinishedDatabaseMark;
}

} // namespace data
