#include "Query.h"

#include <algorithm>

#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "SqlDialect.h"
#include "Transaction.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace db {

namespace {

struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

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
    const std::vector<DataSource*> sources = m_sources;
    for (DataSource* s : sources)
        s->updateRecord();
}

void Query::clearSql() { m_lines.clear(); }
void Query::addLine(const QString& line) { m_lines << line; }
void Query::setSql(const QString& sql) { m_lines = QStringList{sql}; }
void Query::setParam(const QString& name, const QVariant& value) { m_params.insert(name.toLower(), value); }
QVariant Query::param(const QString& name) const { return m_params.value(name.toLower()); }
void Query::clearParams() { m_params.clear(); }

void Query::setUpdateTable(const QString& table, const QString& keyField)
{
    m_updateTable = table;
    m_keyField = keyField;
}

void Query::declareFields(const QStringList& names) { m_declared = names; }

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
    if (m_rows.empty())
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

void Query::bindParams(void* handle) const
{
    auto* st = static_cast<sqlite3_stmt*>(handle);
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st, i);
        if (!raw)
            throw DbError(QStringLiteral("%1: unnamed parameters are not supported").arg(m_name));
        const QString name = QString::fromUtf8(raw + 1);
        QVariant v;
        const auto it = m_params.constFind(name.toLower());
        if (it != m_params.constEnd()) {
            v = it.value();
        } else if (m_master && m_master->dataSet()) {
            if (Field* f = m_master->dataSet()->findField(name))
                v = f->value();
        }
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(st, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
                rc = sqlite3_bind_int64(st, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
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
                    dt = QDateTime(in.date(), in.time(), Qt::UTC);
                }
                QString s = DateCodec::toStorage(dt, kind);
                if (s.isEmpty() && kind == FieldKind::Date)
                    s = QStringLiteral("1899-12-30"); // the zero date compares as itself
                const QByteArray b = s.toUtf8();
                rc = sqlite3_bind_text(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray b = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            m_connection.fail(m_name);
    }
}

QVariant Query::readColumn(void* handle, int i, FieldKind kind) const
{
    auto* st = static_cast<sqlite3_stmt*>(handle);
    const int type = sqlite3_column_type(st, i);
    if (type == SQLITE_NULL)
        return QVariant();
    switch (kind) {
    case FieldKind::Integer:
        if (type == SQLITE_FLOAT)
            return static_cast<qint64>(sqlite3_column_double(st, i));
        return static_cast<qint64>(sqlite3_column_int64(st, i));
    case FieldKind::Double:
        return sqlite3_column_double(st, i);
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
        // Kept as the stored bytes and turned into text or a date when read: a list of many
        // thousand rows shows only a screenful of them.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QByteArray(text, sqlite3_column_bytes(st, i));
    }
    case FieldKind::Bytes: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QByteArray(data, sqlite3_column_bytes(st, i));
    }
    }
    return QVariant();
}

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
        if (const auto it = m_config.constFind(c.name.toLower()); it != m_config.constEnd() && size > 0)
            size = std::max(size, it->width);
        m_fields.push_back(std::make_unique<Field>(*this, static_cast<int>(i), c.name, c.kind, size, inTable && !key));
        m_fieldIndex.insert(c.name.toLower(), static_cast<int>(i));
    }
}

void Query::open()
{
    if (m_state != State::Inactive)
        return;
    m_connection.ensureOpen();
    sqlite3* db = m_connection.handle();
    const QByteArray text = SqlDialect::toEngine(sql()).toUtf8();
    Statement s;
    if (sqlite3_prepare_v2(db, text.constData(), text.size(), &s.st, nullptr) != SQLITE_OK)
        throw m_connection.failure(m_connection.lastError());
    if (!s.st)
        throw DbError(QStringLiteral("%1: the statement is empty").arg(m_name));
    bindParams(s.st);

    // The first step comes before reading the columns: a layout changed by another connection
    // makes the engine prepare the statement again, and the columns must be those of now.
    int rc = sqlite3_step(s.st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw m_connection.failure(m_connection.lastError());

    const int n = sqlite3_column_count(s.st);
    std::vector<Column> columns(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Column& c = columns[static_cast<size_t>(i)];
        c.name = QString::fromUtf8(sqlite3_column_name(s.st, i));
        const char* decl = sqlite3_column_decltype(s.st, i);
        const char* table = sqlite3_column_table_name(s.st, i);
        const char* origin = sqlite3_column_origin_name(s.st, i);
        c.table = table ? QString::fromUtf8(table) : QString();
        c.originName = origin ? QString::fromUtf8(origin) : QString();
        c.size = 0;
        if (decl) {
            c.kind = kindFromDecl(QString::fromUtf8(decl), &c.size);
        } else {
            // An expression: its kind is that of its first value.
            switch (rc == SQLITE_ROW ? sqlite3_column_type(s.st, i) : SQLITE_TEXT) {
            case SQLITE_INTEGER: c.kind = FieldKind::Integer; break;
            case SQLITE_FLOAT: c.kind = FieldKind::Double; break;
            case SQLITE_BLOB: c.kind = FieldKind::Bytes; break;
            default: c.kind = FieldKind::Text; break;
            }
        }
    }
    for (const QString& declared : m_declared) {
        const bool found = std::any_of(columns.begin(), columns.end(), [&](const Column& c) {
            return c.name.compare(declared, Qt::CaseInsensitive) == 0;
        });
        if (!found)
            throw DbError(QStringLiteral("%1: Field '%2' not found").arg(m_name, declared));
    }

    std::vector<Row> rows;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(s.st)) {
        Row row(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            row[static_cast<size_t>(i)] = readColumn(s.st, i, columns[static_cast<size_t>(i)].kind);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throw m_connection.failure(m_connection.lastError());

    buildFields(columns);
    m_rows = std::move(rows);
    m_buffer.clear();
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

void Query::close()
{
    if (m_state == State::Inactive)
        return;
    m_rows.clear();
    m_buffer.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    setState(State::Inactive);
    emit rowsReset();
    emit recordChanged();
}

void Query::execSql()
{
    m_connection.ensureOpen();
    const QByteArray text = SqlDialect::toEngine(sql()).toUtf8();
    Statement s;
    if (sqlite3_prepare_v2(m_connection.handle(), text.constData(), text.size(), &s.st, nullptr) != SQLITE_OK)
        throw m_connection.failure(m_connection.lastError());
    if (!s.st)
        return;
    bindParams(s.st);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw m_connection.failure(m_connection.lastError());
}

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

void Query::moveTo(int row)
{
    requireActive("move");
    checkBrowse();
    if (m_rows.empty())
        return;
    const int last = static_cast<int>(m_rows.size()) - 1;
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
    checkBrowse();
    m_savedCurrent = m_current;
    m_buffer.assign(m_fields.size(), QVariant());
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
    m_modified = false;
    doAfterScroll();
}

void Query::edit()
{
    requireActive("edit");
    if (isEditing())
        return;
    if (m_rows.empty()) {
        append();
        return;
    }
    m_buffer = cookedRow(m_rows[static_cast<size_t>(m_current)]);
    m_modified = false;
    setState(State::Edit);
}

bool Query::isKey(const Field& f) const
{
    const Column& c = m_columns[static_cast<size_t>(f.index())];
    return !m_keyField.isEmpty() && c.originName.compare(m_keyField, Qt::CaseInsensitive) == 0
           && c.table.compare(m_updateTable, Qt::CaseInsensitive) == 0;
}

static void bindValue(Connection& c, const QString& name, sqlite3_stmt* st, int p, const QVariant& v, FieldKind kind)
{
    int rc = SQLITE_OK;
    if (v.isNull()) {
        rc = sqlite3_bind_null(st, p);
    } else {
        switch (kind) {
        case FieldKind::Integer: rc = sqlite3_bind_int64(st, p, v.toLongLong()); break;
        case FieldKind::Double: rc = sqlite3_bind_double(st, p, v.toDouble()); break;
        case FieldKind::Bytes: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(st, p, b.constData(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        case FieldKind::Date:
        case FieldKind::Time:
        case FieldKind::DateTime: {
            const QByteArray b = DateCodec::toStorage(v.toDateTime(), kind).toUtf8();
            rc = b.isEmpty() ? sqlite3_bind_null(st, p) : sqlite3_bind_text(st, p, b.constData(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray b = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, p, b.constData(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        c.fail(name);
}

static void prepare(Connection& c, const QString& name, const QString& sqlText, Statement& s)
{
    const QByteArray text = sqlText.toUtf8();
    if (sqlite3_prepare_v2(c.handle(), text.constData(), text.size(), &s.st, nullptr) != SQLITE_OK)
        throw c.failure(QStringLiteral("%1: %2").arg(name, c.lastError()));
}

void Query::requireUpdatable() const
{
    if (m_updateTable.isEmpty() || fieldIndex(m_keyField) < 0)
        throw DbError(QStringLiteral("%1: this data set cannot be changed").arg(m_name));
}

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
    Statement s;
    prepare(m_connection, m_name, sqlText, s);
    int p = 1;
    for (int col : cols)
        bindValue(m_connection, m_name, s.st, p++, m_buffer[static_cast<size_t>(col)], m_columns[static_cast<size_t>(col)].kind);
    if (sqlite3_step(s.st) != SQLITE_DONE)
        throw m_connection.failure(QStringLiteral("%1: %2").arg(m_name, m_connection.lastError()));
    const int keyIndex = fieldIndex(m_keyField);
    m_buffer[static_cast<size_t>(keyIndex)] = static_cast<qint64>(m_connection.lastInsertId());
}

void Query::writeUpdate()
{
    const Row before = cookedRow(m_rows[static_cast<size_t>(m_current)]);
    QStringList sets;
    std::vector<int> cols;
    for (const auto& f : m_fields) {
        const auto i = static_cast<size_t>(f->index());
        if (!f->isWritable() || before[i] == m_buffer[i])
            continue;
        sets << m_columns[i].originName + QStringLiteral("=?");
        cols.push_back(f->index());
    }
    if (cols.empty())
        return;
    const int keyIndex = fieldIndex(m_keyField);
    const QString sqlText = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                                .arg(m_updateTable, sets.join(QLatin1Char(',')), m_keyField);
    Statement s;
    prepare(m_connection, m_name, sqlText, s);
    int p = 1;
    for (int col : cols)
        bindValue(m_connection, m_name, s.st, p++, m_buffer[static_cast<size_t>(col)], m_columns[static_cast<size_t>(col)].kind);
    bindValue(m_connection, m_name, s.st, p, before[static_cast<size_t>(keyIndex)], FieldKind::Integer);
    if (sqlite3_step(s.st) != SQLITE_DONE)
        throw m_connection.failure(QStringLiteral("%1: %2").arg(m_name, m_connection.lastError()));
    if (m_connection.changes() == 0)
        throw DbError(QStringLiteral("%1: the record was deleted by another user and cannot be updated").arg(m_name));
}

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
        if (m_state == State::Insert) {
            m_rows.push_back(std::move(m_buffer));
            m_current = static_cast<int>(m_rows.size()) - 1;
        } else {
            m_rows[static_cast<size_t>(m_current)] = std::move(m_buffer);
        }
        const bool inserted = m_state == State::Insert;
        m_buffer.clear();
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
    s.current = m_current;
    s.savedCurrent = m_savedCurrent;
    s.modified = m_modified;
    return s;
}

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
    m_modified = s.modified;
    setState(s.state);
    emit rowsReset();
    emit recordChanged();
    doAfterScroll(); // what follows the row (its details) is read again, as after an append
}

void Query::cancel()
{
    if (!isEditing())
        return;
    const bool wasInsert = m_state == State::Insert;
    m_buffer.clear();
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
    if (m_state == State::Edit)
        cancel();
    requireRow("delete");
    requireUpdatable();
    if (beforeDelete)
        beforeDelete(*this);
    const int keyIndex = fieldIndex(m_keyField);
    const QVariant key = m_rows[static_cast<size_t>(m_current)][static_cast<size_t>(keyIndex)];
    {
        Transaction t(m_connection);
        Statement s;
        prepare(m_connection, m_name, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(m_updateTable, m_keyField), s);
        bindValue(m_connection, m_name, s.st, 1, key, FieldKind::Integer);
        if (sqlite3_step(s.st) != SQLITE_DONE)
            throw m_connection.failure(QStringLiteral("%1: %2").arg(m_name, m_connection.lastError()));
        t.commit();
    }
    m_rows.erase(m_rows.begin() + m_current);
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

QVariant Query::valueAt(int row, int column) const
{
    if (column < 0 || column >= fieldCount())
        return QVariant();
    if (isEditing() && row == m_current)
        return m_buffer[static_cast<size_t>(column)];
    if (row < 0 || row >= recordCount())
        return QVariant();
    return cooked(column, m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)]);
}

QVariant Query::currentValue(int column) const
{
    if (isEditing())
        return column < static_cast<int>(m_buffer.size()) ? m_buffer[static_cast<size_t>(column)] : QVariant();
    if (m_current < 0 || m_current >= recordCount())
        return QVariant();
    return cooked(column, m_rows[static_cast<size_t>(m_current)][static_cast<size_t>(column)]);
}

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
