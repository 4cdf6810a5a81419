// motavek-newdb FILE [--import OLD.mdb] [--english]: writes a new database for the program, empty
// or with the rows of an older Access file or an office's SQLite file. motavek-newdb
// postgresql://URL [--import OLD.mdb] [--english]: the same in an empty database on a server.
#include "import/AccessImport.h"
#include "data/DatabaseChoice.h"
#include "data/NewDatabase.h"
#include "db/DbError.h"
#include "db/SqlDialect.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Exit code 2 marks wrong arguments, apart from 1 for a refused write.
int usage()
{
    std::fprintf(stderr,
                 "usage: motavek-newdb FILE [--import OLD.mdb] [--english]\n"
                 "       motavek-newdb postgresql://USER@HOST:PORT/DATABASE [--import OLD.mdb] [--english]\n"
                 "Writes a new database with the full layout, the translation rows (Turkish, or\n"
                 "English with --english) and one empty company row. An existing FILE is never overwritten.\n"
                 "With --import, every contract, accessory, company and translation row of OLD.mdb (an\n"
                 "Access file, or an office's SQLite file of the program; told apart by their contents)\n"
                 "is copied, each keeping its number; translation keys the old file lacks are added.\n"
                 "Nothing is written when any row cannot be copied; a damaged OLD.mdb is refused,\n"
                 "naming the table it was reading.\n"
                 "Given a postgresql:// URL, the layout (and the rows) go into that existing, empty\n"
                 "database on the server in one transaction; a database that already holds the\n"
                 "program's tables is refused.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    data::NewDatabaseOptions options;
    // removeAll drops every copy, so a repeated --english counts once.
    if (args.removeAll(QStringLiteral("--english")) > 0)
        options.english = true;
    QString importFrom;
    // Only the first --import is taken; a second one stays in args and fails the count check
    // below.
    const int at = args.indexOf(QStringLiteral("--import"));
    if (at >= 0) {
        // A missing path, as in a trailing --import or "--import --english", is a usage error.
        if (at + 1 >= args.size() || args.at(at + 1).startsWith(QLatin1String("-")))
            return usage();
        importFrom = args.at(at + 1);
        args.remove(at, 2);
    }
    // Exactly the target must remain; a leftover option is refused.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("-")))
        return usage();
    const QString target = args.first();
    // Worked out before the try, since the failure note depends on it.
    const bool server = db::SqlDialect::engineOf(target) == db::Engine::PostgreSQL;
    try {
        if (importFrom.isEmpty()) {
            data::createNewDatabase(target, options);
        } else {
            const data::ImportSummary summary = data::importOldFile(target, importFrom, options);
            std::printf("%s\n", summary.text().toLocal8Bit().constData());
        }
    } catch (const db::DbError& e) {
        QString message = e.message();
        // Every refusal of an import names the old file.
        if (!importFrom.isEmpty() && !message.contains(importFrom))
            message = QStringLiteral("\"%1\": %2").arg(importFrom, message);
        std::fprintf(stderr, "motavek-newdb: %s\n", message.toLocal8Bit().constData());
        // The note that nothing was written follows only a failed import; a plain creation failure
        // gets just the message.
        if (!importFrom.isEmpty())
            std::fprintf(stderr, server ? "motavek-newdb: nothing was written; the database was left as it was.\n"
                                        : "motavek-newdb: nothing was written.\n");
        return 1;
    }
    const QString shown = data::shownLocation(target);
    std::printf("motavek-newdb: wrote %s\n", shown.toLocal8Bit().constData());
    return 0;
}
