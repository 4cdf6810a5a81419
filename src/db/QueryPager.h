#pragma once

#include "Query.h"
#include "SqlDialect.h"
#include "Statement.h"

#include <map>
#include <memory>
#include <optional>

namespace db {

// What a paged Query holds of its list: the count, the keys known (those of the first rows,
// of the last rows, or all of them), and the pages of rows read last.
struct Query::Pager {
    QString keyField;
    int pageSize = 100;
    int pagesKept = 20;

    // The statement as opened: without its order, and its order.
    QString body;
    QList<SqlDialect::OrderTerm> statementOrder;
    QString sortField;
    bool sortDescending = false;

    int count = 0;
    std::vector<qint64> front; // keys of rows 0 .. front.size()-1
    std::vector<qint64> back;  // keys of the last back.size() rows, in the list's order
    bool allKeys = false;      // front holds every key

    struct Page {
        std::vector<Row> rows;
        quint64 used = 0;
    };
    std::map<int, Page> pages;
    quint64 clock = 0;

    // While a Query::ReadThrough lives: the statement reading a full page, prepared once, and
    // the parameter numbers of its keys.
    bool readingThrough = false;
    std::unique_ptr<Statement> pageStatement;
    std::vector<int> pageKeyParams;

    void clear()
    {
        count = 0;
        front.clear();
        back.clear();
        allKeys = false;
        pages.clear();
        pageStatement.reset(); // made for the statement as it was
        pageKeyParams.clear();
    }
    int held() const
    {
        int n = 0;
        for (const auto& [index, page] : pages)
            n += static_cast<int>(page.rows.size());
        return n;
    }
};

} // namespace db
