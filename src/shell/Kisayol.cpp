/*
 * Puts a shell link to a target file into a user folder picked by a location code. shortcutFolder
 * turns the code into a folder, Kisayol_Olustur names the link after the target and writes the
 * bytes from shellLinkBytes through QSaveFile, and programFile gives the program's own file path
 * inside a folder.
 */
#include "Kisayol.h"

#include "ShellLink.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace shell {

QString shortcutFolder(quint8 location)
{
    switch (location) {
    case 0:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 3:
    case 6:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case 4:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 5:
        // Autostart is a subfolder of the generic config location; it is used only if it already
        // exists.
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    default:
        return QString();
    }
}

QString programFile(const QString& programFolder)
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("MOTAVEK.exe");
#else
    const QString name = QStringLiteral("MOTAVEK");
#endif
    return QDir::toNativeSeparators(QDir(programFolder).filePath(name));
}

void Kisayol_Olustur(const QString& target, quint8 location)
{
    const QString folder = shortcutFolder(location);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // Only the last suffix is dropped, so a target of "C:/Prog/App.exe" gives "App.lnk" and
    // "Tool.tar.gz" gives "Tool.tar.lnk".
    const QString path = QDir(folder).filePath(QFileInfo(target).completeBaseName() + QStringLiteral(".lnk"));
    // Written beside and renamed over the old one, so a failure never leaves half a link.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(shellLinkBytes(target));
    file.commit();
}

} // namespace shell
