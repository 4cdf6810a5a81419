// libFuzzer: any bytes as a report template. Reading never crashes; what reads, writes and reads
// back to the same template and the same XML; it prepares over data and paints a small page.
#include "report/DataSet.h"
#include "report/Document.h"
#include "report/Template.h"

#include <QDateTime>
#include <QGuiApplication>
#include <cstdlib>
#include <cstdio>

using namespace report;

namespace {

QGuiApplication* application()
{
    static int argc = 1;
    static char name[] = "fuzz_template";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Warnings about broken pictures are expected by the thousand; they only slow the run.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return new QGuiApplication(argc, argv);
    }();
    return app;
}

struct Data {
    TableDataSet s{QStringLiteral("S"), {"Text", "Money", "Date", "Time", "Flag", "Picture", "Rtf"}};
    TableDataSet d{QStringLiteral("D"), {"N", "Name"}};
    Data()
    {
        s.addRow({QStringLiteral("Şişli [Page]"), 1234.5, QDate(2024, 3, 5), QTime(9, 30), QStringLiteral("True"),
                  QByteArray("\x89PNG\r\n\x1a\n broken", 16), QByteArray("{\\rtf1\\ansi {\\b bold}\\par}")});
        for (int i = 0; i < 5; ++i)
            d.addRow({qint64(i), QStringLiteral("row %1").arg(i)});
    }
};

[[noreturn]] void failWith(const char* what, const QByteArray& a, const QByteArray& b)
{
    fprintf(stderr, "%s\n--- first ---\n%s\n--- second ---\n%s\n", what, a.constData(), b.constData());
    abort();
}

} // namespace

// The font library keeps its caches until the process ends; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    static const Data sets;
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    Template t;
    try {
        t = Template::loadFromData(xml, QStringLiteral("fuzz.frf"));
    } catch (const TemplateError&) {
        return 0;
    }
    const QByteArray saved = t.toXml();
    Template again;
    try {
        again = Template::loadFromData(saved, QStringLiteral("saved.frf"));
    } catch (const TemplateError& e) {
        failWith(qPrintable(QStringLiteral("a saved template does not read back: ") + e.message()), xml, saved);
    }
    if (again != t)
        failWith("the saved template reads back different", xml, saved);
    if (again.toXml() != saved)
        failWith("saving again gives other XML", saved, again.toXml());

    // Qt trims its font caches on a timer; without an event loop they would only grow.
    static int runs = 0;
    if (++runs % 512 == 0)
        QCoreApplication::processEvents();

    const Document doc = prepare(t, {&sets.s, &sets.d});
    // Small pictures: the largest paper (3 m) stays under 1200 pixels a side.
    doc.renderImage(0, 10);
    doc.renderImage(doc.pageCount() - 1, 10);
    return 0;
}
