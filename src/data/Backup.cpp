#include "Backup.h"

#include "PrivateFile.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <signal.h>
#include <sys/stat.h>
#include <sqlite3.h>

namespace data {

Backup::Backup(db::Connection& connection, const QString& programFolder)
    : m_connection(connection), m_programFolder(QDir::fromNativeSeparators(programFolder))
{
}

QString Backup::folder() const { return QDir(m_programFolder).filePath(QStringLiteral("Yedek")); }

QString Backup::fileFor(const QDate& day) const
{
    return QDir(folder()).filePath(QStringLiteral("OtoFilo_Sozlesme-%1.mdb").arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
}

bool Backup::daily(const QDate& today)
{
    if (QFileInfo::exists(fileFor(today)))
        return false;
    now(today);
    return true;
}

void Backup::now(const QDate& today)
{
    // Copies of the office's customers are the owner's alone: the folder is made 0700.
    if (!QFileInfo(folder()).isDir() && ::mkdir(QFile::encodeName(folder()).constData(), 0700) != 0 && errno != EEXIST)
        throw db::DbError(QStringLiteral("The backup folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder())));
    if (!QFileInfo(folder()).isDir())
        throw db::DbError(QStringLiteral("The backup folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder())));
    removeLeftovers();
    write(fileFor(today));
    prune();
}

void Backup::removeLeftovers()
{
    // A copy killed half-way leaves its temporary file (and journal); one still being written by
    // another running copy of the program is left alone.
    QDir dir(folder());
    static const QRegularExpression ours(QStringLiteral(R"(^OtoFilo_Sozlesme-.*\.mdb(?:\.(\d+))?\.part(?:-journal)?$)"));
    for (const QString& name : dir.entryList({QStringLiteral("*.part"), QStringLiteral("*.part-journal")}, QDir::Files)) {
        const auto m = ours.match(name);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        const bool writerAlive = pid > 0 && pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) == 0;
        if (!writerAlive)
            QFile::remove(dir.filePath(name));
    }
}

void Backup::write(const QString& target)
{
    m_connection.ensureOpen();
    // A name of this process's own: two copies starting together never share a temporary file.
    const QString part = target + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    sqlite3* dest = nullptr;
    auto fail = [&](const QString& why) {
        if (dest)
            sqlite3_close_v2(dest);
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        throw db::DbError(QStringLiteral("The backup \"%1\" could not be written: %2").arg(QDir::toNativeSeparators(target), why));
    };
    // Made 0600 before SQLite fills it (its journal takes the same mode).
    QString why;
    if (!createPrivateFile(part, &why))
        fail(why);
    if (sqlite3_open_v2(part.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QStringLiteral("out of memory"));
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", m_connection.handle(), "main");
    if (!b)
        fail(QString::fromUtf8(sqlite3_errmsg(dest)));
    // All pages in one step: one read of the source, so the copy is one consistent state.
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 100; ++attempt) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        QThread::msleep(50); // another copy of the program is writing: wait for it
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errstr(rc)));
    if (sqlite3_close(dest) != SQLITE_OK) {
        dest = nullptr;
        fail(QStringLiteral("the copy could not be closed"));
    }
    dest = nullptr;
    // Only a complete copy ever carries the backup's name; renaming over an earlier copy of the
    // day replaces it in one step, so a failed rename still leaves that one.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        fail(QStringLiteral("the finished copy could not be named"));
}

void Backup::prune()
{
    QDir dir(folder());
    QStringList copies = dir.entryList({QStringLiteral("OtoFilo_Sozlesme-\?\?\?\?-\?\?-\?\?.mdb")}, QDir::Files, QDir::Name);
    while (copies.size() > Kept)
        QFile::remove(dir.filePath(copies.takeFirst()));
}

} // namespace data
