// Start-up to the shown main window on a database of 200,000 contracts, beside a bare Qt
// window; one translation lookup on the full translation table, beside the same SQL run bare.
#include "Generator.h"

#include "app/Startup.h"
#include "controls/Prompt.h"

#include <QApplication>
#include <QFileInfo>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

class SilentPrompts : public ui::PromptService {
public:
    int shown = 0;
    void message(QWidget*, const QString&, const QString&, ui::Icon) override { ++shown; }
    ui::Answer question(QWidget*, const QString&, const QString&) override { return ui::Answer::No; }
};

void waitShown(QWidget& w)
{
    w.show();
    while (!w.windowHandle() || !w.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

QString programFile() { return QFileInfo(bench::sharedDatabase()).absolutePath() + "/MOTAVEK"; }

void BM_StartupToShownMainWindow(benchmark::State& state)
{
    const QString program = programFile();
    SilentPrompts prompts;
    ui::ScopedPrompts scope(prompts);
    for (auto _ : state) {
        Startup s(program);
        waitShown(s.mainWindow());
    }
    if (prompts.shown)
        state.SkipWithError("start-up showed an error box");
}
BENCHMARK(BM_StartupToShownMainWindow)->Unit(benchmark::kMillisecond);

void BM_BareQtWindowShown(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget w;
        w.setWindowTitle(QStringLiteral("MOTAVEK"));
        w.setFixedSize(1002, 670);
        waitShown(w);
    }
}
BENCHMARK(BM_BareQtWindowShown)->Unit(benchmark::kMillisecond);

void BM_CeviriBul(benchmark::State& state)
{
    Startup s(programFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(s.mainWindow().Ceviri_Bul(QStringLiteral("Kaydet")));
}
BENCHMARK(BM_CeviriBul)->Unit(benchmark::kMicrosecond);

void BM_CeviriBulBareSql(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(bench::sharedDatabase().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "Select * From Language_Tbl Where Degisken=?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, "Kaydet", -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_CeviriBulBareSql)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::sharedDatabase(); // generated once, outside the measurements
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
