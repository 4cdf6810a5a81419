/*
 * Wraps one SQL statement over either an SQLite handle or a PostgreSQL connection, with one
 * interface for binding, stepping and reading columns. On SQLite it prepares the text with
 * sqlite3_prepare_v2 and leaves the rest to the library. On the server it rewrites the parameters
 * to "$n" with SqlDialect::toPositional, keeps the bound values as bytes in Statement::Server, and
 * sends everything at the first step, after which steps walk the rows of that one result. Bindings
 * come before step or queue; reset drops a server result so the next step sends again. Failures of
 * both engines become DbError through engineError and serverError, marked Busy for lock and
 * timeout codes.
 */
#include "Statement.h"

#include "Connection.h"
#include "LibPq.h"
#include "SqlDialect.h"

#include <QRegularExpression>
#include <sqlite3.h>
#include <cstdlib>
#include <vector>

namespace db {

namespace {

// Enough of a statement to recognise it in a log; a generated insert can run to pages.
constexpr int kSqlShown = 300;

// Trims the text and cuts it to 300 characters plus "…", so a 500-character insert shows only its
// first 300.
QString sqlStart(const QString& sql)
{
    const QString s = sql.trimmed();
    return s.size() <= kSqlShown ? s : s.left(kSqlShown) + QStringLiteral("…");
}

// An empty context leaves the engine's message as it is; otherwise the message reads "context:
// message".
DbError makeError(const QString& context, const QString& sql, const QString& engineMessage, int code)
{
    const QString message = context.isEmpty() ? engineMessage : QStringLiteral("%1: %2").arg(context, engineMessage);
    // Another program held the file past the busy timeout: the window says so in the office's words.
    const int primary = code & 0xff;
    DbError e = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? DbError(DbError::Reason::Busy, message)
                                                                  : DbError(message);
    e.setEngineDetail(sqlStart(sql), engineMessage, code);
    return e;
}

} // namespace

// A null handle is reported as out of memory; otherwise the connection's latest message and
// extended code are read, so this must be called right after the failing call, before another call
// replaces them.
DbError engineError(sqlite3* db, const QString& context, const QString& sql)
{
    if (!db)
        return makeError(context, sql, QStringLiteral("out of memory"), SQLITE_NOMEM);
    return makeError(context, sql, QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

// A non-empty SQLSTATE decides on its own; without one, the SQLite primary code decides.
bool isTypeMismatch(const DbError& error)
{
    if (!error.sqlState().isEmpty()) // invalid text representation, datatype mismatch
        return error.sqlState() == QLatin1String("22P02") || error.sqlState() == QLatin1String("42804");
    return (error.engineCode() & 0xff) == SQLITE_MISMATCH;
}

// The message comes from the first non-empty source: the result's primary diagnostic, the result's
// whole message, the connection's message, then a fixed text.
DbError serverError(const pg_conn* connection, const pg_result* result, const QString& context, const QString& sql)
{
    QString message;
    QString state;
    if (result) {
        message = QString::fromUtf8(pq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        state = QString::fromLatin1(pq().PQresultErrorField(result, PG_DIAG_SQLSTATE));
        if (message.isEmpty())
            message = QString::fromUtf8(pq().PQresultErrorMessage(result)).trimmed();
    }
    if (message.isEmpty())
        message = connection ? QString::fromUtf8(pq().PQerrorMessage(connection)).trimmed()
                             : QStringLiteral("the database is not open");
    if (message.isEmpty())
        message = QStringLiteral("the server gave no answer");
    // The server's code packed as the server packs it (six bits a character): never 0.
    int code = 0;
    // Each of the first five SQLSTATE characters minus '0', kept to six bits, fills six bits of
    // its own: "40001" gives 4 | (1 << 24) = 16777220. An empty state gives 0, hence the -1 below.
    for (int i = 0; i < std::min(5, static_cast<int>(state.size())); ++i)
        code |= ((state.at(i).unicode() - '0') & 0x3F) << (6 * i);
    if (code == 0)
        code = -1; // the connection failed before the server said anything
    const QString shown = context.isEmpty() ? message : QStringLiteral("%1: %2").arg(context, message);
    // Another desk held the row past the lock timeout, the statement ran past its time, or the
    // server chose this transaction to give way: the window says so in the office's words.
    static const QStringList busy {QStringLiteral("55P03"), QStringLiteral("57014"), QStringLiteral("40P01"),
                                   QStringLiteral("40001")};
    // The test is an exact match against the five-character state; an empty state is never Busy.
    DbError e = busy.contains(state) ? DbError(DbError::Reason::Busy, shown) : DbError(shown);
    e.setEngineDetail(sqlStart(sql), message, code);
    e.setSqlState(state);
    return e;
}

// A server statement: the text with "$n" parameters, the values bound, the rows once sent.
struct Statement::Server {
    // Every result and parameter call goes through this connection.
    Connection* connection = nullptr;
    QByteArray text;
    // Entry i belongs to $i+1, so this list's size is the parameter count.
    QStringList names; // each $n's name with its mark, empty for "?"
    // values, isNull, types and formats run in parallel, one entry per $n, sized in the
    // constructor.
    std::vector<QByteArray> values;
    std::vector<bool> isNull;
    std::vector<Oid> types;
    std::vector<int> formats;
    // Owned here: PQclear frees it in the destructor and in clearResult.
    PGresult* result = nullptr;
    int row = -1; // the row read, -1 before the first step
    // stepServer sends only while this is false; clearResult sets it back.
    bool sent = false;

    ~Server() { pq().PQclear(result); }
    void clearResult()
    {
        pq().PQclear(result);
        result = nullptr;
        row = -1;
        sent = false;
    }
};

// A text of only blanks or comments prepares without error to a null m_stmt, and step then throws
// "the statement is empty". m_db is set before fail() so the error reads this connection's
// message.
Statement::Statement(sqlite3* db, const QString& sql, const QString& context)
    : m_db(db), m_sql(sql), m_context(context)
{
    if (!db)
        throw makeError(context, sql, QStringLiteral("the database is not open"), SQLITE_MISUSE);
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail();
    }
}

namespace {

sqlite3* sqliteOf(Connection& connection)
{
    // Opens the connection if needed; a null answer means the server engine.
    connection.ensureOpen();
    return connection.engine() == Engine::SQLite ? connection.handle() : nullptr;
}

} // namespace

// On SQLite the work is done by the other constructor, moved in. On the server a text that is
// empty after conversion leaves m_server null, so step throws just as for an empty SQLite
// statement.
Statement::Statement(Connection& connection, const QString& sql, const QString& context)
    : m_sql(sql), m_context(context)
{
    if (sqlite3* db = sqliteOf(connection)) {
        *this = Statement(db, sql, context);
        return;
    }
    auto server = std::make_unique<Server>();
    server->connection = &connection;
    const QString text = SqlDialect::toPositional(sql, &server->names);
    // Only blanks or comments: a null statement, as SQLite gives.
    static const QRegularExpression nothing(QStringLiteral(R"(^(\s|--[^\n]*(\n|$)|/\*.*?\*/)*$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    if (nothing.match(text).hasMatch())
        return;
    server->text = text.toUtf8();
    // Each parameter starts as NULL, of type 0 (the server infers it) and in text format.
    const size_t n = static_cast<size_t>(server->names.size());
    server->values.resize(n);
    server->isNull.assign(n, true);
    server->types.assign(n, 0);
    server->formats.assign(n, 0);
    m_server = std::move(server);
}

Statement::Statement() = default;

// Only the SQLite handle needs finalizing; the Server's own destructor clears its result.
Statement::~Statement() { sqlite3_finalize(m_stmt); }

// The source keeps no statement handle, so only one object finalizes it.
Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db),
      m_stmt(other.m_stmt),
      m_sql(std::move(other.m_sql)),
      m_context(std::move(other.m_context)),
      m_server(std::move(other.m_server))
{
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The handle held so far is finalized before it is overwritten.
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_sql = std::move(other.m_sql);
        m_context = std::move(other.m_context);
        m_server = std::move(other.m_server);
        other.m_stmt = nullptr;
    }
    return *this;
}

// Never returns. On the server the result's diagnostics are used when one exists, else the
// connection's message.
void Statement::fail() const
{
    if (m_server)
        throw serverError(m_server->connection->serverHandle(), m_server->result, m_context, m_sql);
    throw engineError(m_db, m_context, m_sql);
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        fail();
}

int Statement::parameterCount() const
{
    // toPositional merges a name used twice into one $n, so each distinct name counts once.
    if (m_server)
        return static_cast<int>(m_server->names.size());
    return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
}

QString Statement::parameterName(int index) const
{
    // 1-based; an index out of range gives an empty string.
    if (m_server)
        return m_server->names.value(index - 1);
    const char* name = m_stmt ? sqlite3_bind_parameter_name(m_stmt, index) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

// A name may come with or without its mark. Unmarked, the server side matches any mark, and
// positional "?" parameters (empty names) never match; SQLite tries ":", "@" and "$" in that
// order, so "Id" finds ":Id" before "@Id". Throws with SQLITE_RANGE when nothing matches.
int Statement::parameterIndex(const QString& name) const
{
    if (m_server) {
        const bool marked = !name.isEmpty() && QStringLiteral(":@$?").contains(name.at(0));
        for (int i = 0; i < m_server->names.size(); ++i) {
            const QString& n = m_server->names.at(i);
            if (!n.isEmpty() && (marked ? n == name : n.mid(1) == name))
                return i + 1;
        }
    } else if (m_stmt) {
        const bool marked = !name.isEmpty() && QStringLiteral(":@$?").contains(name.at(0));
        const QStringList tried = marked ? QStringList{name}
                                         : QStringList{QLatin1Char(':') + name, QLatin1Char('@') + name,
                                                       QLatin1Char('$') + name};
        for (const QString& n : tried) {
            if (const int i = sqlite3_bind_parameter_index(m_stmt, n.toUtf8().constData()))
                return i;
        }
    }
    throw makeError(m_context, m_sql, QStringLiteral("no parameter %1 in the statement").arg(name), SQLITE_RANGE);
}

namespace {
// Type numbers of the server's catalog (pg_type.h), fixed since its first versions.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;
constexpr Oid kUnknown = 0; // the server takes the type the statement gives the parameter
} // namespace

// Indexes are 1-based and checked against the parameter count before any slot is written; format 1
// (binary) is used only for blobs.
void Statement::bindServer(int index, const QByteArray& value, unsigned type, bool binary)
{
    Server& s = *m_server;
    if (index < 1 || index > static_cast<int>(s.values.size()))
        throw makeError(m_context, m_sql, QStringLiteral("column index out of range"), SQLITE_RANGE);
    const auto i = static_cast<size_t>(index - 1);
    s.values[i] = value;
    s.isNull[i] = false;
    s.types[i] = type;
    s.formats[i] = binary ? 1 : 0;
}

void Statement::bindNull(int index)
{
    if (m_server) {
        // bindServer goes first so the range check runs before isNull is indexed.
        bindServer(index, QByteArray(), kUnknown, false);
        m_server->isNull[static_cast<size_t>(index - 1)] = true;
        return;
    }
    check(sqlite3_bind_null(m_stmt, index));
}

void Statement::bindInt(int index, qint64 value)
{
    if (m_server)
        return bindServer(index, QByteArray::number(value), kInt8, false);
    check(sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::bindDouble(int index, double value)
{
    // 17 significant digits bring every double back exactly; NaN and the infinities get the
    // spellings the server reads.
    if (m_server) {
        QByteArray text = qIsNaN(value)   ? QByteArray("NaN")
                          : qIsInf(value) ? QByteArray(value > 0 ? "Infinity" : "-Infinity")
                                          : QByteArray::number(value, 'g', 17);
        return bindServer(index, text, kFloat8, false);
    }
    check(sqlite3_bind_double(m_stmt, index, value));
}

void Statement::bindText(int index, const QString& value) { bindUtf8(index, value.toUtf8()); }

void Statement::bindUtf8(int index, const QByteArray& utf8)
{
    // A null array becomes "" so the value binds as empty text, not NULL; type 0 lets the server
    // take the type the statement gives the parameter, so the text can fill a date or numeric
    // column.
    if (m_server)
        return bindServer(index, utf8.isNull() ? QByteArray("") : utf8, kUnknown, false);
    // A null QByteArray has no data pointer, which the engine would bind as NULL: "" is text.
    check(sqlite3_bind_text64(m_stmt, index, utf8.isNull() ? "" : utf8.constData(),
                              static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindBlob(int index, const QByteArray& value)
{
    if (m_server)
        return bindServer(index, value.isNull() ? QByteArray("") : value, kBytea, true);
    // An empty picture is a zero-length blob, not NULL.
    if (value.isEmpty())
        check(sqlite3_bind_zeroblob(m_stmt, index, 0));
    else
        check(sqlite3_bind_blob64(m_stmt, index, value.constData(), static_cast<sqlite3_uint64>(value.size()),
                                  SQLITE_TRANSIENT));
}

// Bool goes as 0 or 1, Float as a double, a byte array as a blob; every other type, dates
// included, as its toString text.
void Statement::bindValue(int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return bindInt(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bindDouble(index, value.toDouble());
    case QMetaType::QByteArray:
        return bindBlob(index, value.toByteArray());
    default:
        return bindText(index, value.toString());
    }
}

void Statement::queue()
{
    // On SQLite the statement runs at once to its end. On the server the connection takes it to
    // send later; no result comes back here, so no row can be read afterwards.
    if (!m_server)
        return run();
    Server& s = *m_server;
    if (!s.connection->serverHandle())
        throw makeError(m_context, m_sql, QStringLiteral("the database is not open"), SQLITE_MISUSE);
    std::vector<const char*> values;
    std::vector<int> lengths;
    serverParameters(values, lengths);
    s.connection->queueOnServer(s.text, m_sql, m_context, static_cast<int>(values.size()), s.types.data(),
                                values.data(), lengths.data(), s.formats.data());
}

// The pointers point into Server::values and hold only while those values are unchanged; a null
// pointer sends SQL NULL, and libpq reads lengths only for binary parameters.
void Statement::serverParameters(std::vector<const char*>& values, std::vector<int>& lengths) const
{
    const Server& s = *m_server;
    values.resize(s.values.size());
    lengths.resize(s.values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = s.isNull[i] ? nullptr : s.values[i].constData();
        lengths[i] = static_cast<int>(s.values[i].size());
    }
}

// The first call sends and keeps the whole result; later calls only move the row. With two rows:
// -1→0 true, 0→1 true, 1→2 false, and it stays at 2, false, after that.
bool Statement::stepServer()
{
    Server& s = *m_server;
    if (!s.sent) {
        PGconn* conn = s.connection->serverHandle();
        if (!conn)
            throw makeError(m_context, m_sql, QStringLiteral("the database is not open"), SQLITE_MISUSE);
        std::vector<const char*> values;
        std::vector<int> lengths;
        serverParameters(values, lengths);
        const int n = static_cast<int>(values.size());
        pq().PQclear(s.result);
        s.result = s.connection->runOnServer(s.text.constData(), n, s.types.data(), values.data(), lengths.data(),
                                             s.formats.data());
        s.sent = true;
        s.row = -1;
        // No result at all counts as a fatal error.
        const ExecStatusType status = s.result ? pq().PQresultStatus(s.result) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
            fail();
        // PQcmdTuples is empty for commands that report no row count, so the count is set only
        // when one exists.
        const char* touched = pq().PQcmdTuples(s.result);
        if (touched && *touched)
            s.connection->setChanges(std::atoi(touched));
    }
    if (s.row < pq().PQntuples(s.result))
        ++s.row;
    return s.row < pq().PQntuples(s.result);
}

bool Statement::step()
{
    if (m_server)
        return stepServer();
    if (!m_stmt)
        throw makeError(m_context, m_sql, QStringLiteral("the statement is empty"), SQLITE_MISUSE);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail() throws, so no value follows.
    fail();
}

void Statement::run()
{
    // Rows are read and dropped; only errors come out.
    while (step()) {
    }
}

void Statement::reset()
{
    // The next step sends again with the bindings as they are now.
    if (m_server)
        return m_server->clearResult();
    // SQLite keeps the bindings across a reset.
    sqlite3_reset(m_stmt); // its result is that of the last step, already reported
}

void Statement::clearBindings()
{
    if (m_server) {
        // The old bytes stay, but serverParameters sends NULL for every slot marked null.
        std::fill(m_server->isNull.begin(), m_server->isNull.end(), true);
        std::fill(m_server->types.begin(), m_server->types.end(), kUnknown);
        std::fill(m_server->formats.begin(), m_server->formats.end(), 0);
        return;
    }
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    // 0 until the first step brings a result.
    if (m_server)
        return m_server->result ? pq().PQnfields(m_server->result) : 0;
    return sqlite3_column_count(m_stmt);
}

namespace {
QString nameOrNull(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The catalog's table and column of a server result column, or null for an expression.
const Connection::ServerTable* originOf(Connection& connection, const PGresult* result, int column, int* number)
{
    // PQftable and PQftablecol name the source table and its 1-based column only for a plain
    // column reference; an expression gives InvalidOid or 0.
    const Oid table = result ? pq().PQftable(result, column) : InvalidOid;
    *number = result ? pq().PQftablecol(result, column) : 0;
    if (table == InvalidOid || *number <= 0)
        return nullptr;
    return connection.serverTable(table, *number);
}
} // namespace

// "adi" from the server comes back as "Adi" when the column reads as it is stored; an alias such
// as "x" stays "x" because it differs in more than case.
QString Statement::columnName(int column) const
{
    if (m_server) {
        QString name = m_server->result ? nameOrNull(pq().PQfname(m_server->result, column)) : QString();
        // The server folds names to lower case; a column read as it is keeps our spelling.
        int number = 0;
        if (const auto* t = originOf(*m_server->connection, m_server->result, column, &number)) {
            QString spelled = t->columns.value(number).name;
            if (spelled.compare(name, Qt::CaseInsensitive) == 0)
                return spelled;
        }
        return name;
    }
    return nameOrNull(sqlite3_column_name(m_stmt, column));
}

QString Statement::declaredType(int column) const
{
    // Read from the connection's catalog of server tables; empty for an expression.
    if (m_server) {
        int number = 0;
        const auto* t = originOf(*m_server->connection, m_server->result, column, &number);
        return t ? t->columns.value(number).declaredType : QString();
    }
    return nameOrNull(sqlite3_column_decltype(m_stmt, column));
}

QString Statement::tableName(int column) const
{
    if (m_server) {
        int number = 0;
        const auto* t = originOf(*m_server->connection, m_server->result, column, &number);
        return t ? t->name : QString();
    }
    return nameOrNull(sqlite3_column_table_name(m_stmt, column));
}

QString Statement::originName(int column) const
{
    if (m_server) {
        int number = 0;
        const auto* t = originOf(*m_server->connection, m_server->result, column, &number);
        return t ? t->columns.value(number).name : QString();
    }
    return nameOrNull(sqlite3_column_origin_name(m_stmt, column));
}

// On the server the kind follows the result column's type, not the value: bool counts as Integer,
// numeric as Float, and every other type (dates too) as Text. No row yet, past the end or NULL all
// give Null. On SQLite it is the storage class of the value in the current row.
Statement::Type Statement::type(int column) const
{
    if (m_server) {
        const Server& s = *m_server;
        if (!s.result || s.row < 0 || s.row >= pq().PQntuples(s.result) || pq().PQgetisnull(s.result, s.row, column))
            return Type::Null;
        switch (pq().PQftype(s.result, column)) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return Type::Integer;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return Type::Float;
        case kBytea:
            return Type::Blob;
        default:
            return Type::Text;
        }
    }
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Float;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

namespace {
// The server's text of a value ("" for null or no row).
QByteArray serverText(const PGresult* result, int row, int column)
{
    // Out-of-range rows or columns give an empty array; a NULL gives the server's empty value.
    if (!result || row < 0 || row >= pq().PQntuples(result) || column < 0 || column >= pq().PQnfields(result))
        return QByteArray();
    return QByteArray(pq().PQgetvalue(result, row, column), pq().PQgetlength(result, row, column));
}
} // namespace

qint64 Statement::integer(int column) const
{
    if (m_server) {
        const QByteArray t = serverText(m_server->result, m_server->row, column);
        // "t" is a true bool. "f" fails both conversions and gives 0; "12.5" from a numeric fails
        // toLongLong and is cut to 12 by the double conversion.
        if (t == "t")
            return 1;
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        return ok ? v : static_cast<qint64>(t.toDouble());
    }
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    if (m_server) {
        const QByteArray t = serverText(m_server->result, m_server->row, column);
        if (t == "Infinity")
            return qInf();
        if (t == "-Infinity")
            return -qInf();
        // "t" is a true bool, 1.0; "f" fails to convert and gives 0.
        return t == "t" ? 1.0 : t.toDouble();
    }
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::text(int column) const { return QString::fromUtf8(utf8(column)); }

QByteArray Statement::utf8(int column) const
{
    if (m_server)
        return serverText(m_server->result, m_server->row, column);
    // The text is fetched before the byte count so the count is that of its UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArray(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::blob(int column) const
{
    if (m_server) {
        QByteArray t = serverText(m_server->result, m_server->row, column);
        // Results come as text: bytes in the server's hex form ("\x0aff").
        if (pq().PQftype(m_server->result, column) == kBytea && t.startsWith("\\x"))
            return QByteArray::fromHex(t.mid(2));
        return t;
    }
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    // Each kind is read with its own getter; Text falls through to text().
    switch (type(column)) {
    case Type::Null: return QVariant();
    case Type::Integer: return integer(column);
    case Type::Float: return real(column);
    case Type::Blob: return blob(column);
    case Type::Text: break;
    }
    return text(column);
}

// Runs each statement of the text in turn, following the tail that prepare returns; "A; B;"
// prepares A, then " B;". Rows are dropped. An error names only the failing statement, and the
// statements before it have already run.
void exec(sqlite3* db, const QString& sql, const QString& context)
{
    if (!db)
        throw makeError(context, sql, QStringLiteral("the database is not open"), SQLITE_MISUSE);
    const QByteArray text = sql.toUtf8();
    const char* at = text.constData();
    const char* const end = at + text.size();
    while (at < end) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, at, static_cast<int>(end - at), &st, &tail);
        const QString one = QString::fromUtf8(at, static_cast<int>((tail && tail > at ? tail : end) - at));
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            throw engineError(db, context, one);
        }
        // A missing tail or one that did not move ends the loop rather than repeating the same
        // text.
        at = tail && tail > at ? tail : end;
        if (!st)
            continue; // only blanks or a comment
        int step;
        while ((step = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (step != SQLITE_DONE) {
            const DbError e = engineError(db, context, one);
            sqlite3_finalize(st);
            throw e;
        }
        sqlite3_finalize(st);
    }
}

} // namespace db
