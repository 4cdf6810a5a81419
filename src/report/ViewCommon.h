#pragma once

#include "Message.h"

#include <QString>
#include <functional>

class QWheelEvent;
class QWidget;

namespace report {

// Asks for a file name: empty when the user cancels. Windows take one as a seam, so tests
// answer without a dialog. `caption` and `filter` come already in the office's language.
using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                                          const QString& filter, bool forSaving)>;
// The program's own file dialogs, labelled through `lookup` (read when a dialog opens, so a
// window may be given its lookup after it made the chooser).
FileChooser fileDialogs(const Lookup* lookup);

// The filters the report windows offer, named through `lookup`.
QString templateFilter(const Lookup& lookup);
QString pictureFilter(const Lookup& lookup);
QString richTextFilter(const Lookup& lookup);

// A zoom as a zoom box shows it: "150%", or "%150" where the language puts the sign first.
QString zoomText(int percent);
// A zoom typed into a zoom box ("150", "150 %", "%150") as a factor; 0 when it is not one.
double zoomFromText(QString text);

// Ctrl+wheel zooms a page view; true when the event was taken for that.
bool wheelZooms(QWheelEvent* event, const std::function<void()>& zoomIn, const std::function<void()>& zoomOut);

} // namespace report
