#include "PrivateFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The umask may only take bits away; set the mode explicitly so it is exactly owner read-write.
bool makePrivate(int fd, QString* error)
{
    if (::fchmod(fd, S_IRUSR | S_IWUSR) == 0)
        return true;
    if (error)
        *error = systemError(errno);
    return false;
}

} // namespace

PrivateFile::PrivateFile(QString path) : m_path(std::move(path)) {}

PrivateFile::~PrivateFile() { discard(); }

bool PrivateFile::open()
{
    discard();
    const QFileInfo target(m_path);
    // Hidden beside the target, so the rename stays on one file system.
    QByteArray name = QFile::encodeName(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC); // creates with 0600
    if (fd < 0) {
        m_error = systemError(errno);
        return false;
    }
    m_temp = QFile::decodeName(name);
    if (!makePrivate(fd, &m_error) || !m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (m_error.isEmpty())
            m_error = m_file.errorString();
        if (!m_file.isOpen())
            ::close(fd);
        discard();
        return false;
    }
    return true;
}

bool PrivateFile::commit()
{
    if (!m_file.isOpen()) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    // A page or a list is only in place once it is on the disk whole.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
        discard();
        return false;
    }
    if (::fsync(m_file.handle()) != 0) {
        m_error = systemError(errno);
        discard();
        return false;
    }
    m_file.close();
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_path).constData()) != 0) {
        m_error = systemError(errno);
        discard();
        return false;
    }
    m_temp.clear();
    return true;
}

void PrivateFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temp.isEmpty())
        QFile::remove(m_temp);
    m_temp.clear();
}

bool createPrivateFile(const QString& path, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    const bool ok = makePrivate(fd, error);
    ::close(fd);
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace data
