#include "StandardIcon.h"

#include "FileIcon.h"

#include <QApplication>
#include <QFile>
#include <QHash>

namespace ui {

namespace {

// Qt's own pictures of the icons our windows use, read at the sizes a button or a box asks for.
// The style's standardIcon searches the desktop's icon theme on disk first and decodes a
// 128-pixel copy of every icon (even with no theme set, the folder and computer icons ask the
// theme first); that was a quarter of the contract window's start-up.
struct Builtin {
    QStyle::StandardPixmap pixmap;
    const char* name;
};
constexpr Builtin kBuiltins[] = {
    {QStyle::SP_ArrowDown, "down"},
    {QStyle::SP_BrowserReload, "refresh"},
    {QStyle::SP_ComputerIcon, "computer"},
    {QStyle::SP_DesktopIcon, "desktop"},
    {QStyle::SP_DirIcon, "dirclosed"},
    {QStyle::SP_DriveHDIcon, "harddrive"},
    {QStyle::SP_DialogCancelButton, "standardbutton-cancel"},
    {QStyle::SP_DialogCloseButton, "standardbutton-close"},
    {QStyle::SP_DialogOkButton, "standardbutton-ok"},
    {QStyle::SP_DialogOpenButton, "standardbutton-open"},
    {QStyle::SP_DialogSaveButton, "standardbutton-save"},
    {QStyle::SP_FileDialogContentsView, "filecontents"},
    {QStyle::SP_FileDialogDetailedView, "viewdetailed"},
    {QStyle::SP_FileDialogInfoView, "fileinfo"},
    {QStyle::SP_FileDialogListView, "viewlist"},
    {QStyle::SP_FileIcon, "file"},
    {QStyle::SP_TrashIcon, "trash"},
    {QStyle::SP_MediaSeekBackward, "media-seek-backward"},
    {QStyle::SP_MediaSeekForward, "media-seek-forward"},
    {QStyle::SP_MediaSkipBackward, "media-skip-backward"},
    {QStyle::SP_MediaSkipForward, "media-skip-forward"},
};

QString builtinFile(const Builtin& b, int size)
{
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(b.name)).arg(size);
}

} // namespace

QStringList builtinStandardIconFiles(int size)
{
    QStringList files;
    for (const Builtin& b : kBuiltins) {
        const QString file = builtinFile(b, size);
        if (QFile::exists(file))
            files << file;
    }
    return files;
}

QIcon builtinStandardIcon(QStyle::StandardPixmap pixmap)
{
    for (const Builtin& b : kBuiltins) {
        if (b.pixmap != pixmap)
            continue;
        QList<IconFile> files;
        for (int size : {16, 24, 32}) {
            const QString file = builtinFile(b, size);
            if (QFile::exists(file))
                files.append({file, size});
        }
        return fileIcon(files); // null when this Qt keeps its pictures elsewhere: the style then answers
    }
    return QIcon();
}

QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    static QHash<int, QIcon> loaded; // the windows are built on the GUI thread only
    auto it = loaded.constFind(pixmap);
    if (it == loaded.constEnd()) {
        QIcon icon = builtinStandardIcon(pixmap);
        // The style's pixmap is drawn in, without the icon theme's search of the disk.
        if (icon.isNull())
            icon = QIcon(QApplication::style()->standardPixmap(pixmap));
        if (icon.isNull())
            icon = QApplication::style()->standardIcon(pixmap);
        it = loaded.insert(pixmap, icon);
    }
    return *it;
}

} // namespace ui
