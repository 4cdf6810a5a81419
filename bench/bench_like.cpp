// The connection's Turkish-folding "like" on one long name: a search box pattern with many "%"
// (once a frozen window: 10.6 s on 120 characters), beside an ordinary prefix and an inside
// search, and SQLite's own ASCII like on the same text as the floor.
#include "data/NewDatabase.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    db::Connection connection;
    db::DatabaseFile bare{QStringLiteral(":memory:"), db::DatabaseFile::Mode::ReadWrite};
    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("like.mdb"));
        data::createNewDatabase(path, {false, false, false});
        connection.setDatabasePath(path);
        connection.open();
    }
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
    int matched = 0;
    try {
        db::Statement st(db, QStringLiteral("SELECT ?2 LIKE ?1"));
        st.bindText(1, pattern);
        st.bindText(2, text);
        for (auto _ : state) {
            if (st.step())
                matched = static_cast<int>(st.integer(0));
            st.reset();
        }
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["matched"] = matched;
}

const QString kManyPercents = QStringLiteral("%a%a%a%a%a%x");

void BM_Like_ManyPercents(benchmark::State& s) { run(s, fixture().connection.handle(), kManyPercents, longName(int(s.range(0)))); }
BENCHMARK(BM_Like_ManyPercents)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Like_ManyPercentsBare(benchmark::State& s) { run(s, fixture().bare.handle(), kManyPercents, longName(int(s.range(0)))); }
BENCHMARK(BM_Like_ManyPercentsBare)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Like_Prefix(benchmark::State& s) { run(s, fixture().connection.handle(), QStringLiteral("ayş%"), longName(int(s.range(0)))); }
BENCHMARK(BM_Like_Prefix)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Like_PrefixBare(benchmark::State& s) { run(s, fixture().bare.handle(), QStringLiteral("ayş%"), longName(int(s.range(0)))); }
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
