// motavek-newdb FILE [--english]: writes a new, empty database for the program.
#include "data/NewDatabase.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    data::NewDatabaseOptions options;
    if (args.removeAll(QStringLiteral("--english")) > 0)
        options.english = true;
    if (args.size() != 1 || args.first().startsWith(QLatin1String("-"))) {
        std::fprintf(stderr, "usage: motavek-newdb FILE [--english]\n"
                             "Writes a new database with the full layout, the translation rows (Turkish, or\n"
                             "English with --english) and one empty company row. An existing FILE is never overwritten.\n");
        return 2;
    }
    try {
        data::createNewDatabase(args.first(), options);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "motavek-newdb: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    std::printf("motavek-newdb: wrote %s\n", args.first().toLocal8Bit().constData());
    return 0;
}
