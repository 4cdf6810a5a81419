#include "Backup.h"

#include "PrivateFile.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <signal.h>
#include <sys/stat.h>

namespace data {

Backup::Backup(db::Connection& connection, const QString& programFolder)
    : m_connection(connection), m_programFolder(QDir::fromNativeSeparators(programFolder))
{
}

QString Backup::folder() const { return QDir(m_programFolder).filePath(QStringLiteral("Yedek")); }

bool Backup::onServer() const { return m_connection.engine() != db::Engine::SQLite; }

QString Backup::fileFor(const QDate& day) const
{
    return QDir(folder()).filePath(QStringLiteral("OtoFilo_Sozlesme-%1.%2")
                                       .arg(day.toString(QStringLiteral("yyyy-MM-dd")),
                                            onServer() ? QStringLiteral("dump") : QStringLiteral("mdb")));
}

QString Backup::dumpTool() { return QStandardPaths::findExecutable(QStringLiteral("pg_dump")); }

bool Backup::daily(const QDate& today)
{
    if (onServer() && dumpTool().isEmpty())
        throw db::DbError(db::DbError::Reason::NoServerBackup,
                          QStringLiteral("The database is on a server and this desk has no pg_dump (package "
                                         "postgresql-client): the daily backups are the server's job. This is said "
                                         "only once."));
    if (QFileInfo::exists(fileFor(today)))
        return false;
    now(today);
    return true;
}

void Backup::now(const QDate& today)
{
    // Copies of the office's customers are the owner's alone: the folder is made 0700.
    if (!QFileInfo(folder()).isDir() && ::mkdir(QFile::encodeName(folder()).constData(), 0700) != 0 && errno != EEXIST)
        throw db::DbError(
            QStringLiteral("The backup folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder())));
    if (!QFileInfo(folder()).isDir())
        throw db::DbError(
            QStringLiteral("The backup folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder())));
    removeLeftovers();
    write(fileFor(today));
    prune();
}

void Backup::removeLeftovers()
{
    // A copy killed half-way leaves its temporary file (and journal); one still being written by
    // another running copy of the program is left alone.
    QDir dir(folder());
    static const QRegularExpression ours(
        QStringLiteral(R"(^OtoFilo_Sozlesme-.*\.(?:mdb|dump)(?:\.(\d+))?\.part(?:-journal)?$)"));
    for (const QString& name :
         dir.entryList({QStringLiteral("*.part"), QStringLiteral("*.part-journal")}, QDir::Files)) {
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
    if (onServer()) {
        dump(target);
        return;
    }
    m_connection.ensureOpen();
    // A name of this process's own: two copies starting together never share a temporary file.
    const QString part = target + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    auto fail = [&](const QString& why) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        throw db::DbError(
            QStringLiteral("The backup \"%1\" could not be written: %2").arg(QDir::toNativeSeparators(target), why));
    };
    // Made 0600 before SQLite fills it (its journal takes the same mode).
    QString why;
    if (!createPrivateFile(part, &why))
        fail(why);
    db::DatabaseFile dest;
    try {
        dest = db::DatabaseFile(part, db::DatabaseFile::Mode::ReadWrite);
        dest.copyFrom(m_connection.handle());
    } catch (const db::DbError& e) {
        dest = db::DatabaseFile(); // closed before its file goes
        fail(e.message());
    }
    try {
        dest.close();
    } catch (const db::DbError&) {
        fail(QStringLiteral("the copy could not be closed"));
    }
    // Only a complete copy ever carries the backup's name; renaming over an earlier copy of the
    // day replaces it in one step, so a failed rename still leaves that one.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        fail(QStringLiteral("the finished copy could not be named"));
}

// The server's own copy tool: a custom-format dump (pg_restore reads it back), written under a
// temporary name made private first, as a file's copy is. The password comes from ~/.pgpass, as
// for the program's own connection.
void Backup::dump(const QString& target)
{
    const QString part = target + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    auto fail = [&](const QString& why) {
        QFile::remove(part);
        throw db::DbError(
            QStringLiteral("The backup \"%1\" could not be written: %2").arg(QDir::toNativeSeparators(target), why));
    };
    QString why;
    if (!createPrivateFile(part, &why))
        fail(why);
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(dumpTool(),
               {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file=") + part,
                QStringLiteral("--dbname=") + m_connection.databasePath()});
    if (!tool.waitForStarted(10000))
        fail(QStringLiteral("pg_dump did not start"));
    // A large database takes its time; a server that stops answering does not hold the desk for ever.
    if (!tool.waitForFinished(30 * 60 * 1000)) {
        tool.kill();
        tool.waitForFinished();
        fail(QStringLiteral("pg_dump did not finish within 30 minutes"));
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        fail(QString::fromLocal8Bit(tool.readAllStandardError()).trimmed());
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        fail(QStringLiteral("the finished copy could not be named"));
}

void Backup::prune()
{
    QDir dir(folder());
    const QString kind = onServer() ? QStringLiteral("dump") : QStringLiteral("mdb");
    QStringList copies =
        dir.entryList({QStringLiteral("OtoFilo_Sozlesme-\?\?\?\?-\?\?-\?\?.") + kind}, QDir::Files, QDir::Name);
    while (copies.size() > Kept)
        QFile::remove(dir.filePath(copies.takeFirst()));
}

} // namespace data
