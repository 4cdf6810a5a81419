#pragma once

#include <QDate>
#include <QString>

namespace db {
class Connection;
}

namespace data {

// The daily copy of the database: Yedek/OtoFilo_Sozlesme-YYYY-MM-DD.mdb beside the program,
// taken with SQLite's online backup (consistent even while another program copy writes),
// written under a temporary name and renamed when complete, the last 30 kept. A database on a
// server is copied with its own tool instead, pg_dump (custom format, ...-YYYY-MM-DD.dump).
class Backup {
public:
    static constexpr int Kept = 30;

    Backup(db::Connection& connection, const QString& programFolder);

    QString folder() const;
    bool onServer() const;
    // pg_dump's path, or empty when the client tools are not installed.
    static QString dumpTool();
    QString fileFor(const QDate& day) const;

    // Takes today's copy unless there is one already. On a server without pg_dump it throws
    // db::DbError with Reason::NoServerBackup. Throws db::DbError with a plain message
    // when it cannot (folder not writable, disk full); no partial file is left behind.
    // Returns true when a copy was written.
    bool daily(const QDate& today);
    // Takes today's copy even if there is one (replacing it only once the new one is complete).
    void now(const QDate& today);

private:
    void write(const QString& target);
    void dump(const QString& target);
    void removeLeftovers();
    void prune();

    db::Connection& m_connection;
    QString m_programFolder;
};

} // namespace data
