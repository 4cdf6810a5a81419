// Objects that grow with their content, bands that make room and go on over pages, list
// headers, values that shrink to fit: checked where they land in the PDF (pdftotext -bbox).
#include "GeometryDump.h"
#include "ReportTestUtil.h"

#include "report/DataSet.h"
#include "report/Document.h"
#include "report/Template.h"

#include <QtTest>

using namespace report;
using namespace reporttest;

namespace {

// Built once, on first call, and handed out by reference. Every prepare in these tests and the
// expected amount in aShrinkingValueFitsItsBox use this locale, so printed numbers and the
// expected text share the same decimal and group separators.
const QLocale& turkish()
{
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

// Loads the template from the bytes and prepares it in one step with the Turkish locale. The
// template's own warnings are not looked at here; versionOneTemplatesPrintAsBefore loads and
// checks them separately.
Document prepareXml(const QByteArray& xml, const QList<const DataSet*>& sets)
{
    PrepareOptions options;
    options.locale = turkish();
    return prepare(Template::loadFromData(xml), sets, options);
}

// Replaces only the exact opening tag `<report version="1">`. If the text holds that tag in any
// other spelling (other spacing, attribute order or quotes), nothing changes and the template
// stays version 1.
QByteArray version2(const QByteArray& xml)
{
    QByteArray out = xml;
    out.replace("<report version=\"1\">", "<report version=\"2\">");
    return out;
}

// One word as pdftotext reports it, with its box turned from points into millimetres.
struct PageWord {
    int page; // 1-based
    QString text;
    QRectF mm; // from the paper's top-left corner
};

// Every word of every page, page by page, each page's words in reading order.
QList<PageWord> wordsOf(const Document& doc, const QTemporaryDir& dir)
{
    // The export always goes to the same file name in the given directory, so a second call with
    // the same directory overwrites the first. If the export fails, the empty result makes the
    // caller's later find or count checks fail.
    const QString pdf = dir.filePath(QStringLiteral("grow.pdf"));
    if (!doc.exportPdf(pdf))
        return {};
    QList<PageWord> out;
    // Pages here run from 1 to pageCount, matching the page argument given to pdfWords and
    // PageWord::page; doc.items, used elsewhere, counts pages from 0.
    for (int page = 1; page <= doc.pageCount(); ++page) {
        QList<PageWord> words;
        for (const Word& w : pdfWords(pdf, page).words) {
            const QRectF r = w.rectPt;
            // Each of x, y, width and height goes through ptToMm separately; the conversion is a
            // plain scale, so this gives the same rectangle as converting the corners.
            words.append({page, w.text, QRectF(ptToMm(r.x()), ptToMm(r.y()), ptToMm(r.width()), ptToMm(r.height()))});
        }
        // Lines first (a word belongs to the line its middle is in), then left to right.
        std::stable_sort(words.begin(), words.end(), [](const PageWord& a, const PageWord& b) {
            // Words whose centres lie more than 1 mm apart vertically are on different lines;
            // closer ones count as the same line and sort by left edge. For example, centres at
            // 40.2 and 40.9 mm form one line, while 40.2 and 41.5 mm are two. stable_sort keeps
            // pdftotext's order when two words tie.
            if (std::abs(a.mm.center().y() - b.mm.center().y()) > 1.0)
                return a.mm.center().y() < b.mm.center().y();
            return a.mm.left() < b.mm.left();
        });
        // Pages are appended in ascending order, so the whole list is ordered by page first and by
        // reading order within each page.
        out += words;
    }
    return out;
}

// Keeps the words in their given order. QRegularExpression::match searches anywhere in the text,
// so callers anchor their patterns with ^ and $ to match whole words only.
QList<PageWord> matching(const QList<PageWord>& words, const QRegularExpression& re)
{
    QList<PageWord> out;
    for (const PageWord& w : words)
        if (re.match(w.text).hasMatch())
            out << w;
    return out;
}

// Returns the first word, in reading order, whose text is exactly equal, or nullptr. The pointer
// points into the list passed in.
const PageWord* find(const QList<PageWord>& words, const QString& text)
{
    for (const PageWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// Page is 0-based here. Returns the first item on that page whose object has the given name, or
// nullptr when the page has none.
const PageItem* itemNamed(const Document& doc, int page, const QString& name)
{
    for (const PageItem& it : doc.items(page))
        if (it.object->name == name)
            return &it;
    return nullptr;
}

// Builds a failure message such as "Ad03@p1(10.6,14.2)": each word's text, its page, and its left
// and top in millimetres to one decimal.
QString texts(const QList<PageWord>& words)
{
    QStringList out;
    for (const PageWord& w : words)
        out << QStringLiteral("%1@p%2(%3,%4)").arg(w.text).arg(w.page).arg(w.mm.left(), 0, 'f', 1).arg(w.mm.top(), 0, 'f', 1);
    return out.join(' ');
}

// tokens("Ad", 3) gives "Ad01 Ad02 Ad03". The two-digit padding keeps every token distinct and of
// equal width for counts up to 99, which is the largest count these tests use.
QString tokens(const QString& prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("%1%2").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
    return out.join(' ');
}

// Two rows of framed boxes (frame, small label, value), a rule, and a band after them.
// The name's value grows.
QByteArray formTemplate()
{
    // Design geometry of the first band: the name frame spans 0..60 mm and the phone frame 60..100
    // mm on the row starting at 0. The address frame is a second row starting at 12 mm, and the
    // rule sits at 24 mm inside a 26 mm band. Only the name's text carries grow="true".
    return version2(reportXml(R"(
        <band type="master" height="26">
          <rect name="nameFrame" x="0" y="0" width="60" height="12" line-width="0.2"/>
          <text x="0.6" y="0.3" width="58.8" height="3.4" size="6">NameLabel</text>
          <text name="name" x="0.6" y="3.5" width="58.8" height="8" size="9" grow="true">[S.Ad]</text>
          <rect name="phoneFrame" x="60" y="0" width="40" height="12" line-width="0.2"/>
          <text x="60.6" y="0.3" width="38.8" height="3.4" size="6">PhoneLabel</text>
          <text name="phone" x="60.6" y="3.5" width="38.8" height="8" size="9" valign="center">[S.Tel]</text>
          <rect name="addressFrame" x="0" y="12" width="100" height="10" line-width="0.2"/>
          <text x="0.6" y="12.3" width="98.8" height="3.4" size="6">AddressLabel</text>
          <text x="0.6" y="15.7" width="98.8" height="6" size="9">[S.Adres]</text>
          <line name="rule" x="0" y="24" width="100" height="0" line-width="0.3"/>
        </band>
        <band type="master" height="10"><text x="0" y="1" width="100" height="6">AfterBand</text></band>)"));
}

// 40 paragraphs of 60 words, each word told apart: "p07w12" is the 12th word of the 7th.
QByteArray articlesRtf(int paragraphs = 40, int words = 60)
{
    // \fs20 sets a 20 half-point (10 pt) size. Each paragraph opens with a bold "Madde N." before
    // its tokens. The defaults give 40 × 60 = 2400 tokens, the exact list
    // articlesFlowOverAsManyPagesAsTheyNeed expects, and 40 separate "Madde" words.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 ";
    for (int p = 1; p <= paragraphs; ++p) {
        rtf += "{\\b Madde " + QByteArray::number(p) + ".} ";
        for (int w = 1; w <= words; ++w)
            rtf += QStringLiteral("p%1w%2 ").arg(p, 2, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0')).toLatin1();
        rtf += "\\par ";
    }
    return rtf + "}";
}

// Header 12 mm and footer 8 mm on A4 with 10 mm margins: the body runs from 22 to 279 mm.
constexpr double kBodyTop = 22, kBodyBottom = 279;
// The footer prints "[Page]/[Pages]" with no space between them, so pdftotext reads it as a single
// word such as "2/5". The header's "Kopbilgi" is the word counted once per page.
const QByteArray kHeaderFooter = R"(
    <band type="pageheader" height="12"><text x="0" y="0" width="190" height="8">Kopbilgi Sayfa [Page]</text></band>
    <band type="pagefooter" height="8"><text x="0" y="2" width="190" height="6" align="right">Altbilgi [Page]/[Pages]</text></band>)";

} // namespace

// Each slot that has a matching _data slot runs once per row that the _data slot adds.
class TestReportGrow : public QObject {
    Q_OBJECT

private slots:
    void aGrowingValuePushesTheBoxesBelowDown_data();
    void aGrowingValuePushesTheBoxesBelowDown();
    void articlesFlowOverAsManyPagesAsTheyNeed();
    void aBandThatNoLongerFitsStartsTheNextPage_data();
    void aBandThatNoLongerFitsStartsTheNextPage();
    void aCutBandClosesItsFramesAndMovesWholeBoxes();
    void aListsHeaderRepeatsOnEachOfItsPages_data();
    void aListsHeaderRepeatsOnEachOfItsPages();
    void aShrinkingValueFitsItsBox_data();
    void aShrinkingValueFitsItsBox();
    void versionOneTemplatesPrintAsBefore_data();
    void versionOneTemplatesPrintAsBefore();
};

void TestReportGrow::aGrowingValuePushesTheBoxesBelowDown_data()
{
    // name is the value printed in the growing box; lines is how many distinct text lines its
    // words must occupy in the PDF.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::newRow("short name: nothing moves") << QStringLiteral("Ayşe Yılmaz") << 1;
    QTest::newRow("two lines fit the design") << tokens(QStringLiteral("Ad"), 12) << 2;
    QTest::newRow("long name grows the box") << tokens(QStringLiteral("Ad"), 40) << 7;
}

void TestReportGrow::aGrowingValuePushesTheBoxesBelowDown()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    // When tool("pdftotext") returns an empty path, the test fails rather than skips, with a hint
    // on how to install the tool.
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    TableDataSet s(QStringLiteral("S"), {QStringLiteral("Ad"), QStringLiteral("Tel"), QStringLiteral("Adres")});
    s.addRow({name, QStringLiteral("05321234567"), QStringLiteral("Cumhuriyet Cad. 12")});
    const Document doc = prepareXml(formTemplate(), {&s});
    QCOMPARE(doc.pageCount(), 1);
    QTemporaryDir dir;
    const QList<PageWord> words = wordsOf(doc, dir);

    // Every word of the name, in order, inside its frame.
    const QStringList nameWords = name.split(' ');
    QList<PageWord> shown;
    for (const PageWord& w : words)
        if (nameWords.contains(w.text))
            shown << w;
    QStringList order;
    for (const PageWord& w : shown)
        order << w.text;
    QCOMPARE(order, nameWords);
    QSet<int> rows;
    double nameBottom = 0;
    for (const PageWord& w : shown) {
        // The key is the word's top in half-millimetre steps, so the words of one line share a
        // key. For example, a top of 14.1 mm gives 28, and the next line at 18.0 mm gives 36.
        rows.insert(qRound(w.mm.top() * 2));
        nameBottom = std::max(nameBottom, w.mm.bottom());
    }
    QCOMPARE(rows.size(), lines);

    // doc.items takes 0-based pages, so 0 is the single page this template fills.
    const PageItem* nameFrame = itemNamed(doc, 0, QStringLiteral("nameFrame"));
    const PageItem* phoneFrame = itemNamed(doc, 0, QStringLiteral("phoneFrame"));
    const PageItem* addressFrame = itemNamed(doc, 0, QStringLiteral("addressFrame"));
    const PageItem* rule = itemNamed(doc, 0, QStringLiteral("rule"));
    QVERIFY(nameFrame && phoneFrame && addressFrame && rule);
    // The frame must reach at least as low as the lowest word of the name, so grown text never
    // hangs out below its frame.
    QVERIFY2(nameFrame->rectMm.bottom() >= nameBottom, qPrintable(texts(shown)));
    // The row stays one row: the neighbour's frame is as tall, the frames below start at its foot.
    QCOMPARE(phoneFrame->rectMm.bottom(), nameFrame->rectMm.bottom());
    QCOMPARE(addressFrame->rectMm.top(), nameFrame->rectMm.bottom());
    QCOMPARE(addressFrame->rectMm.height(), 10.0);
    // The name frame is designed 12 mm tall, so any extra height is growth. The rule stands 24 mm
    // into the band, which starts at the 10 mm top margin (this template has no page header),
    // giving 34 mm plus the growth.
    const double growth = nameFrame->rectMm.height() - 12;
    QCOMPARE(rule->rectMm.top(), 10 + 24 + growth);
    // One or two lines at 9 pt fit the designed 8 mm text box, so only the seven-line name may
    // make the band grow.
    if (lines <= 2)
        QCOMPARE(growth, 0.0);
    else
        QVERIFY(growth > 0);

    // Read back: labels of one row side by side, everything below the name below it, nothing
    // on top of anything else.
    const PageWord* nameLabel = find(words, QStringLiteral("NameLabel"));
    const PageWord* phoneLabel = find(words, QStringLiteral("PhoneLabel"));
    const PageWord* addressLabel = find(words, QStringLiteral("AddressLabel"));
    const PageWord* after = find(words, QStringLiteral("AfterBand"));
    QVERIFY(nameLabel && phoneLabel && addressLabel && after);
    // The two labels share the first row, so their tops must agree within 0.1 mm.
    QVERIFY(std::abs(nameLabel->mm.top() - phoneLabel->mm.top()) < 0.1);
    QVERIFY2(addressLabel->mm.top() > nameBottom, qPrintable(texts(words)));
    // The address label is designed 0.3 mm below its frame's top. The 1 mm tolerance allows for
    // pdftotext measuring glyph boxes rather than the text box.
    QVERIFY(std::abs(addressLabel->mm.top() - (addressFrame->rectMm.top() + 0.3)) < 1);
    QVERIFY(after->mm.top() > rule->rectMm.top());
    // Every pair of words on the page is checked. Each box is shrunk by 0.1 mm on every side so
    // that words merely touching do not count as overlapping.
    for (int i = 0; i < words.size(); ++i)
        for (int j = i + 1; j < words.size(); ++j)
            QVERIFY2(!words[i].mm.adjusted(0.1, 0.1, -0.1, -0.1).intersects(words[j].mm.adjusted(0.1, 0.1, -0.1, -0.1)),
                     qPrintable(words[i].text + " overlaps " + words[j].text));
}

void TestReportGrow::articlesFlowOverAsManyPagesAsTheyNeed()
{
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    // A single row whose one field holds the whole RTF text; the richtext object reads it through
    // its field attribute.
    TableDataSet firm(QStringLiteral("Firma_Bilgisi"), {QStringLiteral("Sozlesme_Maddeleri")});
    firm.addRow({articlesRtf()});
    const Document doc = prepareXml(version2(reportXml(kHeaderFooter + R"(
        <band type="master" height="30"><text x="0" y="0" width="190" height="8">Giris</text></band>
        <band type="summary" height="40">
          <text x="0" y="0" width="190" height="6" bold="true">Maddeler</text>
          <richtext name="articles" x="0" y="8" width="190" height="30" field="[Firma_Bilgisi.Sozlesme_Maddeleri]"
                    frame="all" grow="true"/>
        </band>)")),
                                    {&firm});
    // At least four pages are expected; the count is printed on failure.
    QVERIFY2(doc.pageCount() >= 4, qPrintable(QString::number(doc.pageCount())));
    QTemporaryDir dir;
    const QList<PageWord> words = wordsOf(doc, dir);

    // Every word once, in order: no line lost, none printed twice.
    const QList<PageWord> article = matching(words, QRegularExpression(QStringLiteral("^p\\d\\dw\\d\\d$")));
    QStringList got, expected;
    for (const PageWord& w : article)
        got << w.text;
    for (int p = 1; p <= 40; ++p)
        for (int w = 1; w <= 60; ++w)
            expected << QStringLiteral("p%1w%2").arg(p, 2, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0'));
    // The sizes are compared first so that a lost or repeated line shows up as a plain count
    // mismatch before the long list comparison.
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
    // pdftotext splits the bold "Madde N." into "Madde" and "N.", so there is exactly one "Madde"
    // word per paragraph.
    QCOMPARE(matching(words, QRegularExpression(QStringLiteral("^Madde$"))).size(), 40);

    // Inside the body of each page; the page header and footer on each, the pages filled.
    const double lineMm = 5;
    QMap<int, double> lowest;
    for (const PageWord& w : article) {
        QVERIFY2(w.mm.top() >= kBodyTop - 0.1 && w.mm.bottom() <= kBodyBottom + 0.1,
                 qPrintable(QStringLiteral("%1 on page %2 at %3..%4 mm").arg(w.text).arg(w.page).arg(w.mm.top()).arg(w.mm.bottom())));
        // QMap::value returns 0 for a page not yet seen, so the first word of each page sets its
        // value.
        lowest[w.page] = std::max(lowest.value(w.page), w.mm.bottom());
    }
    // No page holds them all, so they start under the introduction rather than leave it alone.
    QCOMPARE(article.first().page, 1);
    for (int page = 1; page <= doc.pageCount(); ++page) {
        QList<PageWord> on;
        for (const PageWord& w : words)
            if (w.page == page)
                on << w;
        QCOMPARE(matching(on, QRegularExpression(QStringLiteral("^Kopbilgi$"))).size(), 1);
        // For example, page 2 of 5 must show the single word "2/5".
        const QString footer = QStringLiteral("%1/%2").arg(page).arg(doc.pageCount());
        QVERIFY2(find(on, footer), qPrintable(footer + " missing on page " + QString::number(page)));
        if (page < doc.pageCount())
            QVERIFY2(lowest.value(page) > kBodyBottom - lineMm,
                     qPrintable(QStringLiteral("page %1 ends at %2 mm").arg(page).arg(lowest.value(page))));
    }
    // The frame closes at the foot of each page and opens again at the top of the next; what
    // each page shows of the text (as the preview's search reads it) is that page's lines.
    for (int page = 0; page < doc.pageCount(); ++page) {
        const PageItem* frame = itemNamed(doc, page, QStringLiteral("articles"));
        QVERIFY(frame);
        QStringList onPage;
        for (const PageWord& w : article)
            if (w.page == page + 1)
                onPage << w.text;
        // The text that the frame item reports, split on whitespace and reduced to tokens, must
        // equal the tokens the PDF shows on that page. Each page's piece therefore holds only its
        // own lines, and none from other pages.
        const QString shown = shownText(*frame);
        QCOMPARE(shown.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                     .filter(QRegularExpression(QStringLiteral("^p\\d\\dw\\d\\d$"))),
                 onPage);
        // Each piece stays inside the body, 22..279 mm. Every piece after the first starts exactly
        // at the body's top.
        QVERIFY(frame->rectMm.top() >= kBodyTop - 0.01 && frame->rectMm.bottom() <= kBodyBottom + 0.01);
        if (page > 0)
            QCOMPARE(frame->rectMm.top(), kBodyTop);
    }
}

void TestReportGrow::aBandThatNoLongerFitsStartsTheNextPage_data()
{
    // words is the length of the growing value; page is the page on which the whole second band
    // must land.
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("page");
    QTest::newRow("fits under the first band") << 10 << 1;
    QTest::newRow("grown past the page's end") << 300 << 2;
}

void TestReportGrow::aBandThatNoLongerFitsStartsTheNextPage()
{
    QFETCH(int, words);
    QFETCH(int, page);
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    TableDataSet s(QStringLiteral("S"), {QStringLiteral("Not")});
    s.addRow({tokens(QStringLiteral("w"), words)});
    // 277 mm of body; the first band leaves 47 mm.
    const Document doc = prepareXml(version2(reportXml(R"(
        <band type="master" height="230"><text x="0" y="0" width="190" height="8">First</text></band>
        <band type="master" height="20">
          <text x="0" y="0" width="190" height="5" bold="true">Second</text>
          <text x="0" y="6" width="60" height="10" grow="true">[S.Not]</text>
          <text x="0" y="17" width="190" height="3">Closing</text>
        </band>)")),
                                    {&s});
    QCOMPARE(doc.pageCount(), page);
    QTemporaryDir dir;
    const QList<PageWord> all = wordsOf(doc, dir);
    const PageWord* second = find(all, QStringLiteral("Second"));
    const PageWord* closing = find(all, QStringLiteral("Closing"));
    QVERIFY(second && closing);
    QCOMPARE(second->page, page);
    QCOMPARE(closing->page, page);
    // On page 2, the band starts at the 10 mm top margin and "Second" sits at the band's top. The
    // 1.5 mm allows for the glyph box measured by pdftotext.
    if (page == 2)
        QVERIFY(std::abs(second->mm.top() - 10) < 1.5); // at the top of the next page
    const QList<PageWord> values = matching(all, QRegularExpression(QStringLiteral("^w\\d+$")));
    QCOMPARE(values.size(), words);
    for (const PageWord& w : values) {
        QCOMPARE(w.page, page);
        // Every value word lies between "Second" and "Closing", so "Closing", designed at 17 mm,
        // moved down by as much as the value grew.
        QVERIFY(w.mm.top() > second->mm.bottom() && w.mm.bottom() < closing->mm.top());
    }
}

void TestReportGrow::aCutBandClosesItsFramesAndMovesWholeBoxes()
{
    // A framed box whose text goes on over three pages, beside a second box on the same row and
    // a box with a label and a picture further down the first frame's span.
    TableDataSet s(QStringLiteral("S"), {QStringLiteral("Not")});
    // Four runs of 99 tokens with the prefixes n, m, k and z, 396 words in all, at 16 pt in a 39
    // mm column.
    s.addRow({tokens(QStringLiteral("n"), 99) + QLatin1Char(' ') + tokens(QStringLiteral("m"), 99) + QLatin1Char(' ')
              + tokens(QStringLiteral("k"), 99) + QLatin1Char(' ') + tokens(QStringLiteral("z"), 99)});
    const Document doc = prepareXml(version2(reportXml(R"(
        <band type="master" height="30">
          <rect name="noteFrame" x="0" y="0" width="40" height="30"/>
          <text x="0.5" y="0.3" width="39" height="3" size="6">NoteLabel</text>
          <text name="note" x="0.5" y="4" width="39" height="25" size="16" grow="true">[S.Not]</text>
          <rect name="sideFrame" x="100" y="0" width="40" height="12"/>
          <text name="sideLabel" x="100.5" y="0.3" width="39" height="3" size="6">SideLabel</text>
          <picture name="stamp" x="150" y="2" width="20" height="25" scale="stretch">)"
                                                       + pngBytes(10, 10, Qt::black).toBase64() + R"(</picture>
        </band>)")),
                                    {&s});
    QVERIFY2(doc.pageCount() >= 3, qPrintable(QString::number(doc.pageCount())));
    QTemporaryDir dir;
    const QList<PageWord> all = wordsOf(doc, dir);
    const QList<PageWord> note = matching(all, QRegularExpression(QStringLiteral("^[nmkz]\\d\\d$")));
    QCOMPARE(note.size(), 4 * 99);
    QCOMPARE(note.first().text, QStringLiteral("n01"));
    QCOMPARE(note.last().text, QStringLiteral("z99"));
    // Consecutive tokens must never go back a page. On the same page, the later token's top may
    // lie at most 0.5 mm above the earlier one.
    for (int i = 1; i < note.size(); ++i)
        QVERIFY(note[i - 1].page < note[i].page
                || (note[i - 1].page == note[i].page && note[i - 1].mm.top() <= note[i].mm.top() + 0.5));

    // Whole objects print once, on the first page: the side box and the picture stand at its top.
    int stamps = 0, sides = 0;
    // Counts the items across all pages: the picture and the side label must each be printed once.
    // The picture must be on page 0 with a null contentRectMm.
    for (int page = 0; page < doc.pageCount(); ++page)
        for (const PageItem& it : doc.items(page)) {
            stamps += it.object->name == QLatin1String("stamp");
            sides += it.object->name == QLatin1String("sideLabel");
            if (it.object->name == QLatin1String("stamp")) {
                QCOMPARE(page, 0);
                QVERIFY(it.contentRectMm.isNull());
            }
        }
    QCOMPARE(stamps, 1);
    QCOMPARE(sides, 1);
    // The frame around the text: on every page, from the body's top (or its own) to the cut.
    double last = 0;
    for (int page = 0; page < doc.pageCount(); ++page) {
        const PageItem* frame = itemNamed(doc, page, QStringLiteral("noteFrame"));
        QVERIFY(frame);
        // With no page header here, the body runs from the 10 mm top margin to 297 − 10 = 287 mm.
        // Each page's frame stays inside it, and each continuation page's frame starts at 10 mm.
        QVERIFY(frame->rectMm.top() >= 10 - 1e-6 && frame->rectMm.bottom() <= 287 + 1e-6);
        if (page > 0)
            QCOMPARE(frame->rectMm.top(), 10.0);
        const PageItem* text = itemNamed(doc, page, QStringLiteral("note"));
        // On each page the text item carries a clip rectangle and ends no lower than that page's
        // frame.
        QVERIFY(text && !text->clipMm.isNull());
        QVERIFY(text->rectMm.bottom() <= frame->rectMm.bottom() + 1e-6);
        last = frame->rectMm.bottom();
    }
    // The frame on the final page ends where the text ends, above the body's foot.
    QVERIFY(last < 287);
}

void TestReportGrow::aListsHeaderRepeatsOnEachOfItsPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("headerLast"); // the header band after its list in the file
    QTest::addColumn<int>("pages");
    // With no rows the list prints nothing, not even its header, and everything fits on one page.
    QTest::newRow("no rows: no header") << 0 << false << 1;
    QTest::newRow("three rows") << 3 << false << 1;
    QTest::newRow("eighty rows over three pages") << 80 << false << 3;
    QTest::newRow("header written after the list") << 80 << true << 3;
}

void TestReportGrow::aListsHeaderRepeatsOnEachOfItsPages()
{
    QFETCH(int, rows);
    QFETCH(bool, headerLast);
    QFETCH(int, pages);
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    TableDataSet list(QStringLiteral("Kira_Aksesuar"), {QStringLiteral("Aksesuar_Adi")});
    for (int i = 1; i <= rows; ++i)
        list.addRow({QStringLiteral("row%1").arg(i, 2, 10, QLatin1Char('0'))});
    // The header and detail bands are tied together only by their dataset attribute. headerLast
    // writes the detail band first, to show that the pairing does not depend on the order in the
    // file.
    const QByteArray header = R"(<band type="detailheader" height="8" dataset="Kira_Aksesuar">
        <text x="0" y="1" width="100" height="6" bold="true">ListHeader</text></band>)";
    const QByteArray detail = R"(<band type="detail" height="6" dataset="Kira_Aksesuar">
        <text x="0" y="0" width="100" height="6">[Kira_Aksesuar.Aksesuar_Adi]</text></band>)";
    const Document doc = prepareXml(version2(reportXml(kHeaderFooter + R"(
        <band type="master" height="100"><text x="0" y="0" width="190" height="8">Intro</text></band>)"
                                                       + (headerLast ? detail + header : header + detail) + R"(
        <band type="summary" height="10"><text x="0" y="0" width="190" height="8">End</text></band>)")),
                                    {&list});
    QCOMPARE(doc.pageCount(), pages);
    QTemporaryDir dir;
    const QList<PageWord> words = wordsOf(doc, dir);
    const QList<PageWord> headers = matching(words, QRegularExpression(QStringLiteral("^ListHeader$")));
    const QList<PageWord> rowWords = matching(words, QRegularExpression(QStringLiteral("^row\\d\\d$")));
    QCOMPARE(rowWords.size(), rows);
    // Rows must come out in data order: row01, row02, and so on.
    for (int i = 0; i < rows; ++i)
        QCOMPARE(rowWords[i].text, QStringLiteral("row%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    // With no rows there are no headers, and the checks below have nothing to look at.
    if (rows == 0) {
        QVERIFY(headers.isEmpty());
        return;
    }
    // One header on each page the list is on, above that page's rows; on a further page at the
    // top of the body.
    QSet<int> listPages;
    for (const PageWord& w : rowWords)
        listPages.insert(w.page);
    // The number of headers equals the number of pages that hold rows, so no page without rows
    // carries a header.
    QCOMPARE(headers.size(), listPages.size());
    for (const PageWord& h : headers) {
        QVERIFY(listPages.contains(h.page));
        for (const PageWord& r : rowWords)
            if (r.page == h.page)
                QVERIFY2(h.mm.bottom() < r.mm.top(), qPrintable(texts(headers)));
        // The header's text is 1 mm into its band, and a continuation band starts at the body's
        // top of 22 mm, so its top is expected near 23 mm.
        if (h.page > 1)
            QVERIFY2(std::abs(h.mm.top() - (kBodyTop + 1)) < 1.5, qPrintable(texts(headers)));
    }
    const PageWord* intro = find(words, QStringLiteral("Intro"));
    // The list begins on page 1, below the 100 mm introduction band.
    QVERIFY(intro && intro->page == 1 && intro->mm.bottom() < headers.first().mm.top());
}

void TestReportGrow::aShrinkingValueFitsItsBox_data()
{
    // total is the amount printed; shrunk says whether its font must get smaller; oneLine says
    // whether the amount and "TL" must stay on one line inside the box.
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("shrunk");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("fits as it is") << 12.5 << false << true;
    QTest::newRow("grand total shrinks") << 1625653.57 << true << true;
    QTest::newRow("too long even at half size") << 162565316256531625653.57 << true << false;
}

void TestReportGrow::aShrinkingValueFitsItsBox()
{
    QFETCH(double, total);
    QFETCH(bool, shrunk);
    QFETCH(bool, oneLine);
    QVERIFY2(!tool("pdftotext").isEmpty(), "pdftotext is missing: scripts/packages.sh installs poppler-utils");
    TableDataSet s(QStringLiteral("Sozlesme"), {QStringLiteral("Genel_Toplam")});
    s.addRow({total});
    // The box: 110 .. 135 mm across, 10 .. 18 mm down on the page.
    const Document doc = prepareXml(version2(reportXml(R"(
        <band type="master" height="30">
          <text x="0" y="0" width="60" height="8" size="11" bold="true">Reference</text>
          <text name="total" x="100" y="0" width="25" height="8" size="11" bold="true" align="right" valign="center"
                format="#.0,0" shrink="true">[Sozlesme.Genel_Toplam] TL</text>
        </band>)")),
                                    {&s});
    QTemporaryDir dir;
    const QList<PageWord> words = wordsOf(doc, dir);
    const PageWord* reference = find(words, QStringLiteral("Reference"));
    const PageWord* currency = find(words, QStringLiteral("TL"));
    QVERIFY(reference && currency);
    // With two decimals in the Turkish locale, 1625653.57 gives "1.625.653,57" (dots group the
    // digits, a comma marks the decimals). This is the text expected before "TL".
    const QString amount = turkish().toString(total, 'f', 2);
    QList<PageWord> value;
    // "Reference" lies left of 100 mm on the page, so every word from 100 mm rightward belongs to
    // the value.
    for (const PageWord& w : words)
        if (w.mm.left() >= 100)
            value << w;
    QStringList joined;
    for (const PageWord& w : value)
        joined << w.text;
    // The words are joined without separators, so the check holds however pdftotext splits the
    // amount and "TL". It is applied only when the value must stay on one line.
    QVERIFY2(!oneLine || joined.join(QString()) == amount + QStringLiteral("TL"), qPrintable(joined.join('|')));
    const QRectF box(110, 10, 25, 8);
    for (const PageWord& w : value)
        QVERIFY2(w.mm.left() >= box.left() && w.mm.right() <= box.right() + 0.05, qPrintable(texts(value)));
    if (oneLine) {
        for (const PageWord& w : value)
            QVERIFY2(std::abs(w.mm.top() - currency->mm.top()) < 0.3, qPrintable(texts(value)));
        QVERIFY(currency->mm.top() >= box.top() && currency->mm.bottom() <= box.bottom());
    } else {
        // When even the smallest allowed size does not fit, a warning saying "does not fit its
        // box" must be reported.
        QVERIFY(doc.warnings().join('\n').contains("does not fit its box"));
    }
    // "Reference" and the value are both designed at 11 pt bold, so the ratio of their heights
    // shows the shrink. About 1 means no shrink; a shrunk value must be below 0.95 but no smaller
    // than half size, with a 0.02 tolerance.
    const double ratio = currency->mm.height() / reference->mm.height();
    if (shrunk)
        QVERIFY2(ratio < 0.95 && ratio >= 0.5 - 0.02, qPrintable(QString::number(ratio)));
    else
        QVERIFY2(std::abs(ratio - 1) < 0.02, qPrintable(QString::number(ratio)));
}

void TestReportGrow::versionOneTemplatesPrintAsBefore_data()
{
    QTest::addColumn<QString>("file");
    // Each with where its objects landed before objects could grow (".geometry" beside it).
    QTest::newRow("every kind of object") << "every_object";
    QTest::newRow("cut texts, a band too tall, lists over pages, page numbers") << "version1_edges";
}

void TestReportGrow::versionOneTemplatesPrintAsBefore()
{
    QFETCH(QString, file);
    // QFINDTESTDATA looks for the data file relative to the test's source and build directories.
    QFile xmlFile(QFINDTESTDATA("data/" + file + ".frf"));
    QFile expectedFile(QFINDTESTDATA("data/" + file + ".geometry"));
    QVERIFY(xmlFile.open(QIODevice::ReadOnly) && expectedFile.open(QIODevice::ReadOnly));
    const QByteArray xml = xmlFile.readAll();
    QVERIFY(xml.contains("<report version=\"1\">"));
    // trimmed() drops the final newline, so the last line of the expected file does not produce an
    // empty extra entry.
    const QStringList expected = QString::fromUtf8(expectedFile.readAll()).trimmed().split('\n');
    // madeUpSets builds data sets from the template itself. list holds plain pointers into them,
    // which stay usable as long as sets lives.
    const auto sets = madeUpSets(xml);
    QList<const DataSet*> list;
    for (const auto& s : sets)
        list << s.get();

    const Template original = Template::loadFromData(xml);
    QVERIFY2(original.warnings().isEmpty(), qPrintable(original.warnings().join('\n')));
    PrepareOptions options;
    options.locale = turkish();
    const Document doc = prepare(original, list, options);
    const QStringList got = geometry(doc);
    // Lines are compared one by one up to the shorter length, so a failure points at the first
    // differing line; the counts are compared afterwards.
    for (int i = 0; i < std::min(got.size(), expected.size()); ++i)
        QCOMPARE(got[i], expected[i]);
    QCOMPARE(got.size(), expected.size());

    // Saved again it is a version-2 file that prints the very same pages.
    const QByteArray saved = original.toXml();
    // The saved file is marked version 2 and has no grow= or shrink= attribute, yet it must give
    // the same geometry and the same rendered image on every page.
    QVERIFY(saved.contains("<report version=\"2\""));
    QVERIFY(!saved.contains("grow=") && !saved.contains("shrink="));
    const Document again = prepare(Template::loadFromData(saved), list, options);
    QCOMPARE(geometry(again), got);
    for (int page = 0; page < doc.pageCount(); ++page)
        QVERIFY2(again.renderImage(page, 50) == doc.renderImage(page, 50), qPrintable(QString::number(page + 1)));
}

QTEST_MAIN(TestReportGrow)
#include "tst_report_grow.moc"
