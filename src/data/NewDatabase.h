#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace data {

struct LanguageRow {
    QString key;
    QString turkish;
    QString english;
};

// The statements of the shipped layout, in order (comments dropped).
QStringList schemaStatements();
// The statements of the layout that concern one table (its CREATE TABLE and its indexes).
QStringList schemaStatementsFor(const QString& table);
// The shipped translation rows.
QList<LanguageRow> languageRows();

struct NewDatabaseOptions {
    bool english = false;       // English texts in Language instead of Turkish
    bool translations = true;   // fill Language_Tbl
    bool companyRow = true;     // one empty company row
};

// Writes a new database file with the full current layout. Refuses to overwrite an existing
// file; a failure leaves no file behind. Throws db::DbError.
void createNewDatabase(const QString& path, const NewDatabaseOptions& options = {});

} // namespace data
