// Preparing and painting a one-page contract: a template with a logo, the company articles as
// rich text, the contract's fields and twelve accessory rows; painted to a 96 dpi picture (goal
// under 100 ms) and to PDF (goal under 200 ms), each beside its parts.
#include "report/DataSet.h"
#include "report/Document.h"
#include "report/Template.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace report;

namespace {

// Times preparing and painting a one-page contract from an XML template with title, page header,
// detail, summary and page footer bands. Contract builds the two templates and three tables once,
// and contract(), called from main, keeps it as a static so this setup stays out of the timings.
// prepared() and preparedGrowing() run prepare() over the same three tables. The benchmarks then
// paint page 0 to a 96 dpi image or export PDF. The part benchmarks time preparing alone, painting
// an already prepared document, and parsing the template.
const char* kContract = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page paper="A4" margin-left="15" margin-top="12" margin-right="15" margin-bottom="12"/>
  <band type="title" height="95">
    <picture x="0" y="0" width="40" height="16" field="[Firma_Bilgisi.Logo]"/>
    <text x="45" y="0" width="135" height="8" size="16" bold="true" align="right">[Firma_Bilgisi.Firma_Adi]</text>
    <text x="45" y="8" width="135" height="6" size="11" italic="true" align="right">Kira Sözleşmesi No: [Sozlesme.Kimlik]</text>
    <line x="0" y="18" width="180" height="0" line-width="0.5"/>
    <rect x="0" y="21" width="180" height="30" fill="#eef3fb" line-width="0.3"/>
    <text x="2" y="22" width="85" height="6">Kiracı: [Sozlesme.Ad] [Sozlesme.Soyad]</text>
    <text x="2" y="28" width="85" height="6">TC: [Sozlesme.TC_Kimlik]</text>
    <text x="2" y="34" width="85" height="6" format="date">Çıkış: [Sozlesme.Cikis_Tarihi]</text>
    <text x="2" y="40" width="85" height="6" format="hh:mm">Saat: [Sozlesme.Cikis_Saati]</text>
    <text x="95" y="22" width="83" height="6">Plaka: [Sozlesme.Plaka]</text>
    <text x="95" y="28" width="83" height="6" format="#.0,0">Günlük: [Sozlesme.Gunluk_Ucret] TL</text>
    <text x="95" y="34" width="83" height="6" format="#.0,0">KDV: [Sozlesme.KDV] TL</text>
    <text x="95" y="40" width="83" height="8" size="12" bold="true" align="right" frame="all" format="#.0,0">Toplam: [Sozlesme.Genel_Toplam] TL</text>
    <tick x="2" y="46" width="4" height="4" value="[Sozlesme.Klima]"/>
    <richtext x="0" y="53" width="180" height="40" field="[Firma_Bilgisi.Maddeler]" frame="all"/>
  </band>
  <band type="pageheader" height="7">
    <text x="0" y="1" width="90" height="6" size="9" bold="true" fill="#dddddd" frame="bottom">Aksesuar</text>
    <text x="90" y="1" width="45" height="6" size="9" bold="true" fill="#dddddd" frame="bottom" align="center">Öncesi</text>
    <text x="135" y="1" width="45" height="6" size="9" bold="true" fill="#dddddd" frame="bottom" align="center">Sonrası</text>
  </band>
  <band type="detail" height="6" dataset="Kira_Aksesuar">
    <text x="0" y="0" width="90" height="6" size="9" valign="center" frame="bottom">[Kira_Aksesuar.Aksesuar_Adi]</text>
    <tick x="110" y="1" width="4" height="4" value="[Kira_Aksesuar.Oncesi]"/>
    <tick x="155" y="1" width="4" height="4" value="[Kira_Aksesuar.Sonrasi]"/>
  </band>
  <band type="summary" height="20">
    <text x="0" y="4" width="80" height="12" frame="top" align="center" valign="bottom">Kiralayan</text>
    <text x="100" y="4" width="80" height="12" frame="top" align="center" valign="bottom">Kiracı</text>
  </band>
  <band type="pagefooter" height="6">
    <text x="0" y="0" width="180" height="6" size="8" align="center">Sayfa [Page] / [Pages]</text>
  </band>
</report>)";

// The same contract whose renter's name and articles grow with their content (the articles
// need twice their designed height; it still prints on one page).
QByteArray growingContract()
{
    // Edits kContract by exact substring replacement: version 2, grow on the renter line and the
    // articles, and shrink on the total. A substring that no longer matches is left alone without
    // error, which would make the growing template the same as the plain one;
    // BM_GrowingPrepareOnly checks the articles' height to catch that.
    QByteArray xml(kContract);
    xml.replace("<report version=\"1\">", "<report version=\"2\">");
    xml.replace("<text x=\"2\" y=\"22\" width=\"85\" height=\"6\">", "<text x=\"2\" y=\"22\" width=\"85\" height=\"6\" grow=\"true\">");
    xml.replace("field=\"[Firma_Bilgisi.Maddeler]\" frame=\"all\"/>", "field=\"[Firma_Bilgisi.Maddeler]\" frame=\"all\" grow=\"true\"/>");
    xml.replace("format=\"#.0,0\">Toplam:", "format=\"#.0,0\" shrink=\"true\">Toplam:");
    return xml;
}

struct Contract {
    // Members are built in declaration order, so both templates are parsed before the tables are
    // filled in the constructor body.
    Template tmpl = Template::loadFromData(kContract);
    Template growing = Template::loadFromData(growingContract());
    // Each TableDataSet is named after its table and lists its columns, and addRow takes values in
    // that column order.
    TableDataSet firm{QStringLiteral("Firma_Bilgisi"), {"Firma_Adi", "Logo", "Maddeler"}};
    TableDataSet contract{QStringLiteral("Sozlesme"), {"Kimlik", "Ad", "Soyad", "TC_Kimlik", "Cikis_Tarihi", "Cikis_Saati",
                                                      "Plaka", "Gunluk_Ucret", "KDV", "Genel_Toplam", "Klima"}};
    TableDataSet accessories{QStringLiteral("Kira_Aksesuar"), {"Aksesuar_Adi", "Oncesi", "Sonrasi"}};
    PrepareOptions options;

    Contract()
    {
        // A logo as offices scan them: a photo-sized JPEG.
        QImage logo(1200, 480, QImage::Format_RGB32);
        logo.fill(Qt::white);
        {
            QPainter p(&logo);
            p.setBrush(QColor(0xc0, 0x39, 0x2b));
            p.drawEllipse(40, 40, 400, 400);
        }
        QByteArray jpeg;
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        logo.save(&b, "JPEG", 90);
        // RTF text in code page 1254 with twelve articles, each a bold numbered heading, the same
        // sentence and a paragraph break.
        QByteArray articles = "{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs16 ";
        for (int i = 1; i <= 12; ++i)
            articles += "{\\b " + QByteArray::number(i) + ". Madde.} Kirac\\'fd arac\\'fd teslim ald\\'fd\\'f0\\'fd gibi "
                        "eksiksiz ve temiz olarak geri vermeyi kabul eder; gecikmelerde g\\'fcnl\\'fck \\'fccret uygulan\\'fdr.\\par ";
        articles += "}";
        firm.addRow({QStringLiteral("Örnek Oto Kiralama Ltd. Şti."), jpeg, articles});
        // One contract row in column order. The doubles feed the "#.0,0" formatted fields, and the
        // "True" string feeds the Klima tick.
        contract.addRow({qint64(104217), QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"), QStringLiteral("12345678901"),
                         QDate(2024, 3, 5), QTime(9, 30), QStringLiteral("34 ABC 123"), 1250.0, 2700.0, 16200.0,
                         QStringLiteral("True")});
        for (int i = 1; i <= 12; ++i)
            accessories.addRow({QStringLiteral("Aksesuar %1").arg(i), i % 2 ? "True" : "False", "True"});
        // The Turkish locale reaches every prepare call through options.
        options.locale = QLocale(QLocale::Turkish, QLocale::Turkey);
    }

    // Each call prepares a new Document from unchanged template and tables, so every iteration
    // does the same work.
    Document prepared() const { return prepare(tmpl, {&firm, &contract, &accessories}, options); }
    Document preparedGrowing() const { return prepare(growing, {&firm, &contract, &accessories}, options); }
};

const Contract& contract()
{
    // A const function-local static, built on the first call and shared by all benchmarks.
    static const Contract c;
    return c;
}

void BM_ContractToImage96(benchmark::State& state)
{
    const Contract& c = contract();
    for (auto _ : state) {
        const Document doc = c.prepared();
        // The image is painted before the check, so each iteration times a full prepare and paint.
        // Anything other than one page with no warnings turns the run into a skip.
        benchmark::DoNotOptimize(doc.renderImage(0, 96));
        if (doc.pageCount() != 1 || !doc.warnings().isEmpty())
            state.SkipWithError("the contract does not prepare cleanly onto one page");
    }
}
BENCHMARK(BM_ContractToImage96)->Unit(benchmark::kMillisecond);

void BM_ContractToPdf(benchmark::State& state)
{
    const Contract& c = contract();
    QTemporaryDir dir;
    // The same path is written every iteration, and the temporary directory removes it when the
    // benchmark ends.
    const QString path = dir.filePath(QStringLiteral("contract.pdf"));
    for (auto _ : state) {
        const Document doc = c.prepared();
        if (!doc.exportPdf(path))
            state.SkipWithError("the PDF could not be written");
    }
}
BENCHMARK(BM_ContractToPdf)->Unit(benchmark::kMillisecond);

void BM_PrepareOnly(benchmark::State& state)
{
    const Contract& c = contract();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.prepared());
}
BENCHMARK(BM_PrepareOnly)->Unit(benchmark::kMillisecond);

void BM_GrowingPrepareOnly(benchmark::State& state)
{
    const Contract& c = contract();
    for (auto _ : state) {
        const Document doc = c.preparedGrowing();
        if (doc.pageCount() != 1 || !doc.warnings().isEmpty())
            state.SkipWithError("the growing contract does not prepare cleanly onto one page");
        // The articles' box is designed at 40 mm. Under 60 mm on page 0 means grow had no effect.
        for (const PageItem& item : doc.items(0))
            if (item.object->type == ObjectType::RichText && item.rectMm.height() < 60)
                state.SkipWithError("the articles did not grow");
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_GrowingPrepareOnly)->Unit(benchmark::kMillisecond);

void BM_GrowingContractToPdf(benchmark::State& state)
{
    const Contract& c = contract();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contract.pdf"));
    for (auto _ : state) {
        const Document doc = c.preparedGrowing();
        if (!doc.exportPdf(path))
            state.SkipWithError("the PDF could not be written");
    }
}
BENCHMARK(BM_GrowingContractToPdf)->Unit(benchmark::kMillisecond);

void BM_PaintPreparedImage96(benchmark::State& state)
{
    // The document is prepared once before the loop, so only painting page 0 is timed.
    const Document doc = contract().prepared();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.renderImage(0, 96));
}
BENCHMARK(BM_PaintPreparedImage96)->Unit(benchmark::kMillisecond);

void BM_LoadTemplate(benchmark::State& state)
{
    // Parsing alone, from the same XML, measured in microseconds.
    const QByteArray xml(kContract);
    for (auto _ : state)
        benchmark::DoNotOptimize(Template::loadFromData(xml));
}
BENCHMARK(BM_LoadTemplate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // With no display and no chosen platform, Qt is sent to its offscreen platform so the
    // QApplication that painting needs can start headless.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Built before Initialize, so making the JPEG and RTF and parsing both templates never fall
    // inside a measurement.
    contract(); // built once, outside the measurements
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
