/*
 * Builds a new database, either a SQLite file or an empty server database, from an old SQLite or
 * Access file. Old tables are read through RowSource and TableReader. copyRows matches old columns
 * to new ones by name, converts each value for the declared kind of its target column, and inserts
 * the rows, in batches on a server. A file target is written under a temporary name that carries
 * an unfinished mark, and it gets its real name only after writeDatabase has committed. Access
 * files are read in a forked child under a memory cap. The parent watches that child through a
 * shared ReadWatch, and the summary comes back through a pipe.
 */
#include "AccessImport.h"

#include "data/NewDatabase.h"

#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/SqlDialect.h"
#include "db/Transaction.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace data {

namespace {

// Double quotes inside the name are doubled, so a"b becomes "a""b".
QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// How a target column keeps its values, from its declared type.
enum class Target { Integer, Double, Text, Date, Time, Bytes };

// The checks run in this order. So "DATETIME" is a Date because it contains DATE, "TIME" alone is
// a Time, and "POINT" would be an Integer because it contains INT.
Target targetOf(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Target::Integer;
    if (t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")))
        return Target::Double;
    if (t.contains(QLatin1String("TIME")) && !t.contains(QLatin1String("DATE")))
        return Target::Time;
    if (t.contains(QLatin1String("DATE")))
        return Target::Date;
    if (t.contains(QLatin1String("BLOB")))
        return Target::Bytes;
    return Target::Text;
}

// One column of a target table. `key` marks its auto-numbered key, or the primary key reported by
// table_info.
struct TargetColumn {
    QString name;
    Target kind;
    bool key;
    int length = -1; // a VARCHAR's declared length
};

// The columns of a table of an old SQLite file.
QList<TargetColumn> sqliteColumns(db::DatabaseFile& db, const QString& table)
{
    // Each table_info row gives the column name in column 1, the declared type in column 2 and the
    // primary-key position in column 5. An unknown table gives no rows, which triggers the throw
    // below.
    db::Statement s = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    QList<TargetColumn> out;
    while (s.step())
        out.append({s.text(1), targetOf(s.text(2)), s.integer(5) != 0});
    if (out.isEmpty())
        throw db::DbError(QStringLiteral("The new database has no table %1.").arg(table));
    return out;
}

// The auto-numbered key of a table of our layout, or empty.
QString layoutKey(const QString& table)
{
    // Matches "Name INTEGER PRIMARY KEY AUTOINCREMENT" after an opening bracket or a comma in the
    // table's schema statements. The first match names the key.
    static const QRegularExpression key(QStringLiteral(R"((?:\(|,)\s*(\w+)\s+INTEGER\s+PRIMARY\s+KEY\s+AUTOINCREMENT)"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString& s : schemaStatementsFor(table)) {
        if (const auto m = key.match(s); m.hasMatch())
            return m.captured(1);
    }
    return {};
}

// The columns of a table of the new database, as either engine declares them.
QList<TargetColumn> targetColumns(db::Connection& db, const QString& table)
{
    // A query that returns no rows still exposes the result columns and their declared types,
    // which are read after one step.
    db::Statement s(db, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(db::SqlDialect::quotedName(table, db.engine())));
    s.step();
    const QString key = layoutKey(table);
    // Only a type that starts with VARCHAR(n) gets a length; VARCHAR(40), for example, gives 40.
    // TEXT and all other types keep -1, so no length is checked for them.
    static const QRegularExpression varchar(QStringLiteral(R"(^VARCHAR\((\d+)\))"), QRegularExpression::CaseInsensitiveOption);
    QList<TargetColumn> out;
    for (int i = 0; i < s.columnCount(); ++i) {
        const QString type = s.declaredType(i);
        const auto m = varchar.match(type);
        out.append({s.columnName(i), targetOf(type), !key.isEmpty() && s.columnName(i).compare(key, Qt::CaseInsensitive) == 0,
                    m.hasMatch() ? m.captured(1).toInt() : -1});
    }
    if (out.isEmpty())
        throw db::DbError(QStringLiteral("The new database has no table %1.").arg(table));
    return out;
}

// Gives the shortest text that reads back as the same double, so 0.1 gives "0.1" and 3.0 gives
// "3".
QString numberText(double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); }

// Binds one old value as the target column keeps it; nothing is rounded or cut.
void bindValue(db::Statement& st, int i, const QVariant& v, Target target)
{
    // Invalid and null variants both become SQL null.
    if (!v.isValid() || v.isNull()) {
        st.bindNull(i);
        return;
    }
    switch (v.userType()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        QString s;
        // Date-times are stored in DateCodec's text form. A value for which DateCodec gives empty
        // text is bound as null.
        if (target == Target::Time)
            s = db::DateCodec::toStorage(dt, db::FieldKind::Time);
        else
            s = db::DateCodec::toStorage(dt, db::FieldKind::DateTime);
        if (s.isEmpty())
            st.bindNull(i);
        else
            st.bindText(i, s);
        return;
    }
    case QMetaType::Bool: {
        const bool b = v.toBool();
        // Bools become the words True or False in text, date and time columns, and 1 or 0 in all
        // other columns.
        if (target == Target::Text || target == Target::Date || target == Target::Time)
            st.bindText(i, b ? QStringLiteral("True") : QStringLiteral("False"));
        else
            st.bindInt(i, b ? 1 : 0);
        return;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Whole numbers become doubles in a floating column and their decimal digits in a text
        // column. Integer, date, time and blob columns take the integer as it is.
        if (target == Target::Double)
            st.bindDouble(i, static_cast<double>(v.toLongLong()));
        else if (target == Target::Text)
            st.bindText(i, QString::number(v.toLongLong()));
        else
            st.bindInt(i, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // A finite whole double below 9e15 in magnitude is bound as an integer in an integer
        // column, so 42.0 becomes 42. On SQLite, 42.5 stays a double; on a server, copyRows
        // refuses it before this point.
        if (target == Target::Integer && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            st.bindInt(i, static_cast<qint64>(d));
        else if (target == Target::Text)
            st.bindText(i, numberText(d));
        else
            st.bindDouble(i, d);
        return;
    }
    case QMetaType::QByteArray: {
        // Bytes always go in as a blob, whatever the target column's kind.
        st.bindBlob(i, v.toByteArray());
        return;
    }
    default: {
        const QString s = v.toString();
        if (target == Target::Integer || target == Target::Double) {
            // A number typed as text becomes a number; any other text is kept as it is.
            bool ok = false;
            const QString t = s.trimmed();
            const qint64 n = t.toLongLong(&ok);
            if (ok && target == Target::Integer) {
                st.bindInt(i, n);
                return;
            }
            const double d = t.toDouble(&ok);
            if (ok) {
                st.bindDouble(i, d);
                return;
            }
        }
        st.bindText(i, s);
        return;
    }
    }
}

// SQLite files as old databases (the program's own files and the benchmark's).
class SqliteTable : public TableReader {
public:
    // The SELECT is prepared first. Each column's source type is then derived from its declared
    // type through targetOf, so next() knows which text columns to try reading as dates.
    SqliteTable(db::DatabaseFile& db, const QString& table)
        : m_stmt(db.prepare(QStringLiteral("SELECT * FROM %1").arg(quoted(table))))
    {
        for (const TargetColumn& c : sqliteColumns(db, table)) {
            SourceType t = SourceType::Text;
            switch (c.kind) {
            case Target::Integer: t = SourceType::Integer; break;
            case Target::Double: t = SourceType::Double; break;
            case Target::Date: t = SourceType::DateTime; break;
            case Target::Time: t = SourceType::Time; break;
            case Target::Bytes: t = SourceType::Bytes; break;
            case Target::Text: t = SourceType::Text; break;
            }
            m_cols.append({c.name, t});
        }
    }
    QList<SourceColumn> columns() const override { return m_cols; }
    bool next(QVariantList& row) override
    {
        if (!m_stmt.step())
            return false;
        row.clear();
        for (int i = 0; i < m_cols.size(); ++i) {
            // Values that are not text pass through as stored. Text in a DateTime or Time column
            // becomes a QDateTime when DateCodec can read it, and stays text otherwise.
            if (m_stmt.type(i) != db::Statement::Type::Text) {
                row.append(m_stmt.value(i));
                continue;
            }
            const QString s = m_stmt.text(i);
            const SourceType t = m_cols[i].type;
            if (t == SourceType::DateTime || t == SourceType::Time) {
                const QDateTime dt = db::DateCodec::fromStorage(s);
                if (dt.isValid()) {
                    row.append(QVariant(dt));
                    continue;
                }
            }
            row.append(QVariant(s));
        }
        return true;
    }

private:
    db::Statement m_stmt;
    QList<SourceColumn> m_cols;
};

class SqliteFile : public RowSource {
public:
    // A missing path is refused before the file is opened read-only. A failure while listing the
    // tables is reported as a damaged file.
    explicit SqliteFile(const QString& path) : m_path(path)
    {
        if (!QFileInfo(path).isFile())
            throw db::DbError(QStringLiteral("The file \"%1\" does not exist.").arg(path));
        m_db = db::DatabaseFile(path, db::DatabaseFile::Mode::ReadOnly, QStringLiteral("\"%1\" cannot be opened").arg(path));
        try {
            db::Statement s = m_db.prepare(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
            while (s.step())
                m_tables << s.text(0);
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("\"%1\" cannot be read, the file is damaged: %2").arg(path, e.message()));
        }
    }
    QString fileName() const override { return m_path; }
    QStringList tables() const override { return m_tables; }
    std::unique_ptr<TableReader> openTable(const QString& name) override
    {
        // Table names match case-insensitively, and the SELECT uses the stored spelling. No match
        // gives null, which the callers treat as a missing table.
        for (const QString& t : m_tables) {
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                return std::make_unique<SqliteTable>(m_db, t);
        }
        return nullptr;
    }

private:
    QString m_path;
    db::DatabaseFile m_db;
    QStringList m_tables;
};

// The tables copied from the old file, in this order; Language_Tbl is copied after them.
const char* const kImported[] = {"Sozlesme", "Kira_Aksesuar", "Firma_Bilgisi"};

} // namespace

std::unique_ptr<RowSource> openSqliteFile(const QString& path)
{
    return std::make_unique<SqliteFile>(path);
}

// Builds one INSERT that names only the target columns found in the old table, with case ignored.
// Target columns not found go into notInOld, and old columns left unmatched go into leftOut. Each
// row's values are bound by position and queued; on a server they are flushed in batches. Rows
// keep their key values, so the table's numbering is moved past the largest key at the end.
CopyResult copyRows(TableReader& reader, const QString& sourceTable, db::Connection& db, const QString& targetTable)
{
    const QList<TargetColumn> targets = targetColumns(db, targetTable);
    const QList<SourceColumn> sources = reader.columns();
    CopyResult result;
    QList<int> sourceIndex;  // per bound parameter: the old column
    QList<Target> kinds;     // per bound parameter: how the new column keeps it
    QStringList names;
    QSet<QString> matched;
    int keySource = -1;
    QString keyColumn;
    QList<int> lengths; // per bound parameter: the new column's declared length
    const db::Engine engine = db.engine();
    for (const TargetColumn& t : targets) {
        if (t.key)
            keyColumn = t.name;
        int found = -1;
        for (int i = 0; i < sources.size(); ++i) {
            if (sources[i].name.compare(t.name, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            result.notInOld << t.name;
            continue;
        }
        // Matched names are stored lower-cased so that the leftOut check below also ignores case.
        matched.insert(sources[found].name.toLower());
        if (t.key)
            keySource = found;
        sourceIndex << found;
        kinds << t.kind;
        lengths << t.length;
        names << db::SqlDialect::quotedName(t.name, engine);
    }
    for (const SourceColumn& s : sources) {
        if (!matched.contains(s.name.toLower()))
            result.leftOut << s.name;
    }
    QStringList params;
    // One numbered parameter per matched column, so three columns give VALUES (?1,?2,?3).
    for (int i = 1; i <= names.size(); ++i)
        params << QStringLiteral("?%1").arg(i);
    // With no column in common, each old row still inserts a row made of the defaults.
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::SqlDialect::quotedName(targetTable, engine))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(db::SqlDialect::quotedName(targetTable, engine), names.join(QLatin1Char(',')),
                   params.join(QLatin1Char(',')));
    db::Statement insert(db, sql);
    // A negative count means the reader announces no count. Otherwise the count bounds the
    // reading, and the total is checked at the end.
    const qint64 expected = reader.expectedRows();
    // The engine's refusal of a row, named by the row's number and, where the engine does not
    // say it, the column.
    auto refused = [&](const db::DbError& e, const QVariantList& row, qint64 number) {
        // The engine names the column of a broken constraint; a key that is no whole number
        // it does not.
        QString msg = e.message();
        // For a type mismatch, the message names the key column and the row's key value; a key
        // "12a", for example, is reported as not a whole number.
        if (db::isTypeMismatch(e) && keySource >= 0)
            msg = QStringLiteral("column %1: the row number \"%2\" is not a whole number")
                      .arg(sources[keySource].name, row.value(keySource).toString());
        // The server keeps a text within its column's length (SQLite does not) and does not
        // say which column was too short.
        if (e.sqlState() == QLatin1String("22001")) {
            // The message names the first matched column whose text is longer than its VARCHAR
            // length. Its text is cut to 40 characters with "..." added.
            for (int p = 0; p < sourceIndex.size(); ++p) {
                const QString text = row.value(sourceIndex[p]).toString();
                if (lengths[p] >= 0 && text.size() > lengths[p]) {
                    msg = QStringLiteral("column %1: the text \"%2\" is longer than the %3 characters the new column takes")
                              .arg(sources[sourceIndex[p]].name, text.size() > 40 ? text.left(40) + QStringLiteral("...") : text)
                              .arg(lengths[p]);
                    break;
                }
            }
        }
        // Every refusal is prefixed with the old table's name and the row's 1-based number.
        return db::DbError(QStringLiteral("Table %1, row %2: %3").arg(sourceTable).arg(number).arg(msg));
    };
    // On a server the rows go in batches, one request each (Statement::queue); a refused row is
    // found in its batch. The batch stays small enough that the server's answers to it never
    // fill the connection's buffers while this side is still sending.
    constexpr int kBatch = 200;
    std::vector<QVariantList> batch;
    // Rows are numbered from 1. After each flush this holds the number that follows the last row
    // copied.
    qint64 batchStart = 1; // the number of the batch's first row
    auto flush = [&] {
        int failedAt = -1;
        try {
            // The index that flushQueued leaves in failedAt picks the refused row from the batch.
            // A value below 0 is taken as 0, and an index past the batch gives an empty row. For
            // example, batchStart 401 with index 3 names row 404.
            db.flushQueued(&failedAt);
        } catch (const db::DbError& e) {
            const size_t at = static_cast<size_t>(std::max(0, failedAt));
            throw refused(e, at < batch.size() ? batch[at] : QVariantList(), batchStart + static_cast<qint64>(at));
        }
        batch.clear();
        batchStart = result.rows + 1;
    };
    QVariantList row;
    for (;;) {
        try {
            // A reader failure is reported against the number of the row the reader was about to
            // give.
            if (!reader.next(row))
                break;
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("Table %1, row %2: %3").arg(sourceTable).arg(result.rows + 1).arg(e.message()));
        }
        // Reading more rows than the file announced means the file is damaged. The count is
        // checked before the extra row is used.
        if (expected >= 0 && result.rows >= expected)
            throw db::DbError(QStringLiteral("Table %1: the file lists %2 rows, but more can be read: the file is damaged.")
                                  .arg(sourceTable).arg(expected));
        const qint64 number = result.rows + 1;
        // Parameter p+1 takes the old column sourceIndex[p], so values are bound in the order of
        // the target columns.
        for (int p = 0; p < sourceIndex.size(); ++p) {
            const QVariant& v = row.value(sourceIndex[p]);
            // SQLite keeps a fraction in a whole-number column as it is; the server would round it.
            if (engine == db::Engine::PostgreSQL && kinds[p] == Target::Integer && v.userType() == QMetaType::Double
                && v.toDouble() != std::trunc(v.toDouble()))
                throw db::DbError(QStringLiteral("Table %1, row %2: column %3: %4 is not a whole number, and the column "
                                                 "keeps whole numbers only")
                                      .arg(sourceTable)
                                      .arg(number)
                                      .arg(sources[sourceIndex[p]].name, numberText(v.toDouble())));
            bindValue(insert, p + 1, v, kinds[p]);
        }
        try {
            // On SQLite, queue runs the insert at once, so a refusal shows up here. On a server, a
            // refusal shows up at the next flush.
            insert.queue();
        } catch (const db::DbError& e) {
            throw refused(e, row, number);
        }
        // The statement is made ready for the next row. Every parameter is bound again for each
        // row.
        insert.reset();
        insert.clearBindings();
        result.rows = number;
        // Rows are kept only while statements are waiting to be sent, as on a server, so that a
        // refused one can be named. On SQLite nothing waits, so the batch stays empty and only
        // batchStart advances.
        if (db.queuedCount() > 0) {
            batch.push_back(row);
            if (static_cast<int>(batch.size()) >= kBatch)
                flush();
        } else {
            batchStart = number + 1;
        }
    }
    // Sends the last rows still queued, which are fewer than kBatch.
    flush();
    // Fewer rows than the file announced also means the file is damaged; for example, 98 rows read
    // of 100 listed.
    if (expected >= 0 && result.rows != expected)
        throw db::DbError(QStringLiteral("Table %1: only %2 of the %3 rows the file lists can be read: the file is damaged.")
                              .arg(sourceTable).arg(result.rows).arg(expected));
    // Rows kept their numbers: the next one the program stores follows the largest.
    if (!keyColumn.isEmpty()) {
        // The engine's statement that makes new numbering follow the copied keys, or empty when
        // the engine needs none.
        const QString follow = db::SqlDialect::continueNumbering(targetTable, keyColumn, engine);
        if (!follow.isEmpty())
            db::Statement(db, follow).run();
    }
    return result;
}

// Creates targetTable from the reader's columns, with their types translated for the engine, and
// then copies the rows into it. The old table name is the one used in messages.
CopyResult copyTableAs(RowSource& source, const QString& table, db::Connection& db, const QString& targetTable)
{
    std::unique_ptr<TableReader> reader = source.openTable(table);
    if (!reader)
        throw db::DbError(QStringLiteral("\"%1\" has no table %2.").arg(source.fileName(), table));
    QStringList defs;
    for (const SourceColumn& c : reader->columns()) {
        // VARCHAR(255) is the type for text and for any type not listed below. Bool becomes
        // INTEGER, and DateTime becomes DATE.
        const char* type = "VARCHAR(255)";
        switch (c.type) {
        case SourceType::Integer:
        case SourceType::Bool: type = "INTEGER"; break;
        case SourceType::Double: type = "DOUBLE"; break;
        case SourceType::Text: type = "VARCHAR(255)"; break;
        case SourceType::Memo: type = "TEXT"; break;
        case SourceType::DateTime: type = "DATE"; break;
        case SourceType::Time: type = "TIME"; break;
        case SourceType::Bytes: type = "BLOB"; break;
        }
        defs << db::SqlDialect::quotedName(c.name, db.engine()) + QLatin1Char(' ')
                    + db::SqlDialect::columnType(QLatin1String(type), db.engine());
    }
    db.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                   .arg(db::SqlDialect::quotedName(targetTable, db.engine()), defs.join(QLatin1String(", "))));
    return copyRows(*reader, table, db, targetTable);
}

// Writes one line per table, with indented lines for column differences. Lines follow for language
// rows, accessories without a contract and an added company row, all joined by newlines.
QString ImportSummary::text() const
{
    QStringList lines;
    for (const Table& t : tables) {
        // A table missing from the old file gets a single line and no counts.
        if (!t.inOld) {
            lines << QStringLiteral("%1: not in the old file.").arg(t.name);
            continue;
        }
        lines << QStringLiteral("%1: %2 rows copied.").arg(t.name).arg(t.rows);
        if (!t.leftOut.isEmpty())
            lines << QStringLiteral("  columns left out (not in the new layout): %1").arg(t.leftOut.join(QLatin1String(", ")));
        if (!t.notInOld.isEmpty())
            lines << QStringLiteral("  columns the old file lacks (left empty): %1").arg(t.notInOld.join(QLatin1String(", ")));
    }
    if (languageRowsAdded > 0)
        lines << QStringLiteral("Language_Tbl: %1 keys the old file lacked were added from the shipped texts.")
                     .arg(languageRowsAdded);
    if (languageRowsShipped > 0)
        lines << QStringLiteral("Language_Tbl: %1 rows written from the shipped texts.").arg(languageRowsShipped);
    if (orphanAccessories > 0)
        lines << QStringLiteral("Kira_Aksesuar: %1 rows belong to a contract that is not in the file (copied all the same).")
                     .arg(orphanAccessories);
    if (companyRowAdded)
        lines << QStringLiteral("Firma_Bilgisi: the old file had no company row; an empty one was added.");
    return lines.join(QLatin1Char('\n'));
}

namespace {


QString journalOf(const QString& file) { return file + QStringLiteral("-journal"); }

// A dangling symbolic link counts as present too; QFileInfo::exists follows links and would miss
// it.
bool present(const QString& file) { return QFileInfo(file).isSymLink() || QFileInfo::exists(file); }

// The temporary and its journal, journal first: a journal alone is never one we left.
void discard(const QString& temp)
{
    QFile::remove(journalOf(temp));
    QFile::remove(temp);
}

// Removes what an interrupted import left; any other file of that name stays and is refused.
void clearLeftovers(const QString& temp)
{
    const QString journal = journalOf(temp);
    // A temporary that isUnfinishedDatabase recognises is removed. Any other file of that name, or
    // a journal with no temporary beside it, stops the import.
    if (present(temp)) {
        if (!isUnfinishedDatabase(temp))
            throw db::DbError(QStringLiteral("The file \"%1\" is in the way and was not left by this tool; it was left as it "
                                             "is. Move it away and try again.")
                                  .arg(temp));
        discard(temp);
        // Both names are checked again, because QFile::remove does not throw when it fails.
        if (present(temp) || present(journal))
            throw db::DbError(QStringLiteral("\"%1\", left by an interrupted import, cannot be removed.").arg(temp));
    } else if (present(journal)) {
        throw db::DbError(QStringLiteral("The file \"%1\" is in the way and was not left by this tool; it was left as it "
                                         "is. Move it away and try again.")
                              .arg(journal));
    }
}

// Creates the temporary, readable by its owner only and never over another file: an empty
// database carrying the unfinished mark, written whole before it gets its name, so a kill leaves
// either no file or a marked one.
void createTemporary(const QString& temp, const QString& path)
{
    QByteArray image;
    {
        // The image is an in-memory database whose only change is its application_id, set to the
        // unfinished mark, so the file carries the mark from its first write.
        db::DatabaseFile memory(QStringLiteral(":memory:"), db::DatabaseFile::Mode::ReadWrite,
                                QStringLiteral("Cannot create \"%1\"").arg(path));
        memory.exec(QStringLiteral("PRAGMA application_id=%1").arg(static_cast<qint32>(kUnfinishedDatabaseMark)));
        try {
            image = memory.serialize();
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("Cannot create \"%1\": %2").arg(path, e.message()));
        }
    }
    const QByteArray name = QFile::encodeName(temp);
    auto fail = [&](int err) {
        return db::DbError(QStringLiteral("Cannot create \"%1\": %2").arg(temp, QString::fromLocal8Bit(std::strerror(err))));
    };
    // A write that stores fewer bytes than the image holds counts as a failure.
    auto writeAll = [&](int fd) { return ::write(fd, image.constData(), static_cast<size_t>(image.size())) == image.size(); };
    // A file without a name in the target's folder, written, then named (never over another
    // file): killed before that, nothing is left. Without O_TMPFILE in the folder's file system
    // the file is made under its name, and a kill in between leaves it empty (refused later).
    const QByteArray folder = QFile::encodeName(QFileInfo(temp).absolutePath());
    // O_TMPFILE takes the folder and makes a nameless file in it. Where the file system lacks it,
    // the open fails and the code below is used.
    const int unnamed = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        const bool written = writeAll(unnamed);
        int err = errno;
        bool named = false;
        if (written) {
            // linkat through /proc/self/fd gives the nameless file its name. It fails rather than
            // replace an existing file.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
            named = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
            err = errno;
        }
        ::close(unnamed);
        if (!named)
            throw fail(err);
        return;
    }
    // O_EXCL refuses an existing file, and mode 0600 leaves the file to its owner.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw fail(errno);
    const bool written = writeAll(fd);
    const int err = errno;
    // A failed write or close removes the partly written file before the error is thrown.
    if (::close(fd) != 0 || !written) {
        QFile::remove(temp);
        throw fail(err);
    }
}

void requireContracts(RowSource& source)
{
    // Letter case is ignored, so a table named SOZLESME also passes.
    bool hasContracts = false;
    for (const QString& t : source.tables())
        hasContracts = hasContracts || t.compare(QLatin1String("Sozlesme"), Qt::CaseInsensitive) == 0;
    if (!hasContracts)
        throw db::DbError(QStringLiteral("\"%1\" has no table Sozlesme: it is not a contract database of the program.")
                              .arg(source.fileName()));
}

// Where an import writes: a new file, under a temporary name until it is complete, or an empty
// database on a server, written in one transaction.
class ImportTarget {
public:
    // For a server, it connects once so that connect can refuse a database that already holds the
    // layout before anything is read. For a file, it refuses an existing file, clears leftovers of
    // an interrupted import and creates the marked temporary.
    explicit ImportTarget(const QString& location)
        : m_location(location), m_server(db::SqlDialect::engineOf(location) == db::Engine::PostgreSQL)
    {
        if (m_server) {
            // Refused before anything is read; the writing checks again in its transaction.
            db::Connection connection(QStringLiteral("motavek-newdb"));
            connect(connection);
            return;
        }
        if (QFileInfo::exists(location))
            throw db::DbError(QStringLiteral("The file \"%1\" already exists; it was left as it is.").arg(location));
        m_temp = location + QStringLiteral(".new");
        clearLeftovers(m_temp);
        createTemporary(m_temp, location);
        // From here on, the destructor discards the temporary unless finished() has run.
        m_pending = true;
    }
    ~ImportTarget()
    {
        if (m_pending)
            discard(m_temp);
    }
    ImportTarget(const ImportTarget&) = delete;
    ImportTarget& operator=(const ImportTarget&) = delete;

    QString location() const { return m_location; }

    // Opens the connection the rows go through.
    void connect(db::Connection& connection) const
    {
        // A file import writes into the temporary, never into the final path.
        connection.setDatabasePath(m_server ? m_location : m_temp);
        try {
            connection.open();
        } catch (const db::DbError& e) {
            // File errors are reworded to name the final path the user chose, not the temporary.
            throw db::DbError(m_server ? e.message()
                                       : QStringLiteral("Cannot create \"%1\": %2").arg(m_location, e.message()));
        }
        if (m_server)
            refuseLayoutTables(connection);
    }

    // The rows are in (and committed): the file takes its name.
    void finished();

private:
    QString m_location;
    QString m_temp;
    bool m_server;
    bool m_pending = false;
};

// Writes the layout and the old rows through `target`'s connection, all in one transaction.
ImportSummary writeDatabase(const ImportTarget& target, RowSource& source, const NewDatabaseOptions& options,
                            ReadWatch* watch)
{
    const QList<LanguageRow> shipped = languageRows();
    ImportSummary summary;
    db::Connection connection(QStringLiteral("motavek-newdb"));
    target.connect(connection);
    // The engine's bulk-loading settings run before the transaction begins.
    for (const QString& s : db::SqlDialect::bulkLoadSetup(connection.engine()))
        connection.execute(s);
    // Everything from the layout to the company row is one transaction, so a throw before commit
    // rolls all of it back.
    db::Transaction transaction(connection);
    writeLayout(connection);

    // The returned reference points into summary.tables. The caller reads it at once, before
    // another table is appended.
    auto copyTable = [&](const QString& name) -> const ImportSummary::Table& {
        ImportSummary::Table t;
        t.name = name;
        if (std::unique_ptr<TableReader> reader = source.openTable(t.name)) {
            const CopyResult r = copyRows(*reader, t.name, connection, t.name);
            t.inOld = true;
            t.rows = r.rows;
            t.leftOut = r.leftOut;
            t.notInOld = r.notInOld;
        }
        summary.tables << t;
        return summary.tables.last();
    };
    for (const char* name : kImported)
        copyTable(QLatin1String(name));
    // Translations: the old file's rows, then the keys it lacks from the shipped texts.
    const bool languageInOld = copyTable(QStringLiteral("Language_Tbl")).inOld;
    // Tells the parent's watcher that reading is over, so slow writing from here on is not taken
    // for a stall.
    if (watch)
        watch->readingDone = true;
    if (options.translations) {
        // The keys already present are collected lower-cased and handed to writeLanguageRows. The
        // count it returns goes to languageRowsAdded when the old file had the table, and to
        // languageRowsShipped otherwise.
        QSet<QString> have;
        {
            db::Statement s(connection, QStringLiteral("SELECT Degisken FROM Language_Tbl WHERE Degisken IS NOT NULL"));
            while (s.step())
                have.insert(s.text(0).toLower());
        }
        const qint64 added = writeLanguageRows(connection, shipped, options.english, have);
        (languageInOld ? summary.languageRowsAdded : summary.languageRowsShipped) = added;
    }

    {
        // Counts accessory rows whose Islem_no matches no Kimlik in Sozlesme. These rows were
        // copied all the same and are only reported.
        db::Statement s(connection, QStringLiteral("SELECT count(*) FROM Kira_Aksesuar a WHERE NOT EXISTS "
                                                   "(SELECT 1 FROM Sozlesme s WHERE s.Kimlik = a.Islem_no)"));
        if (s.step())
            summary.orphanAccessories = s.integer(0);
    }
    if (options.companyRow) {
        db::Statement s(connection, QStringLiteral("SELECT count(*) FROM Firma_Bilgisi"));
        // Only an empty Firma_Bilgisi gets a row of defaults.
        if (s.step() && s.integer(0) == 0) {
            connection.execute(QStringLiteral("INSERT INTO Firma_Bilgisi DEFAULT VALUES"));
            summary.companyRowAdded = true;
        }
    }
    transaction.commit();
    shareFoldingLike(connection);
    connection.close();
    return summary;
}

// rename() refuses an existing target, so a file made meanwhile is not overwritten either. The
// mark goes only once the file has its name: until then a kill leaves a temporary we recognise.
void finish(const QString& temp, const QString& path)
{
    // If the rename fails, the temporary is discarded, so nothing unfinished stays under either
    // name.
    if (!QFile::rename(temp, path)) {
        discard(temp);
        throw db::DbError(QStringLiteral("Cannot create \"%1\" (the file exists or the folder cannot be written).").arg(path));
    }
    db::DatabaseFile file(path, db::DatabaseFile::Mode::ReadWrite,
                          QStringLiteral("\"%1\" was written but cannot be opened").arg(path));
    // Setting application_id to 0 removes the unfinished mark. A kill before this line leaves the
    // file at its final name still marked.
    file.exec(QStringLiteral("PRAGMA application_id=0"));
}

void ImportTarget::finished()
{
    // Repeated calls and server targets do nothing. m_pending is cleared first, so the destructor
    // never discards the temporary once finish has taken it over.
    if (!m_pending)
        return;
    m_pending = false;
    finish(m_temp, m_location);
}

// Writes, in this order, the table count, each table's fields and then the four totals; decode
// reads them back in the same order.
QByteArray encode(const ImportSummary& s)
{
    QByteArray out;
    QDataStream d(&out, QIODevice::WriteOnly);
    d << qint32(s.tables.size());
    for (const ImportSummary::Table& t : s.tables)
        d << t.name << t.inOld << t.rows << t.leftOut << t.notInOld;
    d << s.languageRowsAdded << s.languageRowsShipped << s.orphanAccessories << s.companyRowAdded;
    return out;
}

bool decode(const QByteArray& in, ImportSummary* s)
{
    QDataStream d(in);
    qint32 n = 0;
    d >> n;
    // The loop stops early once the stream fails, for example on a message that was cut short, and
    // the result is then false.
    for (qint32 i = 0; i < n && d.status() == QDataStream::Ok; ++i) {
        ImportSummary::Table t;
        d >> t.name >> t.inOld >> t.rows >> t.leftOut >> t.notInOld;
        s->tables << t;
    }
    d >> s->languageRowsAdded >> s->languageRowsShipped >> s->orphanAccessories >> s->companyRowAdded;
    return d.status() == QDataStream::Ok;
}

// Retries after EINTR and goes on after partial writes. Any other failure, or a write of zero
// bytes, ends it without a report.
void writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// The reading child: libmdb under a memory cap, its complaints caught in a file of their own, the
// outcome back through `fd`: 'S' and the summary, 'E' and a message, or 'M' (out of memory).
[[noreturn]] void runChild(int fd, pid_t parent, const ImportTarget& target, const QString& accessPath,
                           const NewDatabaseOptions& options, [[maybe_unused]] const ReadLimits& limits, ReadWatch* watch)
{
    // Dies with the tool rather than writing on unwatched.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the death signal was requested; in that case the child
    // leaves at once.
    if (getppid() != parent)
        _exit(1);
    QByteArray out;
    try {
#ifndef MOTAVEK_SANITIZED
        // (AddressSanitizer reserves terabytes of address space, so there the cap is left off.)
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            unsigned long long pages = 0;
            if (std::fscanf(statm, "%llu", &pages) == 1) {
                // The cap is the current address-space size plus memoryMiB. For example, 200 MiB
                // already mapped and a limit of 512 give a cap of 712 MiB. Allocations past the
                // cap fail, and the failure is caught below as bad_alloc.
                const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE))
                    + static_cast<rlim_t>(limits.memoryMiB) * 1024 * 1024;
                const rlimit r{cap, cap};
                setrlimit(RLIMIT_AS, &r);
            }
            std::fclose(statm);
        }
#endif
        // Standard error is sent to an anonymous temporary file, and complaintsFd records that
        // descriptor 2 now holds what is written there.
        if (FILE* complaints = std::tmpfile()) {
            if (dup2(fileno(complaints), STDERR_FILENO) >= 0)
                watch->complaintsFd = STDERR_FILENO;
        }
        std::unique_ptr<RowSource> source = openAccessFile(accessPath, watch);
        requireContracts(*source);
        // 'S' followed by the encoded summary. Only this outcome lets the parent give the file its
        // name.
        out = 'S' + encode(writeDatabase(target, *source, options, watch));
    } catch (const db::DbError& e) {
        out = 'E' + e.message().toUtf8();
    } catch (const std::bad_alloc&) {
        out = QByteArrayLiteral("M");
    } catch (...) {
        out = QByteArrayLiteral("Eunexpected error");
    }
    writeAll(fd, out);
    // _exit skips destructors and exit handlers, so the parent's ImportTarget, still on the
    // child's copied stack, does not discard the temporary here.
    _exit(0);
}

} // namespace

ImportSummary importDatabase(const QString& path, RowSource& source, const NewDatabaseOptions& options)
{
    // An existing file is refused before anything is read. ImportTarget checks for it again.
    if (db::SqlDialect::engineOf(path) == db::Engine::SQLite && QFileInfo::exists(path))
        throw db::DbError(QStringLiteral("The file \"%1\" already exists; it was left as it is.").arg(path));
    requireContracts(source);
    ImportTarget target(path);
    ImportSummary summary = writeDatabase(target, source, options, nullptr);
    target.finished();
    return summary;
}

ImportSummary importAccessFile(const QString& path, const QString& accessPath, const NewDatabaseOptions& options,
                               const ReadLimits& limits)
{
    if (db::SqlDialect::engineOf(path) == db::Engine::SQLite && QFileInfo::exists(path))
        throw db::DbError(QStringLiteral("The file \"%1\" already exists; it was left as it is.").arg(path));
    if (!QFileInfo(accessPath).isFile())
        throw db::DbError(QStringLiteral("The Access file \"%1\" does not exist.").arg(accessPath));
    ImportTarget target(path);

    // A shared anonymous mapping, so parent and child see the same ReadWatch after the fork. It
    // carries the child's progress and its current table to the parent.
    void* shared = mmap(nullptr, sizeof(ReadWatch), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int fds[2] = {-1, -1};
    if (shared == MAP_FAILED || pipe2(fds, O_CLOEXEC) != 0) {
        if (shared != MAP_FAILED)
            munmap(shared, sizeof(ReadWatch));
        throw db::DbError(QStringLiteral("Cannot start reading \"%1\": %2").arg(accessPath, QString::fromLocal8Bit(std::strerror(errno))));
    }
    auto* watch = new (shared) ReadWatch;
    // Flushed before the fork so that buffered stdio output is not written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // The child closes the read end and never returns from runChild.
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], parent, target, accessPath, options, limits, watch);
    }
    ::close(fds[1]);
    // With the parent's write end closed, a read of 0 means the child has exited or closed its
    // end. A failed fork closes the rest and throws.
    if (pid < 0) {
        ::close(fds[0]);
        munmap(shared, sizeof(ReadWatch));
        throw db::DbError(QStringLiteral("Cannot start reading \"%1\": %2").arg(accessPath, QString::fromLocal8Bit(std::strerror(errno))));
    }

    // Watch the child: its outcome arrives through the pipe, which closes when it ends.
    QByteArray got;
    bool stalled = false;
    quint64 lastSteps = 0;
    QElapsedTimer still;
    still.start();
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // poll returns every 100 ms even without data, so the stall check below runs while the
        // child is silent.
        const int r = poll(&p, 1, 100);
        if (r > 0) {
            char buf[65536];
            // A read interrupted by a signal is tried again. End of file or any other read error
            // ends the loop.
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        // The parent compares watch->steps with the last value it saw. If the steps stay the same
        // for more than stallSeconds while reading is not yet done, the parent kills the child and
        // reports a stall.
        const quint64 steps = watch->steps.load();
        if (steps != lastSteps) {
            lastSteps = steps;
            still.restart();
        } else if (!watch->readingDone && still.elapsed() > qint64(limits.stallSeconds) * 1000) {
            kill(pid, SIGKILL);
            stalled = true;
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    // Reaps the child, retrying whenever a signal interrupts waitpid.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The table name is copied out before the mapping goes. An empty name means the child ended
    // before it named a table.
    const QString table = QString::fromUtf8(watch->table);
    watch->~ReadWatch();
    munmap(shared, sizeof(ReadWatch));

    const QString where = table.isEmpty() ? QStringLiteral("while reading its table list")
                                          : QStringLiteral("while reading the table %1").arg(table);
    ImportSummary summary;
    // Success needs every one of these: no stall, a normal exit with status 0, an 'S' reply and a
    // summary that decodes. Only then is the temporary given its name.
    if (!stalled && WIFEXITED(status) && WEXITSTATUS(status) == 0 && got.startsWith('S') && decode(got.mid(1), &summary)) {
        target.finished();
        return summary;
    }
    if (stalled)
        throw db::DbError(QStringLiteral("Reading the Access file \"%1\" stopped moving for %2 seconds %3: the file is damaged.")
                              .arg(accessPath).arg(limits.stallSeconds).arg(where));
    // Otherwise the first byte of the reply chooses the message. A child killed by a signal is
    // reported with the signal's name from strsignal.
    if (got.startsWith('E'))
        throw db::DbError(QString::fromUtf8(got.mid(1)));
    if (got.startsWith('M'))
        throw db::DbError(QStringLiteral("Reading the Access file \"%1\" took more than %2 MB of memory %3: the file is damaged.")
                              .arg(accessPath).arg(limits.memoryMiB).arg(where));
    if (WIFSIGNALED(status))
        throw db::DbError(QStringLiteral("Reading the Access file \"%1\" broke off %2 (%3): the file is damaged.")
                              .arg(accessPath, where, QString::fromLocal8Bit(strsignal(WTERMSIG(status)))));
    throw db::DbError(QStringLiteral("Reading the Access file \"%1\" broke off %2: the file is damaged.").arg(accessPath, where));
}

OldFileKind oldFileKind(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw db::DbError(QStringLiteral("The file \"%1\" does not exist.").arg(path));
    if (!info.isFile())
        throw db::DbError(QStringLiteral("\"%1\" is not a file.").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("\"%1\" cannot be read: %2").arg(path, f.errorString()));
    // 20 bytes cover both checks below: the 16-byte SQLite header, and the 4-byte page number plus
    // the 15-byte engine name of Jet and ACE.
    const QByteArray head = f.read(20);
    if (head.isEmpty())
        throw db::DbError(QStringLiteral("\"%1\" is empty: it is neither an Access nor a SQLite database.").arg(path));
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return OldFileKind::Sqlite;
    // Jet 3 and 4 (.mdb) and ACE (.accdb): a page number 0, then the engine's name.
    const QByteArray engine = head.mid(4, 15);
    if (head.startsWith(QByteArray("\0\1\0\0", 4)) && (engine == "Standard Jet DB" || engine == "Standard ACE DB"))
        return OldFileKind::Access;
    throw db::DbError(QStringLiteral("\"%1\" is neither an Access nor a SQLite database (its first bytes are neither's).")
                          .arg(path));
}

ImportSummary importOldFile(const QString& target, const QString& oldPath, const NewDatabaseOptions& options)
{
    // Access files go through the forked reader. Any other file that oldFileKind accepts is
    // SQLite; files it does not recognise have already thrown.
    if (oldFileKind(oldPath) == OldFileKind::Access)
        return importAccessFile(target, oldPath, options);
    std::unique_ptr<RowSource> source = openSqliteFile(oldPath);
    return importDatabase(target, *source, options);
}

} // namespace data
