/*
 * Scopes a Connection transaction: begun on construction, rolled back at destruction unless
 * committed.
 */
#include "Transaction.h"

#include "Connection.h"

namespace db {

Transaction::Transaction(Connection& connection) : m_connection(connection) { m_connection.begin(); }

Transaction::~Transaction()
{
    if (!m_done)
        m_connection.rollback();
}

void Transaction::commit()
{
    // Set before committing, so a commit that throws gets no rollback from the destructor.
    m_done = true;
    m_connection.commit();
}

} // namespace db
