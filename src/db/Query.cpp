/*
 * Keeps one query's result in memory as raw rows with a cursor, and writes edits back to one table
 * by its key field. open() binds parameters from setParam or the master data set's fields and
 * steps once before reading the layout. It then reads every row, keeping texts and dates as stored
 * UTF-8 bytes that cooked() converts only when read. edit() or append() fill a buffer,
 * writeValue() changes it, and post() writes it in a Transaction or cancel() drops it; moving the
 * cursor first finishes a pending edit through checkBrowse().
 */
#include "Query.h"

#include <algorithm>

#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "QueryPager.h"
#include "SqlDialect.h"
#include "Statement.h"
#include "Transaction.h"

#include <QRegularExpression>

namespace db {

namespace {

// The order of the tests matters: "INT" comes first, so "INTEGER" is Integer, and "DATETIME" is
// tested before "DATE" and "TIME", both of which it contains. For the text types a width in
// parentheses sets *size: "VARCHAR(40)" gives Text with 40.
FieldKind kindFromDecl(const QString& declared, int* size)
{
    const QString t = declared.toUpper();
    *size = 0;
    static const QRegularExpression width(QStringLiteral(R"(\(\s*(\d+))"));
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("COUNTER")) || t.contains(QLatin1String("AUTO")))
        return FieldKind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("MEMO"))) {
        const auto m = width.match(t);
        if (m.hasMatch() && !t.contains(QLatin1String("TEXT")) && !t.contains(QLatin1String("MEMO"))) {
            *size = m.captured(1).toInt();
            return FieldKind::Text;
        }
        if (m.hasMatch()) {
            *size = m.captured(1).toInt();
            return FieldKind::Text;
        }
        // Without a width, a CHAR type is Text and TEXT, CLOB or MEMO is Memo; with one all are
        // Text, so "TEXT(200)" gives Text with 200.
        return t.contains(QLatin1String("CHAR")) ? FieldKind::Text : FieldKind::Memo;
    }
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")) || t.contains(QLatin1String("IMAGE")))
        return FieldKind::Bytes;
    if (t.contains(QLatin1String("DATETIME")) || t.contains(QLatin1String("TIMESTAMP")))
        return FieldKind::DateTime;
    if (t.contains(QLatin1String("DATE")))
        return FieldKind::Date;
    if (t.contains(QLatin1String("TIME")))
        return FieldKind::Time;
    return FieldKind::Double; // REAL, DOUBLE, FLOAT, NUMERIC, CURRENCY
}

} // namespace

Query::Query(Connection& connection, QString name, QObject* parent)
    : QObject(parent), m_connection(connection), m_name(std::move(name))
{
}

Query::~Query() = default;

void Query::registerSource(DataSource* source) { m_sources.push_back(source); }

void Query::unregisterSource(DataSource* source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void Query::updateRecord()
{
    if (!isEditing())
        return;
    // Iterates a copy, so a source that registers or unregisters during its own updateRecord does
    // not disturb the loop.
    const std::vector<DataSource*> sources = m_sources;
    for (DataSource* s : sources)
        s->updateRecord();
}

void Query::clearSql() { m_lines.clear(); }
void Query::addLine(const QString& line) { m_lines << line; }
void Query::setSql(const QString& sql) { m_lines = QStringList {sql}; }
// Kept lower case, so "Kimlik" and "kimlik" name one parameter; bindParams looks them up the same
// way.
void Query::setParam(const QString& name, const QVariant& value) { m_params.insert(name.toLower(), value); }
QVariant Query::param(const QString& name) const { return m_params.value(name.toLower()); }
void Query::clearParams() { m_params.clear(); }

void Query::setUpdateTable(const QString& table, const QString& keyField)
{
    m_updateTable = table;
    m_keyField = keyField;
}

void Query::declareFields(const QStringList& names) { m_declared = names; }

// buildFields reads this only when it builds new Field objects, and then only to widen a column
// that has a declared size.
void Query::setTextWidth(const QString& field, int width) { m_config[field.toLower()].width = width; }

void Query::setDisplayFormat(const QString& field, const QString& format)
{
    m_config[field.toLower()].displayFormat = format;
}

QString Query::displayFormat(const QString& field) const
{
    const FieldConfig* c = config(field);
    return c ? c->displayFormat : QString();
}

void Query::setFieldChangeHandler(const QString& field, FieldHandler handler)
{
    m_config[field.toLower()].onChange = std::move(handler);
}

const Query::FieldConfig* Query::config(const QString& field) const
{
    const auto it = m_config.constFind(field.toLower());
    return it == m_config.constEnd() ? nullptr : &it.value();
}

void Query::requireActive(const char* what) const
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("%1: Cannot perform this operation on a closed dataset (%2)")
                          .arg(m_name, QLatin1String(what)));
}

void Query::requireRow(const char* what) const
{
    requireActive(what);
    if (recordCount() == 0)
        throw DbError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
}

void Query::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void Query::doAfterScroll()
{
    if (afterScroll)
        afterScroll(*this);
}

// mid(1) drops each placeholder's leading sign, so ":kimlik" is looked up as "kimlik". A setParam
// value wins; otherwise the master data set's field of that name is used, and a name found in
// neither binds as a null QVariant.
void Query::bindParams(Statement& st) const
{
    const int count = st.parameterCount();
    for (int i = 1; i <= count; ++i) {
        const QString raw = st.parameterName(i);
        if (raw.isEmpty())
            throw DbError(QStringLiteral("%1: unnamed parameters are not supported").arg(m_name));
        const QString name = raw.mid(1);
        QVariant v;
        const auto it = m_params.constFind(name.toLower());
        if (it != m_params.constEnd()) {
            v = it.value();
        } else if (m_master && m_master->dataSet()) {
            if (Field* f = m_master->dataSet()->findField(name))
                v = f->value();
        }
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::QDate:
        case QMetaType::QDateTime:
        case QMetaType::QTime: {
            QDateTime dt;
            FieldKind kind = FieldKind::Date;
            if (v.typeId() == QMetaType::QDate) {
                dt = QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
            } else if (v.typeId() == QMetaType::QTime) {
                dt = QDateTime(zeroDate(), v.toTime(), Qt::UTC);
                kind = FieldKind::Time;
            } else {
                const QDateTime in = v.toDateTime();
                // Rebuilt from its parts with UTC as the spec rather than converted, so the clock
                // reading is stored as written.
                dt = QDateTime(in.date(), in.time(), Qt::UTC);
            }
            QString s = DateCodec::toStorage(dt, kind);
            if (s.isEmpty() && kind == FieldKind::Date)
                s = QStringLiteral("1899-12-30"); // the zero date compares as itself
            st.bindText(i, s);
            break;
        }
        default:
            st.bindValue(i, v);
            break;
        }
    }
}

// Null stays null whatever the kind; an Integer column holding a float is truncated toward zero,
// so 3.7 reads as 3.
QVariant Query::readColumn(const Statement& st, int i, FieldKind kind) const
{
    const Statement::Type type = st.type(i);
    if (type == Statement::Type::Null)
        return QVariant();
    switch (kind) {
    case FieldKind::Integer:
        if (type == Statement::Type::Float)
            return static_cast<qint64>(st.real(i));
        return st.integer(i);
    case FieldKind::Double:
        return st.real(i);
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        // Kept as the stored bytes and turned into text or a date when read: a list of many
        // thousand rows shows only a screenful of them.
        return st.utf8(i);
    case FieldKind::Bytes:
        return st.blob(i);
    }
    return QVariant();
}

// Only raw bytes are converted; a value already cooked, such as one posted from the edit buffer,
// is returned unchanged. Date text that DateCodec cannot read becomes null.
QVariant Query::cooked(int column, const QVariant& value) const
{
    if (value.typeId() != QMetaType::QByteArray)
        return value;
    switch (m_columns[static_cast<size_t>(column)].kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return QString::fromUtf8(value.toByteArray());
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
        const QDateTime dt = DateCodec::fromStorage(QString::fromUtf8(value.toByteArray()));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    default:
        return value;
    }
}

Query::Row Query::cookedRow(const Row& row) const
{
    Row out(row.size());
    for (size_t i = 0; i < row.size(); ++i)
        out[i] = cooked(static_cast<int>(i), row[i]);
    return out;
}

// The layout is the same only when every column's name, kind, size and table match in order.
// Rebuilt fields are writable only when they come from the update table and are not its key.
void Query::buildFields(const std::vector<Column>& columns)
{
    bool same = columns.size() == m_columns.size();
    for (size_t i = 0; same && i < columns.size(); ++i) {
        same = columns[i].name == m_columns[i].name && columns[i].kind == m_columns[i].kind
               && columns[i].size == m_columns[i].size && columns[i].table == m_columns[i].table;
    }
    m_columns = columns;
    if (same && m_fields.size() == columns.size())
        return; // keep the Field objects: handlers and controls may hold them
    m_fields.clear();
    m_fieldIndex.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const bool inTable = !m_updateTable.isEmpty() && c.table.compare(m_updateTable, Qt::CaseInsensitive) == 0;
        const bool key = c.originName.compare(m_keyField, Qt::CaseInsensitive) == 0;
        int size = c.size;
        // A width only raises a sized column: VARCHAR(10) with width 20 gives 20, with width 5
        // keeps 10, and a Memo of size 0 stays 0.
        if (const auto it = m_config.constFind(c.name.toLower()); it != m_config.constEnd() && size > 0)
            size = std::max(size, it->width);
        m_fields.push_back(std::make_unique<Field>(*this, static_cast<int>(i), c.name, c.kind, size, inTable && !key));
        m_fieldIndex.insert(c.name.toLower(), static_cast<int>(i));
    }
}

// An expression has no declared type and takes its kind from the stepped row's value, or Text when
// `row` is false because the result is empty.
std::vector<Query::Column> Query::columnsOf(const Statement& s, bool row) const
{
    const int n = s.columnCount();
    std::vector<Column> columns(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Column& c = columns[static_cast<size_t>(i)];
        c.name = s.columnName(i);
        const QString decl = s.declaredType(i);
        c.table = s.tableName(i);
        c.originName = s.originName(i);
        c.size = 0;
        if (!decl.isNull()) {
            c.kind = kindFromDecl(decl, &c.size);
        } else {
            // An expression: its kind is that of its first value.
            switch (row ? s.type(i) : Statement::Type::Text) {
            case Statement::Type::Integer:
                c.kind = FieldKind::Integer;
                break;
            case Statement::Type::Float:
                c.kind = FieldKind::Double;
                break;
            case Statement::Type::Blob:
                c.kind = FieldKind::Bytes;
                break;
            default:
                c.kind = FieldKind::Text;
                break;
            }
        }
    }
    return columns;
}

// Runs before the rows are collected, so a declared column missing from the result fails the open
// and leaves the data set Inactive.
void Query::checkDeclared(const std::vector<Column>& columns) const
{
    for (const QString& declared : m_declared) {
        const bool found = std::any_of(columns.begin(), columns.end(), [&](const Column& c) {
            return c.name.compare(declared, Qt::CaseInsensitive) == 0;
        });
        if (!found)
            throw DbError(QStringLiteral("%1: Field '%2' not found").arg(m_name, declared));
    }
}

// Rows gather in a local vector; fields, rows and state change only after every step succeeds, so
// a failing statement leaves the data set Inactive.
void Query::open()
{
    if (m_state != State::Inactive)
        return;
    if (m_pager) {
        openPaged();
        return;
    }
    Statement s(m_connection, SqlDialect::toEngine(sql()));
    if (s.isNull())
        throw DbError(QStringLiteral("%1: the statement is empty").arg(m_name));
    s.setContext(m_name);
    bindParams(s);
    s.setContext(QString());

    // The first step comes before reading the columns: a layout changed by another connection
    // makes the engine prepare the statement again, and the columns must be those of now.
    bool row = s.step();
    const std::vector<Column> columns = columnsOf(s, row);
    checkDeclared(columns);
    const int n = static_cast<int>(columns.size());

    std::vector<Row> rows;
    for (; row; row = s.step()) {
        Row values(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            values[static_cast<size_t>(i)] = readColumn(s, i, columns[static_cast<size_t>(i)].kind);
        rows.push_back(std::move(values));
    }

    buildFields(columns);
    m_rows = std::move(rows);
    m_buffer.clear();
    m_editBase.clear();
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    setState(State::Browse);
    emit rowsReset();
    emit recordChanged();
    if (!m_rows.empty())
        doAfterScroll();
}

// Fields, columns, SQL and parameters survive; a later open with the same layout reuses the Field
// objects.
void Query::close()
{
    if (m_state == State::Inactive)
        return;
    m_rows.clear();
    if (m_pager)
        m_pager->clear();
    m_buffer.clear();
    m_editBase.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    setState(State::Inactive);
    emit rowsReset();
    emit recordChanged();
}

// Binds like open() but reads no rows and leaves rows and state alone; an empty statement is
// ignored rather than refused.
void Query::execSql()
{
    Statement s(m_connection, SqlDialect::toEngine(sql()));
    if (s.isNull())
        return;
    s.setContext(m_name);
    bindParams(s);
    s.setContext(QString());
    s.run();
}

// updateRecord first lets sources push pending control values, which may set m_modified. A
// modified row is then posted and an unmodified one cancelled, so a failing post throws out of the
// move that caused it.
void Query::checkBrowse()
{
    if (!isEditing())
        return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

// bof and eof follow the requested row before clamping: with 5 rows, moveTo(7) lands on row 4 with
// eof set, and moveTo(-1) on row 0 with bof set.
void Query::moveTo(int row)
{
    requireActive("move");
    checkBrowse();
    if (recordCount() == 0)
        return;
    const int last = recordCount() - 1;
    m_bof = row <= 0;
    m_eof = row > last;
    m_current = std::clamp(row, 0, last);
    emit recordChanged();
    doAfterScroll();
}

void Query::first() { moveTo(0); }
void Query::last() { moveTo(recordCount() - 1); }

void Query::next()
{
    requireActive("next");
    // On the last row, or with none (m_current is -1), the edit is finished and eof set, but
    // nothing moves and neither recordChanged nor afterScroll fires.
    if (m_current >= recordCount() - 1) {
        checkBrowse();
        m_eof = true;
        return;
    }
    moveTo(m_current + 1);
}

void Query::prior()
{
    requireActive("prior");
    if (m_current <= 0) {
        checkBrowse();
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
}

void Query::append()
{
    requireActive("append");
    requireNotPaged("append");
    checkBrowse();
    m_savedCurrent = m_current;
    m_buffer.assign(m_fields.size(), QVariant());
    // One past the last stored row; valueAt and currentValue serve it from the buffer until it is
    // posted.
    m_current = recordCount();
    setState(State::Insert);
    emit rowsReset();
    emit recordChanged();
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        // A new row whose defaults failed is not kept.
        m_modified = false;
        cancel();
        throw;
    }
    // Defaults written by onNewRecord do not count as changes, so checkBrowse cancels a new row
    // holding only defaults instead of posting it.
    m_modified = false;
    doAfterScroll();
}

void Query::edit()
{
    requireActive("edit");
    if (isEditing())
        return;
    requireNotPaged("edit");
    if (m_rows.empty()) {
        append();
        return;
    }
    // m_editBase keeps the row as read, in raw bytes, for writeUpdate's check against the file;
    // the buffer holds the cooked values writeValue changes.
    m_editBase = m_rows[static_cast<size_t>(m_current)];
    m_buffer = cookedRow(m_editBase);
    m_modified = false;
    setState(State::Edit);
}

bool Query::isKey(const Field& f) const
{
    const Column& c = m_columns[static_cast<size_t>(f.index())];
    return !m_keyField.isEmpty() && c.originName.compare(m_keyField, Qt::CaseInsensitive) == 0
           && c.table.compare(m_updateTable, Qt::CaseInsensitive) == 0;
}

// A null value, and a date DateCodec turns into empty text, bind as SQL NULL; Text, Memo and other
// kinds bind as strings.
static void bindValue(Statement& st, int p, const QVariant& v, FieldKind kind)
{
    if (v.isNull())
        return st.bindNull(p);
    switch (kind) {
    case FieldKind::Integer:
        return st.bindInt(p, v.toLongLong());
    case FieldKind::Double:
        return st.bindDouble(p, v.toDouble());
    case FieldKind::Bytes:
        return st.bindBlob(p, v.toByteArray());
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
        const QString s = DateCodec::toStorage(v.toDateTime(), kind);
        return s.isEmpty() ? st.bindNull(p) : st.bindText(p, s);
    }
    default:
        return st.bindText(p, v.toString());
    }
}

void Query::requireUpdatable() const
{
    if (m_pager || m_updateTable.isEmpty() || fieldIndex(m_keyField) < 0)
        throw DbError(QStringLiteral("%1: this data set cannot be changed").arg(m_name));
}

// Only writable, non-null fields are listed, so an empty column takes the table's default: with
// just Ad set this is "INSERT INTO T (Ad) VALUES (?)", and with nothing set "DEFAULT VALUES".
void Query::writeInsert()
{
    QStringList names;
    QStringList marks;
    std::vector<int> cols;
    for (const auto& f : m_fields) {
        if (!f->isWritable() || m_buffer[static_cast<size_t>(f->index())].isNull())
            continue;
        names << m_columns[static_cast<size_t>(f->index())].originName;
        marks << QStringLiteral("?");
        cols.push_back(f->index());
    }
    const QString sqlText = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_updateTable)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_updateTable, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // The stored row's key comes back from the insert itself: a server has no row number to ask for.
    const int keyIndex = fieldIndex(m_keyField);
    const QString key = m_columns[static_cast<size_t>(keyIndex)].originName;
    // An empty origin name (a key computed by an expression) falls back to the configured key
    // field.
    Statement s(m_connection, SqlDialect::insertReturning(sqlText, key.isEmpty() ? m_keyField : key), m_name);
    int p = 1;
    for (int col : cols)
        bindValue(s, p++, m_buffer[static_cast<size_t>(col)], m_columns[static_cast<size_t>(col)].kind);
    // The step's first column is the returned key; it replaces the buffer's key, so the posted row
    // carries it.
    if (!s.step())
        throw DbError(QStringLiteral("%1: the new record's number was not given back").arg(m_name));
    m_buffer[static_cast<size_t>(keyIndex)] = s.integer(0);
    s.run();
}

// A former value as the file holds it: as it was read (texts and dates as their stored bytes), or,
// for a value this data set wrote itself, in the form it was written.
static void bindFormer(Statement& st, int p, const QVariant& v, FieldKind kind)
{
    // A value not held as bytes was written by this data set and binds as bindValue writes it;
    // stored bytes go back unchanged, as a blob or UTF-8 text.
    if (v.typeId() != QMetaType::QByteArray)
        return bindValue(st, p, v, kind);
    if (kind == FieldKind::Bytes)
        return st.bindBlob(p, v.toByteArray());
    st.bindUtf8(p, v.toByteArray());
}

// The base is the raw row captured by edit(), or the stored current row when there is none. Only
// writable columns whose cooked former value differs from the buffer are set; with none changed
// nothing is sent.
void Query::writeUpdate()
{
    const Row& former = m_editBase.empty() ? m_rows[static_cast<size_t>(m_current)] : m_editBase;
    const Row before = cookedRow(former);
    QStringList sets;
    QStringList unchanged;
    std::vector<int> cols;
    for (const auto& f : m_fields) {
        const auto i = static_cast<size_t>(f->index());
        if (!f->isWritable() || before[i] == m_buffer[i])
            continue;
        sets << m_columns[i].originName + QStringLiteral("=?");
        unchanged << SqlDialect::sameValue(m_columns[i].originName, m_connection.engine());
        cols.push_back(f->index());
    }
    if (cols.empty())
        return;
    const int keyIndex = fieldIndex(m_keyField);
    const QVariant& key = before[static_cast<size_t>(keyIndex)];
    // Only while the columns written still hold what this desk read: another desk's store in
    // between is refused here rather than overwritten.
    const QString sqlText =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3=? AND %4")
            .arg(m_updateTable, sets.join(QLatin1Char(',')), m_keyField, unchanged.join(QStringLiteral(" AND ")));
    Statement s(m_connection, sqlText, m_name);
    // Order matches the placeholders: new values, the key, then one former value per changed
    // column. Changing Ad from "Ali" to "Veli" binds "Veli", the key, then "Ali" as read.
    int p = 1;
    for (int col : cols)
        bindValue(s, p++, m_buffer[static_cast<size_t>(col)], m_columns[static_cast<size_t>(col)].kind);
    bindValue(s, p++, key, FieldKind::Integer);
    for (int col : cols)
        bindFormer(s, p++, former[static_cast<size_t>(col)], m_columns[static_cast<size_t>(col)].kind);
    s.run();
    if (m_connection.changes() > 0)
        return;
    // Nothing matched: gone, changed at another desk, or a former value the file holds in a form
    // ours does not give back exactly (a fraction in a whole-number column). The row is read
    // locked (the file is already held by the write transaction; a server locks the row), so the
    // stored row read now is the one the update by key below meets: no desk changes it between.
    QStringList names;
    for (int col : cols)
        names << m_columns[static_cast<size_t>(col)].originName;
    Statement now(m_connection,
                  SqlDialect::lockingRead(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                              .arg(names.join(QLatin1Char(',')), m_updateTable, m_keyField),
                                          m_connection.engine()),
                  m_name);
    bindValue(now, 1, key, FieldKind::Integer);
    const QString shown = key.toString();
    // No row under the key means it was deleted; the key's text goes with the error.
    if (!now.step())
        throw DbError(
            DbError::Reason::DeletedElsewhere,
            QStringLiteral("%1: record %2 was deleted at another desk and cannot be stored").arg(m_name, shown), shown);
    // Each written column is read again and compared cooked; any difference is a change made
    // elsewhere. If all match, the guarded update missed only on the stored form, and the row is
    // written by key alone.
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        const auto col = static_cast<size_t>(cols[static_cast<size_t>(i)]);
        if (cooked(static_cast<int>(col), readColumn(now, i, m_columns[col].kind)) != before[col])
            throw DbError(
                DbError::Reason::ChangedElsewhere,
                QStringLiteral("%1: record %2 was changed at another desk; reload to see it").arg(m_name, shown),
                shown);
    }
    Statement byKey(
        m_connection,
        QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(m_updateTable, sets.join(QLatin1Char(',')), m_keyField),
        m_name);
    p = 1;
    for (int col : cols)
        bindValue(byKey, p++, m_buffer[static_cast<size_t>(col)], m_columns[static_cast<size_t>(col)].kind);
    bindValue(byKey, p, key, FieldKind::Integer);
    byKey.run();
}

// updateRecord and beforePost may post or cancel themselves, so the state is checked after each;
// requireUpdatable runs before any handler.
void Query::post()
{
    if (!isEditing())
        return;
    requireUpdatable();
    updateRecord();
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    if (!isEditing())
        return; // the handler itself finished the edit
    const EditSnapshot before = editSnapshot();
    try {
        Transaction t(m_connection);
        if (m_state == State::Insert)
            writeInsert();
        else
            writeUpdate();
        // The row enters m_rows and the state returns to Browse before the commit, so afterPost
        // runs inside the transaction; if afterPost or the commit throws, all of it is rolled
        // back.
        if (m_state == State::Insert) {
            m_rows.push_back(std::move(m_buffer));
            m_current = static_cast<int>(m_rows.size()) - 1;
        } else {
            m_rows[static_cast<size_t>(m_current)] = std::move(m_buffer);
        }
        const bool inserted = m_state == State::Insert;
        m_buffer.clear();
        m_editBase.clear();
        m_modified = false;
        m_eof = false;
        setState(State::Browse);
        if (inserted)
            emit rowsReset();
        emit recordChanged();
        if (afterPost)
            afterPost(*this);
        t.commit();
    } catch (...) {
        // Rolled back (the transaction is gone): nothing of this store remains, so the row must
        // not look stored either.
        if (!isEditing() || m_lines != before.lines) {
            try {
                restoreEdit(before);
            } catch (...) {
                // The file went away: the original failure is the one to report.
            }
        }
        throw;
    }
}

Query::EditSnapshot Query::editSnapshot() const
{
    EditSnapshot s;
    s.lines = m_lines;
    s.params = m_params;
    s.state = m_state;
    s.buffer = m_buffer;
    s.editBase = m_editBase;
    s.current = m_current;
    s.savedCurrent = m_savedCurrent;
    s.modified = m_modified;
    return s;
}

// close() and open() read the rows again with the snapshot's SQL and parameters, and the edit is
// laid back on them. Positions are clamped: an edit on row 7, with 5 rows now, resumes on row 4.
void Query::restoreEdit(const EditSnapshot& s)
{
    close();
    m_lines = s.lines;
    m_params = s.params;
    open();
    if (s.state != State::Insert && s.state != State::Edit)
        return;
    if (s.state == State::Insert) {
        m_savedCurrent = m_rows.empty() ? -1 : std::clamp(s.savedCurrent, 0, recordCount() - 1);
        m_current = recordCount();
    } else {
        if (m_rows.empty())
            return; // the row is gone meanwhile: nothing to edit
        m_current = std::clamp(s.current, 0, recordCount() - 1);
    }
    m_buffer = s.buffer;
    // Still the row as it was read when the edit began, not as the file holds it now: a store
    // refused because another desk changed it stays refused until the clerk reloads.
    m_editBase = s.editBase;
    m_modified = s.modified;
    setState(s.state);
    emit rowsReset();
    emit recordChanged();
    doAfterScroll(); // what follows the row (its details) is read again, as after an append
}

// Cancelling an edit keeps the cursor; cancelling an insert returns to the saved row, clamped, and
// signals rowsReset because the extra row disappears.
void Query::cancel()
{
    if (!isEditing())
        return;
    const bool wasInsert = m_state == State::Insert;
    m_buffer.clear();
    m_editBase.clear();
    m_modified = false;
    if (wasInsert) {
        m_current = m_rows.empty() ? -1 : std::clamp(m_savedCurrent, 0, recordCount() - 1);
        m_eof = m_rows.empty();
    }
    setState(State::Browse);
    if (wasInsert)
        emit rowsReset();
    emit recordChanged();
    if (wasInsert)
        doAfterScroll();
}

void Query::remove()
{
    requireActive("delete");
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is dropped so the key comes from the stored row.
    if (m_state == State::Edit)
        cancel();
    requireRow("delete");
    requireUpdatable();
    if (beforeDelete)
        beforeDelete(*this);
    const int removed = m_current;
    const int keyIndex = fieldIndex(m_keyField);
    const QVariant key = m_rows[static_cast<size_t>(m_current)][static_cast<size_t>(keyIndex)];
    {
        Transaction t(m_connection);
        Statement s(m_connection, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(m_updateTable, m_keyField), m_name);
        bindValue(s, 1, key, FieldKind::Integer);
        s.run();
        t.commit();
    }
    // Views learn of the row while it is still there, and of the rows after it once it is gone.
    emit rowAboutToBeRemoved(removed);
    m_rows.erase(m_rows.begin() + removed);
    // The cursor keeps its index, now the next row, or moves to the new last: removing row 2 of 3
    // leaves row 1 current.
    if (m_current >= recordCount())
        m_current = recordCount() - 1;
    m_eof = m_rows.empty();
    emit rowsReset();
    emit recordChanged();
    doAfterScroll();
}

Field& Query::fieldAt(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("%1: field index %2 out of range").arg(m_name).arg(index));
    return *m_fields[static_cast<size_t>(index)];
}

int Query::fieldIndex(const QString& name) const { return m_fieldIndex.value(name.toLower(), -1); }

Field* Query::findField(const QString& name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[static_cast<size_t>(i)].get();
}

Field& Query::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
    return *f;
}

// Checked before the range test, since an appended row's index equals recordCount().
QVariant Query::valueAt(int row, int column) const
{
    if (column < 0 || column >= fieldCount())
        return QVariant();
    if (isEditing() && row == m_current)
        return m_buffer[static_cast<size_t>(column)];
    if (row < 0 || row >= recordCount())
        return QVariant();
    if (m_pager) {
        const Row* r = pagedRow(row);
        return r ? cooked(column, (*r)[static_cast<size_t>(column)]) : QVariant();
    }
    return cooked(column, m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)]);
}

QVariant Query::currentValue(int column) const
{
    if (isEditing())
        return column < static_cast<int>(m_buffer.size()) ? m_buffer[static_cast<size_t>(column)] : QVariant();
    if (m_current < 0 || m_current >= recordCount())
        return QVariant();
    if (m_pager)
        return valueAt(m_current, column);
    return cooked(column, m_rows[static_cast<size_t>(m_current)][static_cast<size_t>(column)]);
}

// The buffer changes and the row is marked modified before fieldChanged is emitted and onChange
// runs, so both see the new value.
void Query::writeValue(Field& field, const QVariant& value)
{
    if (!isEditing())
        throw DbError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    if (!field.isWritable())
        throw DbError(QStringLiteral("%1: Field '%2' cannot be modified").arg(m_name, field.name()));
    m_buffer[static_cast<size_t>(field.index())] = value;
    m_modified = true;
    emit fieldChanged(&field);
    if (const FieldConfig* c = config(field.name()); c && c->onChange) {
        const FieldHandler handler = c->onChange; // the handler may replace itself
        handler(field);
    }
}

} // namespace db
