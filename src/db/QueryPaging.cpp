// A Query that reads its list by pages: keys first (as far as they are needed), rows by key.
#include "Query.h"

#include "Connection.h"
#include "DbError.h"
#include "QueryPager.h"
#include "SqlDialect.h"
#include "Statement.h"

#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <optional>

namespace db {

namespace {

// Parameter names of our own, next to those of the list's statement.
QString keyParam(int i) { return QStringLiteral(":pg_key%1").arg(i); }
QString filterParam(int f, int i) { return QStringLiteral(":pg_f%1_%2").arg(f).arg(i); }

} // namespace

void Query::setPaging(const QString& keyField, int pageSize, int pagesKept)
{
    if (keyField.isEmpty()) {
        m_pager.reset();
        return;
    }
    if (!m_pager)
        m_pager = std::make_unique<Pager>();
    m_pager->keyField = keyField;
    m_pager->pageSize = std::max(1, pageSize);
    m_pager->pagesKept = std::max(2, pagesKept);
}

int Query::pageSize() const { return m_pager ? m_pager->pageSize : recordCount(); }

int Query::recordCount() const
{
    if (m_pager)
        return m_state == State::Inactive ? 0 : m_pager->count;
    return static_cast<int>(m_rows.size());
}

int Query::rowsHeld() const { return m_pager ? m_pager->held() : static_cast<int>(m_rows.size()); }

QString Query::sortField() const { return m_pager ? m_pager->sortField : QString(); }
bool Query::isSortedDescending() const { return m_pager && m_pager->sortDescending; }

void Query::requireNotPaged(const char* what) const
{
    if (m_pager)
        throw DbError(QStringLiteral("%1: a list read by pages cannot be changed (%2)").arg(m_name, QLatin1String(what)));
}

namespace {

// The order the list is read in: the sort chosen, else the statement's own, always ending on the
// key so that every row has one place and the order read backwards is exactly the reverse.
QList<SqlDialect::OrderTerm> effectiveOrder(const QString& keyField, const QList<SqlDialect::OrderTerm>& statementOrder,
                                             const QString& sortField, bool sortDescending, bool sortIsText)
{
    QList<SqlDialect::OrderTerm> terms;
    if (!sortField.isEmpty()) {
        QString expression = sortField;
        if (sortIsText)
            expression += QStringLiteral(" COLLATE %1").arg(QLatin1String(SqlDialect::turkishCollation()));
        terms.append({expression, sortDescending});
    } else {
        terms = statementOrder;
    }
    const bool endsOnKey = !terms.isEmpty() && terms.last().expression.compare(keyField, Qt::CaseInsensitive) == 0;
    if (!endsOnKey)
        terms.append({keyField, true}); // equal values: the newest first
    return terms;
}

// The list in order of its key alone: its keys read in any order (the engine then takes its
// smallest index instead of walking the whole table) and put in order here.
bool keyOrderOnly(const QList<SqlDialect::OrderTerm>& order) { return order.size() == 1; }

void putInKeyOrder(std::vector<qint64>& keys, const QList<SqlDialect::OrderTerm>& order)
{
    if (order.first().descending)
        std::sort(keys.begin(), keys.end(), std::greater<qint64>());
    else
        std::sort(keys.begin(), keys.end());
}

QList<SqlDialect::OrderTerm> reversed(QList<SqlDialect::OrderTerm> terms)
{
    for (SqlDialect::OrderTerm& t : terms)
        t.descending = !t.descending;
    return terms;
}

} // namespace

void Query::openPaged()
{
    Pager& p = *m_pager;
    p.clear();
    SqlDialect::splitOrderBy(SqlDialect::toEngine(sql()), &p.body, &p.statementOrder);
    if (p.body.trimmed().isEmpty())
        throw DbError(QStringLiteral("%1: the statement is empty").arg(m_name));

    // The columns, from the statement that reads pages (run with no key: no row).
    {
        Statement s(m_connection,
                    QStringLiteral("SELECT * FROM (%1) AS paged WHERE %2 IN (%3)").arg(p.body, p.keyField, keyParam(0)),
                    m_name);
        bindParams(s);
        s.setContext(QString());
        s.step();
        std::vector<Column> columns = columnsOf(s, false);
        checkDeclared(columns);
        buildFields(columns);
    }
    if (fieldIndex(p.keyField) < 0)
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(m_name, p.keyField));

    // The first keys; a list shorter than a page needs no count.
    p.front = readKeys(false, p.pageSize);
    if (static_cast<int>(p.front.size()) < p.pageSize) {
        p.count = static_cast<int>(p.front.size());
        p.allKeys = true;
    } else {
        Statement s(m_connection, QStringLiteral("SELECT count(*) FROM (%1) AS paged").arg(p.body), m_name);
        bindParams(s);
        p.count = s.step() ? static_cast<int>(s.integer(0)) : 0;
        if (p.count <= static_cast<int>(p.front.size())) {
            p.allKeys = true;
            p.count = static_cast<int>(p.front.size());
        }
    }

    m_buffer.clear();
    m_current = p.count > 0 ? 0 : -1;
    m_bof = true;
    m_eof = p.count == 0;
    m_modified = false;
    setState(State::Browse);
    emit rowsReset();
    emit recordChanged();
    if (p.count > 0)
        doAfterScroll();
}

qint64 Query::keyAt(int row) const
{
    if (!m_pager || row < 0 || row >= recordCount())
        return 0;
    Pager& p = *m_pager;
    const auto known = [&]() -> std::optional<qint64> {
        if (row < static_cast<int>(p.front.size()))
            return p.front[static_cast<size_t>(row)];
        const int fromEnd = p.count - 1 - row;
        if (!p.allKeys && fromEnd < static_cast<int>(p.back.size()))
            return p.back[p.back.size() - 1 - static_cast<size_t>(fromEnd)];
        return std::nullopt;
    };
    if (const auto k = known())
        return *k;

    // Near either end the keys are read from that end (the engine stops early there); a row
    // far from both reads all of them once.
    const int front = static_cast<int>(p.front.size());
    const int back = static_cast<int>(p.back.size());
    const int fromEnd = p.count - 1 - row;
    const int reach = 4 * p.pageSize;
    if (row < 2 * front + reach && row < p.count / 4) {
        p.front = readKeys(false, std::min(p.count, std::max(2 * front, row + 1 + reach)));
    } else if (fromEnd < 2 * back + reach && fromEnd < p.count / 4) {
        std::vector<qint64> keys = readKeys(true, std::min(p.count, std::max(2 * back, fromEnd + 1 + reach)));
        std::reverse(keys.begin(), keys.end());
        p.back = std::move(keys);
    } else {
        loadAllKeys();
    }
    if (!p.allKeys && static_cast<int>(p.front.size() + p.back.size()) >= p.count) {
        // Both ends meet: the list's keys are all known.
        const size_t keep = static_cast<size_t>(p.count) - p.front.size();
        p.front.insert(p.front.end(), p.back.end() - static_cast<std::ptrdiff_t>(std::min(keep, p.back.size())), p.back.end());
        p.back.clear();
        p.allKeys = true;
    }
    return known().value_or(0);
}

bool Query::sortIsText() const
{
    const Field* sortedBy = m_pager->sortField.isEmpty() ? nullptr : findField(m_pager->sortField);
    return sortedBy && (sortedBy->kind() == FieldKind::Text || sortedBy->kind() == FieldKind::Memo);
}

std::vector<qint64> Query::readKeys(bool backwards, int limit) const
{
    const Pager& p = *m_pager;
    QList<SqlDialect::OrderTerm> order = effectiveOrder(p.keyField, p.statementOrder, p.sortField, p.sortDescending, sortIsText());
    if (backwards)
        order = reversed(order);
    const bool sortHere = limit <= 0 && keyOrderOnly(order);
    QString statement = QStringLiteral("SELECT %1 FROM (%2) AS paged").arg(p.keyField, p.body);
    if (!sortHere)
        statement += QLatin1Char(' ') + SqlDialect::orderByClause(order);
    if (limit > 0)
        statement += QStringLiteral(" LIMIT %1").arg(limit);
    Statement s(m_connection, statement, m_name);
    bindParams(s);
    std::vector<qint64> keys;
    keys.reserve(static_cast<size_t>(limit > 0 ? limit : p.count));
    while (s.step())
        keys.push_back(s.integer(0));
    if (sortHere)
        putInKeyOrder(keys, order);
    return keys;
}

void Query::loadAllKeys() const
{
    Pager& p = *m_pager;
    if (p.allKeys)
        return;
    p.front = readKeys(false, 0);
    p.back.clear();
    p.allKeys = true;
    // The list keeps the length its count gave on opening, which the grid and the count shown
    // say: rows another desk added since stay out, and places of rows gone stay empty.
    p.front.resize(static_cast<size_t>(p.count), 0);
}

const Query::Row* Query::pagedRow(int row) const
{
    Pager& p = *m_pager;
    const int index = row / p.pageSize;
    auto it = p.pages.find(index);
    if (it == p.pages.end()) {
        const int first = index * p.pageSize;
        const int n = std::min(p.pageSize, p.count - first);
        std::vector<qint64> keys;
        keys.reserve(static_cast<size_t>(n));
        for (int r = first; r < first + n; ++r)
            keys.push_back(keyAt(r));
        const auto pageStatement = [&] {
            QStringList marks;
            for (int i = 0; i < n; ++i)
                marks << keyParam(i);
            Statement s(m_connection,
                        QStringLiteral("SELECT * FROM (%1) AS paged WHERE %2 IN (%3)")
                            .arg(p.body, p.keyField, marks.join(QLatin1Char(','))),
                        m_name);
            bindParams(s);
            return s;
        };
        // Read through: the full pages share one statement; a short last page has its own.
        std::optional<Statement> own;
        Statement* statement = nullptr;
        if (p.readingThrough && n == p.pageSize) {
            if (!p.pageStatement) {
                p.pageStatement = std::make_unique<Statement>(pageStatement());
                p.pageKeyParams.clear();
                for (int i = 0; i < n; ++i)
                    p.pageKeyParams.push_back(p.pageStatement->parameterIndex(keyParam(i)));
            }
            statement = p.pageStatement.get();
            for (int i = 0; i < n; ++i)
                statement->bindInt(p.pageKeyParams[static_cast<size_t>(i)], keys[static_cast<size_t>(i)]);
        } else {
            own.emplace(pageStatement());
            statement = &*own;
            for (int i = 0; i < n; ++i)
                statement->bindInt(keyParam(i), keys[static_cast<size_t>(i)]);
        }
        Statement& s = *statement;
        // A shared statement is done with its page however the reading ends.
        const auto release = qScopeGuard([&] {
            if (&s == p.pageStatement.get())
                s.reset();
        });
        const int keyColumn = fieldIndex(p.keyField);
        // The rows come in any order: each goes to its key's place (a row gone meanwhile stays
        // empty).
        std::vector<std::pair<qint64, int>> places;
        places.reserve(keys.size());
        for (int i = 0; i < n; ++i)
            places.emplace_back(keys[static_cast<size_t>(i)], i);
        std::sort(places.begin(), places.end());
        std::vector<Row> rows(static_cast<size_t>(n));
        while (s.step()) {
            const qint64 key = s.integer(keyColumn);
            const auto at = std::lower_bound(places.begin(), places.end(), std::make_pair(key, 0));
            if (at == places.end() || at->first != key)
                continue;
            Row values(m_columns.size());
            for (size_t i = 0; i < m_columns.size(); ++i)
                values[i] = readColumn(s, static_cast<int>(i), m_columns[i].kind);
            rows[static_cast<size_t>(at->second)] = std::move(values);
        }
        // Only the pages looked at last stay.
        while (static_cast<int>(p.pages.size()) >= p.pagesKept) {
            auto oldest = std::min_element(p.pages.begin(), p.pages.end(),
                                           [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
            p.pages.erase(oldest);
        }
        it = p.pages.emplace(index, Pager::Page{std::move(rows), 0}).first;
    }
    it->second.used = ++p.clock;
    const Row& r = it->second.rows[static_cast<size_t>(row - index * p.pageSize)];
    return r.empty() ? nullptr : &r;
}

namespace {
// A spreadsheet reads every row once: pages large enough that the statement's cost is spread
// thin, and only the one being written and the one before it kept.
constexpr int kReadThroughPage = 1000;
constexpr int kReadThroughPagesKept = 2;
} // namespace

Query::ReadThrough::ReadThrough(const Query& query) : m_query(query)
{
    Pager* p = query.m_pager.get();
    if (!p || p->readingThrough)
        return;
    m_pageSize = p->pageSize;
    m_pagesKept = p->pagesKept;
    p->pages.clear(); // numbered by the page size
    p->pageSize = std::max(p->pageSize, kReadThroughPage);
    p->pagesKept = kReadThroughPagesKept;
    p->readingThrough = true;
}

Query::ReadThrough::~ReadThrough()
{
    Pager* p = m_query.m_pager.get();
    if (!p || m_pageSize == 0)
        return;
    p->pageStatement.reset();
    p->pageKeyParams.clear();
    p->readingThrough = false;
    p->pages.clear();
    p->pageSize = m_pageSize;
    p->pagesKept = m_pagesKept;
}

void Query::sortBy(const QString& field, bool descending)
{
    if (!m_pager)
        return;
    if (!field.isEmpty() && fieldIndex(field) < 0)
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(m_name, field));
    m_pager->sortField = field.isEmpty() ? QString() : fieldByName(field).name();
    m_pager->sortDescending = descending;
    if (!isActive())
        return;
    close();
    open();
}

namespace {

// "(Marka IN (:a,:b) OR Marka IS NULL) and ..." with the values bound afterwards.
QString filterClause(const QList<Query::Filter>& filters)
{
    QStringList parts;
    for (int f = 0; f < filters.size(); ++f) {
        const Query::Filter& filter = filters[f];
        QStringList marks;
        bool withNull = false;
        for (int i = 0; i < filter.stored.size(); ++i) {
            const QVariant& v = filter.stored[i];
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                withNull = true;
            marks << filterParam(f, i);
        }
        QString part = marks.isEmpty() ? QStringLiteral("0") : QStringLiteral("%1 IN (%2)").arg(filter.field, marks.join(QLatin1Char(',')));
        if (withNull)
            part = QStringLiteral("(%1 OR %2 IS NULL)").arg(part, filter.field);
        parts << part;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

void bindFilters(Statement& s, const QList<Query::Filter>& filters)
{
    for (int f = 0; f < filters.size(); ++f) {
        for (int i = 0; i < filters[f].stored.size(); ++i) {
            const QVariant& v = filters[f].stored[i];
            s.bindValue(filterParam(f, i), v.isNull() ? QVariant(QString()) : v);
        }
    }
}

} // namespace

std::vector<Query::ValueCount> Query::countBy(const QStringList& fields, const QList<Filter>& filters) const
{
    std::vector<ValueCount> out;
    if (!m_pager || !isActive() || fields.isEmpty())
        return out;
    const Pager& p = *m_pager;
    std::vector<int> columns;
    QStringList names;
    QStringList groups;
    for (const QString& field : fields) {
        const int column = fieldIndex(field);
        if (column < 0)
            throw DbError(QStringLiteral("%1: Field '%2' not found").arg(m_name, field));
        columns.push_back(column);
        names << m_columns[static_cast<size_t>(column)].name;
        groups << SqlDialect::exactly(names.last(), m_connection.engine());
    }
    // Every spelling apart (the grid folds them as the searches do), with the key of its first
    // row in the list's own order for a tie between spellings. The values are read as grouped:
    // the server takes a column under another collation for another expression.
    const bool newestFirst = p.statementOrder.isEmpty() || p.statementOrder.first().descending;
    const int n = static_cast<int>(columns.size());
    Statement s(m_connection,
                QStringLiteral("SELECT %1, count(*), %2(%3) FROM (%4) AS paged%5 GROUP BY %1")
                    .arg(groups.join(QLatin1Char(',')), newestFirst ? QStringLiteral("max") : QStringLiteral("min"),
                         p.keyField, p.body, filterClause(filters)),
                m_name);
    bindParams(s);
    bindFilters(s, filters);
    while (s.step()) {
        ValueCount v;
        for (int i = 0; i < n; ++i) {
            const int column = columns[static_cast<size_t>(i)];
            v.stored << s.value(i);
            v.values << cooked(column, readColumn(s, i, m_columns[static_cast<size_t>(column)].kind));
        }
        v.count = s.integer(n);
        v.firstPlace = newestFirst ? -s.integer(n + 1) : s.integer(n + 1);
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<int> Query::rowsWhere(const QList<Filter>& filters) const
{
    std::vector<int> out;
    if (!m_pager || !isActive() || recordCount() == 0)
        return out;
    Pager& p = *m_pager;
    const QList<SqlDialect::OrderTerm> order = effectiveOrder(p.keyField, p.statementOrder, p.sortField, p.sortDescending, sortIsText());
    const bool sortHere = keyOrderOnly(order);
    Statement s(
        m_connection,
        QStringLiteral("SELECT %1 FROM (%2) AS paged%3 %4")
            .arg(p.keyField, p.body, filterClause(filters), sortHere ? QString() : SqlDialect::orderByClause(order)),
        m_name);
    bindParams(s);
    bindFilters(s, filters);
    std::vector<qint64> keys;
    while (s.step())
        keys.push_back(s.integer(0));
    if (sortHere)
        putInKeyOrder(keys, order);
    if (keys.empty())
        return out;
    // Both in the list's order: one walk along the list finds their rows.
    loadAllKeys();
    size_t k = 0;
    for (int r = 0; r < static_cast<int>(p.front.size()) && k < keys.size(); ++r) {
        if (p.front[static_cast<size_t>(r)] == keys[k]) {
            out.push_back(r);
            ++k;
        }
    }
    return out;
}

} // namespace db
