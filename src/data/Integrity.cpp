#include "Integrity.h"

#include "db/DatabaseFile.h"

namespace data {

QString quickCheck(const QString& path)
{
    try {
        db::DatabaseFile file(path, db::DatabaseFile::Mode::ReadOnly);
        file.setBusyTimeout(10000); // a store of the program's own copy may be under way
        db::Statement check = file.prepare(QStringLiteral("PRAGMA quick_check(1)"));
        if (!check.step())
            return QString();
        const QString line = check.text(0);
        return line == QLatin1String("ok") ? QString() : line;
    } catch (const db::DbError& e) {
        return e.message();
    }
}

} // namespace data
