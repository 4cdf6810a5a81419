// One keystroke of each prefix search (query and grid), one contract search by a week's dates,
// and opening each search window, on 200,000 contracts; each beside the same SQL run bare.
#include "Generator.h"

#include "app/Startup.h"
#include "controls/DbGrid.h"
#include "controls/Prompt.h"
#include "controls/QueryTableModel.h"
#include "search/Arac_Ara.h"
#include "search/Kefil_Ara.h"
#include "search/Kiralayan_Ara.h"
#include "search/PrefixList.h"
#include "search/Sozlesme_Ara.h"
#include "controls/DateEdit.h"
#include "db/DatabaseFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

class SilentPrompts : public ui::PromptService {
public:
    void message(QWidget*, const QString&, const QString&, ui::Icon) override {}
    ui::Answer question(QWidget*, const QString&, const QString&) override { return ui::Answer::No; }
};

Startup& app()
{
    static SilentPrompts prompts;
    static ui::ScopedPrompts scope(prompts);
    static Startup s(QFileInfo(bench::sharedDatabase()).absolutePath() + "/MOTAVEK");
    return s;
}

// Typing "Me" then "Meh" alternately, so every iteration is a real change of the list.
template <typename Form>
void keystroke(benchmark::State& state, const char* box, const QString& a, const QString& b)
{
    Form f(app().context(), &app().mainWindow());
    f.show();
    auto* edit = f.template findChild<QLineEdit*>(QLatin1String(box));
    bool flip = false;
    for (auto _ : state) {
        edit->setText(flip ? a : b);
        flip = !flip;
        // The grid asks for what it shows.
        f.dxDBGrid1->tableView()->viewport()->repaint();
    }
    state.counters["rows"] = f.list().recordCount();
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
