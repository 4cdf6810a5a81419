/*
 * Passes a Query's state, record and field signals on to bound controls and keeps the list of
 * DataLinks that write pending text before a store. The constructor registers this source with its
 * query and the destructor unregisters it, both guarded because the QPointer may already be null.
 */
#include "DataSource.h"

#include "Query.h"

#include <algorithm>

namespace db {

DataSource::DataSource(Query* dataSet, QString name, QObject* parent)
    : QObject(parent), m_dataSet(dataSet), m_name(std::move(name))
{
    if (!m_dataSet)
        return;
    connect(m_dataSet, &Query::stateChanged, this, &DataSource::stateChanged);
    // A whole-record change reaches controls as dataChanged with a null field.
    connect(m_dataSet, &Query::recordChanged, this, [this] { emit dataChanged(nullptr); });
    connect(m_dataSet, &Query::fieldChanged, this, &DataSource::dataChanged);
    m_dataSet->registerSource(this);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->unregisterSource(this);
}

void DataSource::addLink(DataLink* link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void DataSource::removeLink(DataLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

void DataSource::updateRecord()
{
    const std::vector<DataLink*> links = m_links; // a link may go away while writing
    for (DataLink* link : links)
        link->updateRecord();
}

bool DataSource::beginUserEdit()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return false;
    if (m_dataSet->isEditing())
        return true;
    // With auto-edit off, a browsing data set is left as it is and the control must not write.
    if (!m_autoEdit)
        return false;
    m_dataSet->edit(); // appends on an empty data set
    return m_dataSet->isEditing();
}

} // namespace db
