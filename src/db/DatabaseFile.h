#pragma once

#include "Statement.h"

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace db {

// A database file opened plainly, for the tools around the program's own connection: the
// new-database writer, the import, the integrity check, the backup copy, tests and benchmarks.
// No functions of ours are registered on it. Closed when it goes.
class DatabaseFile {
public:
    enum class Mode {
        ReadOnly,
        ReadWrite, // an existing file only
        Create,    // read-write, made when missing
    };

    DatabaseFile() = default;
    // Opens `path` (":memory:" for a database in memory). Throws DbError with the engine's
    // message, after "context: " when one is given.
    DatabaseFile(const QString& path, Mode mode, const QString& context = QString());
    ~DatabaseFile();
    DatabaseFile(DatabaseFile&& other) noexcept;
    DatabaseFile& operator=(DatabaseFile&& other) noexcept;
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }

    void exec(const QString& sql) { db::exec(m_db, sql); }
    Statement prepare(const QString& sql) { return Statement(m_db, sql); }
    void setBusyTimeout(int ms);
    qint64 lastInsertId() const;

    // Closes, and throws when the engine could not finish the file (the handle is let go all the
    // same).
    void close();

    // The whole database as the bytes of its file.
    QByteArray serialize() const;

    // Replaces this database with a copy of `source`'s, read in one step so the copy is one
    // consistent state; waits while another program writes the source. Throws with the
    // engine's message.
    void copyFrom(sqlite3* source);

private:
    sqlite3* m_db = nullptr;
};

} // namespace db
