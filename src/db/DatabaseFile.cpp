/*
 * Owns one SQLite handle opened in the requested mode, with move-only ownership: a move leaves the
 * source null, and the destructor, move assignment and close release the handle. serialize and
 * copyFrom read or replace the whole main database.
 */
#include "DatabaseFile.h"

#include <QFile>
#include <QThread>
#include <sqlite3.h>

namespace db {

DatabaseFile::DatabaseFile(const QString& path, Mode mode, const QString& context)
{
    int flags = SQLITE_OPEN_READONLY;
    if (mode == Mode::ReadWrite)
        flags = SQLITE_OPEN_READWRITE;
    else if (mode == Mode::Create)
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so the message is read from it
    // before it is closed.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        const DbError e = engineError(db, context);
        sqlite3_close_v2(db);
        throw e;
    }
    // From here on, errors carry the engine's extended result codes rather than only the primary
    // ones.
    sqlite3_extended_result_codes(db, 1);
    m_db = db;
}

DatabaseFile::~DatabaseFile() { sqlite3_close_v2(m_db); }

DatabaseFile::DatabaseFile(DatabaseFile&& other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }

DatabaseFile& DatabaseFile::operator=(DatabaseFile&& other) noexcept
{
    if (this != &other) {
        sqlite3_close_v2(m_db);
        m_db = other.m_db;
        other.m_db = nullptr;
    }
    return *this;
}

void DatabaseFile::setBusyTimeout(int ms) { sqlite3_busy_timeout(m_db, ms); }

qint64 DatabaseFile::lastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

void DatabaseFile::close()
{
    sqlite3* db = m_db;
    // The member is cleared first so the handle is never closed twice, even when this throws.
    m_db = nullptr;
    if (db && sqlite3_close(db) != SQLITE_OK) {
        const DbError e = engineError(db, QString());
        sqlite3_close_v2(db); // let go once its statements are done
        throw e;
    }
}

QByteArray DatabaseFile::serialize() const
{
    sqlite3_int64 size = 0;
    unsigned char* bytes = m_db ? sqlite3_serialize(m_db, "main", &size, 0) : nullptr;
    if (!bytes)
        throw DbError(QStringLiteral("out of memory"));
    QByteArray image(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    sqlite3_free(bytes);
    return image;
}

void DatabaseFile::copyFrom(sqlite3* source)
{
    if (!source)
        throw DbError(QStringLiteral("the database to copy is not an open file"));
    sqlite3_backup* b = sqlite3_backup_init(m_db, "main", source, "main");
    if (!b)
        throw engineError(m_db, QString());
    // All pages in one step: one read of the source, so the copy is one consistent state.
    int rc = SQLITE_OK;
    // Up to 100 tries 50 ms apart, about five seconds, before a busy or locked result is thrown.
    for (int attempt = 0; attempt < 100; ++attempt) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        QThread::msleep(50); // another copy of the program is writing: wait for it
    }
    // The backup object is freed in every case, before the step's result is judged.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        // The message is built from the step's code with sqlite3_errstr, which needs no
        // connection.
        DbError e(QString::fromUtf8(sqlite3_errstr(rc)));
        e.setEngineDetail(QString(), e.message(), rc);
        throw e;
    }
}

} // namespace db
