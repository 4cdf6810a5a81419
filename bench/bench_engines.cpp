// The same data-layer work on both engines: storing one contract (its transaction and the key
// given back), the history lookup by identity number, a folding prefix search and opening a
// list of a thousand contracts, over 20,000 contracts. The server's figures need one:
// MOTAVEK_BENCH_PG_URL=postgresql://USER@HOST:PORT/postgres (a database is made there for the
// run and dropped after it; scripts/pg-cluster.sh start DIR makes a local one).
#include "data/NewDatabase.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Builds one SQLite file and, when MOTAVEK_BENCH_PG_URL is set, one PostgreSQL database, each
// filled with kContracts identical contracts, then times the same data-layer work on each. Engines
// holds both targets and is made once through engines() before any measurement. open() turns a
// benchmark's argument into a fresh connection to one of them, or into a skip. Every benchmark is
// registered with Arg(0) and Arg(1), so it runs once per engine. The server database is dropped
// again when the static Engines is destroyed at exit.
constexpr int kContracts = 20000;

// Inserts kContracts rows in one transaction through one prepared statement, rebinding its six
// parameters per row. The identity number cycles through 3000 values, so 10000001234 comes from i
// = 1234, 4234, 7234, 10234, 13234, 16234 and 19234, seven rows. Row 13 gets month 1 + 13 % 12 = 2
// and day 1 + 13 % 28 = 14, giving "2025-02-14".
void fill(db::Connection& c)
{
    const QStringList names {QStringLiteral("Ayşe"),  QStringLiteral("Ömer"), QStringLiteral("İsmail"),
                             QStringLiteral("Çağla"), QStringLiteral("Şule"), QStringLiteral("Mehmet")};
    db::Transaction t(c);
    db::Statement st(c,
                     QStringLiteral("INSERT INTO Sozlesme (TC_Kimlik_No, Ad, Soyad, Arac_Plaka, Cikis_Tarihi, Gunluk) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    for (int i = 0; i < kContracts; ++i) {
        st.bindText(1, QStringLiteral("%1").arg(10000000000LL + i % 3000));
        // i = 98 gives names[2] with suffix 98 % 97 = 1, "İsmail1", a name the lowercase pattern
        // "ismail1%" below can reach only through folding.
        st.bindText(2, names[i % names.size()] + QString::number(i % 97));
        st.bindText(3, QStringLiteral("Yılmaz"));
        st.bindText(4, QStringLiteral("34 AB %1").arg(i % 500));
        st.bindText(5, QStringLiteral("2025-%1-%2")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        st.bindDouble(6, 1250.5);
        st.run();
        // reset() readies the same statement for the next row's bindings, so it is prepared only
        // once for all rows.
        st.reset();
    }
    t.commit();
}

struct Engines {
    QTemporaryDir dir;
    QString file;
    QString server; // empty without a server to measure on
    QString serverAdmin;
    QString serverName;
    QString serverMissing;

    Engines()
    {
        // The file and its rows come first, so the SQLite figures exist even when the server part
        // fails.
        file = dir.filePath(QStringLiteral("engines.mdb"));
        data::createNewDatabase(file, {false, false, true});
        db::Connection c;
        c.setDatabasePath(file);
        fill(c);

        serverAdmin = qEnvironmentVariable("MOTAVEK_BENCH_PG_URL");
        if (serverAdmin.isEmpty()) {
            serverMissing = QStringLiteral("MOTAVEK_BENCH_PG_URL is not set: no server to measure on");
            return;
        }
        try {
            // serverName is set before CREATE DATABASE, so once a server URL is given the
            // destructor always tries the drop, and its IF EXISTS covers a create that failed.
            serverName = QStringLiteral("motavek_bench_%1").arg(QCoreApplication::applicationPid());
            db::Connection admin;
            admin.setDatabasePath(serverAdmin);
            admin.execute(QStringLiteral("CREATE DATABASE %1").arg(serverName));
            QUrl url(serverAdmin);
            url.setPath(QLatin1Char('/') + serverName);
            server = url.toString();
            data::createNewDatabase(server, {false, false, true});
            db::Connection s;
            s.setDatabasePath(server);
            fill(s);
            // ANALYZE refreshes PostgreSQL's planner statistics after the bulk insert, so the
            // timed queries are planned for the full table.
            s.execute(QStringLiteral("ANALYZE"));
        } catch (const db::DbError& e) {
            // Any database error becomes the skip reason, and server is cleared, which is what
            // open() checks.
            serverMissing = e.message();
            server.clear();
        }
    }
    ~Engines()
    {
        if (serverName.isEmpty())
            return;
        try {
            db::Connection admin;
            admin.setDatabasePath(serverAdmin);
            // WITH (FORCE) ends sessions still attached to the database so the drop can go
            // through; errors are swallowed because an exception leaving this implicitly noexcept
            // destructor would terminate the program.
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverName));
        } catch (const db::DbError&) {
        }
    }
};

Engines& engines()
{
    // Function-local static: built on the first call, which main makes before the benchmarks
    // start, and destroyed after main returns.
    static Engines e;
    return e;
}

// The database of the engine the benchmark's argument names (0 SQLite, 1 PostgreSQL), or a
// skip saying why there is none.
std::unique_ptr<db::Connection> open(benchmark::State& state)
{
    const bool server = state.range(0) == 1;
    state.SetLabel(server ? "PostgreSQL" : "SQLite");
    // The nullptr makes each caller return before its timing loop, so a skipped engine records no
    // iterations.
    if (server && engines().server.isEmpty()) {
        state.SkipWithError(engines().serverMissing.toUtf8().constData());
        return nullptr;
    }
    auto c = std::make_unique<db::Connection>();
    c->setDatabasePath(server ? engines().server : engines().file);
    c->open();
    return c;
}

void BM_StoreContract(benchmark::State& state)
{
    auto c = open(state);
    if (!c)
        return;
    // Kimlik=0 opens the query on the table's columns with no fetched rows when no contract has
    // that key. setUpdateTable names the table and key column that posting writes to, so each
    // append and post below stores one new contract.
    db::Query q(*c, QStringLiteral("ADOQuerySozlesme"));
    q.setUpdateTable(QStringLiteral("Sozlesme"), QStringLiteral("Kimlik"));
    q.setSql(QStringLiteral("Select * From Sozlesme Where Kimlik=0"));
    q.open();
    for (auto _ : state) {
        q.append();
        q.fieldByName(QStringLiteral("Ad")).setAsString(QStringLiteral("Ayşe"));
        q.fieldByName(QStringLiteral("Arac_Plaka")).setAsString(QStringLiteral("34 ZZ 1"));
        q.post();
    }
}
BENCHMARK(BM_StoreContract)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void openEach(benchmark::State& state, const QString& sql, const QString& param, const QVariant& value)
{
    auto c = open(state);
    if (!c)
        return;
    db::Query q(*c, QStringLiteral("q"));
    q.setSql(sql);
    int rows = 0;
    // Closing, rebinding and reopening on every pass runs the statement anew each time; rows keeps
    // the last count for the counter.
    for (auto _ : state) {
        q.close();
        q.setParam(param, value);
        q.open();
        rows = q.recordCount();
    }
    state.counters["rows"] = rows;
}

void BM_HistoryLookup(benchmark::State& state)
{
    // Seven rows share 10000001234, and Top 1 with Kimlik Desc returns only the one with the
    // highest key.
    openEach(state, QStringLiteral("Select Top 1 * From Sozlesme Where TC_Kimlik_No=:v Order by Kimlik Desc"),
             QStringLiteral("v"), QStringLiteral("10000001234"));
}
BENCHMARK(BM_HistoryLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LikePrefix(benchmark::State& state)
{
    // The doubled backslash in C++ is one backslash as the SQL escape character; the pattern holds
    // none, so only the trailing % is a wildcard.
    openEach(state, QStringLiteral("Select Kimlik, Ad From Sozlesme Where Ad like :v ESCAPE '\\'"), QStringLiteral("v"),
             QStringLiteral("ismail1%"));
}
BENCHMARK(BM_LikePrefix)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpenThousandContracts(benchmark::State& state)
{
    // With the parameter 0 and at least 1000 stored rows, this reads the first 1000 contracts by
    // key, and the rows counter shows 1000.
    openEach(state, QStringLiteral("Select Top 1000 * From Sozlesme Where Kimlik > :v Order by Kimlik"),
             QStringLiteral("v"), 0);
}
BENCHMARK(BM_OpenThousandContracts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    engines(); // made once, outside the measurements
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
