// Start-up to the shown main window on a database of 200,000 contracts, beside a bare Qt
// window: in this process (offscreen unless DISPLAY is set), and as the real MOTAVEK program
// beside a bare window program, both started under an Xvfb of the bench's own. One translation
// lookup on the full translation table, beside the same SQL run bare.
#include "BenchProgram.h"
#include "Generator.h"

#include "app/Startup.h"
#include "controls/Prompt.h"
#include "db/DatabaseFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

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
    bench::SilentPrompts prompts;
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

// An X server of our own, so both programs draw on the same idle screen.
class Xvfb {
public:
    Xvfb()
    {
        m_server.setStandardErrorFile(QProcess::nullDevice());
        // -displayfd: the server picks a free display and writes its number when it is ready.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(5000))
            return;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(10000)) {
        }
        if (m_server.canReadLine())
            m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine()).trimmed();
    }
    ~Xvfb()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// Milliseconds from starting `program` to its first painted frame (it writes "shown" then ends,
// see app/ExitWhenShown.h); negative when it never got there.
double startToShownMs(const QString& program, const QString& display, const QStringList& arguments = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("MOTAVEK_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    if (p.readLine().trimmed() != "shown")
        return -1;
    p.waitForFinished(10000);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The real program beside the bare window program, started in turns so that any other load on
// the machine falls on both alike. Reports the median of each and their ratio. The second
// argument is a pause before each start, in milliseconds: started back to back, each program
// starts while the last one's end is still being cleared away (its memory, its client in the X
// server), which on this machine adds tens of milliseconds to every start alike and so hides
// part of the difference; a clerk starts the program on a settled machine.
void BM_ProgramBesideBareWindowUnderXvfb(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    const auto pause = static_cast<unsigned long>(state.range(1));
    // The program opens the database beside itself, so a copy of it lives beside the generated file.
    const QString program = programFile();
    QFile::remove(program);
    if (!QFile::copy(QStringLiteral(MOTAVEK_PROGRAM), program)) {
        state.SkipWithError("cannot copy the program beside the bench database");
        return;
    }
    Xvfb x;
    if (x.display().isEmpty()) {
        state.SkipWithError("Xvfb did not start (package xvfb)");
        return;
    }
    const QString bare = QStringLiteral(MOTAVEK_BARE_WINDOW);
    const QStringList form{QStringLiteral("--form")};
    std::vector<double> programMs, bareMs, formMs;
    for (auto _ : state) {
        startToShownMs(program, x.display()); // warm the file cache and the server
        startToShownMs(bare, x.display());
        startToShownMs(bare, x.display(), form);
        auto settled = [pause] {
            if (pause > 0)
                QThread::msleep(pause);
        };
        for (int i = 0; i < rounds; ++i) {
            settled();
            const double p = startToShownMs(program, x.display());
            settled();
            const double b = startToShownMs(bare, x.display());
            settled();
            const double f = startToShownMs(bare, x.display(), form);
            if (p < 0 || b < 0 || f < 0) {
                state.SkipWithError("a program never showed its window");
                return;
            }
            programMs.push_back(p);
            bareMs.push_back(b);
            formMs.push_back(f);
        }
    }
    const double p = median(programMs), b = median(bareMs), f = median(formMs);
    state.counters["MOTAVEK_ms"] = p;
    state.counters["bare_ms"] = b;
    state.counters["ratio"] = p / b;
    // What a window of as many boxes with text costs in Qt alone, beside the same bare window.
    state.counters["plain_form_ms"] = f;
    state.counters["plain_form_ratio"] = f / b;
}
BENCHMARK(BM_ProgramBesideBareWindowUnderXvfb)
    ->ArgNames({"rounds", "pause_ms"})
    ->Args({15, 0})
    ->Args({15, 300})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
