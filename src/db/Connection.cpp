#include "Connection.h"

#include "DbError.h"
#include "LibPq.h"
#include "SqlDialect.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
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
    m_engine = SqlDialect::engineOf(path);
}

void Connection::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
    if (m_pg)
        executeOnServer(QStringLiteral("SET lock_timeout = %1").arg(ms));
}

namespace {

// Seconds a connection attempt waits for the server: an unreachable one must not hang the desk.
constexpr int kConnectTimeoutSeconds = 5;
// Milliseconds one statement may run on the server before it is cancelled.
constexpr int kStatementTimeoutMs = 60000;

void ignoreNotice(void*, const char*) { }

// The URL without its password, for messages.
QString shownUrl(const QString& url)
{
    QUrl u(url);
    return u.isValid() ? u.toString(QUrl::RemovePassword) : QStringLiteral("the database server");
}

} // namespace

void Connection::openServer()
{
    // Ours come first; what the URL itself says is read after them and wins.
    const QByteArray connectTimeout = QByteArray::number(kConnectTimeoutSeconds);
    // The folding "like" and the collations live in the database's own schema, found before
    // the built-in ones.
    const QByteArray options =
        QStringLiteral("-c statement_timeout=%1 -c lock_timeout=%2 -c search_path=public,pg_catalog%3")
            .arg(kStatementTimeoutMs)
            .arg(m_busyTimeoutMs)
            .arg(m_forceReadOnly ? QStringLiteral(" -c default_transaction_read_only=on") : QString())
            .toUtf8();
    const QByteArray url = m_path.toUtf8();
    const char* keys[] = {"connect_timeout", "client_encoding", "application_name", "options", "dbname", nullptr};
    const char* values[] = {connectTimeout.constData(), "UTF8",          "MOTAVEK",
                            options.constData(),        url.constData(), nullptr};
    PGconn* conn = pq().PQconnectdbParams(keys, values, 1);
    if (!conn || pq().PQstatus(conn) != CONNECTION_OK) {
        const DbError e = serverError(conn, nullptr, QString());
        pq().PQfinish(conn);
        DbError error(QStringLiteral("Cannot open the database %1: %2").arg(shownUrl(m_path), e.engineMessage()));
        error.setEngineDetail(QString(), e.engineMessage(), e.engineCode());
        throw error;
    }
    // The server's notices (an ANALYZE passing over system tables, a NOTICE of a function) are
    // not the desk's business: nothing is printed on the terminal the program started from.
    pq().PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    // A server that is a read-only copy takes no stores.
    PGresult* r = pq().PQexec(conn, "SHOW transaction_read_only");
    m_serverReadOnly =
        pq().PQresultStatus(r) == PGRES_TUPLES_OK && pq().PQntuples(r) == 1 && QByteArray(pq().PQgetvalue(r, 0, 0)) == "on";
    pq().PQclear(r);
    m_pg = conn;
    m_depth = 0;
    m_beginPending = false;
    m_rollbackOnly = false;
    m_changes = 0;
    m_serverTables.clear();
}

void Connection::sendPendingBegin()
{
    if (!m_beginPending)
        return;
    m_beginPending = false;
    executeOnServer(QStringLiteral("BEGIN"));
}

void Connection::queueOnServer(const QByteArray& serverSql, const QString& sql, const QString& context, int count,
                               const unsigned* types, const char* const* values, const int* lengths,
                               const int* formats)
{
    const LibPq& api = pq();
    if (!api.PQenterPipelineMode) {
        // A client library without pipelines: each statement waits for its result.
        PGresult* r = runOnServer(serverSql.constData(), count, types, values, lengths, formats);
        const ExecStatusType status = r ? api.PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const DbError e = serverError(m_pg, r, context, sql);
            api.PQclear(r);
            throw e;
        }
        api.PQclear(r);
        return;
    }
    // A statement that could not be sent (the connection failed): what was sent is read and
    // dropped, and the failure is this statement's.
    auto notSent = [&] {
        const DbError e = serverError(m_pg, nullptr, context, sql);
        if (m_queued.empty())
            api.PQexitPipelineMode(m_pg);
        else
            readQueued(nullptr, false);
        throw e;
    };
    if (m_queued.empty()) {
        if (api.PQenterPipelineMode(m_pg) != 1)
            throw serverError(m_pg, nullptr, context, sql);
        ++m_roundTrips; // the whole batch is one request
        m_queuedBegin = false;
        if (m_beginPending) {
            m_beginPending = false;
            if (api.PQsendQueryParams(m_pg, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
                notSent();
            m_queuedBegin = true;
            m_queued.push_back({QStringLiteral("BEGIN"), context});
        }
    }
    if (api.PQsendQueryParams(m_pg, serverSql.constData(), count, types, values, lengths, formats, 0) != 1)
        notSent();
    m_queued.push_back({sql, context});
}

void Connection::flushQueued(int* failedAt) { readQueued(failedAt, true); }

void Connection::readQueued(int* failedAt, bool report)
{
    if (m_queued.empty())
        return;
    const LibPq& api = pq();
    std::vector<Queued> queued;
    queued.swap(m_queued);
    const int offset = m_queuedBegin ? 1 : 0;
    m_queuedBegin = false;
    bool reading = api.PQpipelineSync(m_pg) == 1;
    int failed = -1;
    DbError error(QString{});
    if (!reading) { // the connection failed: none of them is known to have run
        failed = 0;
        error = serverError(m_pg, nullptr, queued.front().context, queued.front().sql);
    }
    // Each statement's results end with a null; after the first failure the rest say "aborted".
    for (size_t i = 0; i < queued.size() && reading; ++i) {
        PGresult* r = api.PQgetResult(m_pg);
        const ExecStatusType status = r ? api.PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (failed < 0 && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            failed = static_cast<int>(i);
            error = serverError(m_pg, r, queued[i].context, queued[i].sql);
        } else if (status == PGRES_COMMAND_OK) {
            const char* touched = api.PQcmdTuples(r);
            if (touched && *touched)
                m_changes = std::atoi(touched);
        }
        if (!r) {
            reading = false; // the connection failed: nothing more will come
            break;
        }
        api.PQclear(r);
        while (PGresult* more = api.PQgetResult(m_pg))
            api.PQclear(more);
    }
    if (reading) {
        if (PGresult* sync = api.PQgetResult(m_pg))
            api.PQclear(sync);
    }
    api.PQexitPipelineMode(m_pg);
    if (failed < 0)
        return;
    if (failedAt)
        *failedAt = std::max(0, failed - offset);
    if (report)
        throw error;
}

pg_result* Connection::runOnServer(const char* sql, int count, const unsigned* types, const char* const* values,
                                   const int* lengths, const int* formats)
{
    flushQueued();
    const LibPq& api = pq();
    if (m_beginPending && !api.PQenterPipelineMode)
        sendPendingBegin(); // a client library without pipelines: BEGIN on its own
    ++m_roundTrips;
    if (!m_beginPending)
        return api.PQexecParams(m_pg, sql, count, types, values, lengths, formats, 0);
    m_beginPending = false;
    // BEGIN and the statement in one pipeline: one request, each with its own result.
    const bool sent = api.PQenterPipelineMode(m_pg) == 1
                      && api.PQsendQueryParams(m_pg, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                      && api.PQsendQueryParams(m_pg, sql, count, types, values, lengths, formats, 0) == 1
                      && api.PQpipelineSync(m_pg) == 1;
    // Each query's results end with a null; the sync point's own result ends the batch. A
    // connection that failed on the way gives a null early and nothing more to wait for.
    PGresult* results[2] = {nullptr, nullptr};
    for (PGresult*& result : results) {
        if (!sent)
            break;
        result = api.PQgetResult(m_pg);
        if (!result)
            break;
        while (PGresult* more = api.PQgetResult(m_pg))
            api.PQclear(more);
    }
    if (results[1]) {
        if (PGresult* sync = api.PQgetResult(m_pg))
            api.PQclear(sync);
    }
    api.PQexitPipelineMode(m_pg);
    // A failed BEGIN (the statement then only says "aborted") is the error to report.
    if (results[0] && api.PQresultStatus(results[0]) != PGRES_COMMAND_OK) {
        api.PQclear(results[1]);
        return results[0];
    }
    api.PQclear(results[0]);
    return results[1];
}

void Connection::executeOnServer(const QString& sql, const QString& context)
{
    flushQueued();
    sendPendingBegin();
    // One statement at a time, so a failure names the statement that failed, as on SQLite.
    for (const QString& one : SqlDialect::splitStatements(sql)) {
        // A changed layout is read again (not after each transaction's BEGIN and COMMIT).
        const QString verb = one.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (verb == QLatin1String("ALTER") || verb == QLatin1String("CREATE") || verb == QLatin1String("DROP"))
            m_serverTables.clear();
        ++m_roundTrips;
        PGresult* r = pq().PQexec(m_pg, one.toUtf8().constData());
        const ExecStatusType status = r ? pq().PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
            const DbError e = serverError(m_pg, r, context, one);
            pq().PQclear(r);
            throw e;
        }
        const char* touched = pq().PQcmdTuples(r);
        if (touched && *touched)
            m_changes = std::atoi(touched);
        pq().PQclear(r);
    }
}

const Connection::ServerTable* Connection::serverTable(unsigned tableOid, int column)
{
    auto it = m_serverTables.find(tableOid);
    if (it != m_serverTables.end() && it->columns.contains(column))
        return &*it;
    if (!m_pg)
        return nullptr;
    flushQueued();
    sendPendingBegin();
    // The spelling of our layout is the comment it gave each name; the catalog's name otherwise.
    const QByteArray oid = QByteArray::number(tableOid);
    const char* values[] = {oid.constData()};
    ++m_roundTrips;
    PGresult* r = pq().PQexecParams(m_pg,
                               "SELECT c.relname, obj_description(c.oid, 'pg_class'), a.attnum, a.attname, "
                               "format_type(a.atttypid, a.atttypmod), col_description(c.oid, a.attnum) "
                               "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                               "WHERE c.oid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped",
                               1, nullptr, values, nullptr, nullptr, 0);
    if (pq().PQresultStatus(r) != PGRES_TUPLES_OK || pq().PQntuples(r) == 0) {
        pq().PQclear(r); // an aborted transaction cannot read the catalog: the column stays unnamed
        return nullptr;
    }
    ServerTable table;
    auto spelled = [&](int row, int name, int comment) {
        const QString c = QString::fromUtf8(pq().PQgetvalue(r, row, comment));
        const QString n = QString::fromUtf8(pq().PQgetvalue(r, row, name));
        return c.compare(n, Qt::CaseInsensitive) == 0 ? c : n;
    };
    table.name = spelled(0, 0, 1);
    for (int row = 0; row < pq().PQntuples(r); ++row) {
        table.columns.insert(
            QByteArray(pq().PQgetvalue(r, row, 2)).toInt(),
            {spelled(row, 3, 5), SqlDialect::declaredTypeFromServer(QString::fromUtf8(pq().PQgetvalue(r, row, 4)))});
    }
    pq().PQclear(r);
    it = m_serverTables.insert(tableOid, table);
    return it->columns.contains(column) ? &*it : nullptr;
}

bool Connection::inTransaction() const
{
    if (m_pg)
        return pq().PQtransactionStatus(m_pg) != PQTRANS_IDLE;
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Connection::open()
{
    if (m_db || m_pg)
        return;
    if (m_path.isEmpty())
        throw DbError(QStringLiteral("%1: no database file is set").arg(m_name));
    if (m_engine == Engine::PostgreSQL)
        return openServer();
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
    if (m_pg) {
        m_queued.clear(); // their results go with the connection
        pq().PQfinish(m_pg);
        m_pg = nullptr;
        m_depth = 0;
        m_beginPending = false;
        m_serverTables.clear();
    }
    if (!m_db)
        return;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
}

void Connection::ensureOpen()
{
    // A server connection lost between two actions is made again; never inside a transaction,
    // whose earlier writes went with it.
    if (m_pg && m_depth == 0 && pq().PQstatus(m_pg) == CONNECTION_BAD)
        close();
    if (!m_db && !m_pg)
        open();
}

QString Connection::lastError() const
{
    if (m_pg)
        return QString::fromUtf8(pq().PQerrorMessage(m_pg)).trimmed();
    if (!m_db)
        return QStringLiteral("%1: the database is not open").arg(m_name);
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

QStringList Connection::tableNames()
{
    if (m_engine == Engine::PostgreSQL) {
        Statement st(*this,
                     QStringLiteral("SELECT coalesce(obj_description(c.oid, 'pg_class'), c.relname) "
                                    "FROM pg_catalog.pg_class c WHERE c.relnamespace = current_schema()::regnamespace "
                                    "AND c.relkind IN ('r', 'p') ORDER BY c.relname"));
        QStringList names;
        while (st.step())
            names << st.text(0);
        return names;
    }
    Statement st(*this, QStringLiteral(
                            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

QStringList Connection::columnNames(const QString& table)
{
    if (m_engine == Engine::PostgreSQL) {
        // Our names are unquoted, so the server holds them in lower case.
        Statement st(*this,
                     QStringLiteral("SELECT coalesce(col_description(c.oid, a.attnum), a.attname) "
                                    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                                    "WHERE c.relnamespace = current_schema()::regnamespace AND c.relname = lower(?1) "
                                    "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
        st.bindText(1, table);
        QStringList names;
        while (st.step())
            names << st.text(0);
        return names;
    }
    Statement st(*this, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    st.bindText(1, table);
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

QStringList Connection::indexNames()
{
    const QString sql =
        m_engine == Engine::PostgreSQL
            ? QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                             "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'i'")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'");
    Statement st(*this, sql);
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

void Connection::execute(const QString& sql) { execute(sql, QString()); }

void Connection::execute(const QString& sql, const QString& context)
{
    ensureOpen();
    if (m_pg)
        return executeOnServer(SqlDialect::toEngine(sql), context);
    exec(m_db, SqlDialect::toEngine(sql), context);
}

bool Connection::isReadOnly() const
{
    if (m_pg)
        return m_serverReadOnly || m_forceReadOnly;
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

qint64 Connection::lastInsertId() const
{
    if (m_pg) {
        // The server keeps no row number: the last identity (or sequence) value this session took.
        // A session that took none gets an error, which must not spoil an open transaction.
        const_cast<Connection*>(this)->flushQueued();
        const bool inside = pq().PQtransactionStatus(m_pg) == PQTRANS_INTRANS;
        if (pq().PQtransactionStatus(m_pg) == PQTRANS_INERROR)
            return 0;
        auto run = [&](const char* sql) {
            ++m_roundTrips;
            pq().PQclear(pq().PQexec(m_pg, sql));
        };
        if (inside)
            run("SAVEPOINT motavek_last_id");
        ++m_roundTrips;
        PGresult* r = pq().PQexec(m_pg, "SELECT lastval()");
        qint64 id = 0;
        const bool ok = pq().PQresultStatus(r) == PGRES_TUPLES_OK && pq().PQntuples(r) == 1;
        if (ok)
            id = QByteArray(pq().PQgetvalue(r, 0, 0)).toLongLong();
        pq().PQclear(r);
        if (inside) {
            if (!ok)
                run("ROLLBACK TO SAVEPOINT motavek_last_id");
            run("RELEASE SAVEPOINT motavek_last_id");
        }
        return id;
    }
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Connection::changes() const
{
    if (m_pg)
        return m_changes;
    return m_db ? sqlite3_changes(m_db) : 0;
}

void Connection::begin()
{
    ensureOpen();
    if (m_depth == 0) {
        if (m_pg)
            m_beginPending = true;
        else
            execute(SqlDialect::beginTransaction(m_engine));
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
        if (m_beginPending && m_queued.empty())
            m_beginPending = false; // nothing was sent: nothing to commit
        else
            execute(QStringLiteral("COMMIT")); // reads what was queued first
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
    m_beginPending = false;
    if (m_pg)
        readQueued(nullptr, false); // the rollback undoes them, failed or not
    if (inTransaction()) {
        try {
            if (m_pg)
                executeOnServer(QStringLiteral("ROLLBACK"));
            else
                exec(m_db, QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // A failed rollback leaves nothing to undo: the engine has ended the transaction.
        }
    }
}

} // namespace db
