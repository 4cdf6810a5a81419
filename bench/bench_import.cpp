// Importing an older database of 200,000 contracts (with their accessories) into a new file,
// beside the same copy done by bare SQL between the two files; and the same file into an empty
// database on a server, given one: MOTAVEK_BENCH_PG_URL=postgresql://USER@HOST:PORT/postgres (a
// database is made there for each run and dropped after it).
#include "Generator.h"

#include "import/AccessImport.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

namespace {

// Times three ways of copying the older database at bench::sharedDatabase(): importDatabase into a
// new file, a bare SQL copy between the two files, and importDatabase into a fresh PostgreSQL
// database. Each iteration writes to a new target name taken from the counter n. Making and
// removing that target run with the timer paused. A database error skips the benchmark with its
// message; in the server case the created database is dropped first.
void BM_ImportDatabase(benchmark::State& state)
{
    const QString old = bench::sharedDatabase();
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        // A new name per iteration (import0.mdb, import1.mdb and so on), so no iteration writes
        // over an earlier target.
        const QString target = dir.filePath(QStringLiteral("import%1.mdb").arg(n++));
        // The source is opened inside the loop, so opening it counts toward the import time.
        std::unique_ptr<data::RowSource> source = data::openSqliteFile(old);
        try {
            const data::ImportSummary s = data::importDatabase(target, *source);
            benchmark::DoNotOptimize(s.tables.size());
        } catch (const db::DbError& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the new layout, then the rows copied table to table by SQL in one transaction.
void BM_ImportBareSql(benchmark::State& state)
{
    const QString old = bench::sharedDatabase();
    QTemporaryDir dir;
    const QStringList layout = data::schemaStatements();
    int n = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("bare%1.mdb").arg(n++));
        db::DatabaseFile db(target, db::DatabaseFile::Mode::Create);
        // One script runs the journal mode, then the new layout, then one INSERT ... SELECT * per
        // table. SELECT * needs each new table to have the same number and order of columns as the
        // old one.
        QString sql = QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN;");
        for (const QString& s : layout)
            sql += s + QLatin1Char(';');
        sql += QStringLiteral("ATTACH DATABASE '%1' AS old;"
                              "INSERT INTO main.Sozlesme SELECT * FROM old.Sozlesme;"
                              "INSERT INTO main.Kira_Aksesuar SELECT * FROM old.Kira_Aksesuar;"
                              "INSERT INTO main.Firma_Bilgisi SELECT * FROM old.Firma_Bilgisi;"
                              "INSERT INTO main.Language_Tbl SELECT * FROM old.Language_Tbl;"
                              "COMMIT; DETACH DATABASE old;")
                   .arg(QString(old).replace(QLatin1Char('\''), QLatin1String("''")));
        try {
            db.exec(sql);
        } catch (const db::DbError& e) {
            state.SkipWithError(e.what());
            return;
        }
        // The file is closed before the paused removal deletes it.
        db.close();
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportBareSql)->Unit(benchmark::kMillisecond)->Iterations(3);

// Into a server: the same rows through the same path, sent in batches (one request each).
void BM_ImportIntoServer(benchmark::State& state)
{
    const QString admin = qEnvironmentVariable("MOTAVEK_BENCH_PG_URL");
    if (admin.isEmpty()) {
        state.SkipWithError("MOTAVEK_BENCH_PG_URL is not set: no server to measure on");
        return;
    }
    const QString old = bench::sharedDatabase();
    int n = 0;
    for (auto _ : state) {
        // Creating the database is paused, so only the import is timed. The name carries the
        // process id and the iteration, e.g. motavek_bench_import_4321_0.
        state.PauseTiming();
        const QString name = QStringLiteral("motavek_bench_import_%1_%2").arg(QCoreApplication::applicationPid()).arg(n++);
        QUrl url(admin);
        url.setPath(QLatin1Char('/') + name);
        try {
            db::Connection server;
            server.setDatabasePath(admin);
            server.execute(QStringLiteral("CREATE DATABASE %1").arg(name));
        } catch (const db::DbError& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.ResumeTiming();
        // A failure is kept instead of returned at once, so the drop below still runs before the
        // skip.
        QString failed;
        try {
            std::unique_ptr<data::RowSource> source = data::openSqliteFile(old);
            const data::ImportSummary s = data::importDatabase(url.toString(), *source);
            benchmark::DoNotOptimize(s.tables.size());
        } catch (const db::DbError& e) {
            failed = e.message();
        }
        state.PauseTiming();
        try {
            db::Connection server;
            server.setDatabasePath(admin);
            server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const db::DbError&) {
        }
        if (!failed.isEmpty()) {
            state.SkipWithError(failed.toUtf8().constData());
            return;
        }
        // Each pause in this loop is matched by a resume before the iteration ends.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportIntoServer)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
