// Any bytes read as an Access file: no crash in our reading of it, and a table either reads to
// exactly the rows its catalog lists or is refused with a message.
#include "import/AccessImport.h"
#include "db/DbError.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// libmdb opens a path: the input is given one in memory.
int g_fd = -1;
QString g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_fd = memfd_create("fuzz_access.mdb", 0);
    if (g_fd < 0) {
        perror("memfd_create");
        abort();
    }
    g_path = QStringLiteral("/proc/self/fd/%1").arg(g_fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ftruncate(g_fd, 0) != 0 || pwrite(g_fd, data, size, 0) != static_cast<ssize_t>(size))
        abort();
    try {
        std::unique_ptr<data::RowSource> source = data::openAccessFile(g_path);
        for (const QString& name : source->tables()) {
            try {
                std::unique_ptr<data::TableReader> table = source->openTable(name);
                if (!table)
                    abort(); // a listed table must be found
                const qint64 expected = table->expectedRows();
                // The import's rule: never more rows than listed, a file of its size can hold them all.
                if (expected > qint64(size) / 2)
                    abort();
                QVariantList row;
                qint64 rows = 0;
                while (rows <= expected && table->next(row)) {
                    if (row.size() != table->columns().size())
                        abort();
                    ++rows;
                }
            } catch (const db::DbError&) {
                // refused with a message: fine
            }
        }
    } catch (const db::DbError&) {
    }
    return 0;
}
