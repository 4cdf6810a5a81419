#pragma once

#include "FileDialog.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QLocale>
#include <functional>

class QAbstractItemModel;
class QWidget;

namespace ui {

class DbGrid;

// The separator spreadsheets of this locale expect: ';' where the decimal mark is a comma.
QChar csvSeparator(const QLocale& locale = QLocale());

// A list as a spreadsheet reads it: UTF-8 with a byte-order mark, a heading row, the shown
// columns' texts as the grid shows them, fields quoted where they must be.
QByteArray toCsv(const QAbstractItemModel& model, const QList<int>& columns, QChar separator);

// Asks where to write the grid's rows and writes them; a failure is said plainly. Dialog and
// message speak the language of the database the grid lists.
void exportCsv(DbGrid& grid);

// The translation table of the database a grid lists; none for a grid without rows to list.
Lookup csvLookup(const DbGrid& grid);

// The question for the file name (tests answer it), asked in the language of `lookup`; empty:
// cancelled.
std::function<QString(QWidget* parent, const QString& suggestedName, const Lookup& lookup)>& csvFileChooser();

} // namespace ui
