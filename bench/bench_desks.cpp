// The program itself on both engines over 200,000 contracts: a keystroke of each search, the
// fill-ins by identity number and plate, who had a car at a minute, the contract search by a
// renter's name, storing a contract with its accessories and opening the data module with the
// contract window; each with the requests it sent to the server (a branch on a 30 ms line waits
// 30 ms for each).
// Argument 0 runs on the generated file (as bench_search), 1 on a server:
// MOTAVEK_BENCH_PG_URL=postgresql://USER@HOST:PORT/postgres names one (scripts/pg-cluster.sh
// start DIR makes a local one); the database motavek_bench_200k is generated there once and kept.
#include "BenchProgram.h"
#include "Generator.h"

#include "app/Startup.h"
#include "contract/Sozlesme_Giris.h"
#include "controls/DateEdit.h"
#include "controls/DbGrid.h"
#include "controls/Prompt.h"
#include "data/DataModule.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kim_Kullaniyordu.h"
#include "search/Kiralayan_Ara.h"
#include "search/Sozlesme_Ara.h"
#include "search/WhoHadIt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kContracts = 200000;
const QString kServerDatabase = QStringLiteral("motavek_bench_200k");

// The URL of the generated server database, made on first use; empty (with the reason) when
// there is no server to measure on.
struct Server {
    QString url;
    QString missing;

    Server()
    {
        const QString admin = qEnvironmentVariable("MOTAVEK_BENCH_PG_URL");
        if (admin.isEmpty()) {
            missing = QStringLiteral("MOTAVEK_BENCH_PG_URL is not set: no server to measure on");
            return;
        }
        QUrl u(admin);
        u.setPath(QLatin1Char('/') + kServerDatabase);
        try {
            db::Connection a(QStringLiteral("admin"));
            a.setDatabasePath(admin);
            a.open();
            db::Statement exists(a, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?1"));
            exists.bindText(1, kServerDatabase);
            exists.step();
            bool ready = exists.integer(0) == 1;
            exists = db::Statement();
            if (ready) {
                // A generation stopped half-way is made again.
                db::Connection c(QStringLiteral("check"));
                c.setDatabasePath(u.toString());
                c.open();
                db::Statement n(c, QStringLiteral("SELECT count(*) FROM Sozlesme"));
                ready = n.step() && n.integer(0) >= kContracts;
            }
            if (!ready) {
                a.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kServerDatabase));
                a.execute(QStringLiteral("CREATE DATABASE %1").arg(kServerDatabase));
                std::fprintf(stderr, "generating %d contracts on the server (once)...\n", kContracts);
                bench::generateDatabase(u.toString(), kContracts);
            }
            url = u.toString();
        } catch (const db::DbError& e) {
            missing = e.message();
        }
    }
};

Server& server()
{
    static Server s;
    return s;
}

// A program folder: the generated file's, or one whose MOTAVEK.ini names the server.
QString programFolder(bool onServer)
{
    if (!onServer)
        return QFileInfo(bench::sharedDatabase()).absolutePath();
    static QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("MOTAVEK.ini")));
    if (!ini.exists() && ini.open(QIODevice::WriteOnly))
        ini.write("[Database]\nUrl=" + server().url.toUtf8() + "\n");
    return dir.path();
}

std::unique_ptr<Startup> g_programs[2]; // closed before the application ends

Startup* program(benchmark::State& state)
{
    static bench::SilentPrompts prompts;
    static ui::ScopedPrompts scope(prompts);
    const bool onServer = state.range(0) == 1;
    state.SetLabel(onServer ? "PostgreSQL" : "SQLite");
    if (onServer && server().url.isEmpty()) {
        state.SkipWithError(server().missing.toUtf8().constData());
        return nullptr;
    }
    auto& p = g_programs[onServer ? 1 : 0];
    if (!p) {
        p = std::make_unique<Startup>(programFolder(onServer) + QStringLiteral("/MOTAVEK"));
        p->waitForStartChecks(); // the day's backup is not what is measured
    }
    return p.get();
}

db::Connection& connection(Startup& p) { return p.dataModule().ADOConnection1; }

// Requests per iteration, from the count before the loop.
void countTrips(benchmark::State& state, Startup& p, qint64 before)
{
    state.counters["round_trips"] = benchmark::Counter(static_cast<double>(connection(p).roundTrips() - before),
                                                       benchmark::Counter::kAvgIterations);
}

// Typing alternately two prefixes, so every iteration changes the list.
template <typename Form>
void keystroke(benchmark::State& state, const char* box, const QString& a, const QString& b)
{
    Startup* p = program(state);
    if (!p)
        return;
    Form f(p->context(), &p->mainWindow());
    qint64 before = 0;
    bench::typeAlternately(state, f, box, a, b, [&] { before = connection(*p).roundTrips(); });
    countTrips(state, *p, before);
}
void BM_Keystroke_RenterName(benchmark::State& s) { keystroke<TFormKiralayan>(s, "Edit2", "Me", "Meh"); }
void BM_Keystroke_RenterId(benchmark::State& s) { keystroke<TFormKiralayan>(s, "Edit1", "123", "1234"); }
void BM_Keystroke_RenterTurkishLetter(benchmark::State& s) { keystroke<TFormKiralayan>(s, "Edit3", "ş", "şi"); }
// Four spellings of one letter (i, I, İ, ı) for the folding.
void BM_Keystroke_RenterLetterI(benchmark::State& s) { keystroke<TFormKiralayan>(s, "Edit2", "i", "İs"); }
void BM_Keystroke_DriverName(benchmark::State& s) { keystroke<TFormKefil_Ara>(s, "Edit2", "Ay", "Ayş"); }
void BM_Keystroke_VehiclePlate(benchmark::State& s) { keystroke<TFormArac_Ara>(s, "Edit1", "48 A", "48 AB"); }
void BM_Keystroke_VehicleMake(benchmark::State& s) { keystroke<TFormArac_Ara>(s, "Edit2", "Re", "Ren"); }
BENCHMARK(BM_Keystroke_RenterName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_RenterId)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_RenterTurkishLetter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_RenterLetterI)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_DriverName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_VehiclePlate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_VehicleMake)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ContractSearchWeek(benchmark::State& state)
{
    Startup* p = program(state);
    if (!p)
        return;
    TFormSozlesme_Ara f(p->context(), &p->mainWindow());
    f.dxDateEdit1->setDate(QDate(2024, 3, 4));
    f.dxDateEdit2->setDate(QDate(2024, 3, 10));
    const qint64 before = connection(*p).roundTrips();
    for (auto _ : state) {
        f.BitBtn3->click();
        f.dxDBGrid1->tableView()->viewport()->repaint();
    }
    countTrips(state, *p, before);
    state.counters["rows"] = f.list().recordCount();
}
BENCHMARK(BM_ContractSearchWeek)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A contract's search by the start of its renter's name (first name or surname), all dates.
void BM_ContractSearchRenter(benchmark::State& state)
{
    Startup* p = program(state);
    if (!p)
        return;
    TFormSozlesme_Ara f(p->context(), &p->mainWindow());
    f.CheckBox1->setChecked(false);
    f.renterBox->setText(QStringLiteral("Özdemir"));
    const qint64 before = connection(*p).roundTrips();
    for (auto _ : state) {
        f.BitBtn3->click();
        f.dxDBGrid1->tableView()->viewport()->repaint();
    }
    countTrips(state, *p, before);
    state.counters["rows"] = f.list().recordCount();
}
BENCHMARK(BM_ContractSearchRenter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Who had a car: a stored contract's plate typed in small letters without spaces, at two minutes
// of its rental (noon of its second day, and its return, where the next one may go out).
struct Asked {
    QString plate;
    QDate day;
    QTime time;
};
QList<Asked> askedAbout(Startup& p)
{
    db::Query q(connection(p), QStringLiteral("asked"));
    q.setSql(
        QStringLiteral("Select Arac_Plaka, Cikis_Tarihi, Donus_Tarihi, Donus_Saati From Sozlesme Where Kimlik=:K"));
    q.setParam(QStringLiteral("K"), 150000);
    q.open();
    const QString plate = q.fieldByName(QStringLiteral("Arac_Plaka")).asString().toLower().remove(QLatin1Char(' '));
    return {{plate, q.fieldByName(QStringLiteral("Cikis_Tarihi")).asDate().addDays(1), QTime(12, 0)},
            {plate, q.fieldByName(QStringLiteral("Donus_Tarihi")).asDate(),
             q.fieldByName(QStringLiteral("Donus_Saati")).asTime()}};
}
void BM_WhoHadIt(benchmark::State& state)
{
    Startup* p = program(state);
    if (!p)
        return;
    const QList<Asked> asked = askedAbout(*p);
    int n = 0;
    int found = 0;
    const qint64 before = connection(*p).roundTrips();
    for (auto _ : state) {
        const Asked& a = asked[n++ % 2];
        found = int(search::whoHadIt(connection(*p), p->context().texts(), a.plate, a.day, a.time).size());
    }
    countTrips(state, *p, before);
    state.counters["found"] = found;
}
BENCHMARK(BM_WhoHadIt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same in the window: Enter in the time box, the list filled and painted.
void BM_WhoHadIt_Window(benchmark::State& state)
{
    Startup* p = program(state);
    if (!p)
        return;
    const QList<Asked> asked = askedAbout(*p);
    TFormKim_Kullaniyordu f(p->context(), &p->mainWindow());
    f.show();
    f.plateBox->setText(asked[0].plate);
    f.dayBox->setDate(asked[0].day);
    f.timeBox->setText(asked[0].time.toString(QStringLiteral("HH:mm")));
    const qint64 before = connection(*p).roundTrips();
    for (auto _ : state) {
        f.listHolders();
        f.list->viewport()->repaint();
    }
    countTrips(state, *p, before);
    state.counters["found"] = f.list->rowCount();
}
BENCHMARK(BM_WhoHadIt_Window)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Two stored values of a column, for a fill-in to alternate between.
QStringList twoStored(Startup& p, const char* column)
{
    db::Query q(connection(p), QStringLiteral("two"));
    q.setSql(
        QStringLiteral("Select Top 2 %1 From Sozlesme Where Kimlik>:K Order by Kimlik").arg(QLatin1String(column)));
    q.setParam(QStringLiteral("K"), 1000);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.fieldByName(QLatin1String(column)).asString();
    return values;
}

// A new contract gets a renter's identity number or a plate: the fill-in looks up the history
// and copies the renter or vehicle in.
void fillIn(benchmark::State& state, const char* column, const char* filled)
{
    Startup* p = program(state);
    if (!p)
        return;
    TFormSozlesme& w = p->mainWindow();
    const QStringList values = twoStored(*p, column);
    db::Query& q = w.ADOQuerySozlesme;
    q.append();
    bool flip = false;
    const qint64 before = connection(*p).roundTrips();
    for (auto _ : state) {
        q.fieldByName(QLatin1String(column)).setAsString(values[flip ? 1 : 0]);
        flip = !flip;
    }
    countTrips(state, *p, before);
    state.counters["filled"] = q.fieldByName(QLatin1String(filled)).asString().isEmpty() ? 0 : 1;
    q.cancel();
}
void BM_FillIn_RenterId(benchmark::State& s) { fillIn(s, "TC_Kimlik_No", "Ad"); }
void BM_FillIn_Plate(benchmark::State& s) { fillIn(s, "Arac_Plaka", "Marka"); }
BENCHMARK(BM_FillIn_RenterId)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillIn_Plate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Storing a new contract: its row, its number back, the six accessories handed out.
void BM_StoreContract(benchmark::State& state)
{
    Startup* p = program(state);
    if (!p)
        return;
    TFormSozlesme& w = p->mainWindow();
    db::Query& q = w.ADOQuerySozlesme;
    qint64 trips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        q.append();
        q.fieldByName(QStringLiteral("TC_Kimlik_No")).setAsString(QStringLiteral("99999999990"));
        q.fieldByName(QStringLiteral("Ad")).setAsString(QStringLiteral("Ayşe"));
        q.fieldByName(QStringLiteral("Soyad")).setAsString(QStringLiteral("Yılmaz"));
        q.fieldByName(QStringLiteral("Surucu_Ad_Soyad")).setAsString(QStringLiteral("Ayşe Yılmaz"));
        q.fieldByName(QStringLiteral("Arac_Plaka")).setAsString(QStringLiteral("34 ZZ 1"));
        q.fieldByName(QStringLiteral("Cikis_Tarihi")).setAsString(QStringLiteral("2026-12-13"));
        // Back already: the store still checks the car, and the earlier ones are no clash.
        q.fieldByName(QStringLiteral("Dondu")).setAsString(w.texts().Dondu);
        const qint64 before = connection(*p).roundTrips();
        state.ResumeTiming();
        q.post();
        trips += connection(*p).roundTrips() - before;
    }
    state.counters["round_trips"] = benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kAvgIterations);
    db::Query n(connection(*p), QStringLiteral("n"));
    n.setSql(QStringLiteral("Select Count(*) As N From Kira_Aksesuar Where Islem_no=:K"));
    n.setParam(QStringLiteral("K"), q.fieldByName(QStringLiteral("Kimlik")).asInteger());
    n.open();
    state.counters["accessories"] = n.fieldByName(QStringLiteral("N")).asInteger();
}
BENCHMARK(BM_StoreContract)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The data module opening the database and the contract window built on it, as the program
// starts (without drawing: bench_startup measures the first frame under X).
void BM_StartUp(benchmark::State& state)
{
    if (!program(state))
        return; // made once before measuring, so the day's backup is not measured
    const QString folder = programFolder(state.range(0) == 1);
    qint64 trips = 0;
    for (auto _ : state) {
        auto s = std::make_unique<Startup>(folder + QStringLiteral("/MOTAVEK"));
        state.PauseTiming();
        trips += connection(*s).roundTrips();
        s->waitForStartChecks();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["round_trips"] = benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& p : g_programs)
        p.reset();
    return 0;
}
