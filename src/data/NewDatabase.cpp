#include "NewDatabase.h"

#include "PrivateFile.h"
#include "db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QRegularExpression>
#include <QTextStream>
#include <sqlite3.h>

namespace data {

namespace {

QString readResource(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("The program's own file %1 is missing.").arg(name));
    return QString::fromUtf8(f.readAll());
}

struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

void exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw db::DbError(msg);
    }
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

void createNewDatabase(const QString& path, const NewDatabaseOptions& options)
{
    if (QFileInfo::exists(path))
        throw db::DbError(QStringLiteral("The file \"%1\" already exists; it was left as it is.").arg(path));
    const QStringList statements = schemaStatements();
    const QList<LanguageRow> rows = options.translations ? languageRows() : QList<LanguageRow>();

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
        Handle h;
        if (sqlite3_open_v2(temp.toUtf8().constData(), &h.db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            throw db::DbError(QStringLiteral("Cannot create \"%1\": %2")
                                  .arg(path, QString::fromUtf8(h.db ? sqlite3_errmsg(h.db) : "out of memory")));
        exec(h.db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(h.db, QStringLiteral("BEGIN"));
        exec(h.db, QStringLiteral("PRAGMA application_id=%1").arg(static_cast<qint32>(kUnfinishedDatabaseMark)));
        for (const QString& s : statements)
            exec(h.db, s);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h.db, "INSERT INTO Language_Tbl (Degisken, English, Language) VALUES (?1, ?2, ?3)", -1,
                               &st, nullptr)
            != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h.db)));
        for (const LanguageRow& r : rows) {
            const QByteArray k = r.key.toUtf8();
            const QByteArray en = r.english.toUtf8();
            const QByteArray lang = (options.english ? r.english : r.turkish).toUtf8();
            sqlite3_bind_text(st, 1, k.constData(), k.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, en.constData(), en.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, lang.constData(), lang.size(), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(st);
                throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h.db)));
            }
        }
        sqlite3_finalize(st);
        if (options.companyRow)
            exec(h.db, QStringLiteral("INSERT INTO Firma_Bilgisi DEFAULT VALUES"));
        exec(h.db, QStringLiteral("COMMIT"));
        if (sqlite3_close(h.db) != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h.db)));
        h.db = nullptr;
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
    Handle h;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h.db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(h.db, "PRAGMA application_id=0", nullptr, nullptr, nullptr); // a mark left on is harmless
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
