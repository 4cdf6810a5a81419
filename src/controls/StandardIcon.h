#pragma once

#include <QIcon>
#include <QStyle>

namespace ui {

// The application style's standard icon, looked up once per process: the style searches the
// icon theme on disk on every call, which made the contract window slow to open. The program
// never changes its style, so the cache is never cleared.
QIcon standardIcon(QStyle::StandardPixmap pixmap);

} // namespace ui
