// Start-up to the shown main window on a database of 200,000 contracts, beside a bare Qt
// window; one translation lookup on the full translation table, beside the same SQL run bare.
#include "Generator.h"

#include "app/Startup.h"
#include "controls/Prompt.h"
#include "db/DatabaseFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QWindow>
#include <benchmark/benchmark.h>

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
    db::DatabaseFile db(bench::sharedDatabase(), db::DatabaseFile::Mode::ReadOnly);
    for (auto _ : state) {
        db::Statement st = db.prepare(QStringLiteral("Select * From Language_Tbl Where Degisken=?1"));
        st.bindText(1, QStringLiteral("Kaydet"));
        if (st.step())
            benchmark::DoNotOptimize(st.text(2));
    }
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
