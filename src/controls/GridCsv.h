#pragma once

#include "FileDialog.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QLocale>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QIODevice;
class QWidget;

namespace ui {

class DbGrid;

// The separator spreadsheets of this locale expect: ';' where the decimal mark is a comma.
QChar csvSeparator(const QLocale& locale = QLocale());

// A list as a spreadsheet reads it: UTF-8 with a byte-order mark, a heading row, the shown
// columns' texts as the grid shows them, fields quoted where they must be.
QByteArray toCsv(const QAbstractItemModel& model, const QList<int>& columns, QChar separator);

// The same, written to `out` a row at a time, so a list of any length needs no more memory than
// a row (a list read by pages: two pages of 1,000 rows, read by one statement that goes when the
// writing ends); `progress(rowsWritten, rows)` is asked after each block of rows and stops the
// writing by answering false. False when stopped or when `out` refused a write.
bool writeCsv(QIODevice& out, const QAbstractItemModel& model, const QList<int>& columns, QChar separator,
              const std::function<bool(int written, int rows)>& progress = {});

// Shows how far a long export has come and lets the clerk stop it.
class CsvProgress {
public:
    virtual ~CsvProgress() = default;
    // False: the clerk asked to stop.
    virtual bool update(int written, int rows) = 0;
};
// Makes the progress shown while a grid is written (tests put their own); the standard one is a
// progress window with a Cancel button, shown once writing takes more than a moment.
std::function<std::unique_ptr<CsvProgress>(QWidget* parent, int rows, const Lookup& lookup)>& csvProgress();

// Asks where to write the grid's rows and writes them, showing progress; a failure is said
// plainly. Stopped by the clerk, it leaves no file behind (an earlier file of that name stays as
// it was). Dialog and message speak the language of the database the grid lists.
void exportCsv(DbGrid& grid);
// The same for a list that is no grid: `columns` of `model`, the file named after `owner`'s
// window, dialog and messages in the language of `lookup`.
void exportCsv(QWidget& owner, const QAbstractItemModel& model, const QList<int>& columns, const Lookup& lookup);

// The translation table of the database a grid lists; none for a grid without rows to list.
Lookup csvLookup(const DbGrid& grid);

// The question for the file name (tests answer it), asked in the language of `lookup`; empty:
// cancelled.
std::function<QString(QWidget* parent, const QString& suggestedName, const Lookup& lookup)>& csvFileChooser();

} // namespace ui
