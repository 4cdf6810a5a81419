#include "StandardIcon.h"

#include <QApplication>
#include <QHash>

namespace ui {

QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    static QHash<int, QIcon> loaded; // the windows are built on the GUI thread only
    auto it = loaded.constFind(pixmap);
    if (it == loaded.constEnd())
        it = loaded.insert(pixmap, QApplication::style()->standardIcon(pixmap));
    return *it;
}

} // namespace ui
