#pragma once

#include "Query.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace db {

class Field;
class Query;

// A control bound to a DataSource. Before a row is stored, every link writes what its user
// typed and has not yet written (the focused box), so nothing typed is lost by a store.
class DataLink {
public:
    virtual ~DataLink() = default;
    virtual void updateRecord() = 0; // may throw DbError: the text does not fit the column
};

// Links controls to a Query: relays its state and data changes, and starts editing when the
// user first types into a bound control (auto-edit; on an empty data set that appends a row).
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(Query* dataSet, QString name, QObject* parent = nullptr);
    ~DataSource() override;

    Query* dataSet() const { return m_dataSet; }
    QString name() const { return m_name; }
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    // Called by a control before it writes the user's change. Returns true when the data set
    // is (now) in edit or insert state; false when it cannot be edited through this source.
    bool beginUserEdit();

    void addLink(DataLink* link);
    void removeLink(DataLink* link);
    // Makes every bound control write its pending text (Query::post does this first).
    void updateRecord();

signals:
    void stateChanged();
    void dataChanged(db::Field* field); // null: the whole record

private:
    QPointer<Query> m_dataSet;
    QString m_name;
    bool m_autoEdit = true;
    std::vector<DataLink*> m_links;
};

} // namespace db
