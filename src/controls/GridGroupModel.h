#pragma once

#include "db/Query.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace ui {

class QueryTableModel;

// The rows of a QueryTableModel grouped as a tree by one or more of its columns, in the order
// given: group rows "Caption: value (count)" holding the next level, the last level holding the
// rows themselves. Only the shown columns appear. A list held in memory is grouped in one pass
// over its values; a list read by pages is grouped by the database (every level's groups and
// counts in one statement), and a group's rows are read when it is opened (fetchMore).
class GridGroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        GroupRole = Qt::UserRole + 100, // true on a group row
    };

    explicit GridGroupModel(QueryTableModel* source, QObject* parent = nullptr);

    QueryTableModel* sourceModel() const { return m_source; }

    // Fields grouped by, outermost first; fields the source does not show are passed by.
    void setGroupFields(const QStringList& fields);
    QStringList groupFields() const { return m_fields; }

    bool isGroup(const QModelIndex& index) const;
    // Source row of a data row, -1 for a group row.
    int sourceRow(const QModelIndex& index) const;
    // The data row of source row `row` (column 0), invalid when there is none (or, on a list
    // read by pages, when its group has not been opened).
    QModelIndex indexOfSourceRow(int row) const;
    // The same, reading the groups that lead to the row first.
    QModelIndex revealSourceRow(int row);
    int sourceColumn(int column) const;
    int columnOfSource(int sourceColumn) const; // -1 when not shown
    // Rows under a group row, all levels down.
    int groupCount(const QModelIndex& index) const;
    // The values leading to a group row, outermost first (to find it again after a rebuild).
    QString groupPath(const QModelIndex& index) const;
    QModelIndex groupByPath(const QString& path) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Group {
        int parent = -1;
        int row = 0;   // place among the parent's groups
        int level = 0; // 0: the root
        QString key;
        QVariant value;
        int count = 0;
        std::vector<int> groups; // next level (while level < levels)
        std::vector<int> rows;   // source rows (at the last level)
        bool loaded = true;      // what it holds is read (a paged list reads it when opened)
        QVariantList stored;     // its values as stored, every spelling (a paged list)
    };

    void rebuild();
    void build();
    void buildFromDatabase();
    bool isPaged() const;
    QList<db::Query::Filter> filtersOf(int g) const; // the values leading to group `g`
    static QString keyOfValue(const QVariant& v);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    QString keyOf(int row, int sourceColumn) const;
    int groupOf(const QModelIndex& index) const; // group id of a group row, -1 otherwise
    int levels() const { return static_cast<int>(m_levelColumns.size()); }

    QPointer<QueryTableModel> m_source;
    QStringList m_fields;
    std::vector<int> m_levelColumns; // source column per level
    std::vector<int> m_columns;      // shown source columns
    std::vector<Group> m_groups;     // 0: the root
    QHash<int, QPair<int, int>> m_leaves; // per source row read: its group and its place there
};

} // namespace ui
