// A prepared report painted onto images, into PDF and through the printer: every object at the
// same millimetres, text at its point size, the same line breaks, the paper size of the template.
// The PDF is read back with poppler's tools (package poppler-utils).
#include "ReportTestUtil.h"

#include "report/DataSet.h"
#include "report/Document.h"
#include "report/Template.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>
#include <sys/stat.h>

using namespace report;
using namespace reporttest;

// Qt Test class. QTEST_MAIN runs its private slots in the order they are declared. A slot with a
// _data partner runs once for each row added there and reads that row through QFETCH.
class TestReportOutput : public QObject {
    Q_OBJECT

private slots:
    void objectsLandAtTheSameMillimetres_data();
    void objectsLandAtTheSameMillimetres();
    void pdfTextSitsWhereTheTemplateSays();
    void pdfPaperIsTheTemplatesPaper_data();
    void pdfPaperIsTheTemplatesPaper();
    void lineBreaksInThePdfAreTheLayoutsLineBreaks();
    void boldAndItalicSurviveInThePdf();
    void printingHonoursThePageRange();
    void jpegExportWritesOnePicturePerPage();
    void exportsAreTheOwnersAlone_data();
    void exportsAreTheOwnersAlone();
    void tooLargePagesAreRefusedNotAllocated();
    void theSampleWithEveryObjectPrintsItsData();
};

namespace {

// Paper A4, margins 10: a black bar at (30, 40) 40 × 10 mm, "HHHH" in 12 pt from (110, 15),
// a 0.5 mm line across at 90 mm.
const double kBarLeft = 30, kBarTop = 40, kBarWidth = 40, kBarHeight = 10;
// Each constant is a band coordinate from the template plus the 10 mm margin. The text's x=100,
// y=5 becomes (110, 15), and the line's y=80 becomes 90.
const double kTextLeft = 110, kTextTop = 15;
const double kLineY = 90;

// A black picture stretched over (110, 50) 30 × 15 mm; a tick box of 6 mm at (70, 70).
const QRectF kPicture(110, 50, 30, 15);
const QRectF kTickBox(70, 70, 6, 6);

// Coordinates in this template are relative to the band, and the expected constants above add the
// margin to them. The picture is a 40 × 20 px black PNG embedded as base64 and stretched to 30 ×
// 15 mm, so its ink should fill the whole frame whatever the pixel ratio.
QByteArray placementTemplate()
{
    return reportXml(R"(<band type="title" height="100">
        <rect x="20" y="30" width="40" height="10" fill="black" frame="none"/>
        <text x="100" y="5" width="60" height="10" size="12">HHHH</text>
        <line x="0" y="80" width="150" height="0" line-width="0.5"/>
        <picture x="100" y="40" width="30" height="15" scale="stretch">)"
                     + pngBytes(40, 20, Qt::black).toBase64() + R"(</picture>
        <tick x="60" y="60" width="6" height="6" value="True" line-width="0.2"/></band>)");
}

// Hinting is off so glyph metrics scale linearly with size. Measurements taken at 1000 px can then
// be divided down to any point size without being snapped to a pixel grid.
QFont reportFont(double pixelSize)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(pixelSize));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Where the ink of a 12 pt "HHHH" set at (left, top) must land, in millimetres.
QRectF expectedInkMm(double left, double top)
{
    // Metrics are taken at a 1000-pixel font, so one unit is a thousandth of an em, and then
    // scaled to millimetres. At 12 pt one unit is ptToMm(12)/1000.
    const double em = 1000;
    const QFontMetricsF fm(reportFont(em));
    const QRectF ink = fm.tightBoundingRect(QStringLiteral("HHHH"));
    const double mmPerUnit = ptToMm(12) / em;
    const double padding = 0.5; // text objects keep half a millimetre from their left edge
    // tightBoundingRect is relative to the baseline and has a negative top, so ascent + ink.top()
    // is the gap from the top of the text box to the top of the capitals.
    return QRectF(left + padding + ink.left() * mmPerUnit, top + (fm.ascent() + ink.top()) * mmPerUnit,
                  ink.width() * mmPerUnit, ink.height() * mmPerUnit);
}

// Converts a pixel rectangle to millimetres; at 300 dpi one pixel is 25.4/300 ≈ 0.085 mm.
QRectF toMm(const QRect& px, double dpi)
{
    const double s = 25.4 / dpi;
    return QRectF(px.x() * s, px.y() * s, px.width() * s, px.height() * s);
}

QRect toPx(const QRectF& mm, double dpi)
{
    const double s = dpi / 25.4;
    // toAlignedRect rounds outward, so the pixel search window never covers less than the
    // millimetre rectangle it came from.
    return QRectF(mm.x() * s, mm.y() * s, mm.width() * s, mm.height() * s).toAlignedRect();
}

QString describe(const QRectF& r)
{
    return QStringLiteral("(%1, %2) %3 × %4 mm").arg(r.x(), 0, 'f', 2).arg(r.y(), 0, 'f', 2).arg(r.width(), 0, 'f', 2).arg(r.height(), 0, 'f', 2);
}

// All four edges are compared separately rather than position and size. A box shifted within the
// tolerance passes, but one that is also too wide by more than the tolerance fails.
bool near(const QRectF& a, const QRectF& b, double tolerance)
{
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.top() - b.top()) <= tolerance
        && qAbs(a.right() - b.right()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

} // namespace

// The three image rows test the renderer's own scaling. The PDF and printer rows are rasterised at
// 300 dpi, so every route is measured in pixels the same way.
void TestReportOutput::objectsLandAtTheSameMillimetres_data()
{
    QTest::addColumn<QString>("via");
    QTest::addColumn<double>("dpi");
    QTest::newRow("image at 96 dpi") << "image" << 96.0;
    QTest::newRow("image at 300 dpi") << "image" << 300.0;
    QTest::newRow("image at 72 dpi") << "image" << 72.0;
    QTest::newRow("PDF seen at 300 dpi") << "pdf" << 300.0;
    QTest::newRow("printer seen at 300 dpi") << "printer" << 300.0;
}

void TestReportOutput::objectsLandAtTheSameMillimetres()
{
    QFETCH(QString, via);
    QFETCH(double, dpi);
    QVERIFY2(!tool("pdftoppm").isEmpty(), "pdftoppm is missing: scripts/packages.sh installs poppler-utils");
    const Document doc = prepare(Template::loadFromData(placementTemplate()), {});
    QTemporaryDir dir;
    QImage img;
    if (via == QLatin1String("image")) {
        img = doc.renderImage(0, dpi);
    } else if (via == QLatin1String("pdf")) {
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY(doc.exportPdf(pdf));
        img = pdfPage(pdf, 1, dpi, dir);
    } else {
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        // The printer writes its own PDF file, which is then rasterised exactly like the exported
        // one.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // A printer set to other paper and margins must not move anything.
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter);
        QVERIFY(doc.print(printer));
        img = pdfPage(pdf, 1, dpi, dir);
    }
    QVERIFY(!img.isNull());
    // PDF pages are whole points: A4 is 595 × 842 pt.
    const QSize a4 = QSizeF(210 / 25.4 * dpi, 297 / 25.4 * dpi).toSize();
    // At 96 dpi A4 is 793.7 × 1122.5 px, which rounds to 794 × 1123. The 2 px slack absorbs the
    // difference between whole-point page sizes and exact millimetres.
    QVERIFY2(qAbs(img.width() - a4.width()) <= 2 && qAbs(img.height() - a4.height()) <= 2,
             qPrintable(QStringLiteral("%1 × %2").arg(img.width()).arg(img.height())));

    // At 96 dpi this is 0.397 mm and at 72 dpi 0.529 mm. At 300 dpi a pixel and a half is only
    // 0.127 mm, so the 0.3 mm floor applies.
    const double tolerance = std::max(0.3, 25.4 / dpi * 1.5); // a pixel and a half, at least 0.3 mm
    const QRectF bar(kBarLeft, kBarTop, kBarWidth, kBarHeight);
    // Each object is searched for in a window 3 mm larger on every side. Ink that lands slightly
    // off still falls inside and shows up as a position error rather than as an empty box.
    const QRectF barInk = toMm(inkBox(img, toPx(bar.adjusted(-3, -3, 3, 3), dpi)), dpi);
    QVERIFY2(near(barInk, bar, tolerance), qPrintable(describe(barInk)));

    const QRectF text = expectedInkMm(kTextLeft, kTextTop);
    const QRectF textInk = toMm(inkBox(img, toPx(text.adjusted(-3, -3, 3, 3), dpi), 160), dpi);
    QVERIFY2(near(textInk, text, tolerance), qPrintable(describe(textInk) + " expected " + describe(text)));
    // 12 pt: the capital letters stand as tall as DejaVu Sans' capitals at 12 pt.
    const double capHeightPt = textInk.height() / 25.4 * 72 / (QFontMetricsF(reportFont(1000)).capHeight() / 1000);
    // The allowed error in points is the millimetre tolerance taken as a fraction of the ink
    // height, scaled to 12 pt.
    QVERIFY2(qAbs(capHeightPt - 12) <= 12 * tolerance / text.height(), qPrintable(QString::number(capHeightPt)));

    const QRectF pictureInk = toMm(inkBox(img, toPx(kPicture.adjusted(-3, -3, 3, 3), dpi)), dpi);
    QVERIFY2(near(pictureInk, kPicture, tolerance), qPrintable(describe(pictureInk)));

    // The box's frame is drawn on its edge, half its pen outside.
    const QRectF tickBox = kTickBox.adjusted(-0.1, -0.1, 0.1, 0.1);
    const QRectF tickInk = toMm(inkBox(img, toPx(tickBox.adjusted(-3, -3, 3, 3), dpi), 200), dpi);
    QVERIFY2(near(tickInk, tickBox, tolerance), qPrintable(describe(tickInk)));
    // Ticked: ink inside the box, away from its frame.
    QVERIFY(!inkBox(img, toPx(kTickBox.adjusted(1.5, 1.5, -1.5, -1.5), dpi)).isEmpty());

    // The template line starts at band x=0 and is 150 mm long, so with the margin it spans 10 to
    // 160 mm. Its 0.5 mm pen is centred on y=90.
    const QRectF line(10, kLineY - 0.25, 150, 0.5);
    const QRectF lineInk = toMm(inkBox(img, toPx(line.adjusted(-3, -3, 3, 3), dpi)), dpi);
    QVERIFY2(near(lineInk, line, tolerance), qPrintable(describe(lineInk)));
}

void TestReportOutput::pdfTextSitsWhereTheTemplateSays()
{
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    const Document doc = prepare(Template::loadFromData(reportXml(R"(<band type="title" height="100">
        <text x="100" y="5" width="60" height="10" size="12">HHHH</text>
        <text x="0" y="40" width="150" height="20" size="24" bold="true">Büyük</text></band>)")),
                                 {});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    QVERIFY(doc.exportPdf(pdf));
    const PdfText t = pdfWords(pdf);
    // Exactly two words are expected, one for each text object.
    QCOMPARE(t.words.size(), 2);

    // Word boxes run from the font's ascent to its descent, so their height is the point size
    // times DejaVu Sans' (ascent + descent) per em.
    const QFontMetricsF fm(reportFont(1000));
    // The per-em extent is (ascent + descent) / 1000, so a 12 pt word box should be 12 × extent
    // points tall.
    const double extent = (fm.ascent() + fm.descent()) / 1000;
    struct Expected {
        QString text;
        QPointF topLeftMm;
        double pt;
    };
    // Each expected position is the band coordinate plus the 10 mm margin plus the 0.5 mm text
    // padding. So x=100 gives 110.5, x=0 gives 10.5, and y=40 gives 50.
    const QList<Expected> expected{{QStringLiteral("HHHH"), {110.5, 15}, 12}, {QStringLiteral("Büyük"), {10.5, 50}, 24}};
    for (int i = 0; i < 2; ++i) {
        const Word& w = t.words[i];
        QCOMPARE(w.text, expected[i].text);
        const QPointF at(ptToMm(w.rectPt.left()), ptToMm(w.rectPt.top()));
        // The corner is measured as a distance, so half a millimetre of drift in both directions
        // together is the most allowed.
        QVERIFY2(QLineF(at, expected[i].topLeftMm).length() < 0.5,
                 qPrintable(QStringLiteral("%1 at %2, %3 mm").arg(w.text).arg(at.x()).arg(at.y())));
        // Dividing the box height by the per-em extent recovers the point size the word was set
        // in.
        const double pt = w.rectPt.height() / extent;
        QVERIFY2(qAbs(pt - expected[i].pt) < 0.3, qPrintable(QStringLiteral("%1 is %2 pt").arg(w.text).arg(pt)));
    }
}

void TestReportOutput::pdfPaperIsTheTemplatesPaper_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QSizeF>("sizeMm");
    QTest::newRow("A4") << QByteArray(R"(<page paper="A4"/>)") << QSizeF(210, 297);
    QTest::newRow("A4 landscape") << QByteArray(R"(<page paper="A4" orientation="landscape"/>)") << QSizeF(297, 210);
    QTest::newRow("A5") << QByteArray(R"(<page paper="A5"/>)") << QSizeF(148, 210);
    QTest::newRow("Letter") << QByteArray(R"(<page paper="Letter"/>)") << QSizeF(215.9, 279.4);
    QTest::newRow("custom") << QByteArray(R"(<page paper="custom" width="100" height="150"/>)") << QSizeF(100, 150);
    QTest::newRow("custom wide") << QByteArray(R"(<page paper="custom" width="200" height="80"/>)") << QSizeF(200, 80);
    // A custom 80 × 200 page turned to landscape swaps to 200 × 80, so it must match the "custom
    // wide" row.
    QTest::newRow("custom turned") << QByteArray(R"(<page paper="custom" width="80" height="200" orientation="landscape"/>)")
                                   << QSizeF(200, 80);
}

void TestReportOutput::pdfPaperIsTheTemplatesPaper()
{
    QFETCH(QByteArray, page);
    QFETCH(QSizeF, sizeMm);
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    const Document doc = prepare(Template::loadFromData(reportXml(R"(<band type="title" height="10">
        <text x="0" y="0" width="50" height="10">x</text></band>)", page)), {});
    // toSize rounds, so Letter's 215.9 × 279.4 mm is compared as 216 × 279.
    QCOMPARE(doc.paperSizeMm().toSize(), sizeMm.toSize());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("paper.pdf"));
    QVERIFY(doc.exportPdf(pdf));
    const QSizeF got = pdfWords(pdf).pageSizePt;
    QVERIFY2(qAbs(ptToMm(got.width()) - sizeMm.width()) < 0.5 && qAbs(ptToMm(got.height()) - sizeMm.height()) < 0.5,
             qPrintable(QStringLiteral("%1 × %2 pt").arg(got.width()).arg(got.height())));
    const QImage img = doc.renderImage(0, 96);
    // The image is the paper size at 96 dpi. For A5 that is 148/25.4 × 96 ≈ 559.4 by 793.7,
    // rounded to 559 × 794.
    QCOMPARE(img.size(), QSizeF(sizeMm.width() / 25.4 * 96, sizeMm.height() / 25.4 * 96).toSize());
}

void TestReportOutput::lineBreaksInThePdfAreTheLayoutsLineBreaks()
{
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    // Long justified text in a narrow 47.3 mm box produces many breaks. If a word lands on a
    // different line in the PDF than in the layout, the line lists will differ.
    const QString words = QStringLiteral(
        "Kiracı aracı teslim aldığı gibi eksiksiz ve temiz olarak geri vermeyi kabul eder; gecikmelerde günlük "
        "ücret uygulanır ve hasar halinde tutanak tutulur, sigorta kapsamı dışındaki zarar kiracıya aittir.");
    const Document doc = prepare(Template::loadFromData(reportXml(
                                     "<band type=\"title\" height=\"60\"><text x=\"0\" y=\"0\" width=\"47.3\" height=\"60\" "
                                     "size=\"9.5\" align=\"justify\">" + words.toUtf8() + "</text></band>")),
                                 {});
    const PageItem& item = doc.items(0).first();
    QVERIFY(item.layout);
    QStringList layoutLines;
    for (int i = 0; i < item.layout->lineCount(); ++i) {
        const QTextLine l = item.layout->lineAt(i);
        // Each line's slice of the item text is trimmed, so the spaces at a break do not count.
        // The PDF side joins its words with single spaces to match.
        layoutLines << item.text.mid(l.textStart(), l.textLength()).trimmed();
    }
    // At least five lines are required, so a layout that barely wrapped cannot pass trivially.
    QVERIFY2(layoutLines.size() >= 5, qPrintable(layoutLines.join('|')));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lines.pdf"));
    QVERIFY(doc.exportPdf(pdf));
    QStringList pdfLines;
    // -1 lies below any word top, so the first word always starts a new line.
    double lastTop = -1;
    for (const Word& w : pdfWords(pdf).words) {
        // Words whose tops differ by no more than 1 pt count as one line. Justification widens the
        // gaps between words but does not move their tops.
        if (qAbs(w.rectPt.top() - lastTop) > 1)
            pdfLines << w.text;
        else
            pdfLines.last() += ' ' + w.text;
        lastTop = w.rectPt.top();
    }
    QCOMPARE(pdfLines, layoutLines);
}

void TestReportOutput::boldAndItalicSurviveInThePdf()
{
    QVERIFY2(!tool("pdffonts").isEmpty(), "pdffonts is missing: scripts/packages.sh installs poppler-utils");
    const Document doc = prepare(Template::loadFromData(reportXml(R"(<band type="title" height="40">
        <text x="0" y="0" width="60" height="10">plain</text>
        <text x="0" y="10" width="60" height="10" bold="true">bold</text>
        <text x="0" y="20" width="60" height="10" italic="true">italic</text>
        <text x="0" y="30" width="60" height="10" font="DejaVu Serif" bold="true" italic="true">both</text></band>)")),
                                 {});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("fonts.pdf"));
    QVERIFY(doc.exportPdf(pdf));
    const QString fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf}));
    // The trailing space makes "DejaVuSans " match only the regular face, not "DejaVuSans-Bold" or
    // "DejaVuSans-Oblique". The serif entry checks a combined bold italic face from a family other
    // than the default.
    for (const char* name : {"DejaVuSans ", "DejaVuSans-Bold ", "DejaVuSans-Oblique ", "DejaVuSerif-BoldItalic "})
        QVERIFY2(fonts.contains(QLatin1String(name)), qPrintable(fonts));
}

void TestReportOutput::printingHonoursThePageRange()
{
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    TableDataSet rows(QStringLiteral("D"), {QStringLiteral("N")});
    // Sixty 10 mm detail rows give at least three pages, so page 2 is an inner page with pages on
    // both sides of it.
    for (int i = 1; i <= 60; ++i)
        rows.addRow({qint64(i)});
    const Document doc = prepare(Template::loadFromData(reportXml(R"(<band type="detail" height="10" dataset="D">
        <text x="0" y="0" width="60" height="10">row [D.N] of page [Page]</text></band>)")),
                                 {&rows});
    QVERIFY(doc.pageCount() >= 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPrintRange(QPrinter::PageRange);
    // Only page 2 is requested, so pdfinfo must report a single page.
    printer.setFromTo(2, 2);
    QVERIFY(doc.print(printer));
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    const PdfText t = pdfWords(pdf);
    QVERIFY(!t.words.isEmpty());
    // Each row ends with the page number from [Page]. The last word must therefore be 2, which
    // shows that the second page was printed and not the first.
    QCOMPARE(t.words.last().text, QStringLiteral("2"));
}

void TestReportOutput::jpegExportWritesOnePicturePerPage()
{
    TableDataSet rows(QStringLiteral("D"), {QStringLiteral("N")});
    for (int i = 1; i <= 40; ++i)
        rows.addRow({qint64(i)});
    const Document doc = prepare(Template::loadFromData(reportXml(R"(<band type="detail" height="10" dataset="D">
        <text x="0" y="0" width="60" height="10">[D.N]</text></band>)",
                                                                  R"(<page paper="A5"/>)")),
                                 {&rows});
    QVERIFY(doc.pageCount() >= 2);
    QTemporaryDir dir;
    QStringList written;
    // The size check below shows that the second argument is taken as the resolution. A5 at 100
    // dpi is 582.7 × 826.8, which rounds to 583 × 827.
    QVERIFY(doc.exportJpeg(dir.filePath(QStringLiteral("Sozlesme.jpg")), 100, &written));
    QCOMPARE(written.size(), doc.pageCount());
    for (int i = 0; i < written.size(); ++i) {
        // Pages are numbered from 1 and appended to the base name with an underscore, so
        // Sozlesme.jpg becomes Sozlesme_1.jpg, Sozlesme_2.jpg and so on.
        QCOMPARE(QFileInfo(written[i]).fileName(), QStringLiteral("Sozlesme_%1.jpg").arg(i + 1));
        const QImage img(written[i]);
        QCOMPARE(img.size(), QSizeF(148 / 25.4 * 100, 210 / 25.4 * 100).toSize());
    }
    Message error;
    // A folder that does not exist makes the first page fail. The message must name that page's
    // own file, x_1.jpg, not the name passed in.
    QVERIFY(!doc.exportJpeg(dir.filePath(QStringLiteral("no/such/folder/x.jpg")), 100, nullptr, &error));
    QVERIFY2(error.text().contains(QStringLiteral("x_1.jpg")), qPrintable(error.text()));
}

// A printed contract holds names and identity numbers: the PDF and every JPEG page are readable by
// their owner alone whatever the umask, also where an earlier export of the same name stood.
void TestReportOutput::exportsAreTheOwnersAlone_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("earlierMode"); // -1: no earlier files
    QTest::newRow("umask 022") << 022 << -1;
    QTest::newRow("umask 0") << 0 << -1;
    QTest::newRow("umask 0, over 0666 files") << 0 << 0666;
    QTest::newRow("umask 022, over 0644 files") << 022 << 0644;
}

void TestReportOutput::exportsAreTheOwnersAlone()
{
    QFETCH(int, mask);
    QFETCH(int, earlierMode);
    // Returns only the permission bits, setuid, setgid and sticky included, or -1 when stat fails,
    // so a missing file never compares equal to 0600.
    auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    TableDataSet rows(QStringLiteral("D"), {QStringLiteral("N")});
    for (int i = 1; i <= 40; ++i)
        rows.addRow({qint64(i)});
    const Document doc = prepare(Template::loadFromData(reportXml(R"(<band type="detail" height="10" dataset="D">
        <text x="0" y="0" width="60" height="10">[D.N]</text></band>)",
                                                                  R"(<page paper="A5"/>)")),
                                 {&rows});
    QVERIFY(doc.pageCount() >= 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Sozlesme.pdf"));
    const QStringList pages{dir.filePath(QStringLiteral("Sozlesme_1.jpg")), dir.filePath(QStringLiteral("Sozlesme_2.jpg"))};
    if (earlierMode >= 0) {
        // The earlier files get wide modes first, so the test fails if an export keeps the mode of
        // the file it replaces instead of setting its own.
        for (const QString& path : QStringList{pdf} + pages) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
            f.close();
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(earlierMode)), 0);
        }
    }
    const mode_t before = ::umask(mode_t(mask));
    // The scope guard restores the process umask on every exit, including an early return from a
    // failed QVERIFY, so later tests run with the original mask.
    auto restore = qScopeGuard([before] { ::umask(before); });
    QVERIFY(doc.exportPdf(pdf));
    QStringList written;
    QVERIFY(doc.exportJpeg(dir.filePath(QStringLiteral("Sozlesme.jpg")), 50, &written));
    QCOMPARE(written.size(), doc.pageCount());
    QCOMPARE(modeOf(pdf), 0600);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Checking the header confirms that the file now holds a PDF and not the earlier "old"
    // content.
    QVERIFY(f.readAll().startsWith("%PDF-"));
    for (const QString& page : written) {
        QCOMPARE(modeOf(page), 0600);
        QVERIFY2(!QImage(page).isNull(), qPrintable(page));
    }
    // Only the exports are left in the folder, no temporary file beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), written.size() + 1);
}

void TestReportOutput::tooLargePagesAreRefusedNotAllocated()
{
    // A 3000 mm square page at 1200 dpi would need about 141,700 pixels per side, and renderImage
    // must refuse it with a message. At 10 dpi the same page is about 1,181 pixels square and
    // renders.
    const Document doc = prepare(Template::loadFromData(reportXml(
                                     "", R"(<page paper="custom" width="3000" height="3000"/>)")),
                                 {});
    Message error;
    QVERIFY(doc.renderImage(0, 1200, &error).isNull());
    QVERIFY2(error.text().contains("too large"), qPrintable(error.text()));
    QVERIFY(!doc.renderImage(0, 10).isNull());
    error = {};
    // Index 5 is expected to be refused for this report, and the refusal must come with a message.
    QVERIFY(doc.renderImage(5, 10, &error).isNull());
    QVERIFY(!error.isEmpty());
}

void TestReportOutput::theSampleWithEveryObjectPrintsItsData()
{
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    const QString path = QFINDTESTDATA("data/every_object.frf");
    const Template t = Template::load(path);
    // Load warnings and, below, preparation warnings must both be empty, so any object or field in
    // the sample that the loader or preparer could not handle fails the test.
    QVERIFY2(t.warnings().isEmpty(), qPrintable(t.warnings().join('\n')));
    TableDataSet firm(QStringLiteral("Firma_Bilgisi"), {"Firma_Adi", "Logo", "Maddeler"});
    // The Maddeler value is RTF with a code page and escaped bytes, and the first page must show
    // its text as a phrase.
    firm.addRow({QStringLiteral("Örnek Oto"), pngBytes(300, 120, Qt::darkRed),
                 QByteArray("{\\rtf1\\ansi\\ansicpg1254 {\\b 1. Madde.} Kira bedeli pe\\'fein \\'f6denir.\\par}")});
    TableDataSet contract(QStringLiteral("Sozlesme"),
                          {"Kimlik", "Ad", "Soyad", "Cikis_Tarihi", "Cikis_Saati", "Genel_Toplam", "Klima"});
    contract.addRow({qint64(1042), QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"), QDate(2024, 3, 5), QTime(9, 30),
                     12345.678, QStringLiteral("True")});
    TableDataSet accessories(QStringLiteral("Kira_Aksesuar"), {"Aksesuar_Adi", "Oncesi", "Sonrasi"});
    // Forty accessory rows spill onto a second page, and the test expects exactly two pages.
    for (int i = 1; i <= 40; ++i)
        accessories.addRow({QStringLiteral("Stepne %1").arg(i), QStringLiteral("True"), QStringLiteral("False")});
    PrepareOptions options;
    // The Turkish locale decides number formatting: 12345.678 must print as 12.345,68, with a dot
    // for thousands and a comma for decimals.
    options.locale = QLocale(QLocale::Turkish, QLocale::Turkey);
    const Document doc = prepare(t, {&firm, &contract, &accessories}, options);
    QVERIFY2(doc.warnings().isEmpty(), qPrintable(doc.warnings().join('\n')));
    QCOMPARE(doc.pageCount(), 2);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sample.pdf"));
    QVERIFY(doc.exportPdf(pdf));
    // -f and -l restrict extraction to one page, and -layout keeps each printed line together, so
    // phrases of several words can be found as they stand.
    const QString first = QString::fromUtf8(run(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", "-layout", pdf, "-"}));
    for (const char* expected : {"Örnek Oto", "No: 1042", "Kiracı: Ayşe Yılmaz", "Çıkış: 05.03.2024", "Saat: 09:30",
                                 "Toplam: 12.345,68 TL", "1. Madde.", "peşin ödenir", "Stepne 1", "Sayfa 1 / 2"})
        QVERIFY2(first.contains(QString::fromUtf8(expected)), expected);
    const QString second = QString::fromUtf8(run(QStringLiteral("pdftotext"), {"-f", "2", "-l", "2", "-layout", pdf, "-"}));
    for (const char* expected : {"Aksesuar", "Stepne 40", "Kiralayan", "Sayfa 2 / 2"})
        QVERIFY2(second.contains(QString::fromUtf8(expected)), expected);
    // The total appears on the first page only, and the test requires that it is not repeated on
    // the second.
    QVERIFY(!second.contains(QStringLiteral("Toplam")));
}

QTEST_MAIN(TestReportOutput)
#include "tst_report_output.moc"
