#pragma once

#include "DbError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace db {

class Connection;

// One prepared statement of the engine: bind, step, read, reset; finalized when it goes. Every
// statement of the program goes through here, so this and Connection are the only places that
// know which engine runs. On a server the statement is sent with its values at the first step
// (so a statement the server refuses fails there, not when made) and its rows are read whole;
// "?" and ":Name" parameters become the server's "$n" (SqlDialect::toPositional). Failures throw DbError carrying the
// statement, the engine's message and code; another program holding the file past the busy timeout gives Reason::Busy.
// The message is the engine's, after "context: " when a context is set (a data set's name).
class Statement {
public:
    enum class Type { Null, Integer, Float, Text, Blob };

    Statement();
    // Prepares the first statement of `sql`; a text without a statement gives a null one.
    Statement(sqlite3* db, const QString& sql, const QString& context = QString());
    // On the program's connection, opened first when it is closed; either engine.
    Statement(Connection& connection, const QString& sql, const QString& context = QString());
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isNull() const { return m_stmt == nullptr && !m_server; }
    QString sql() const { return m_sql; }
    void setContext(const QString& context) { m_context = context; }

    // Parameters count from 1. Names are given with or without their mark (":Name" or "Name").
    int parameterCount() const;
    // The name with its mark, empty for a "?" parameter.
    QString parameterName(int index) const;
    // Throws when the statement has no parameter of that name.
    int parameterIndex(const QString& name) const;

    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);
    void bindUtf8(int index, const QByteArray& utf8); // text already in UTF-8
    void bindBlob(int index, const QByteArray& value);
    // Null, integer (bool too), floating point, bytes as a blob, anything else as its text.
    void bindValue(int index, const QVariant& value);

    void bindNull(const QString& name) { bindNull(parameterIndex(name)); }
    void bindInt(const QString& name, qint64 value) { bindInt(parameterIndex(name), value); }
    void bindDouble(const QString& name, double value) { bindDouble(parameterIndex(name), value); }
    void bindText(const QString& name, const QString& value) { bindText(parameterIndex(name), value); }
    void bindUtf8(const QString& name, const QByteArray& utf8) { bindUtf8(parameterIndex(name), utf8); }
    void bindBlob(const QString& name, const QByteArray& value) { bindBlob(parameterIndex(name), value); }
    void bindValue(const QString& name, const QVariant& value) { bindValue(parameterIndex(name), value); }

    // True with a row to read, false when the statement has run to its end.
    bool step();
    // Steps to the end, past any rows.
    void run();
    // Runs a statement that returns no rows. On SQLite as run(); on a server it is sent without
    // waiting for its result, which Connection::flushQueued reads with those of the statements
    // queued after it (many rows in one request). Rebind and queue again without reset().
    void queue();
    // Ready to run again; the bindings stay unless cleared.
    void reset();
    void clearBindings();

    // Columns count from 0; valid after a step.
    int columnCount() const;
    QString columnName(int column) const;
    // The declared type; null for an expression.
    QString declaredType(int column) const;
    // The table and column a result column comes from; null for an expression.
    QString tableName(int column) const;
    QString originName(int column) const;

    Type type(int column) const;
    bool isNullAt(int column) const { return type(column) == Type::Null; }
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray utf8(int column) const; // the stored bytes of a text
    QByteArray blob(int column) const;
    // The value as stored: null, qint64, double, QString or QByteArray.
    QVariant value(int column) const;

    // The SQLite statement; null on a server.
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    struct Server;
    [[noreturn]] void fail() const;
    void check(int rc) const;
    void bindServer(int index, const QByteArray& value, unsigned type, bool binary);
    bool stepServer();
    void serverParameters(std::vector<const char*>& values, std::vector<int>& lengths) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    QString m_context;
    std::unique_ptr<Server> m_server;
};

// Runs statements that return no rows; several, separated by ";", are allowed. Throws as
// Statement does, naming the statement that failed.
void exec(sqlite3* db, const QString& sql, const QString& context = QString());

// Whether the engine refused a value of the wrong kind for its column (a row number that is no
// whole number).
bool isTypeMismatch(const DbError& error);

// The error of the engine's last failure on `db`, as Statement throws it.
DbError engineError(sqlite3* db, const QString& context, const QString& sql = QString());
// The same for a server's failed result (or, without one, the connection's last message).
DbError serverError(const pg_conn* connection, const pg_result* result, const QString& context,
                    const QString& sql = QString());

} // namespace db
