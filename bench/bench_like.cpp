// The connection's Turkish-folding "like" on one long name: a search box pattern with many "%"
// (once a frozen window: 10.6 s on 120 characters), beside an ordinary prefix and an inside
// search, and SQLite's own ASCII like on the same text as the floor.
#include "data/NewDatabase.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    db::Connection connection;
    sqlite3* bare = nullptr;
    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("like.mdb"));
        data::createNewDatabase(path, {false, false, false});
        connection.setDatabasePath(path);
        connection.open();
        sqlite3_open_v2(":memory:", &bare, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Fixture() { sqlite3_close(bare); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// A name of `length` characters: Turkish words, many of them with an "a", no "x".
QString longName(int length)
{
    const QString words = QStringLiteral("Ayşe Nazlı Yılmaz Karaağaç Şahin Çağla Arslan Balaban ");
    QString out;
    while (out.size() < length)
        out += words;
    out.truncate(length);
    return out;
}

void run(benchmark::State& state, sqlite3* db, const QString& pattern, const QString& text)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ?2 LIKE ?1", -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    const QByteArray p = pattern.toUtf8(), t = text.toUtf8();
    sqlite3_bind_text(st, 1, p.constData(), p.size(), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_STATIC);
    int matched = 0;
    for (auto _ : state) {
        if (sqlite3_step(st) == SQLITE_ROW)
            matched = sqlite3_column_int(st, 0);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    state.counters["matched"] = matched;
}

const QString kManyPercents = QStringLiteral("%a%a%a%a%a%x");

void BM_Like_ManyPercents(benchmark::State& s) { run(s, fixture().connection.handle(), kManyPercents, longName(int(s.range(0)))); }
BENCHMARK(BM_Like_ManyPercents)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Like_ManyPercentsBare(benchmark::State& s) { run(s, fixture().bare, kManyPercents, longName(int(s.range(0)))); }
BENCHMARK(BM_Like_ManyPercentsBare)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Like_Prefix(benchmark::State& s) { run(s, fixture().connection.handle(), QStringLiteral("ayş%"), longName(int(s.range(0)))); }
BENCHMARK(BM_Like_Prefix)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Like_PrefixBare(benchmark::State& s) { run(s, fixture().bare, QStringLiteral("ayş%"), longName(int(s.range(0)))); }
BENCHMARK(BM_Like_PrefixBare)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Like_InsideTurkish(benchmark::State& s) { run(s, fixture().connection.handle(), QStringLiteral("%balaban ayşe n%"), longName(int(s.range(0)))); }
BENCHMARK(BM_Like_InsideTurkish)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    fixture(); // built once, outside the measurements
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
