// motavek-newdb FILE [--import OLD.mdb] [--english]: writes a new database for the program, empty
// or with the rows of an older Access file. motavek-newdb postgresql://URL [--english]: the same
// layout in an empty database on a server.
#include "import/AccessImport.h"
#include "data/NewDatabase.h"
#include "db/DbError.h"
#include "db/SqlDialect.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: motavek-newdb FILE [--import OLD.mdb] [--english]\n"
                 "       motavek-newdb postgresql://USER@HOST:PORT/DATABASE [--english]\n"
                 "Writes a new database with the full layout, the translation rows (Turkish, or\n"
                 "English with --english) and one empty company row. An existing FILE is never overwritten.\n"
                 "With --import, every contract, accessory, company and translation row of the Access\n"
                 "file OLD.mdb is copied into FILE, each keeping its number; translation keys the old file\n"
                 "lacks are added. Nothing is written when any row cannot be copied; a damaged OLD.mdb\n"
                 "is refused, naming the table it was reading.\n"
                 "Given a postgresql:// URL, the layout goes into that existing, empty database on the\n"
                 "server; a database that already holds the program's tables is refused.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    data::NewDatabaseOptions options;
    if (args.removeAll(QStringLiteral("--english")) > 0)
        options.english = true;
    QString importFrom;
    const int at = args.indexOf(QStringLiteral("--import"));
    if (at >= 0) {
        if (at + 1 >= args.size() || args.at(at + 1).startsWith(QLatin1String("-")))
            return usage();
        importFrom = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() != 1 || args.first().startsWith(QLatin1String("-")))
        return usage();
    const QString target = args.first();
    const bool server = db::SqlDialect::engineOf(target) == db::Engine::PostgreSQL;
    if (server && !importFrom.isEmpty()) {
        std::fprintf(stderr, "motavek-newdb: --import writes a database file; convert into a file first.\n");
        return 2;
    }
    try {
        if (importFrom.isEmpty()) {
            data::createNewDatabase(target, options);
        } else {
            const data::ImportSummary summary = data::importAccessFile(target, importFrom, options);
            std::printf("%s\n", summary.text().toLocal8Bit().constData());
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "motavek-newdb: %s\n", e.message().toLocal8Bit().constData());
        if (!importFrom.isEmpty())
            std::fprintf(stderr, "motavek-newdb: nothing was written.\n");
        return 1;
    }
    const QString shown = server ? QUrl(target).toString(QUrl::RemovePassword) : target;
    std::printf("motavek-newdb: wrote %s\n", shown.toLocal8Bit().constData());
    return 0;
}
