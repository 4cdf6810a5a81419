#pragma once

#include <QIcon>
#include <QStyle>

namespace ui {

// The standard icon, looked up once per process. For the icons our windows use it is Qt's own
// picture at 16/24/32 pixels, the same on every desk whatever the desktop's icon theme; others
// come from the application style. The program never changes its style, so the cache is never
// cleared.
QIcon standardIcon(QStyle::StandardPixmap pixmap);

// Qt's own picture of `pixmap` when it is one of ours and this Qt has it; null otherwise.
QIcon builtinStandardIcon(QStyle::StandardPixmap pixmap);

// The files of Qt's own pictures of our icons at `size` pixels (for readIconFilesAhead).
QStringList builtinStandardIconFiles(int size);

} // namespace ui
