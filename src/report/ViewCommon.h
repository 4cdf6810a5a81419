#pragma once

#include <QString>
#include <functional>

class QWheelEvent;
class QWidget;

namespace report {

// Asks for a file name: empty when the user cancels. Windows take one as a seam, so tests
// answer without a dialog.
using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                                          const QString& filter, bool forSaving)>;
// The platform's open and save dialogs.
QString chooseFileWithDialog(QWidget* parent, const QString& caption, const QString& suggested,
                             const QString& filter, bool forSaving);

// A zoom typed into a zoom box ("150", "150 %") as a factor; 0 when it is not one.
double zoomFromText(QString text);

// Ctrl+wheel zooms a page view; true when the event was taken for that.
bool wheelZooms(QWheelEvent* event, const std::function<void()>& zoomIn, const std::function<void()>& zoomOut);

} // namespace report
