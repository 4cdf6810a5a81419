#pragma once

#include "DbError.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace db {

// The one connection to the database file. Opens an existing file only: a missing file is
// reported and never created.
class Connection {
public:
    explicit Connection(QString name = QStringLiteral("ADOConnection1"));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString name() const { return m_name; }

    void setDatabasePath(const QString& path);
    QString databasePath() const { return m_path; }

    // Opens the file read-write. Throws DbError when the file is missing or is not a database.
    // A file the system lets us read but not write opens all the same (see isReadOnly()).
    void open();
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // True when the open file cannot be written: every store would fail.
    bool isReadOnly() const;
    // Opens when closed; every query opening goes through here, so a failed start is retried.
    void ensureOpen();

    // Seam for a file that the operating system lets us read but not write (tests run as root,
    // who may write any file).
    void setForceReadOnly(bool on) { m_forceReadOnly = on; }

    // Milliseconds a write waits for another program copy that holds the file.
    void setBusyTimeout(int ms);

    sqlite3* handle() const { return m_db; }

    QStringList tableNames();
    QStringList columnNames(const QString& table);

    // Runs statements that return no rows (several, separated by ";", are allowed). Failures
    // throw as Statement's do: one that says "busy" when another program held the file past the
    // busy timeout.
    void execute(const QString& sql);

    qint64 lastInsertId() const;
    int changes() const;

    // Transactions: the outermost begin starts an IMMEDIATE transaction, inner ones only count.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // The engine's last message, with the connection's context.
    QString lastError() const;

private:
    void registerFunctions();

    QString m_name;
    QString m_path;
    sqlite3* m_db = nullptr;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    bool m_forceReadOnly = false;
    int m_busyTimeoutMs = 10000;
};

} // namespace db
