#pragma once

#include "data/NewDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <memory>

namespace db {
class Connection;
}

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
    // How many rows the file says the table has, or -1 when it does not say. A copy that reads
    // another number refuses: a damaged file must not pass for a complete one.
    virtual qint64 expectedRows() const { return -1; }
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

// A reading of an Access file in a process of its own, as its watcher sees it (the struct lives in
// memory both share): `steps` moves on at every row read, `table` names the table being read
// (empty: the table list). libmdb prints its complaints about a damaged file to stderr; when
// `complaintsFd` is that stream's file, the reading checks it as it goes and refuses on damage.
struct ReadWatch {
    std::atomic<quint64> steps{0};
    std::atomic<bool> readingDone{false}; // only the writing of the new file is left
    char table[256] = {};
    int complaintsFd = -1;
    qint64 complaintsSeen = 0;
};

// Opens an Access file (.mdb of any Jet version, .accdb) read-only through libmdb. Throws db::DbError.
std::unique_ptr<RowSource> openAccessFile(const QString& path, ReadWatch* watch = nullptr);
// Opens a SQLite file read-only (never creates it). Throws db::DbError.
std::unique_ptr<RowSource> openSqliteFile(const QString& path);

struct CopyResult {
    qint64 rows = 0;
    QStringList leftOut;  // old columns the target table does not have
    QStringList notInOld; // target columns the old table lacks (left empty)
};

// Copies every row of `reader` into `targetTable` of `db` (which exists; a file or a server),
// matching columns by name with letter case ignored and converting each value to the target
// column's declared type. Rows keep their numbers, and the table's auto-number goes on after the
// largest. A failure throws db::DbError naming the table, the row number (from 1) and the column.
CopyResult copyRows(TableReader& reader, const QString& sourceTable, db::Connection& db, const QString& targetTable);

// Creates `targetTable` in `db` with the shape of the old table (INTEGER, DOUBLE, VARCHAR, TEXT,
// DATE, TIME, BLOB) and copies its rows into it. Run it inside a transaction: each row is one write.
CopyResult copyTableAs(RowSource& source, const QString& table, db::Connection& db, const QString& targetTable);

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
// All or nothing: refuses an existing file, and a failure leaves no file. The file is written as
// `path`.new (readable by its owner only) and renamed when complete; a `path`.new that an
// interrupted import left is removed first, any other file of that name is refused, never deleted.
// Given a "postgresql://" URL, writes into that existing, empty database in one transaction:
// one that holds any of our tables is refused, and a failure leaves it as it was.
// Throws db::DbError.
ImportSummary importDatabase(const QString& path, RowSource& source, const NewDatabaseOptions& options = {});

// Bounds on reading an Access file: libmdb may loop or eat memory on a damaged file.
struct ReadLimits {
    int stallSeconds = 10;     // no row read for this long: refused
    qint64 memoryMiB = 1024;   // address space the reading may take beyond what it starts with
};

// The same from an Access file. libmdb reads it in a child process under `limits`, killed when it
// stops moving or runs out of memory; the refusal names the table being read.
ImportSummary importAccessFile(const QString& path, const QString& accessPath, const NewDatabaseOptions& options = {},
                               const ReadLimits& limits = {});

// What an old database file is, told by its first bytes (an office's SQLite file bears the old
// Access file's name).
enum class OldFileKind { Access, Sqlite };
// Throws db::DbError naming the file when it is missing, empty, unreadable or neither kind.
OldFileKind oldFileKind(const QString& path);

// The import of `oldPath`, an Access file or a SQLite file, into a new file or an empty server
// database at `target` (see importDatabase and importAccessFile).
ImportSummary importOldFile(const QString& target, const QString& oldPath, const NewDatabaseOptions& options = {});

} // namespace data
