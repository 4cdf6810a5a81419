#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>
#include <limits>

namespace ui {

// An icon drawn from PNG files of several sizes, each read only when a size near it is first
// drawn. QIcon::addFile decodes every file at once (Qt 6.4 reads them to learn their sizes);
// a button drawing a 16-pixel icon then pays for the 32-pixel one too.
struct IconFile {
    QString path;
    int size = 0; // square pictures, `size` pixels wide
};
// Sizes above `listedUpTo` are drawn when asked for but not listed in availableSizes(): the
// window system is handed every listed size of a window's icon, decoded.
QIcon fileIcon(const QList<IconFile>& files, int listedUpTo = std::numeric_limits<int>::max());

// Decodes these PNG files now, for the icons drawn from them to take when first drawn instead
// of decoding them then. Safe on any thread once the application object exists: the start-up
// decodes the main window's pictures on a thread of its own while it builds the window.
void readIconFilesAhead(const QStringList& paths);

} // namespace ui
