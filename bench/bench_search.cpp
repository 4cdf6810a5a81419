// One keystroke of each prefix search (query and grid), one contract search by a week's dates,
// and opening each search window, on 200,000 contracts; each beside the same SQL run bare.
// Then the whole contract list: its first screen, its end, sorted, grouped and written to a
// spreadsheet, read by pages and (as before) read whole, with the memory each takes.
#include "BenchProgram.h"
#include "Generator.h"

#include "app/Startup.h"
#include "contract/RecordRules.h"
#include "contract/Sozlesme_Giris.h"
#include "controls/DbGrid.h"
#include "controls/Prompt.h"
#include "controls/QueryTableModel.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kiralayan_Ara.h"
#include "search/PrefixList.h"
#include "search/Sozlesme_Ara.h"
#include "controls/DateEdit.h"
#include "controls/GridCsv.h"
#include "controls/GridGroupModel.h"
#include "db/DatabaseFile.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <fstream>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

Startup& app()
{
    static bench::SilentPrompts prompts;
    static ui::ScopedPrompts scope(prompts);
    static Startup s(QFileInfo(bench::sharedDatabase()).absolutePath() + "/MOTAVEK");
    return s;
}

// Typing "Me" then "Meh" alternately, so every iteration is a real change of the list.
template <typename Form>
void keystroke(benchmark::State& state, const char* box, const QString& a, const QString& b)
{
    Form f(app().context(), &app().mainWindow());
    bench::typeAlternately(state, f, box, a, b);
}

void BM_RenterKeystroke_Name(benchmark::State& s) { keystroke<TFormKiralayan>(s, "Edit2", "Me", "Meh"); }
void BM_RenterKeystroke_Id(benchmark::State& s) { keystroke<TFormKiralayan>(s, "Edit1", "123", "1234"); }
void BM_RenterKeystroke_TurkishLetter(benchmark::State& s) { keystroke<TFormKiralayan>(s, "Edit3", "ş", "şi"); }
void BM_DriverKeystroke_Name(benchmark::State& s) { keystroke<TFormKefil_Ara>(s, "Edit2", "Ay", "Ayş"); }
void BM_VehicleKeystroke_Plate(benchmark::State& s) { keystroke<TFormArac_Ara>(s, "Edit1", "48 A", "48 AB"); }
void BM_VehicleKeystroke_Make(benchmark::State& s) { keystroke<TFormArac_Ara>(s, "Edit2", "Re", "Ren"); }
BENCHMARK(BM_RenterKeystroke_Name)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenterKeystroke_Id)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenterKeystroke_TurkishLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverKeystroke_Name)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VehicleKeystroke_Plate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VehicleKeystroke_Make)->Unit(benchmark::kMillisecond);

// The same statements run bare on the file.
void bare(benchmark::State& state, const char* sql, const std::vector<std::pair<const char*, QString>>& params)
{
    db::DatabaseFile db(bench::sharedDatabase(), db::DatabaseFile::Mode::ReadOnly);
    const QString text = QString::fromUtf8(sql);
    for (auto _ : state) {
        db::Statement st = db.prepare(text);
        for (const auto& [name, value] : params)
            st.bindText(QString::fromUtf8(name), value);
        int rows = 0;
        while (st.step())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
void BM_Bare_RenterName(benchmark::State& s)
{
    bare(s, "Select TC_Kimlik_No,Ad,Soyad From Sozlesme Where Ad like ?1 Group By Ad,TC_Kimlik_No,Soyad Order by Ad",
         {{"?1", "Meh%"}});
}
void BM_Bare_VehiclePlate(benchmark::State& s)
{
    bare(s, "Select Arac_Plaka,Marka,Tip From Sozlesme Where Arac_Plaka like ?1 Group By Arac_Plaka,Marka,Tip Order by Arac_Plaka",
         {{"?1", "48 AB%"}});
}
BENCHMARK(BM_Bare_RenterName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_VehiclePlate)->Unit(benchmark::kMillisecond);

void BM_ContractSearchWeek(benchmark::State& state)
{
    TFormSozlesme_Ara f(app().context(), &app().mainWindow());
    f.dxDateEdit1->setDate(QDate(2024, 3, 4));
    f.dxDateEdit2->setDate(QDate(2024, 3, 10));
    for (auto _ : state) {
        f.BitBtn3->click();
        f.dxDBGrid1->tableView()->viewport()->repaint();
    }
    state.counters["rows"] = f.list().recordCount();
}
void BM_Bare_ContractSearchWeek(benchmark::State& s)
{
    bare(s,
         "Select * From Sozlesme Where +Kimlik>0 and ((Cikis_Tarihi>=?1 and Cikis_Tarihi<?2) or (Donus_Tarihi>=?1 and "
         "Donus_Tarihi<?2)) Order by Kimlik Desc",
         {{"?1", "2024-03-04"}, {"?2", "2024-03-11"}});
}
BENCHMARK(BM_ContractSearchWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_ContractSearchWeek)->Unit(benchmark::kMillisecond);

// One history lookup of the vehicle fill-in: a plate typed as stored ("=" on the index), and the
// same plate typed with "i" for a stored "I" (our folding like, narrowed by the index).
QString plateWithI()
{
    // The generated plates avoid I, as real ones mostly do: one contract gets a plate with an
    // "İ" (added once; one row among 200,000 changes no other figure).
    static const QString plate = [] {
        const QString p = QStringLiteral("48 İZ 101");
        db::Connection& c = app().mainWindow().DataModule1.ADOConnection1;
        db::Query q(c, "plate");
        q.setSql("Select Count(*) As N From Sozlesme Where Arac_Plaka=:P");
        q.setParam("P", p);
        q.open();
        if (q.fieldByName("N").asInteger() == 0) {
            db::Query add(c, "add");
            add.setSql("Insert Into Sozlesme (Ad, Surucu_Ad_Soyad, Arac_Plaka, Marka) Values ('Bench', 'Bench', :P, 'Fiat')");
            add.setParam("P", p);
            add.execSql();
        }
        return p;
    }();
    return plate;
}
void fillIn(benchmark::State& state, bool folded)
{
    TFormSozlesme& w = app().mainWindow();
    // "48 iz 101": "=" would miss the stored "İ".
    const QString plate = folded ? QString(plateWithI()).replace(QChar(0x130), 'i') : plateWithI();
    for (auto _ : state) {
        w.Gecmis_Ac("Arac_Plaka", plate);
        benchmark::DoNotOptimize(w.ADOQueryGecmis.recordCount());
    }
    state.counters["found"] = w.ADOQueryGecmis.recordCount();
}
void BM_FillInPlate_AsStored(benchmark::State& s) { fillIn(s, false); }
void BM_FillInPlate_AsciiI(benchmark::State& s) { fillIn(s, true); }
void BM_Bare_FillInPlate(benchmark::State& s)
{
    bare(s, "Select * From Sozlesme Where Arac_Plaka=?1 Order by Kimlik Desc Limit 1", {{"?1", plateWithI()}});
}
BENCHMARK(BM_FillInPlate_AsStored)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillInPlate_AsciiI)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_FillInPlate)->Unit(benchmark::kMicrosecond);

// The vehicle clash check of a contract for a busy car, typed without its spaces and in lower
// case (the plate's key, on its index), for the new contract's today and tomorrow.
void BM_VehicleClash(benchmark::State& state)
{
    TFormSozlesme& w = app().mainWindow();
    db::Query busy(w.DataModule1.ADOConnection1, "busy");
    busy.setSql("Select Arac_Plaka From Sozlesme Where Kimlik=150000");
    busy.open();
    const QString plate = busy.fieldByName("Arac_Plaka").asString().remove(' ').toLower();
    const QDateTime now(QDate(2025, 6, 1), QTime(9, 30), Qt::UTC);
    contract::RecordRules rules({w.ADOQuerySozlesme, w.ADOQueryGecmis, w.ADOQueryAksesuarlar, w.ADOQuerySon_Aksesuar},
                                w.DataModule1.ADOQueryFirma_, w.texts(), [now] { return now; });
    int found = 0;
    for (auto _ : state)
        found = int(rules.clashes(plate).size());
    state.counters["clashes"] = found;
}
BENCHMARK(BM_VehicleClash)->Unit(benchmark::kMicrosecond);

template <typename Form>
void opening(benchmark::State& state)
{
    for (auto _ : state) {
        Form f(app().context(), &app().mainWindow());
        f.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(opening<TFormKiralayan>)->Name("BM_OpenRenterSearch")->Unit(benchmark::kMillisecond);
BENCHMARK(opening<TFormKefil_Ara>)->Name("BM_OpenDriverSearch")->Unit(benchmark::kMillisecond);
BENCHMARK(opening<TFormArac_Ara>)->Name("BM_OpenVehicleSearch")->Unit(benchmark::kMillisecond);
BENCHMARK(opening<TFormSozlesme_Ara>)->Name("BM_OpenContractSearch")->Unit(benchmark::kMillisecond);

// ---- the whole contract list ----------------------------------------------------------------

// Kilobytes of /proc/self/status: VmRSS (now) or VmHWM (the most so far).
double statusKb(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size()));
    }
    return 0;
}

void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(w, &up);
}

// The contract search with its date box unticked, as a clerk lists every contract; `paged`
// false reads the list whole, as it was read before.
struct WholeList {
    explicit WholeList(bool paged) : form(app().context(), &app().mainWindow())
    {
        if (!paged)
            form.list().setPaging(QString());
        form.show();
        QCoreApplication::processEvents();
        form.CheckBox1->setChecked(false);
    }
    void filter()
    {
        form.BitBtn3->click();
        shown();
    }
    void shown()
    {
        QAbstractItemView* view = form.dxDBGrid1->isGrouped() ? static_cast<QAbstractItemView*>(form.dxDBGrid1->treeView())
                                                             : form.dxDBGrid1->tableView();
        view->viewport()->repaint();
    }
    QTableView* table() { return form.dxDBGrid1->tableView(); }
    TFormSozlesme_Ara form;
};

void memoryCounters(benchmark::State& state, double rssBefore)
{
    state.counters["rss_growth_MB"] = (statusKb("VmRSS") - rssBefore) / 1024.0;
    state.counters["peak_MB"] = statusKb("VmHWM") / 1024.0;
}

// Filtrele with every contract: the first screen of rows, then the first thousand rows paged
// through (memory: what the list holds after that, beside what it held before it opened).
void wholeListFirstScreen(benchmark::State& state, bool paged)
{
    app();
    const double before = statusKb("VmRSS");
    WholeList w(paged);
    for (auto _ : state)
        w.filter();
    QTableView* table = w.table();
    table->setFocus();
    while (table->currentIndex().row() < 1000) {
        press(table, Qt::Key_PageDown);
        w.shown();
    }
    state.counters["rows"] = w.form.list().recordCount();
    state.counters["rows_held"] = w.form.list().rowsHeld();
    memoryCounters(state, before);
}
void BM_WholeList_FirstScreen_Paged(benchmark::State& s) { wholeListFirstScreen(s, true); }
void BM_WholeList_FirstScreen_ReadWhole(benchmark::State& s) { wholeListFirstScreen(s, false); }
BENCHMARK(BM_WholeList_FirstScreen_Paged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WholeList_FirstScreen_ReadWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

// Ctrl+End on a list just opened: the last rows shown.
void BM_WholeList_End(benchmark::State& state)
{
    WholeList w(true);
    for (auto _ : state) {
        state.PauseTiming();
        w.filter();
        w.table()->setFocus();
        state.ResumeTiming();
        press(w.table(), Qt::Key_End, Qt::ControlModifier);
        w.shown();
    }
    state.counters["last_row"] = w.table()->currentIndex().row();
}
BENCHMARK(BM_WholeList_End)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The scroll bar dragged to the bottom of a list just opened.
void BM_WholeList_ScrollBarToBottom(benchmark::State& state)
{
    WholeList w(true);
    for (auto _ : state) {
        state.PauseTiming();
        w.filter();
        state.ResumeTiming();
        w.table()->verticalScrollBar()->setValue(w.table()->verticalScrollBar()->maximum());
        w.shown();
    }
}
BENCHMARK(BM_WholeList_ScrollBarToBottom)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A clicked column header: sorted by the database, the first screen shown.
void wholeListSorted(benchmark::State& state, const char* field)
{
    WholeList w(true);
    w.filter();
    const int column = w.form.dxDBGrid1->columnOf(QLatin1String(field));
    for (auto _ : state) {
        w.form.dxDBGrid1->sortByColumn(column); // up, then down, then up ...
        w.shown();
    }
    state.counters["rows"] = w.form.list().recordCount();
}
void BM_WholeList_Sort_Name(benchmark::State& s) { wholeListSorted(s, "Ad"); }
void BM_WholeList_Sort_Make(benchmark::State& s) { wholeListSorted(s, "Marka"); }
void BM_WholeList_Sort_OutDate(benchmark::State& s) { wholeListSorted(s, "Cikis_Tarihi"); }
void BM_WholeList_Sort_State(benchmark::State& s) { wholeListSorted(s, "Dondu"); }
BENCHMARK(BM_WholeList_Sort_Name)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WholeList_Sort_Make)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WholeList_Sort_OutDate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WholeList_Sort_State)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A column header dragged onto the group panel: the groups with their counts shown, the current
// contract's group opened.
void wholeListGrouped(benchmark::State& state, bool paged, const char* field)
{
    WholeList w(paged);
    w.filter();
    for (auto _ : state) {
        w.form.dxDBGrid1->groupBy(QLatin1String(field));
        w.shown();
        state.PauseTiming();
        w.form.dxDBGrid1->clearGrouping();
        state.ResumeTiming();
    }
    w.form.dxDBGrid1->groupBy(QLatin1String(field));
    state.counters["groups"] = w.form.dxDBGrid1->groupModel()->rowCount();
}
void BM_WholeList_Group_Make_Paged(benchmark::State& s) { wholeListGrouped(s, true, "Marka"); }
void BM_WholeList_Group_Plate_Paged(benchmark::State& s) { wholeListGrouped(s, true, "Arac_Plaka"); }
void BM_WholeList_Group_Make_ReadWhole(benchmark::State& s) { wholeListGrouped(s, false, "Marka"); }
BENCHMARK(BM_WholeList_Group_Make_Paged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WholeList_Group_Plate_Paged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WholeList_Group_Make_ReadWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

// The groups and counts alone, from the grouping model.
void BM_WholeList_GroupCounts_Make(benchmark::State& state)
{
    WholeList w(true);
    w.filter();
    ui::GridGroupModel groups(w.form.dxDBGrid1->model());
    for (auto _ : state) {
        groups.setGroupFields({QStringLiteral("Marka")});
        state.PauseTiming();
        groups.setGroupFields({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholeList_GroupCounts_Make)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Every contract written to a spreadsheet file (memory: the most the program held).
void wholeListCsv(benchmark::State& state, bool paged)
{
    app();
    const double before = statusKb("VmRSS");
    WholeList w(paged);
    w.filter();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    ui::csvFileChooser() = [path](QWidget*, const QString&, const ui::Lookup&) { return path; };
    ui::csvProgress() = [](QWidget*, int, const ui::Lookup&) -> std::unique_ptr<ui::CsvProgress> { return nullptr; };
    for (auto _ : state)
        ui::exportCsv(*w.form.dxDBGrid1);
    state.counters["MB_written"] = static_cast<double>(QFileInfo(path).size()) / 1048576.0;
    memoryCounters(state, before);
}
void BM_WholeList_Csv_Paged(benchmark::State& s) { wholeListCsv(s, true); }
void BM_WholeList_Csv_ReadWhole(benchmark::State& s) { wholeListCsv(s, false); }
BENCHMARK(BM_WholeList_Csv_Paged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);
BENCHMARK(BM_WholeList_Csv_ReadWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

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
