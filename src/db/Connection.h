#pragma once

#include "DbError.h"
#include "SqlDialect.h"

#include <QHash>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

struct sqlite3;
struct pg_conn;
struct pg_result;

namespace db {

// The one connection to the database: a file (SQLite) or, given a "postgresql://" URL, a
// server. Opens an existing database only: a missing file is reported and never created.
// Which engine runs is known here, in Statement and in SqlDialect alone.
class Connection {
public:
    explicit Connection(QString name = QStringLiteral("ADOConnection1"));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString name() const { return m_name; }

    // A file's path or a server's URL; the engine follows from it (SqlDialect::engineOf).
    void setDatabasePath(const QString& path);
    QString databasePath() const { return m_path; }
    Engine engine() const { return m_engine; }

    // Opens the file read-write. Throws DbError when the file is missing or is not a database.
    // A file the system lets us read but not write opens all the same (see isReadOnly()).
    void open();
    void close();
    bool isOpen() const { return m_db != nullptr || m_pg != nullptr; }
    // True when the open file cannot be written: every store would fail.
    bool isReadOnly() const;
    // Opens when closed; every query opening goes through here, so a failed start is retried.
    void ensureOpen();

    // Seam for a file that the operating system lets us read but not write (tests run as root,
    // who may write any file).
    void setForceReadOnly(bool on) { m_forceReadOnly = on; }

    // Milliseconds a write waits for another program copy that holds the file (on a server:
    // for a row or table another desk holds, lock_timeout).
    void setBusyTimeout(int ms);

    // The SQLite handle; null on a server.
    sqlite3* handle() const { return m_db; }
    // The server connection; null on SQLite.
    pg_conn* serverHandle() const { return m_pg; }

    QStringList tableNames();
    QStringList columnNames(const QString& table);
    // The names of the indexes (a server gives them in lower case).
    QStringList indexNames();

    // Runs statements that return no rows (several, separated by ";", are allowed). Failures
    // throw as Statement's do: one that says "busy" when another program held the file past the
    // busy timeout.
    void execute(const QString& sql);
    // The same, the failure's message after "context: ".
    void execute(const QString& sql, const QString& context);

    // The key the last INSERT gave (on a server: of the last identity value taken); an insert that
    // must know its key on both engines says so with SqlDialect::insertReturning.
    qint64 lastInsertId() const;
    // Rows the last INSERT, UPDATE or DELETE touched.
    int changes() const;

    // Transactions: the outermost begin starts the engine's write transaction
    // (SqlDialect::beginTransaction), inner ones only count.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // The engine's last message, with the connection's context.
    QString lastError() const;

    // Server side: the table and column a result column comes from, read from the catalog once
    // per table (the spelling of our layout where it is recorded, see SqlDialect::schemaStatement).
    struct ServerColumn {
        QString name;
        QString declaredType;
    };
    struct ServerTable {
        QString name;
        QHash<int, ServerColumn> columns; // by attribute number
    };
    const ServerTable* serverTable(unsigned tableOid, int column);
    void setChanges(int rows) { m_changes = rows; }

    // Requests sent to the server and waited for (on SQLite: none). A branch on a slow line
    // pays its latency for each one.
    qint64 roundTrips() const { return m_roundTrips; }

    // Server side: runs one statement with its parameters (as PQexecParams takes them) and
    // returns its result, which the caller clears. The first statement of a transaction carries
    // the transaction's BEGIN in the same request.
    pg_result* runOnServer(const char* sql, int count, const unsigned* types, const char* const* values,
                           const int* lengths, const int* formats);
    // Server side: sends a statement that returns no rows without waiting for its result
    // (Statement::queue). Every other request reads the queued results first.
    void queueOnServer(const QByteArray& serverSql, const QString& sql, const QString& context, int count,
                       const unsigned* types, const char* const* values, const int* lengths, const int* formats);
    // Statements queued and not yet read; none on SQLite.
    int queuedCount() const { return static_cast<int>(m_queued.size()); }
    // Reads the queued statements' results. The first that failed is thrown as its DbError, and
    // `failedAt` (when given) says which it was, counted from 0 in the order they were queued;
    // the statements after it were not run. Nothing queued: nothing happens.
    void flushQueued(int* failedAt = nullptr);

private:
    void registerFunctions();
    void openServer();
    void executeOnServer(const QString& sql, const QString& context = QString());
    bool inTransaction() const;
    void sendPendingBegin();
    void readQueued(int* failedAt, bool report);

    QString m_name;
    QString m_path;
    Engine m_engine = Engine::SQLite;
    sqlite3* m_db = nullptr;
    pg_conn* m_pg = nullptr;
    bool m_serverReadOnly = false;
    int m_changes = 0;
    mutable qint64 m_roundTrips = 0; // counted in const lookups too
    QHash<unsigned, ServerTable> m_serverTables;
    int m_depth = 0;
    // A server transaction's BEGIN waits for the transaction's first statement and goes with it:
    // a branch on a slow line pays one latency less per store.
    bool m_beginPending = false;
    struct Queued {
        QString sql;
        QString context;
    };
    std::vector<Queued> m_queued; // sent in the open pipeline, results not yet read
    bool m_queuedBegin = false; // the pipeline's first statement is the transaction's BEGIN
    bool m_rollbackOnly = false;
    bool m_forceReadOnly = false;
    int m_busyTimeoutMs = 10000;
};

} // namespace db
