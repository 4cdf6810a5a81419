#pragma once

namespace db {

class Connection;

// The writes of one user action: begins (IMMEDIATE, so a second program copy waits), and rolls
// back unless committed. A nested scope joins the outer transaction.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace db
