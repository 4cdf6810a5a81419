#include "Connection.h"

#include "DbError.h"
#include "SqlDialect.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace db {

namespace {

// like(pattern, text[, escape]): "%" and "_" wildcards, letter case folded for ASCII and
// Turkish letters alike. Replaces SQLite's ASCII-only like on our connection.
// Every other token takes exactly one character, so on a mismatch it is enough to let the last
// "%" take one more character: at most text × pattern steps, whatever the pattern holds (a
// search box must never freeze on "%a%a%a%a%x").
bool likeMatch(const char16_t* p, const char16_t* pEnd, const char16_t* t, const char16_t* tEnd,
               char16_t esc)
{
    const char16_t* starP = nullptr; // pattern just after the last "%" run
    const char16_t* starT = nullptr; // text where that "%" stopped taking characters
    for (;;) {
        if (p < pEnd && *p == u'%') {
            while (p < pEnd && *p == u'%')
                ++p;
            if (p == pEnd)
                return true;
            starP = p;
            starT = t;
            continue;
        }
        if (t == tEnd)
            return p == pEnd; // what is left of the pattern needs characters there are none of
        if (p < pEnd) {
            const char16_t c = *p;
            int width = 1;
            bool same = c == u'_';
            if (!same) {
                char16_t lit = c;
                if (esc && c == esc && p + 1 < pEnd) {
                    lit = p[1];
                    width = 2;
                }
                same = lit == *t;
            }
            if (same) {
                p += width;
                ++t;
                continue;
            }
        }
        if (!starP)
            return false;
        p = starP;
        t = ++starT;
    }
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    char16_t esc = 0;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const QString e = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e.at(0).unicode();
    }
    auto text = [](sqlite3_value* v) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    };
    // Fold both sides the same way; the escape character itself is not a letter we fold.
    const QString pattern = SqlDialect::foldCase(text(argv[0]));
    const QString value = SqlDialect::foldCase(text(argv[1]));
    const auto* p = reinterpret_cast<const char16_t*>(pattern.utf16());
    const auto* t = reinterpret_cast<const char16_t*>(value.utf16());
    sqlite3_result_int(ctx, likeMatch(p, p + pattern.size(), t, t + value.size(), esc) ? 1 : 0);
}

int turkishCollation(void*, int len1, const void* s1, int len2, const void* s2)
{
    return SqlDialect::compareTurkishUtf8(static_cast<const char*>(s1), len1, static_cast<const char*>(s2), len2);
}

} // namespace

Connection::Connection(QString name) : m_name(std::move(name)) {}

Connection::~Connection() { close(); }

void Connection::setDatabasePath(const QString& path)
{
    close();
    m_path = path;
}

void Connection::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

void Connection::open()
{
    if (m_db)
        return;
    if (m_path.isEmpty())
        throw DbError(QStringLiteral("%1: no database file is set").arg(m_name));
    const QFileInfo info(m_path);
    if (!info.exists())
        throw DbError(QStringLiteral("The database file \"%1\" does not exist.").arg(m_path));
    if (!info.isFile())
        throw DbError(QStringLiteral("\"%1\" is not a database file.").arg(m_path));
    // An office's file from the Access days: say so and name the way over.
    {
        QFile f(m_path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray head = f.read(19).mid(4);
            if (head == "Standard Jet DB" || head == "Standard ACE DB")
                throw DbError(QStringLiteral("\"%1\" is an Access database of the program used before. Convert it "
                                             "once with: motavek-newdb NEW.mdb --import \"%1\" and put NEW.mdb in "
                                             "its place (see the README).")
                                  .arg(QDir::toNativeSeparators(m_path)));
        }
    }

    sqlite3* db = nullptr;
    const int flags = (m_forceReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
                      | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw DbError(QStringLiteral("Cannot open the database file \"%1\": %2").arg(m_path, msg));
    }
    auto failOpen = [&](const DbError& e) {
        sqlite3_close(db);
        const QString message = QStringLiteral("Cannot open the database file \"%1\": %2").arg(m_path, e.engineMessage());
        DbError error = e.reason() == DbError::Reason::Busy ? DbError(DbError::Reason::Busy, message) : DbError(message);
        error.setEngineDetail(e.sql(), e.engineMessage(), e.engineCode());
        throw error;
    };
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, m_busyTimeoutMs);
    // Reading the schema tells a database from any other file.
    // Rollback journal: the file may lie on a shared folder, where WAL does not work.
    // EXTRA: a stored contract survives a power cut.
    try {
        exec(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;"));
    } catch (const DbError& e) {
        failOpen(e);
    }
    m_db = db;
    m_depth = 0;
    m_rollbackOnly = false;
    registerFunctions();
}

void Connection::registerFunctions()
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function_v2(m_db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(m_db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(m_db, SqlDialect::turkishCollation(), SQLITE_UTF8, nullptr,
                                         turkishCollation, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = lastError();
        close();
        throw DbError(msg);
    }
}

void Connection::close()
{
    if (!m_db)
        return;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
}

void Connection::ensureOpen()
{
    if (!m_db)
        open();
}

QString Connection::lastError() const
{
    if (!m_db)
        return QStringLiteral("%1: the database is not open").arg(m_name);
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

QStringList Connection::tableNames()
{
    Statement st(*this, QStringLiteral(
                            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

QStringList Connection::columnNames(const QString& table)
{
    Statement st(*this, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    st.bindText(1, table);
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

void Connection::execute(const QString& sql)
{
    ensureOpen();
    exec(m_db, SqlDialect::toEngine(sql));
}

bool Connection::isReadOnly() const { return m_db && sqlite3_db_readonly(m_db, "main") == 1; }

qint64 Connection::lastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }
int Connection::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

void Connection::begin()
{
    ensureOpen();
    if (m_depth == 0) {
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Connection::commit()
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("%1: no transaction to commit").arg(m_name));
    if (m_depth == 1) {
        if (m_rollbackOnly) {
            rollback();
            throw DbError(QStringLiteral("%1: the transaction was rolled back by an inner step").arg(m_name));
        }
        execute(QStringLiteral("COMMIT"));
    }
    --m_depth;
}

void Connection::rollback()
{
    if (m_depth == 0)
        return;
    if (m_depth > 1) {
        // An inner scope failed: the whole action must not be committed.
        m_rollbackOnly = true;
        --m_depth;
        return;
    }
    m_depth = 0;
    m_rollbackOnly = false;
    if (m_db && !sqlite3_get_autocommit(m_db)) {
        try {
            exec(m_db, QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // A failed rollback leaves nothing to undo: the engine has ended the transaction.
        }
    }
}

} // namespace db
