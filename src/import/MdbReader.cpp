// Reading Access files through libmdb's C API.
#include "MdbReader.h"

#include "AccessImport.h"
#include "db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// mdbtools.h wraps its glib include in extern "C", which C++ templates in glib refuse; taking
// glib first makes that include a no-op.
#include <glib.h>
#include <mdbtools.h>

namespace data {

QDateTime accessDateTime(double days)
{
    // Beyond any calendar (a damaged value): no date, and no overflow converting it.
    if (!std::isfinite(days) || days == 0.0 || std::fabs(days) > 1.0e9)
        return QDateTime();
    double whole = std::trunc(days);
    double fraction = std::fabs(days - whole);
    qint64 seconds = std::llround(fraction * 86400.0);
    qint64 dayNumber = static_cast<qint64>(whole);
    if (seconds >= 86400) { // rounding reached midnight: the next day
        seconds -= 86400;
        dayNumber += 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(dayNumber);
    if (!date.isValid())
        return QDateTime();
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(seconds)), Qt::UTC);
}

namespace {

// Memo texts are bound into buffers of this size; longer ones are refused, not cut.
constexpr size_t kMemoBuffer = 8 * 1024 * 1024;
constexpr size_t kValueBuffer = 8192;

QString fromUtf8(const char* s) { return QString::fromUtf8(s ? s : ""); }

// libmdb's words for a page it could not read or a value it had to cut: it then ends the table
// early or leaves the value short, and says so only on stderr.
bool isDamage(const QByteArray& line)
{
    static const char* const kWords[] = {"beyond EOF", "Unable to seek to page", "reading page", "Unable to read page",
                                         "not a valid table definition page", "Unable to find page row",
                                         "incorrect memo length", "Unhandled memo", "Unhandled ole"};
    for (const char* w : kWords) {
        if (line.contains(w))
            return true;
    }
    return false;
}

// Refuses when libmdb complained of damage since the last look.
void checkComplaints(ReadWatch* watch)
{
    if (!watch || watch->complaintsFd < 0)
        return;
    struct stat st;
    if (fstat(watch->complaintsFd, &st) != 0 || st.st_size <= watch->complaintsSeen)
        return;
    QByteArray text(static_cast<qsizetype>(std::min<qint64>(st.st_size - watch->complaintsSeen, 65536)), '\0');
    const ssize_t n = pread(watch->complaintsFd, text.data(), static_cast<size_t>(text.size()), watch->complaintsSeen);
    watch->complaintsSeen = st.st_size;
    if (n <= 0)
        return;
    text.truncate(n);
    for (const QByteArray& line : text.split('\n')) {
        if (isDamage(line))
            throw db::DbError(QStringLiteral("the file is damaged (libmdb: %1).").arg(QString::fromLocal8Bit(line.trimmed())));
    }
}

void moved(ReadWatch* watch)
{
    if (watch)
        watch->steps.fetch_add(1, std::memory_order_relaxed);
}

SourceType sourceType(const MdbColumn* col)
{
    switch (col->col_type) {
    case MDB_BOOL:
        return SourceType::Bool;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return SourceType::Integer;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return SourceType::Double;
    case MDB_DATETIME: {
        // A column formatted as a time of day holds times (on the zero date).
        const char* fmt = mdb_col_get_prop(col, "Format");
        const QString f = fromUtf8(fmt);
        if (f.contains(QLatin1String("Time"), Qt::CaseInsensitive) && !f.contains(QLatin1String("Date"), Qt::CaseInsensitive))
            return SourceType::Time;
        return SourceType::DateTime;
    }
    case MDB_BINARY:
    case MDB_OLE:
        return SourceType::Bytes;
    case MDB_MEMO:
        return SourceType::Memo;
    default:
        return SourceType::Text; // TEXT, REPID (as its text form)
    }
}

class MdbTable : public TableReader {
public:
    MdbTable(MdbHandle* mdb, MdbTableDef* table, QString name, ReadWatch* watch)
        : m_mdb(mdb), m_table(table), m_name(std::move(name)), m_watch(watch)
    {
        m_lens.resize(m_table->num_cols);
        m_buffers.resize(m_table->num_cols);
        for (unsigned i = 0; i < m_table->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            m_cols.append({fromUtf8(col->name), sourceType(col)});
            m_buffers[i].assign(col->col_type == MDB_MEMO ? kMemoBuffer : kValueBuffer, 0);
            if (mdb_bind_column(m_table, static_cast<int>(i) + 1, m_buffers[i].data(), &m_lens[i]) == -1)
                throw db::DbError(QStringLiteral("column %1 cannot be read.").arg(m_cols.last().name));
        }
        mdb_rewind_table(m_table);
    }
    ~MdbTable() override { mdb_free_tabledef(m_table); }

    QList<SourceColumn> columns() const override { return m_cols; }
    qint64 expectedRows() const override { return m_table->num_rows; }

    bool next(QVariantList& row) override
    {
        // Long texts need a large bind size; libmdb also allocates that much for every property
        // it reads, so it is large only while rows are fetched (the handle is shared by tables).
        mdb_set_bind_size(m_mdb, kMemoBuffer);
        const bool got = mdb_fetch_row(m_table);
        moved(m_watch);
        // A page beyond the end of the file ends the table early: that is damage, not the end.
        checkComplaints(m_watch);
        if (!got)
            return false;
        row.clear();
        row.reserve(m_cols.size());
        std::vector<int> ole;
        for (unsigned i = 0; i < m_table->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            row.append(value(col, static_cast<int>(i), ole));
        }
        // Pictures last: reading them walks other pages of the file.
        for (int i : ole) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            size_t size = 0;
            void* data = mdb_ole_read_full(m_mdb, col, &size);
            if (data) {
                try {
                    checkComplaints(m_watch);
                } catch (...) {
                    std::free(data);
                    throw;
                }
            }
            if (!data)
                throw db::DbError(QStringLiteral("column %1: the picture or object cannot be read.").arg(m_cols[i].name));
            row[i] = QByteArray(static_cast<const char*>(data), static_cast<int>(size));
            std::free(data);
        }
        return true;
    }

private:
    QVariant value(MdbColumn* col, int i, std::vector<int>& ole)
    {
        const unsigned char* buf = m_mdb->pg_buf;
        const int start = col->cur_value_start;
        const int len = col->cur_value_len;
        const char* bound = m_buffers[i].data();
        if (col->col_type == MDB_BOOL) // a yes/no column lives in the null mask: never null
            return QVariant(std::strcmp(bound, "1") == 0);
        if (len == 0) // libmdb tells an empty text from no value in no way: both are empty
            return QVariant();
        auto need = [&](int n) {
            if (len < n || start < 0 || start + n > static_cast<int>(sizeof(m_mdb->pg_buf)))
                throw db::DbError(QStringLiteral("column %1: the value is damaged.").arg(m_cols[i].name));
        };
        switch (col->col_type) {
        case MDB_BYTE:
            need(1);
            return QVariant(static_cast<qint64>(buf[start]));
        case MDB_INT:
            need(2);
            return QVariant(static_cast<qint64>(static_cast<qint16>(mdb_get_int16(m_mdb->pg_buf, start))));
        case MDB_LONGINT:
            need(4);
            return QVariant(static_cast<qint64>(static_cast<qint32>(mdb_get_int32(m_mdb->pg_buf, start))));
        case MDB_FLOAT:
            need(4);
            return QVariant(static_cast<double>(mdb_get_single(m_mdb->pg_buf, start)));
        case MDB_DOUBLE:
            need(8);
            return QVariant(mdb_get_double(m_mdb->pg_buf, start));
        case MDB_MONEY: { // a 64-bit count of ten-thousandths
            need(8);
            qint64 v = 0;
            for (int b = 7; b >= 0; --b)
                v = (v << 8) | buf[start + b];
            return QVariant(static_cast<double>(v) / 10000.0);
        }
        case MDB_DATETIME: {
            need(8);
            const QDateTime dt = accessDateTime(mdb_get_double(m_mdb->pg_buf, start));
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        case MDB_NUMERIC: {
            bool ok = false;
            const double d = QString::fromLatin1(bound).toDouble(&ok);
            return ok ? QVariant(d) : QVariant(QString::fromLatin1(bound));
        }
        case MDB_BINARY:
            need(len);
            return QVariant(QByteArray(reinterpret_cast<const char*>(buf + start), len));
        case MDB_OLE:
            ole.push_back(i);
            return QVariant();
        case MDB_MEMO: {
            need(4);
            // Stored bytes; as UTF-8 a text takes at most three times as many.
            const quint32 stored = static_cast<quint32>(mdb_get_int32(m_mdb->pg_buf, start)) & 0x3fffffffu;
            if (static_cast<size_t>(stored) * 3 + 1 > kMemoBuffer)
                throw db::DbError(QStringLiteral("column %1: the text is too long (%2 bytes) to import.")
                                      .arg(m_cols[i].name).arg(stored));
            return QVariant(QString::fromUtf8(bound, m_lens[i]));
        }
        case MDB_COMPLEX:
            throw db::DbError(QStringLiteral("column %1: a multi-valued column cannot be imported.").arg(m_cols[i].name));
        default: // TEXT, REPID: as libmdb converted them to UTF-8
            return QVariant(QString::fromUtf8(bound, m_lens[i]));
        }
    }

    MdbHandle* m_mdb;
    MdbTableDef* m_table;
    QString m_name;
    ReadWatch* m_watch;
    QList<SourceColumn> m_cols;
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lens;
};

class MdbFile : public RowSource {
public:
    MdbFile(const QString& path, ReadWatch* watch) : m_path(path), m_watch(watch)
    {
        if (!QFileInfo(path).isFile())
            throw db::DbError(QStringLiteral("The Access file \"%1\" does not exist.").arg(path));
        // The text must arrive as UTF-8 whatever the environment asks for.
        qputenv("MDB_ICONV", "UTF-8");
        const QByteArray name = QFile::encodeName(path);
        m_mdb = mdb_open(name.constData(), MDB_NOFLAGS);
        if (!m_mdb)
            throw db::DbError(QStringLiteral("\"%1\" cannot be opened as an Access file (not an Access database, "
                                             "damaged, or not readable).")
                                  .arg(path));
        // An old (Jet 3) file that names no code page: the office's Windows was Turkish, whose
        // code page is also right for Western European letters.
        if (m_mdb->f->jet_version == MDB_VER_JET3 && m_mdb->f->code_page == 0 && !qEnvironmentVariableIsSet("MDB_JET3_CHARSET")) {
            qputenv("MDB_JET3_CHARSET", "CP1254");
            mdb_iconv_close(m_mdb);
            mdb_iconv_init(m_mdb);
        }
        m_size = QFileInfo(path).size();
        if (!mdb_read_catalog(m_mdb, MDB_TABLE)) {
            mdb_close(m_mdb);
            throw db::DbError(QStringLiteral("The table list of the Access file \"%1\" cannot be read.").arg(path));
        }
        try {
            checkComplaints(m_watch);
        } catch (const db::DbError& e) {
            mdb_close(m_mdb);
            throw db::DbError(QStringLiteral("The table list of the Access file \"%1\": %2").arg(path, e.message()));
        }
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_TABLE && mdb_is_user_table(e))
                m_tables << QString::fromUtf8(e->object_name);
        }
    }
    ~MdbFile() override { mdb_close(m_mdb); }

    QString fileName() const override { return m_path; }
    QStringList tables() const override { return m_tables; }

    std::unique_ptr<TableReader> openTable(const QString& name) override
    {
        for (const QString& t : m_tables) {
            if (t.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            QByteArray n = t.toUtf8();
            if (m_watch) {
                std::strncpy(m_watch->table, n.constData(), sizeof(m_watch->table) - 1);
                moved(m_watch);
            }
            mdb_set_bind_size(m_mdb, MDB_BIND_SIZE);
            MdbTableDef* table = mdb_read_table_by_name(m_mdb, n.data(), MDB_TABLE);
            if (!table)
                throw db::DbError(QStringLiteral("The table %1 of the Access file cannot be read.").arg(t));
            if (!mdb_read_columns(table)) {
                mdb_free_tabledef(table);
                throw db::DbError(QStringLiteral("The columns of the table %1 of the Access file cannot be read.").arg(t));
            }
            try {
                checkComplaints(m_watch);
                // Every row takes at least its two-byte place in a page's row list: a larger count
                // is damage, and would let a page chain that runs in a circle read on and on.
                if (static_cast<qint64>(table->num_rows) > m_size / 2)
                    throw db::DbError(QStringLiteral("the file says it has %1 rows, more than a file of its size can hold: "
                                                     "the file is damaged.")
                                          .arg(table->num_rows));
                return std::make_unique<MdbTable>(m_mdb, table, t, m_watch);
            } catch (const db::DbError& e) {
                mdb_free_tabledef(table);
                throw db::DbError(QStringLiteral("The table %1 of the Access file: %2").arg(t, e.message()));
            } catch (...) {
                mdb_free_tabledef(table);
                throw;
            }
        }
        return nullptr;
    }

private:
    QString m_path;
    ReadWatch* m_watch;
    MdbHandle* m_mdb = nullptr;
    qint64 m_size = 0;
    QStringList m_tables;
};

} // namespace

std::unique_ptr<RowSource> openAccessFile(const QString& path, ReadWatch* watch)
{
    return std::make_unique<MdbFile>(path, watch);
}

} // namespace data
