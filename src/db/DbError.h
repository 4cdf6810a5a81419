#pragma once

#include "UserError.h"

#include <QString>
#include <stdexcept>

namespace db {

// A failure of the database engine or of the data layer; carries the message the user sees.
// A value the layer refuses says why in `reason`, so the window can say it in the office's
// language and name the box it came from; the message itself stays the engine's English.
// A failure of the engine also carries the statement, the engine's own message and its code,
// for logs and tests; the message the user sees is unchanged by them.
class DbError : public UserError {
public:
    enum class Reason {
        Engine,      // anything else: the message is shown as it is
        NotADate,    // `value` is not a date
        NotATime,    // `value` is not a time
        NotANumber,  // `value` is not a number
        NotAnInteger,
        TooLong,     // `limit`: the column's width in characters
        TooLarge,    // an amount beyond what can be stored (overflow, infinity)
        ReadOnly,    // `value`: the database file, which may be read but not written
        ReadOnlyFolder, // `value`: the folder of the database, where its journal cannot be made
        NotOurs,     // `value`: a file that is an SQLite database, but not one of ours
        Damaged,     // `value`: the database file, which failed its integrity check
        Busy,        // another program holds the file: the action gave up waiting
        ChangedElsewhere, // `value`: the record's key; another desk stored it after it was read
        DeletedElsewhere, // `value`: the record's key; another desk deleted it after it was read
        ServerUnreachable, // `value`: the server's address (no password); engineMessage() says why
        NoServerBackup,    // the database is on a server and this desk has no pg_dump to copy it
    };

    explicit DbError(const QString& message) : UserError(message) {}
    DbError(Reason reason, const QString& message, const QString& value = QString(), int limit = 0)
        : UserError(message), m_reason(reason), m_value(value), m_limit(limit) {}

    Reason reason() const { return m_reason; }
    QString value() const { return m_value; }
    int limit() const { return m_limit; }
    // The caption of the box the refused value was typed in (empty: not known).
    QString subject() const { return m_subject; }
    void setSubject(const QString& subject) { m_subject = subject; }

    // The statement that failed (or its start), empty when no statement was involved.
    QString sql() const { return m_sql; }
    // The engine's own message and result code (0: not a failure of the engine).
    QString engineMessage() const { return m_engineMessage; }
    int engineCode() const { return m_engineCode; }
    void setEngineDetail(const QString& sql, const QString& engineMessage, int engineCode)
    {
        m_sql = sql;
        m_engineMessage = engineMessage;
        m_engineCode = engineCode;
    }
    // A database server's five-character error code (SQLSTATE, "23505"); empty from SQLite,
    // whose code is engineCode() alone. The server's failures carry the code packed into
    // engineCode() too, so that stays non-zero for every failure of an engine.
    QString sqlState() const { return m_sqlState; }
    void setSqlState(const QString& state) { m_sqlState = state; }

private:
    Reason m_reason = Reason::Engine;
    QString m_value;
    int m_limit = 0;
    QString m_subject;
    QString m_sql;
    QString m_engineMessage;
    int m_engineCode = 0;
    QString m_sqlState;
};

// The program's own refusal: the message has already been shown; the action just stops.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace db
