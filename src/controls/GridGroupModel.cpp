/*
 * Presents the rows of a QueryTableModel as a tree grouped by the values of chosen fields, with
 * one level per field and the rows themselves under the deepest groups. All groups live in one
 * vector whose entry 0 is a root that is always present; each group holds its parent, its level,
 * its folded key, the value that heads it, and either its child groups or its source rows. An
 * index's internal id is the id of its parent group, so a row under the root carries 0. build()
 * fills the tree in one pass over the loaded rows, while buildFromDatabase() builds it from counts
 * the database reports, and fetchMore() reads a deepest group's rows only when that group is
 * opened. The source model's signals call rebuild(), which regroups inside a model reset.
 */
#include "GridGroupModel.h"

#include "QueryTableModel.h"
#include "db/Query.h"
#include "db/SqlDialect.h"

#include <QDateTime>
#include <QFont>
#include <algorithm>

namespace ui {

namespace {

// Separates the values of a group path; a character no typed value holds.
const QChar pathSeparator(0x1F);

// Orders two group values for sorting siblings; for example a null or "" comes before "Ankara",
// LongLong 3 sorts after Double 2.5, and a number paired with a string falls through to the
// Turkish string comparison.
int compareValues(const QVariant& a, const QVariant& b)
{
    // An empty string counts as null, so a blank value and a missing one sort together at the
    // front.
    const bool aNull = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bNull = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1); // empty values first
    // Only two numbers of these types compare numerically; other numeric-looking types are
    // compared as text.
    const auto numeric = [](const QVariant& v) {
        return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
    };
    if (numeric(a) && numeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return db::SqlDialect::compareTurkish(a.toString(), b.toString());
}

} // namespace

// Entry 0 is the root; groupOf(), rowCount() and build() index it without checking, so it must
// exist before any call.
GridGroupModel::GridGroupModel(QueryTableModel* source, QObject* parent)
    : QAbstractItemModel(parent), m_source(source)
{
    m_groups.emplace_back();
    connect(source, &QAbstractItemModel::modelReset, this, &GridGroupModel::rebuild);
    connect(source, &QAbstractItemModel::rowsInserted, this, &GridGroupModel::rebuild);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &GridGroupModel::rebuild);
    connect(source, &QAbstractItemModel::layoutChanged, this, &GridGroupModel::rebuild);
    connect(source, &QAbstractItemModel::dataChanged, this, &GridGroupModel::sourceDataChanged);
    connect(source, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int, int) {
                // Vertical header changes and changes before any grouping carry no caption shown
                // here.
                if (orientation != Qt::Horizontal || m_columns.empty())
                    return;
                // Captions show in the header and in the group rows.
                emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_columns.size()) - 1);
                // Only the top-level group rows are re-announced, in column 0, where their
                // "caption: value (count)" text is drawn.
                const int top = rowCount();
                if (top > 0 && levels() > 0)
                    emit dataChanged(index(0, 0), index(top - 1, 0));
            });
}

void GridGroupModel::setGroupFields(const QStringList& fields)
{
    m_fields = fields;
    rebuild();
}

// Turning grouping off after it was on still resets, so views lose the old tree; only the case
// that was ungrouped and stays ungrouped is skipped.
void GridGroupModel::rebuild()
{
    // Nothing grouped before or after: the tree is not shown, and stays empty without a reset.
    const bool grouping = std::any_of(m_fields.begin(), m_fields.end(),
                                      [this](const QString& f) { return m_source && m_source->columnOf(f) >= 0; });
    if (!grouping && levels() == 0 && m_columns.empty())
        return;
    beginResetModel();
    build();
    endResetModel();
}

QString GridGroupModel::keyOf(int row, int sourceColumn) const
{
    return keyOfValue(m_source->rawValue(row, sourceColumn));
}

// Turns a value into the key that decides group membership, so values equal under this key share
// one group.
QString GridGroupModel::keyOfValue(const QVariant& v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QString:
        // "Tofaş", "TOFAŞ" and "tofaş" are one group, as a search takes them for one.
        return db::SqlDialect::foldCase(v.toString());
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits tell any two distinct doubles apart, so close amounts do
        // not merge into one group; 2.0 gives "2".
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        // Date-times are keyed by milliseconds, so two times in the same second but different
        // milliseconds make separate groups.
        return QString::number(v.toDateTime().toMSecsSinceEpoch());
    default:
        return v.toString();
    }
}

// Starts again from the root alone, so group ids from a previous build are no longer valid; views
// learn of this through the surrounding reset.
void GridGroupModel::build()
{
    m_groups.assign(1, Group());
    m_columns.clear();
    m_levelColumns.clear();
    m_leaves.clear();
    if (!m_source)
        return;
    // Fields missing from the source are skipped, and a field named twice groups only once.
    for (const QString& field : std::as_const(m_fields)) {
        const int c = m_source->columnOf(field);
        if (c >= 0 && std::find(m_levelColumns.begin(), m_levelColumns.end(), c) == m_levelColumns.end())
            m_levelColumns.push_back(c);
    }
    if (m_levelColumns.empty())
        return; // nothing grouped: the grid shows its plain table
    // Only visible source columns become columns here; sourceColumn() and columnOfSource()
    // translate between the two numberings.
    for (int c = 0; c < m_source->columnCount(); ++c) {
        if (m_source->column(c).visible)
            m_columns.push_back(c);
    }
    // A paged query has not loaded every row, so the groups come from database counts instead of
    // the loop below.
    if (isPaged()) {
        buildFromDatabase();
        return;
    }

    // One pass over the rows: each row finds (or opens) its group at every level.
    const int n = m_source->rowCount();
    const int depth = levels();
    std::vector<QHash<QString, int>> children(1);
    // Per group, how often each spelling of its text occurs: the most common one heads it.
    std::vector<QHash<QString, int>> spellings(1);
    m_leaves.reserve(n);
    // For each row, the group ids are walked from the root; g ends as the deepest group, whose
    // rows list receives the row.
    for (int r = 0; r < n; ++r) {
        int g = 0;
        for (int level = 0; level < depth; ++level) {
            const int column = m_levelColumns[static_cast<size_t>(level)];
            const QString key = keyOf(r, column);
            auto& lookup = children[static_cast<size_t>(g)];
            auto it = lookup.constFind(key);
            int child;
            if (it == lookup.constEnd()) {
                child = static_cast<int>(m_groups.size());
                lookup.insert(key, child);
                Group created;
                created.parent = g;
                created.level = level + 1;
                created.key = key;
                created.value = m_source->rawValue(r, column);
                m_groups.push_back(std::move(created));
                m_groups[static_cast<size_t>(g)].groups.push_back(child);
                children.emplace_back();
                spellings.emplace_back();
            } else {
                child = it.value();
            }
            g = child;
            Group& group = m_groups[static_cast<size_t>(g)];
            ++group.count;
            // The count is read through a reference into the hash, which the heading lookup may
            // share. For the rows "Tofaş", "TOFAŞ", "TOFAŞ", the first row sets the value; the
            // second ties at 1 to 1 and keeps it; the third reaches 2 to 1 and makes "TOFAŞ" the
            // heading.
            if (group.value.typeId() == QMetaType::QString) {
                const QVariant spelling = m_source->rawValue(r, column);
                int& seen = spellings[static_cast<size_t>(g)][spelling.toString()];
                // The first spelling met wins a tie.
                if (++seen > spellings[static_cast<size_t>(g)].value(group.value.toString()))
                    group.value = spelling;
            }
        }
        Group& last = m_groups[static_cast<size_t>(g)];
        // The leaf map records the row's group and its position in that group's rows, which
        // indexOfSourceRow() turns straight into an index.
        m_leaves.insert(r, {g, static_cast<int>(last.rows.size())});
        last.rows.push_back(r);
    }
    // The root's count is the whole row count, because every row went under exactly one deepest
    // group.
    m_groups[0].count = n;

    // Groups in Turkish alphabetical order of their values (the rows inside keep the data set's
    // order).
    for (Group& group : m_groups) {
        // The sort is stable, so equal values keep the order in which they were first met; row is
        // then set to each child's position, which index() and parent() rely on.
        std::stable_sort(group.groups.begin(), group.groups.end(), [&](int a, int b) {
            return compareValues(m_groups[static_cast<size_t>(a)].value, m_groups[static_cast<size_t>(b)].value) < 0;
        });
        for (size_t i = 0; i < group.groups.size(); ++i)
            m_groups[static_cast<size_t>(group.groups[i])].row = static_cast<int>(i);
    }
}

bool GridGroupModel::isPaged() const
{
    const db::Query* query = m_source ? m_source->query() : nullptr;
    return query && query->isPaged() && query->isActive();
}

// Each counted combination is walked down the levels like a row in build(), but adds its count
// instead of one, and no rows are attached yet.
void GridGroupModel::buildFromDatabase()
{
    QStringList fields;
    for (int column : m_levelColumns)
        fields << m_source->column(column).fieldName;
    // The database counts every combination of spellings; spellings folded as the searches fold
    // letters make one group, headed by its most common spelling (the one met first of equally
    // common ones).
    const std::vector<db::Query::ValueCount> counts = m_source->query()->countBy(fields);
    const int depth = levels();
    std::vector<QHash<QString, int>> children(1);
    struct Spelling {
        qint64 count = 0;
        qint64 place = 0;
    };
    std::vector<QHash<QString, Spelling>> spellings(1);
    for (const db::Query::ValueCount& v : counts) {
        int g = 0;
        for (int level = 0; level < depth; ++level) {
            const QVariant& value = v.values[level];
            const QString key = keyOfValue(value);
            auto it = children[static_cast<size_t>(g)].constFind(key);
            int child;
            if (it == children[static_cast<size_t>(g)].constEnd()) {
                child = static_cast<int>(m_groups.size());
                children[static_cast<size_t>(g)].insert(key, child);
                Group created;
                created.parent = g;
                created.level = level + 1;
                created.key = key;
                created.value = value;
                created.loaded = level + 1 < depth; // the rows are read when it is opened
                m_groups.push_back(std::move(created));
                m_groups[static_cast<size_t>(g)].groups.push_back(child);
                children.emplace_back();
                spellings.emplace_back();
            } else {
                child = it.value();
            }
            g = child;
            Group& group = m_groups[static_cast<size_t>(g)];
            group.count += static_cast<int>(v.count);
            // The stored spellings of a group, such as both "Tofaş" and "TOFAŞ", are kept so that
            // filtersOf() can ask the database for rows matching any of them.
            if (!group.stored.contains(v.stored[level]))
                group.stored << v.stored[level];
            Spelling& spelling = spellings[static_cast<size_t>(g)][value.toString()];
            // A spelling remembers the earliest place it was seen across all its combinations.
            if (spelling.count == 0 || v.firstPlace < spelling.place)
                spelling.place = v.firstPlace;
            spelling.count += v.count;
            // The heading is copied before the comparison. For ("Tofaş", 5, place 10) then
            // ("TOFAŞ", 5, place 3), the counts tie at 5 and place 3 comes before 10, so "TOFAŞ"
            // heads the group.
            const Spelling heading = spellings[static_cast<size_t>(g)].value(group.value.toString());
            if (spelling.count > heading.count || (spelling.count == heading.count && spelling.place < heading.place))
                group.value = value;
        }
    }
    // Taken from the source rather than summed from the counts.
    m_groups[0].count = m_source->rowCount();
    for (Group& group : m_groups) {
        std::stable_sort(group.groups.begin(), group.groups.end(), [&](int a, int b) {
            return compareValues(m_groups[static_cast<size_t>(a)].value, m_groups[static_cast<size_t>(b)].value) < 0;
        });
        for (size_t i = 0; i < group.groups.size(); ++i)
            m_groups[static_cast<size_t>(group.groups[i])].row = static_cast<int>(i);
    }
}

// Builds one filter per level from the group up to the root, prepending each, so the outermost
// field comes first.
QList<db::Query::Filter> GridGroupModel::filtersOf(int g) const
{
    QList<db::Query::Filter> filters;
    for (; g > 0; g = m_groups[static_cast<size_t>(g)].parent) {
        const Group& group = m_groups[static_cast<size_t>(g)];
        filters.prepend({m_source->column(m_levelColumns[static_cast<size_t>(group.level - 1)]).fieldName, group.stored});
    }
    return filters;
}

bool GridGroupModel::canFetchMore(const QModelIndex& parent) const
{
    const int g = groupOf(parent);
    return g > 0 && !m_groups[static_cast<size_t>(g)].loaded;
}

// Once a group is marked loaded, canFetchMore() answers false for it, even when the query returned
// no rows.
void GridGroupModel::fetchMore(const QModelIndex& parent)
{
    const int g = groupOf(parent);
    if (g <= 0 || m_groups[static_cast<size_t>(g)].loaded)
        return;
    // Read first, then announced and put in place: the views hear of rows that are there.
    std::vector<int> rows = m_source->query()->rowsWhere(filtersOf(g));
    // An empty result announces nothing, since beginInsertRows with a last row of -1 would
    // describe no valid range.
    if (!rows.empty())
        beginInsertRows(parent, 0, static_cast<int>(rows.size()) - 1);
    for (size_t i = 0; i < rows.size(); ++i)
        m_leaves.insert(rows[i], {g, static_cast<int>(i)});
    Group& group = m_groups[static_cast<size_t>(g)];
    group.loaded = true;
    const bool any = !rows.empty();
    group.rows = std::move(rows);
    if (any)
        endInsertRows();
}

// On a paged query, opens every group on the path to the row so that it has an index; the result
// is invalid when the row's value matches no group.
QModelIndex GridGroupModel::revealSourceRow(int row)
{
    if (!isPaged() || levels() == 0 || row < 0 || row >= m_source->rowCount())
        return indexOfSourceRow(row);
    int g = 0;
    for (int level = 1; level <= levels(); ++level) {
        const Group& parent = m_groups[static_cast<size_t>(g)];
        const QString key = keyOf(row, m_levelColumns[static_cast<size_t>(level - 1)]);
        const auto it = std::find_if(parent.groups.begin(), parent.groups.end(),
                                     [&](int child) { return m_groups[static_cast<size_t>(child)].key == key; });
        if (it == parent.groups.end())
            return QModelIndex();
        g = *it;
        // The index built here is the group's own index, because its internal id is its parent and
        // its row is its place there, which is what fetchMore() resolves through groupOf().
        if (!m_groups[static_cast<size_t>(g)].loaded)
            fetchMore(createIndex(m_groups[static_cast<size_t>(g)].row, 0, quintptr(m_groups[static_cast<size_t>(g)].parent)));
    }
    return indexOfSourceRow(row);
}

// A paged tree is left as it is on data changes, since its groups come from counts and not from
// the loaded rows.
void GridGroupModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (levels() == 0 || !topLeft.isValid() || !bottomRight.isValid() || isPaged())
        return;
    // A span of more than 256 rows is regrouped wholesale rather than checked row by row.
    if (bottomRight.row() - topLeft.row() > 256) {
        rebuild();
        return;
    }
    // Keys need checking only when the changed columns include a grouping column.
    const bool touchesGroups = std::any_of(m_levelColumns.begin(), m_levelColumns.end(), [&](int c) {
        return c >= topLeft.column() && c <= bottomRight.column();
    });
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const auto leaf = m_leaves.constFind(r);
        if (leaf == m_leaves.constEnd()) {
            rebuild();
            return;
        }
        if (touchesGroups) {
            // A changed value that moves the row to another group regroups the rows.
            int g = leaf->first;
            // Compares keys from the deepest level up, following parent links from the row's
            // group.
            for (int level = levels(); level >= 1; --level) {
                if (keyOf(r, m_levelColumns[static_cast<size_t>(level - 1)]) != m_groups[static_cast<size_t>(g)].key) {
                    rebuild();
                    return;
                }
                g = m_groups[static_cast<size_t>(g)].parent;
            }
        }
    }
    if (m_columns.empty())
        return;
    // Each row is announced across all its columns, so views redraw values that changed without
    // moving the row.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex first = indexOfSourceRow(r);
        if (first.isValid())
            emit dataChanged(first, first.siblingAtColumn(static_cast<int>(m_columns.size()) - 1));
    }
}

// Gives the id of the group an index shows, or -1 for a leaf row, an invalid index, or an index of
// another model.
int GridGroupModel::groupOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const auto pid = static_cast<size_t>(index.internalId());
    if (pid >= m_groups.size())
        return -1;
    const Group& parent = m_groups[pid];
    // Children of a deepest-level group are rows, not groups.
    if (parent.level >= levels() || index.row() >= static_cast<int>(parent.groups.size()))
        return -1;
    return parent.groups[static_cast<size_t>(index.row())];
}

bool GridGroupModel::isGroup(const QModelIndex& index) const { return groupOf(index) >= 0; }

// Gives the source row a leaf index shows, or -1 when the index is a group or falls outside its
// group's rows.
int GridGroupModel::sourceRow(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const auto pid = static_cast<size_t>(index.internalId());
    if (pid >= m_groups.size())
        return -1;
    const Group& parent = m_groups[pid];
    if (parent.level < levels() || index.row() >= static_cast<int>(parent.rows.size()))
        return -1;
    return parent.rows[static_cast<size_t>(index.row())];
}

// Gives no index while nothing is grouped, because the grid then shows its plain table instead.
QModelIndex GridGroupModel::indexOfSourceRow(int row) const
{
    if (levels() == 0 || m_columns.empty())
        return QModelIndex();
    const auto leaf = m_leaves.constFind(row);
    if (leaf == m_leaves.constEnd())
        return QModelIndex();
    return createIndex(leaf->second, 0, quintptr(leaf->first));
}

int GridGroupModel::sourceColumn(int column) const
{
    return column >= 0 && column < static_cast<int>(m_columns.size()) ? m_columns[static_cast<size_t>(column)] : -1;
}

int GridGroupModel::columnOfSource(int sourceColumn) const
{
    const auto it = std::find(m_columns.begin(), m_columns.end(), sourceColumn);
    return it == m_columns.end() ? -1 : static_cast<int>(it - m_columns.begin());
}

int GridGroupModel::groupCount(const QModelIndex& index) const
{
    const int g = groupOf(index);
    return g < 0 ? 0 : m_groups[static_cast<size_t>(g)].count;
}

// Keys from the outermost level down, so that groupByPath() can find the same group again after a
// rebuild changes the ids.
QString GridGroupModel::groupPath(const QModelIndex& index) const
{
    QStringList keys;
    for (int g = groupOf(index); g > 0; g = m_groups[static_cast<size_t>(g)].parent)
        keys.prepend(m_groups[static_cast<size_t>(g)].key);
    return keys.join(pathSeparator);
}

// Follows the keys down from the root and stops with an invalid index at the first key that no
// child has, or when the path is longer than the tree is deep.
QModelIndex GridGroupModel::groupByPath(const QString& path) const
{
    QModelIndex found;
    int g = 0;
    const QStringList keys = path.split(pathSeparator);
    for (const QString& key : keys) {
        const Group& parent = m_groups[static_cast<size_t>(g)];
        if (parent.level >= levels())
            return QModelIndex();
        const auto it = std::find_if(parent.groups.begin(), parent.groups.end(),
                                     [&](int child) { return m_groups[static_cast<size_t>(child)].key == key; });
        if (it == parent.groups.end())
            return QModelIndex();
        found = createIndex(static_cast<int>(it - parent.groups.begin()), 0, quintptr(g));
        g = *it;
    }
    return found;
}

// The internal id is the parent's group id, or 0 for the root.
QModelIndex GridGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    const int pid = parent.isValid() ? groupOf(parent) : 0;
    if (pid < 0 || row >= rowCount(parent))
        return QModelIndex();
    return createIndex(row, column, quintptr(pid));
}

QModelIndex GridGroupModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    const auto pid = static_cast<size_t>(child.internalId());
    // A parent id of 0 means the item sits directly under the root, which views see as the invalid
    // index.
    if (pid == 0 || pid >= m_groups.size())
        return QModelIndex();
    const Group& group = m_groups[pid];
    return createIndex(group.row, 0, quintptr(group.parent));
}

int GridGroupModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 carries children, as tree views expect.
    if (levels() == 0 || (parent.isValid() && parent.column() > 0))
        return 0;
    const int g = parent.isValid() ? groupOf(parent) : 0;
    if (g < 0)
        return 0;
    const Group& group = m_groups[static_cast<size_t>(g)];
    // A group above the deepest level lists its child groups, while a deepest group lists its
    // rows.
    return static_cast<int>(group.level < levels() ? group.groups.size() : group.rows.size());
}

int GridGroupModel::columnCount(const QModelIndex&) const { return static_cast<int>(m_columns.size()); }

bool GridGroupModel::hasChildren(const QModelIndex& parent) const
{
    const int g = parent.isValid() ? groupOf(parent) : 0;
    // An unread group claims children from its count, so the view draws an expander and calls
    // fetchMore() when it is opened.
    if (g > 0 && !m_groups[static_cast<size_t>(g)].loaded)
        return m_groups[static_cast<size_t>(g)].count > 0; // read when opened
    return rowCount(parent) > 0;
}

QVariant GridGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_source)
        return QVariant();
    const int g = groupOf(index);
    if (g >= 0) {
        const Group& group = m_groups[static_cast<size_t>(g)];
        switch (role) {
        case GroupRole:
            return true;
        case Qt::DisplayRole: {
            if (index.column() != 0)
                return QVariant();
            const int column = m_levelColumns[static_cast<size_t>(group.level - 1)];
            // Shows the grouping field's caption, the heading value as the source would display
            // it, and the count, such as "City: Ankara (12)".
            return QStringLiteral("%1: %2 (%3)")
                .arg(m_source->caption(column), m_source->displayText(column, group.value))
                .arg(group.count);
        }
        case Qt::FontRole: {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        default:
            return QVariant();
        }
    }
    if (role == GroupRole)
        return false;
    const int row = sourceRow(index);
    if (row < 0)
        return QVariant();
    // Leaf cells pass every role on to the source cell, at the source column of this visible
    // column.
    return m_source->data(m_source->index(row, sourceColumn(index.column())), role);
}

// A section beyond the visible columns maps to -1 and is left to the source to answer.
QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_source)
        return QVariant();
    return m_source->headerData(sourceColumn(section), orientation, role);
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroup(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Leaves never have children, which lets views skip asking them for any.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace ui
