// The fleet board on 200,000 contracts and 450 vehicles: opening it (vehicles, late contracts,
// today and the first two weeks read, the rows in view drawn) and moving a period with Page Down
// and Page Up, each beside the period's SQL run bare.
#include "BenchProgram.h"
#include "Generator.h"

#include "app/Startup.h"
#include "board/BoardData.h"
#include "board/BoardView.h"
#include "board/Filo_Tahtasi.h"
#include "controls/Prompt.h"
#include "data/DataModule.h"
#include "db/DatabaseFile.h"
#include "db/Statement.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

namespace {

// The generated contracts run to the end of July 2026; the board looks at a busy day of theirs.
const QDateTime kNow(QDate(2026, 7, 20), QTime(10, 0));

Startup& app()
{
    static bench::SilentPrompts prompts;
    static ui::ScopedPrompts scope(prompts);
    static Startup s(QFileInfo(bench::sharedDatabase()).absolutePath() + "/MOTAVEK");
    s.context().clock = [] { return kNow; };
    return s;
}

void BM_BoardOpen(benchmark::State& state)
{
    Startup& s = app();
    int rows = 0;
    int bars = 0;
    for (auto _ : state) {
        TFormFilo_Tahtasi f(s.context(), &s.mainWindow());
        f.show();
        QCoreApplication::processEvents(); // laid out at its size
        f.board->viewport()->repaint();
        rows = int(f.board->vehicles().size());
        bars = 0;
        for (int r = 0; r < rows; ++r)
            bars += int(f.board->barsOf(r).size());
        benchmark::DoNotOptimize(f.counts().late);
    }
    state.counters["vehicles"] = rows;
    state.counters["bars"] = bars;
}
BENCHMARK(BM_BoardOpen)->Unit(benchmark::kMillisecond);

void movePeriod(benchmark::State& state, bool month)
{
    Startup& s = app();
    TFormFilo_Tahtasi f(s.context(), &s.mainWindow());
    f.show();
    QCoreApplication::processEvents();
    if (month)
        f.ComboBoxDonem->setCurrentIndex(1);
    bool forward = true;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, forward ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(f.board, &key);
        f.board->viewport()->repaint();
        forward = !forward;
    }
    state.counters["rows_drawn"] = f.board->paintedRows().second - f.board->paintedRows().first + 1;
}
void BM_BoardMovePeriod_TwoWeeks(benchmark::State& s) { movePeriod(s, false); }
void BM_BoardMovePeriod_Month(benchmark::State& s) { movePeriod(s, true); }
BENCHMARK(BM_BoardMovePeriod_TwoWeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardMovePeriod_Month)->Unit(benchmark::kMillisecond);

// The reads of opening one by one, through the program's data sets.
void BM_BoardRead_Vehicles(benchmark::State& state)
{
    Startup& s = app();
    board::BoardData data(s.context().DataModule1.ADOConnection1, s.context().texts());
    for (auto _ : state)
        state.counters["vehicles"] = double(data.readVehicles().size());
}
void BM_BoardRead_Late(benchmark::State& state)
{
    Startup& s = app();
    board::BoardData data(s.context().DataModule1.ADOConnection1, s.context().texts());
    for (auto _ : state)
        state.counters["late"] = double(data.readLate(kNow).size());
}
void BM_BoardRead_Period(benchmark::State& state)
{
    Startup& s = app();
    board::BoardData data(s.context().DataModule1.ADOConnection1, s.context().texts());
    for (auto _ : state)
        state.counters["contracts"] = double(data.readPeriod(kNow.date(), 14).size());
}
BENCHMARK(BM_BoardRead_Vehicles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRead_Late)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRead_Period)->Unit(benchmark::kMillisecond);

// The period's statement alone, stepping over the rows without converting them.
void BM_BoardPeriodSqlBare(benchmark::State& state)
{
    db::DatabaseFile file(bench::sharedDatabase(), db::DatabaseFile::Mode::ReadOnly);
    QString sql = board::BoardData::periodSql();
    sql.replace(QStringLiteral(":Ilk"), QStringLiteral("?1")).replace(QStringLiteral(":Sonraki"), QStringLiteral("?2"));
    db::Statement st = file.prepare(sql);
    int rows = 0;
    bool forward = true;
    for (auto _ : state) {
        const QDate first = kNow.date().addDays(forward ? 14 : 0);
        st.reset();
        st.bindText(1, first.toString(Qt::ISODate));
        st.bindText(2, first.addDays(14).toString(Qt::ISODate));
        rows = 0;
        while (st.step())
            ++rows;
        forward = !forward;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BoardPeriodSqlBare)->Unit(benchmark::kMillisecond);

// The same on the program's connection, prepared each time as the board does.
void BM_BoardPeriodSqlProgramConnection(benchmark::State& state)
{
    Startup& s = app();
    int rows = 0;
    for (auto _ : state) {
        db::Statement st(s.context().DataModule1.ADOConnection1, board::BoardData::periodSql());
        st.bindText(QStringLiteral(":Ilk"), kNow.date().toString(Qt::ISODate));
        st.bindText(QStringLiteral(":Sonraki"), kNow.date().addDays(14).toString(Qt::ISODate));
        rows = 0;
        while (st.step())
            ++rows;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BoardPeriodSqlProgramConnection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    bench::sharedDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
