#include "Statement.h"

#include "Connection.h"

#include <sqlite3.h>

namespace db {

namespace {

// Enough of a statement to recognise it in a log; a generated insert can run to pages.
constexpr int kSqlShown = 300;

QString sqlStart(const QString& sql)
{
    const QString s = sql.trimmed();
    return s.size() <= kSqlShown ? s : s.left(kSqlShown) + QStringLiteral("…");
}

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

DbError engineError(sqlite3* db, const QString& context, const QString& sql)
{
    if (!db)
        return makeError(context, sql, QStringLiteral("out of memory"), SQLITE_NOMEM);
    return makeError(context, sql, QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

bool isTypeMismatch(const DbError& error) { return (error.engineCode() & 0xff) == SQLITE_MISMATCH; }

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

Statement::Statement(Connection& connection, const QString& sql, const QString& context)
    : Statement((connection.ensureOpen(), connection.handle()), sql, context)
{
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)), m_context(std::move(other.m_context))
{
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_sql = std::move(other.m_sql);
        m_context = std::move(other.m_context);
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::fail() const { throw engineError(m_db, m_context, m_sql); }

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        fail();
}

int Statement::parameterCount() const { return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0; }

QString Statement::parameterName(int index) const
{
    const char* name = m_stmt ? sqlite3_bind_parameter_name(m_stmt, index) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

int Statement::parameterIndex(const QString& name) const
{
    if (m_stmt) {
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

void Statement::bindNull(int index) { check(sqlite3_bind_null(m_stmt, index)); }
void Statement::bindInt(int index, qint64 value) { check(sqlite3_bind_int64(m_stmt, index, value)); }
void Statement::bindDouble(int index, double value) { check(sqlite3_bind_double(m_stmt, index, value)); }
void Statement::bindText(int index, const QString& value) { bindUtf8(index, value.toUtf8()); }

void Statement::bindUtf8(int index, const QByteArray& utf8)
{
    // A null QByteArray has no data pointer, which the engine would bind as NULL: "" is text.
    check(sqlite3_bind_text64(m_stmt, index, utf8.isNull() ? "" : utf8.constData(),
                              static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindBlob(int index, const QByteArray& value)
{
    // An empty picture is a zero-length blob, not NULL.
    if (value.isEmpty())
        check(sqlite3_bind_zeroblob(m_stmt, index, 0));
    else
        check(sqlite3_bind_blob64(m_stmt, index, value.constData(), static_cast<sqlite3_uint64>(value.size()),
                                  SQLITE_TRANSIENT));
}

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

bool Statement::step()
{
    if (!m_stmt)
        throw makeError(m_context, m_sql, QStringLiteral("the statement is empty"), SQLITE_MISUSE);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset() { sqlite3_reset(m_stmt); } // its result is that of the last step, already reported
void Statement::clearBindings() { sqlite3_clear_bindings(m_stmt); }

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

namespace {
QString nameOrNull(const char* s) { return s ? QString::fromUtf8(s) : QString(); }
} // namespace

QString Statement::columnName(int column) const { return nameOrNull(sqlite3_column_name(m_stmt, column)); }
QString Statement::declaredType(int column) const { return nameOrNull(sqlite3_column_decltype(m_stmt, column)); }
QString Statement::tableName(int column) const { return nameOrNull(sqlite3_column_table_name(m_stmt, column)); }
QString Statement::originName(int column) const { return nameOrNull(sqlite3_column_origin_name(m_stmt, column)); }

Statement::Type Statement::type(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Float;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

qint64 Statement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
double Statement::real(int column) const { return sqlite3_column_double(m_stmt, column); }
QString Statement::text(int column) const { return QString::fromUtf8(utf8(column)); }

QByteArray Statement::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArray(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    switch (type(column)) {
    case Type::Null: return QVariant();
    case Type::Integer: return integer(column);
    case Type::Float: return real(column);
    case Type::Blob: return blob(column);
    case Type::Text: break;
    }
    return text(column);
}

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
