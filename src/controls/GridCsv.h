#pragma once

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

// Asks where to write the grid's rows and writes them; a failure is said plainly.
void exportCsv(DbGrid& grid);

// The question for the file name (tests answer it); empty: cancelled.
std::function<QString(QWidget* parent, const QString& suggestedName)>& csvFileChooser();

} // namespace ui
