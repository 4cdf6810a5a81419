#pragma once

#include "db/Query.h"

namespace db {
class DataSource;
}

namespace contract {

// The data sets of the contract window: the contract, the history lookup, the contract's
// accessories and the accessories of the contract before it.
struct ContractQueries {
    db::Query& contract;
    db::Query& history;
    db::Query& accessories;
    db::Query& lastAccessories;
};

// Handlers of the data sets' events; an empty one leaves its event unset.
struct ContractEvents {
    db::Query::Handler newRecord;
    db::Query::Handler beforePost;
    db::Query::Handler afterPost;
    db::Query::Handler afterScroll;
    db::Query::Handler beforeDelete;
    db::Query::Handler accessoryNewRecord;
};

// Statements, tables, declared columns and display formats of the contract's data sets, and
// their events wired to `events`. `contractSource` is the contract's data source: the last
// accessories take the contract's number from it. The queries stay closed.
void setUpContractQuery(const ContractQueries& queries, db::DataSource& contractSource, const ContractEvents& events);

} // namespace contract
