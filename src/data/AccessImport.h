#pragma once

#include "data/NewDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

struct sqlite3;

namespace data {

// What a column of an old table holds; decides how its values are read.
enum class SourceType { Integer, Double, Bool, Text, Memo, DateTime, Time, Bytes };

struct SourceColumn {
    QString name;
    SourceType type = SourceType::Text;
};

// Rows of one table of an old database. Values are null, qint64, double, bool, QString,
// QDateTime (UTC; a time of day lies on 30 December 1899) or QByteArray. The zero date is null.
class TableReader {
public:
    virtual ~TableReader() = default;
    virtual QList<SourceColumn> columns() const = 0;
    // The next row into `row` (one value per column); false after the last. Throws db::DbError.
    virtual bool next(QVariantList& row) = 0;
};

// An old database to copy from: an Access file or a SQLite file.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QString fileName() const = 0;
    virtual QStringList tables() const = 0;
    // The table of that name (letter case ignored), or null when the file has none.
    virtual std::unique_ptr<TableReader> openTable(const QString& name) = 0;
};

// Opens an Access file (.mdb of any Jet version, .accdb) read-only through libmdb. Throws db::DbError.
std::unique_ptr<RowSource> openAccessFile(const QString& path);
// Opens a SQLite file read-only (never creates it). Throws db::DbError.
std::unique_ptr<RowSource> openSqliteFile(const QString& path);

struct CopyResult {
    qint64 rows = 0;
    QStringList leftOut;  // old columns the target table does not have
    QStringList notInOld; // target columns the old table lacks (left empty)
};

// Copies every row of `reader` into `targetTable` of `db` (which exists), matching columns by
// name with letter case ignored and converting each value to the target column's declared type.
// A failure throws db::DbError naming the table, the row number (from 1) and the column.
CopyResult copyRows(TableReader& reader, const QString& sourceTable, sqlite3* db, const QString& targetTable);

// Creates `targetTable` in `db` with the shape of the old table (INTEGER, DOUBLE, VARCHAR, TEXT,
// DATE, TIME, BLOB) and copies its rows into it. Run it inside a transaction: each row is one write.
CopyResult copyTableAs(RowSource& source, const QString& table, sqlite3* db, const QString& targetTable);

struct ImportSummary {
    struct Table {
        QString name;
        bool inOld = false;
        qint64 rows = 0;
        QStringList leftOut;
        QStringList notInOld;
    };
    QList<Table> tables;
    qint64 languageRowsAdded = 0;   // keys the old file lacked, taken from the shipped rows
    qint64 languageRowsShipped = 0; // the old file had no translations: all shipped rows
    qint64 orphanAccessories = 0; // accessory rows whose contract is not in the file
    bool companyRowAdded = false; // the old file had no company row
    QString text() const;
};

// Writes a new database at `path` with the full current layout and every row of Sozlesme,
// Kira_Aksesuar, Firma_Bilgisi and Language_Tbl of `source`, each row keeping its number.
// All or nothing: refuses an existing file, and a failure leaves no file. Throws db::DbError.
ImportSummary importDatabase(const QString& path, RowSource& source, const NewDatabaseOptions& options = {});
// The same from an Access file.
ImportSummary importAccessFile(const QString& path, const QString& accessPath, const NewDatabaseOptions& options = {});

} // namespace data
