// Preparing a report over data: placeholders and formats, bands and pages, tick boxes,
// pictures and rich text, and what bad data does.
#include "ReportTestUtil.h"

#include "report/DataSet.h"
#include "report/Document.h"
#include "picture/Picture.h"
#include "report/Template.h"

#include <QTextDocument>
#include <QtTest>

using namespace report;
using namespace picture;
using namespace reporttest;

namespace {

// Returns one function-local static Turkish locale, built on the first call and shared by every
// prepare in this file. This keeps the expected decimal comma and dot grouping, such as
// "1.234,50", the same whatever locale the machine runs in.
const QLocale& turkish()
{
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

// Builds one text element 150 wide and 6 high at x 0. The caller must pass text and attributes
// already fit for XML, since both are pasted in unescaped. y only sets the top within the band.
QByteArray textObject(const QByteArray& text, const QByteArray& attributes = {}, double y = 0)
{
    return "<text x=\"0\" y=\"" + QByteArray::number(y) + "\" width=\"150\" height=\"6\" " + attributes + ">" + text
        + "</text>";
}

// Parses the template from bytes and prepares it against the given data sets with the Turkish
// locale. Nothing is written to disk, so every test reads the Document straight from memory.
Document prepareXml(const QByteArray& xml, const QList<const DataSet*>& sets)
{
    PrepareOptions options;
    options.locale = turkish();
    return prepare(Template::loadFromData(xml), sets, options);
}

} // namespace

class TestReportRender : public QObject {
    Q_OBJECT

private slots:
    void placeholdersAndFormatsAreFilled_data();
    void placeholdersAndFormatsAreFilled();
    void unknownNamesPrintEmptyAndAreListed();
    void emptyDataSetsStillGiveTheForm();
    void detailRowsFlowOntoFurtherPages_data();
    void detailRowsFlowOntoFurtherPages();
    void aBandTallerThanThePageIsPlacedOnceAndListed();
    void tickBoxesReadTrue_data();
    void tickBoxesReadTrue();
    void picturesFromFieldsAndEmbedded_data();
    void picturesFromFieldsAndEmbedded();
    void hugePicturesAreNotDecoded();
    void largePicturesAreKeptAtPrintResolution();
    void richTextFromAFieldOrFixed_data();
    void richTextFromAFieldOrFixed();
};

void TestReportRender::placeholdersAndFormatsAreFilled_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // Each row prints one value from column V of a one-row set "S" through a format. With "#.0,0"
    // and the Turkish locale, 1234.5 becomes "1.234,50": two decimals, a comma as decimal sign and
    // dots between thousands.
    QTest::newRow("money") << QByteArray("[S.V]") << "#.0,0" << QVariant(1234.5) << "1.234,50";
    // The integer part is expected to vanish when it is zero, so 0.5 prints as ",50" with no
    // leading 0.
    QTest::newRow("money below one") << QByteArray("[S.V]") << "#.0,0" << QVariant(0.5) << ",50";
    QTest::newRow("money millions") << QByteArray("[S.V] TL") << "#.0,0" << QVariant(1234567.891) << "1.234.567,89 TL";
    QTest::newRow("money integer") << QByteArray("[S.V]") << "#.0,0" << QVariant(qint64(1500)) << "1.500,00";
    // Text values are read as numbers in the locale, so "1234,5" is formatted like 1234.5. An
    // invalid QVariant prints nothing, leaving only the surrounding "<>".
    QTest::newRow("money from text") << QByteArray("[S.V]") << "#.0,0" << QVariant("1234,5") << "1.234,50";
    QTest::newRow("money empty") << QByteArray("<[S.V]>") << "#.0,0" << QVariant() << "<>";
    QTest::newRow("date") << QByteArray("[S.V]") << "date" << QVariant(QDate(2024, 3, 5)) << "05.03.2024";
    QTest::newRow("date from ISO text") << QByteArray("[S.V]") << "date" << QVariant("2024-03-05") << "05.03.2024";
    // This particular date is expected to print as empty text.
    QTest::newRow("zero date") << QByteArray("[S.V]") << "date" << QVariant(QDate(1899, 12, 30)) << "";
    QTest::newRow("time") << QByteArray("[S.V]") << "hh:mm" << QVariant(QTime(9, 5, 30)) << "09:05";
    QTest::newRow("time from text") << QByteArray("[S.V]") << "hh:mm" << QVariant("14:30:00") << "14:30";
    // With no format, dates, times and numbers still follow the locale (31.12.2024, 07:00 and
    // 12,5), while a bool prints as "True".
    QTest::newRow("plain date") << QByteArray("[S.V]") << "" << QVariant(QDate(2024, 12, 31)) << "31.12.2024";
    QTest::newRow("plain time") << QByteArray("[S.V]") << "" << QVariant(QTime(7, 0)) << "07:00";
    QTest::newRow("plain number") << QByteArray("[S.V]") << "" << QVariant(12.5) << "12,5";
    QTest::newRow("plain integer") << QByteArray("[S.V]") << "" << QVariant(qint64(42)) << "42";
    QTest::newRow("bool") << QByteArray("[S.V]") << "" << QVariant(true) << "True";
    QTest::newRow("Turkish text") << QByteArray("[S.V]") << "" << QVariant("Şişli İstasyonu") << "Şişli İstasyonu";
    // Data set and field names match in any case and may have spaces around the names and the dot.
    QTest::newRow("several, any case")
        << QByteArray("[S.Ad] [s.SOYAD], [ S . v ]") << "" << QVariant("x") << "Ayşe Yılmaz, x";
    // Bracketed text that is not exactly set.field, such as one name, three parts or nothing, is
    // left untouched. Because the test also requires no warnings, it is not reported either.
    QTest::newRow("brackets that are no placeholder")
        << QByteArray("[not a field!] [x] [a.b.c] [] [S.V]") << "" << QVariant("v") << "[not a field!] [x] [a.b.c] [] v";
    // A substituted value is not scanned again, so the "[Pages] [S.Ad]" it holds prints literally,
    // while the template's own [Page] becomes 1.
    QTest::newRow("a value that looks like a placeholder stays")
        << QByteArray("[S.V] [Page]") << "" << QVariant("[Pages] [S.Ad]") << "[Pages] [S.Ad] 1";
}

void TestReportRender::placeholdersAndFormatsAreFilled()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // Row values match the columns by position: Ad, Soyad, then the value under test in V.
    TableDataSet s(QStringLiteral("S"), {QStringLiteral("Ad"), QStringLiteral("Soyad"), QStringLiteral("V")});
    s.addRow({QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"), value});
    // An empty format column means no format attribute at all, rather than format="".
    const QByteArray attr = format.isEmpty() ? QByteArray() : "format=\"" + format.toUtf8() + "\"";
    // The angle brackets are escaped because the "money empty" row puts them into XML text. A
    // title band prints once, so page 0 must hold exactly one text, and any warning fails the row.
    const Document doc = prepareXml(reportXml("<band type=\"title\" height=\"10\">"
                                              + textObject(text.replace("<", "&lt;").replace(">", "&gt;"), attr)
                                              + "</band>"),
                                    {&s});
    QCOMPARE(doc.pageTexts(0), QStringList{expected});
    QVERIFY2(doc.warnings().isEmpty(), qPrintable(doc.warnings().join('\n')));
}

void TestReportRender::unknownNamesPrintEmptyAndAreListed()
{
    TableDataSet s(QStringLiteral("S"), {QStringLiteral("V")});
    s.addRow({QStringLiteral("v")});
    // Three unknown names: the field "[S.Yok]" in a known set, the set "[Nope.X]", and a detail
    // band over a set "Missing" that was never passed in.
    const Document doc = prepareXml(
        reportXml("<band type=\"title\" height=\"10\">" + textObject("a[S.Yok]b[Nope.X]c[S.V]") + "</band>"
                  + "<band type=\"detail\" height=\"10\" dataset=\"Missing\">" + textObject("row") + "</band>"),
        {&s});
    // Each unknown placeholder prints as nothing, so "a", "b", "c" and "v" close up. The detail
    // band over the missing set prints no "row" at all.
    QCOMPARE(doc.pageTexts(0), QStringList{QStringLiteral("abcv")});
    const QString all = doc.warnings().join('\n');
    // Each of the three unknown names must appear somewhere in the joined warnings.
    QVERIFY2(all.contains("[S.Yok]") && all.contains("[Nope.X]") && all.contains("Missing"), qPrintable(all));
}

void TestReportRender::emptyDataSetsStillGiveTheForm()
{
    // Both sets are given columns but no rows.
    TableDataSet contract(QStringLiteral("Sozlesme"), {QStringLiteral("Ad"), QStringLiteral("Tutar")});
    TableDataSet extras(QStringLiteral("Kira_Aksesuar"), {QStringLiteral("Aksesuar_Adi")});
    const Document doc = prepareXml(
        reportXml("<band type=\"master\" height=\"10\" dataset=\"Sozlesme\">"
                  + textObject("Ad: [Sozlesme.Ad] / [Sozlesme.Tutar]", "format=\"#.0,0\"") + "</band>"
                  + "<band type=\"detail\" height=\"10\" dataset=\"Kira_Aksesuar\">"
                  + textObject("[Kira_Aksesuar.Aksesuar_Adi]") + "</band>"),
        {&contract, &extras});
    // With no rows, the master band's text still appears once with its placeholders empty, and the
    // detail band adds nothing. The result is one page reading "Ad:  / ". The format on an empty
    // value adds nothing, and no warning is raised.
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.pageTexts(0), QStringList{QStringLiteral("Ad:  / ")});
    QVERIFY2(doc.warnings().isEmpty(), qPrintable(doc.warnings().join('\n')));
}

void TestReportRender::detailRowsFlowOntoFurtherPages_data()
{
    // rowsPerPage gives the detail rows expected on each page. summaryPage is the index of the
    // page the summary band lands on.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<int>("summaryPage");
    // Room for five rows on the first page (below title and header), six on later pages.
    QTest::newRow("none") << 0 << QList<int>{0} << 0;
    QTest::newRow("three") << 3 << QList<int>{3} << 0;
    QTest::newRow("four: summary just fits") << 4 << QList<int>{4} << 0;
    // Five rows fill the first page from 30 to 80, leaving no room for the 10 mm summary. The
    // summary therefore opens page 1 with only the header and footer.
    QTest::newRow("five: summary moves on") << 5 << QList<int>{5, 0} << 1;
    QTest::newRow("eight") << 8 << QList<int>{5, 3} << 1;
    // Seventeen rows split 5 + 6 + 6 and fill three pages exactly, so the summary takes a fourth
    // page, index 3.
    QTest::newRow("seventeen") << 17 << QList<int>{5, 6, 6} << 3;
}

void TestReportRender::detailRowsFlowOntoFurtherPages()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(int, summaryPage);
    // The master set has two rows, yet the expected texts only ever show "first": placeholders of
    // M in the detail and summary bands take its first row.
    TableDataSet master(QStringLiteral("M"), {QStringLiteral("Name")});
    master.addRow({QStringLiteral("first")});
    master.addRow({QStringLiteral("second")});
    TableDataSet detail(QStringLiteral("D"), {QStringLiteral("N")});
    // Detail values run from 1 to rows, so each printed row can be checked in order.
    for (int i = 1; i <= rows; ++i)
        detail.addRow({qint64(i)});

    // Paper 100 × 100 with 10 mm margins: the body runs from 10 to 80 above a 10 mm footer.
    const QByteArray page =
        R"(<page paper="custom" width="100" height="100" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>)";
    // Bands are listed in reverse of print order, and the detail band names its set "d" while the
    // set is "D". The expected pages show that print order comes from the band type and that set
    // names match in any case.
    const Document doc = prepareXml(
        reportXml("<band type=\"pagefooter\" height=\"10\">" + textObject("Footer [Page] of [Pages]") + "</band>"
                      + "<band type=\"summary\" height=\"10\">" + textObject("Sum [M.Name]") + "</band>"
                      + "<band type=\"detail\" height=\"10\" dataset=\"d\">" + textObject("Row [D.N] of [M.Name]") + "</band>"
                      + "<band type=\"pageheader\" height=\"10\">" + textObject("Header [Page]") + "</band>"
                      + "<band type=\"title\" height=\"10\">" + textObject("Title [Page]/[Pages]") + "</band>",
                  page),
        {&master, &detail});

    // A trailing page holding only the summary has no entry in rowsPerPage, so the count is the
    // larger of the list size and summaryPage + 1. For "seventeen" that is max(3, 4) = 4.
    const int pages = int(std::max<qsizetype>(rowsPerPage.size(), summaryPage + 1));
    QCOMPARE(doc.pageCount(), pages);
    int row = 1;
    for (int p = 0; p < pages; ++p) {
        QStringList expected;
        // The title appears only on the first page and already shows the final page count. Header
        // and footer appear on every page.
        if (p == 0)
            expected << QStringLiteral("Title 1/%1").arg(pages);
        expected << QStringLiteral("Header %1").arg(p + 1);
        // QList::value returns 0 past the end, so a summary-only page expects no rows.
        for (int i = 0; i < rowsPerPage.value(p); ++i)
            expected << QStringLiteral("Row %1 of first").arg(row++);
        if (p == summaryPage)
            expected << QStringLiteral("Sum first");
        expected << QStringLiteral("Footer %1 of %2").arg(p + 1).arg(pages);
        QCOMPARE(doc.pageTexts(p), expected);

        // Bands stack from the top margin; the footer sits on the bottom margin.
        double y = 10;
        QList<double> tops;
        for (const PageItem& item : doc.items(p))
            tops << item.rectMm.top();
        // The sorted tops must step 10, 20, 30 and so on for all items but the last, which is the
        // footer at 80. On page 0 of "four" that is title 10, header 20, rows 30 to 60, summary 70
        // and footer 80.
        std::sort(tops.begin(), tops.end());
        for (int i = 0; i + 1 < tops.size(); ++i, y += 10)
            QCOMPARE(tops[i], y);
        QCOMPARE(tops.last(), 80.0);
    }
    // Each detail row was printed exactly once across all pages.
    QCOMPARE(row, rows + 1);
}

void TestReportRender::aBandTallerThanThePageIsPlacedOnceAndListed()
{
    TableDataSet detail(QStringLiteral("D"), {QStringLiteral("N")});
    for (int i = 0; i < 3; ++i)
        detail.addRow({qint64(i)});
    // A 500 mm band fits no page body. Each of the three rows still gets a page of its own rather
    // than being dropped, and a warning mentioning "taller" is raised.
    const Document doc = prepareXml(
        reportXml("<band type=\"detail\" height=\"500\" dataset=\"D\">" + textObject("[D.N]") + "</band>"), {&detail});
    QCOMPARE(doc.pageCount(), 3);
    QVERIFY(doc.warnings().join('\n').contains("taller"));
}

void TestReportRender::tickBoxesReadTrue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("ticked");
    // Only true ticks the box, either as a bool or as the text "true" in any case with surrounding
    // spaces. "False", an empty value and other words such as "Yes" leave it clear.
    QTest::newRow("True") << QVariant("True") << true;
    QTest::newRow("true, spaced") << QVariant(" true ") << true;
    QTest::newRow("bool") << QVariant(true) << true;
    QTest::newRow("False") << QVariant("False") << false;
    QTest::newRow("empty") << QVariant() << false;
    QTest::newRow("other") << QVariant("Yes") << false;
}

void TestReportRender::tickBoxesReadTrue()
{
    QFETCH(QVariant, value);
    QFETCH(bool, ticked);
    TableDataSet s(QStringLiteral("Kira_Aksesuar"), {QStringLiteral("Oncesi")});
    s.addRow({value});
    // The first box takes its value from the field. The second has the fixed text "True" and must
    // be ticked in every row, so fixed values are read the same way as field values.
    const Document doc = prepareXml(
        reportXml(R"(<band type="detail" height="10" dataset="Kira_Aksesuar">
                     <tick x="0" y="0" width="4" height="4" value="[Kira_Aksesuar.Oncesi]"/>
                     <tick x="5" y="0" width="4" height="4" value="True"/></band>)"),
        {&s});
    // With one row and two boxes, the page has exactly two items, in template order.
    QCOMPARE(doc.items(0).size(), 2);
    QCOMPARE(doc.items(0)[0].ticked, ticked);
    QVERIFY(doc.items(0)[1].ticked);
}

void TestReportRender::picturesFromFieldsAndEmbedded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("warning");
    // Every row feeds the same bytes both to a picture read from a field and to one embedded as
    // base64 named "logo", and both must give the same result.
    QTest::newRow("PNG") << pngBytes(40, 20) << true << "";
    // Bytes that start with a PNG signature but continue with text fail to decode, and the warning
    // names the object "logo".
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n this is not really a picture", 36) << false << "logo";
    QTest::newRow("text") << QByteArray("hello") << false << "not a picture";
    // A header that only claims 20000 × 20000 pixels is refused as "too large". One claiming a
    // height of 0x7fffffff must also fail, with a warning naming "logo".
    QTest::newRow("claims 20000 x 20000") << pngClaiming(20000, 20000) << false << "too large";
    QTest::newRow("claims 4 x 2^31") << pngClaiming(4, 0x7fffffffu) << false << "logo";
    // Empty bytes give no picture and no warning.
    QTest::newRow("nothing") << QByteArray() << false << "";
}

void TestReportRender::picturesFromFieldsAndEmbedded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    QFETCH(QString, warning);
    TableDataSet firm(QStringLiteral("Firma_Bilgisi"), {QStringLiteral("Logo")});
    firm.addRow({bytes});
    // An empty value leaves the embedded picture element with no content.
    const QByteArray embedded = bytes.isEmpty() ? QByteArray() : bytes.toBase64();
    const Document doc = prepareXml(
        reportXml("<band type=\"title\" height=\"30\">"
                  "<picture x=\"0\" y=\"0\" width=\"40\" height=\"20\" field=\"[Firma_Bilgisi.Logo]\"/>"
                  "<picture name=\"logo\" x=\"50\" y=\"0\" width=\"40\" height=\"20\">" + embedded + "</picture></band>"),
        {&firm});
    QCOMPARE(doc.items(0).size(), 2);
    // Item 0 is the field picture and item 1 the embedded one. isNull tells whether a decoded
    // image was kept.
    QCOMPARE(!doc.items(0)[0].picture.isNull(), shown);
    QCOMPARE(!doc.items(0)[1].picture.isNull(), shown);
    if (warning.isEmpty())
        QVERIFY2(doc.warnings().isEmpty(), qPrintable(doc.warnings().join('\n')));
    else
        QVERIFY2(doc.warnings().join('\n').contains(warning), qPrintable(doc.warnings().join('\n')));
    // Whatever the bytes, the page paints.
    QVERIFY(!doc.renderImage(0, 30).isNull());
}

void TestReportRender::hugePicturesAreNotDecoded()
{
    QString error;
    // decodePicture returns a null image and puts the claimed size into the error text. A small 10
    // × 10 picture still decodes afterwards through the same call.
    QVERIFY(decodePicture(pngClaiming(20000, 20000), &error).isNull());
    QVERIFY2(error.contains("20000"), qPrintable(error));
    QVERIFY(!decodePicture(pngBytes(10, 10), &error).isNull());
}

void TestReportRender::largePicturesAreKeptAtPrintResolution()
{
    TableDataSet firm(QStringLiteral("F"), {QStringLiteral("Logo")});
    // A 3000 × 3000 pixel picture is placed in a 20 mm box.
    firm.addRow({pngBytes(3000, 3000)});
    const Document doc = prepareXml(
        reportXml(R"(<band type="title" height="30"><picture x="0" y="0" width="20" height="20" field="[F.Logo]"/></band>)"),
        {&firm});
    const QImage& img = doc.items(0)[0].picture;
    QVERIFY(!img.isNull());
    // The kept image may be at most 20 / 25.4 × 600 + 1 ≈ 473.4 pixels wide: 600 pixels per inch
    // across the 20 mm box, plus one for rounding.
    QVERIFY2(img.width() <= 20 / 25.4 * 600 + 1, qPrintable(QString::number(img.width())));
}

void TestReportRender::richTextFromAFieldOrFixed_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // RTF bytes are read as rich text, so groups and control words drop out of the plain text. A
    // plain string is kept as its text, and an empty value gives no text.
    QTest::newRow("RTF bytes") << QVariant(QByteArray("{\\rtf1\\ansi Madde 1: {\\b Kira} bedeli\\par}")) << "Madde 1: Kira bedeli";
    QTest::newRow("plain text") << QVariant(QStringLiteral("Düz metin")) << "Düz metin";
    QTest::newRow("empty") << QVariant() << "";
}

void TestReportRender::richTextFromAFieldOrFixed()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    TableDataSet firm(QStringLiteral("Firma_Bilgisi"), {QStringLiteral("Maddeler")});
    firm.addRow({value});
    // Item 0 reads its content from the field. Item 1 holds fixed RTF as element text.
    const Document doc = prepareXml(
        reportXml(R"(<band type="title" height="60">
            <richtext x="0" y="0" width="100" height="20" field="[Firma_Bilgisi.Maddeler]"/>
            <richtext x="0" y="25" width="100" height="20">{\rtf1\ansi Sabit {\i metin}\par}</richtext></band>)"),
        {&firm});
    const auto& items = doc.items(0);
    QCOMPARE(items.size(), 2);
    // A missing rich document counts as empty text, so the empty row passes whether no document or
    // an empty one is made.
    QCOMPARE(items[0].rich ? items[0].rich->toPlainText().trimmed() : QString(), expected);
    QVERIFY(items[1].rich);
    QCOMPARE(items[1].rich->toPlainText().trimmed(), QStringLiteral("Sabit metin"));
}

QTEST_MAIN(TestReportRender)
#include "tst_report_render.moc"
