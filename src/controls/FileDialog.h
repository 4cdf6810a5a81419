#pragma once

#include <QList>
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace ui {

// Looks a language key up in the translation table: the office's text for it.
using Lookup = std::function<QString(const QString&)>;

// One kind of file a dialog offers: the language key of its name and its patterns ("*.frf *.xml").
struct FileType {
    QString key;
    QString patterns;
};

// "Rapor şablonları (*.frf *.xml);;Tüm dosyalar (*)": the kinds as a dialog's filter, named in
// the office's language. A key the table lacks is shown as it is.
QString fileFilter(const Lookup& lookup, const QList<FileType>& types);

// Makes `dialog` ours rather than the desktop's (which speaks the desktop's language, not the
// office's): title, buttons and labels from the translation table. A label whose key the table
// lacks keeps Qt's own text.
void setUpFileDialog(QFileDialog& dialog, const Lookup& lookup, const QString& title, bool forSaving);

// Asks for a file to open, or a name to save under (`suggested` is where the dialog starts);
// empty when cancelled. `filter` as fileFilter gives it.
QString chooseFile(QWidget* parent, const Lookup& lookup, const QString& title, const QString& suggested,
                   const QString& filter, bool forSaving);

} // namespace ui
