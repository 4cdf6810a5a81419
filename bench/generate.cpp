// motavek-bench-gen FILE [CONTRACTS]: writes a realistic contract database for measurements.
#include "Generator.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <cstdio>

// The first argument is the file; a second, optional one is the contract count, and anything more
// or less prints the usage and exits with 2.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "usage: motavek-bench-gen FILE [CONTRACTS]\n");
        return 2;
    }
    try {
        // Without a count, 200000 contracts are written; a db::DbError from the generator becomes
        // exit code 1.
        bench::generateDatabase(args[0], args.size() == 2 ? args[1].toInt() : 200000);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "motavek-bench-gen: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
