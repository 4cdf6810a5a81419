// Report templates as files: reading, writing, round trips, unknown parts, broken files,
// out-of-range values, and the small editing steps a designer builds on.
#include "report/Template.h"
#include "support/VisibleTexts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// Wraps band XML in a version 1 report root with an XML declaration, using an A4 page element
// unless another is given.
QByteArray wrap(const QByteArray& bands, const QByteArray& page = R"(<page paper="A4"/>)")
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><report version="1">)" + page + bands + "</report>";
}

// Encodes a 3 × 2 red image as PNG in memory through a QBuffer, giving real picture bytes for the
// embedded picture row.
QByteArray tinyPng()
{
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// Writes data to the given name inside dir and returns the full path. A failed open or a short
// write ends the whole test run through qFatal, since later checks would otherwise read a wrong
// file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestReportTemplate : public QObject {
    Q_OBJECT

private slots:
    void loadSaveLoadIsIdentical_data();
    void loadSaveLoadIsIdentical();
    void readsWhatTheFileSays();
    void unknownPartsAreKeptAndListed();
    void unreadableFilesAreNamedInTheError_data();
    void unreadableFilesAreNamedInTheError();
    void saveFailureNamesTheFile();
    void errorsReadInTheOfficesLanguage_data();
    void errorsReadInTheOfficesLanguage();
    void badValuesAreCorrectedWithAWarning_data();
    void badValuesAreCorrectedWithAWarning();
    void newerVersionsAndMissingVersionsAreRead_data();
    void newerVersionsAndMissingVersionsAreRead();
    void growShrinkAndListHeadersByVersion_data();
    void growShrinkAndListHeadersByVersion();
    void editingStepsKeepIdsAndUndoIsACopy();
    void charactersXmlCannotHoldAreLeftOut();
    void fuzzFindingsReadBackOrFailCleanly_data();
    void fuzzFindingsReadBackOrFailCleanly();
};

void TestReportTemplate::loadSaveLoadIsIdentical_data()
{
    QTest::addColumn<QByteArray>("xml");
    // Each row must survive load, save and load unchanged.
    QTest::newRow("empty report") << wrap("");
    // Covers text, rich text, picture, line, rect and tick objects in six band types. Most
    // attributes are set, including fractional sizes, a list of frame sides and a colour with
    // alpha.
    QTest::newRow("every object")
        << wrap(R"(<band type="title" height="30">
              <text name="Baslik" x="1" y="2.5" width="80" height="8" font="DejaVu Serif" size="14.5" bold="true"
                    italic="true" underline="true" align="center" valign="bottom" wrap="false" color="#102030"
                    fill="#eeeeee" frame="left bottom" frame-width="0.35">Sözleşme No: [Sozlesme.Kimlik]</text>
              <text x="0" y="10" width="40" height="5" format="#.0,0">[Sozlesme.Toplam] TL</text>
              <richtext x="0" y="16" width="100" height="12" field="[Firma_Bilgisi.Maddeler]" frame="all"/>
              <richtext x="100" y="16" width="50" height="12">{\rtf1\ansi {\b Kalın} yazı\par}</richtext>
              <picture x="120" y="0" width="30" height="15" field="[Firma_Bilgisi.Logo]" scale="stretch"/>
              <line x="0" y="29" width="190" height="0" line-width="0.5" color="#ff0000"/>
              <rect x="0" y="0" width="190" height="30" fill="#80ffff00" frame="top"/>
              <tick x="170" y="2" width="4" height="4" value="[Kira_Aksesuar.Oncesi]"/>
            </band>
            <band type="pageheader" height="8"/><band type="master" height="20" dataset="Sozlesme"/>
            <band type="detail" height="6" dataset="Kira_Aksesuar"/><band type="summary" height="5"/>
            <band type="pagefooter" height="7"/>)");
    QTest::newRow("custom landscape paper")
        << wrap(R"(<band type="title" height="5"/>)",
                R"(<page paper="custom" width="148.5" height="99" orientation="landscape" margin-left="0"
                         margin-top="3.25" margin-right="7" margin-bottom="0.1"/>)");
    // Must read back intact: leading and trailing spaces, a newline, escaped markup, both kinds of
    // quotes, a tab, a carriage return given as a character reference, and Turkish dotted and
    // dotless letters. A text made only of spaces must read back too.
    QTest::newRow("awkward text")
        << wrap("<band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"10\" height=\"5\">"
                "  two\nlines &amp; &lt;tags&gt; \"quotes\" 'single' \t tab &#13; cr İıŞşĞğ  </text>"
                "<text x=\"0\" y=\"0\" width=\"1\" height=\"1\">   </text></band>");
    // Colours written with more than two hex digits per channel must still compare equal after a
    // save and reload.
    QTest::newRow("finer colours than a file keeps")
        << wrap(R"(<band type="title" height="5"><rect x="0" y="0" width="9" height="9" color="#fff000fff" fill="#123456789abc"/></band>)");
    QTest::newRow("embedded picture")
        << wrap("<band type=\"title\" height=\"5\"><picture x=\"0\" y=\"0\" width=\"10\" height=\"5\">"
                + tinyPng().toBase64() + "</picture></band>");
    // Unknown elements, comments, CDATA, a namespaced attribute, an unknown band type, and unknown
    // page attributes and children must all be kept through the round trip.
    QTest::newRow("unknown parts kept")
        << wrap(R"(<variables a="1"><var name="x">1 &lt; 2</var><!-- note --><var/></variables>
            <band type="title" height="5" printif="always" xmlns:z="urn:z" z:mark="1">
              <text x="0" y="0" width="10" height="5" shadow="2">a<effect kind="glow"/>b</text>
              <barcode x="1" y="1" width="20" height="5" kind="ean13">123<![CDATA[<x>]]></barcode>
            </band>
            <band type="crosstab" height="9"><text x="0" y="0" width="1" height="1"/></band>)",
                R"(<page paper="A5" duplex="long"><bin>2</bin></page>)");
}

void TestReportTemplate::loadSaveLoadIsIdentical()
{
    QFETCH(QByteArray, xml);
    // The two loads use different file names yet must compare equal, so equality ignores the file
    // name.
    const Template first = Template::loadFromData(xml, QStringLiteral("first.frf"));
    const QByteArray saved = first.toXml();
    const Template second = Template::loadFromData(saved, QStringLiteral("second.frf"));
    QVERIFY2(first == second, saved.constData());
    // Saving again must give the same bytes, so output is already stable after the first save.
    QCOMPARE(second.toXml(), saved);

    QTemporaryDir dir;
    Template copy = second;
    const QString path = dir.filePath(QStringLiteral("Sozlesme1.frf"));
    // save records the path it wrote to, and load records the path it read from; both are checked.
    copy.save(path);
    QCOMPARE(copy.fileName(), path);
    const Template third = Template::load(path);
    QVERIFY(third == first);
    QCOMPARE(third.fileName(), path);
}

void TestReportTemplate::readsWhatTheFileSays()
{
    // Reads one detail band on a letter page in landscape.
    const Template t = Template::loadFromData(wrap(
        R"(<band type="detail" height="6.5" dataset="Kira_Aksesuar">
             <text x="1" y="2" width="30" height="4" size="12" bold="true" align="right" valign="center"
                   frame="all" frame-width="0.3" format="hh:mm" color="#336699">[Kira_Aksesuar.Aksesuar_Adi]</text>
             <tick x="40" y="1" width="4" height="4" value="[Kira_Aksesuar.Oncesi]" line-width="0.4"/>
           </band>)",
        R"(<page paper="letter" orientation="landscape" margin-left="5" margin-top="6" margin-right="7" margin-bottom="8"/>)"));
    // Every attribute here is known and valid, so no warning is expected.
    QVERIFY2(t.warnings().isEmpty(), qPrintable(t.warnings().join('\n')));
    QCOMPARE(t.page.paper, PaperSize::Letter);
    QCOMPARE(t.page.orientation, Orientation::Landscape);
    // Letter paper is 8.5 × 11 inches, and landscape puts the 11 inches, 279.4 mm, across.
    QVERIFY(qAbs(t.page.paperSizeMm().width() - 279.4) < 0.1);
    // The printable rect starts at the left and top margins, 5 and 6.
    QCOMPARE(t.page.printableRectMm().topLeft(), QPointF(5, 6));
    QCOMPARE(t.bands().size(), 1);
    const Band& b = t.bands().first();
    QCOMPARE(b.type, BandType::Detail);
    QCOMPARE(b.heightMm, 6.5);
    QCOMPARE(b.dataSet, QStringLiteral("Kira_Aksesuar"));
    QCOMPARE(b.objects.size(), 2);
    const ReportObject& text = b.objects[0];
    QCOMPARE(text.type, ObjectType::Text);
    QCOMPARE(text.rectMm, QRectF(1, 2, 30, 4));
    QCOMPARE(text.font.sizePt, 12.0);
    QVERIFY(text.font.bold && !text.font.italic);
    QCOMPARE(text.hAlign, HAlign::Right);
    QCOMPARE(text.vAlign, VAlign::Center);
    QCOMPARE(text.frame, int(FrameAll));
    QCOMPARE(text.lineWidthMm, 0.3);
    QCOMPARE(text.format, QStringLiteral("hh:mm"));
    QCOMPARE(text.color, QColor(0x33, 0x66, 0x99));
    QCOMPARE(text.text, QStringLiteral("[Kira_Aksesuar.Aksesuar_Adi]"));
    QCOMPARE(b.objects[1].type, ObjectType::TickBox);
    // A tick box keeps its value expression in text, like a text object does.
    QCOMPARE(b.objects[1].text, QStringLiteral("[Kira_Aksesuar.Oncesi]"));
    QCOMPARE(b.objects[1].lineWidthMm, 0.4);
}

void TestReportTemplate::unknownPartsAreKeptAndListed()
{
    // Loads an unknown band attribute, an unknown element and an unknown text attribute under a
    // file name.
    const Template t = Template::loadFromData(
        wrap(R"(<band type="title" height="5" printif="always"><hologram x="1"/>
                  <text x="0" y="0" width="1" height="1" shadow="2">t</text></band>)"),
        QStringLiteral("Sozlesme2.frf"));
    const QString all = t.warnings().join('\n');
    // Each unknown name is warned about, and the warnings name the file given to loadFromData.
    QVERIFY2(all.contains("printif") && all.contains("hologram") && all.contains("shadow"), qPrintable(all));
    QVERIFY(all.contains("Sozlesme2.frf"));
    // Unknown parts are written back as they were read.
    const QByteArray out = t.toXml();
    QVERIFY(out.contains("printif=\"always\""));
    QVERIFY(out.contains("<hologram x=\"1\"/>"));
    QVERIFY(out.contains("shadow=\"2\""));
}

void TestReportTemplate::unreadableFilesAreNamedInTheError_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // "missing" and "empty" both hold empty bytes. The test tells them apart by data tag and
    // writes no file for "missing".
    QTest::newRow("missing") << QByteArray() << "no such template file";
    QTest::newRow("empty") << QByteArray("") << "not a readable XML file";
    // Binary bytes, a cut-off file and two root elements all fail as unreadable XML. Well-formed
    // XML with another root fails as not a template.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe garbage", 13) << "not a readable XML file";
    QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>") << "not a report template";
    QTest::newRow("cut short") << QByteArray("<report version=\"1\"><band type=\"title\" height=\"5\"><text x=")
                               << "not a readable XML file";
    QTest::newRow("two roots") << QByteArray("<report version=\"1\"/><report/>") << "not a readable XML file";
    // 200 nested elements inside the root must be refused with a message of their own instead of
    // being read.
    QByteArray deep = "<report version=\"1\">";
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    for (int i = 0; i < 200; ++i)
        deep += "</a>";
    QTest::newRow("nested too deeply") << deep + "</report>" << "nested too deeply";
}

void TestReportTemplate::unreadableFilesAreNamedInTheError()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = QString(QTest::currentDataTag()) == QLatin1String("missing")
        ? dir.filePath(QStringLiteral("Sozlesme3.frf"))
        : writeFile(dir, QStringLiteral("Sozlesme3.frf"), content);
    // load must throw a TemplateError; reaching QFAIL means no error was raised.
    try {
        Template::load(path);
        QFAIL("no error");
    } catch (const TemplateError& e) {
        // The message holds the path in native separators plus the reason, and what() yields the
        // same text.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        QCOMPARE(QString::fromStdString(e.what()), e.message());
    }
}

void TestReportTemplate::saveFailureNamesTheFile()
{
    QTemporaryDir dir;
    Template t;
    // The folder below the temporary dir does not exist, so the write fails.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/Sozlesme4.frf"));
    try {
        t.save(path);
        QFAIL("no error");
    } catch (const TemplateError& e) {
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
    }
    // A failed save leaves the file name unset; the name is recorded only after writing succeeds.
    QVERIFY(t.fileName().isEmpty());
}

void TestReportTemplate::badValuesAreCorrectedWithAWarning_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("size");
    // Each row gives the expected warning and the values kept. Height: not a number or nan becomes
    // 0, negative becomes 0, and 1e300 becomes 3000. Font size goes to 1 below range and to 500
    // above; otherwise it stays 10.
    QTest::newRow("not a number") << QByteArray(R"(height="abc")") << "not a number" << 0.0 << 10.0;
    QTest::newRow("nan") << QByteArray(R"(height="nan")") << "not a number" << 0.0 << 10.0;
    QTest::newRow("negative") << QByteArray(R"(height="-4")") << "out of range" << 0.0 << 10.0;
    QTest::newRow("huge") << QByteArray(R"(height="1e300")") << "out of range" << 3000.0 << 10.0;
    QTest::newRow("font too small") << QByteArray(R"(height="4" size="0")") << "out of range" << 4.0 << 1.0;
    QTest::newRow("font too large") << QByteArray(R"(height="4" size="90000")") << "out of range" << 4.0 << 500.0;
    // A bad bool or colour falls back to the default, so the colour is black in every row.
    QTest::newRow("bad bool") << QByteArray(R"(height="4" bold="maybe")") << "neither true nor false" << 4.0 << 10.0;
    QTest::newRow("bad colour") << QByteArray(R"(height="4" color="#zz")") << "not a colour" << 4.0 << 10.0;
}

void TestReportTemplate::badValuesAreCorrectedWithAWarning()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, warning);
    QFETCH(double, height);
    QFETCH(double, size);
    // x, y and width stay fixed; only the attributes under test vary.
    const Template t = Template::loadFromData(
        wrap("<band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"5\" " + attributes + "/></band>"));
    QVERIFY2(t.warnings().join('\n').contains(warning), qPrintable(t.warnings().join('\n')));
    // The single text object of the single band holds the corrected values.
    const ReportObject& o = t.bands().first().objects.first();
    QCOMPARE(o.rectMm.height(), height);
    QCOMPARE(o.font.sizePt, size);
    QCOMPARE(o.color, QColor(Qt::black));
    // What was corrected reads back the same.
    QVERIFY(Template::loadFromData(t.toXml()) == t);
}

void TestReportTemplate::newerVersionsAndMissingVersionsAreRead_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QString>("warning");
    // A newer version, no version and an unreadable version are each read with a warning, and the
    // band is still loaded.
    QTest::newRow("newer") << QByteArray(R"(<report version="7">)") << "newer program";
    QTest::newRow("none") << QByteArray("<report>") << "no version";
    QTest::newRow("garbage") << QByteArray(R"(<report version="x1">)") << "unreadable version";
}

void TestReportTemplate::newerVersionsAndMissingVersionsAreRead()
{
    QFETCH(QByteArray, root);
    QFETCH(QString, warning);
    const Template t = Template::loadFromData(root + R"(<band type="title" height="5"/></report>)");
    QCOMPARE(t.bands().size(), 1);
    QVERIFY2(t.warnings().join('\n').contains(warning), qPrintable(t.warnings().join('\n')));
    // Saving writes the program's own FormatVersion, whatever the file said.
    QVERIFY(t.toXml().contains("<report version=\"" + QByteArray::number(Template::FormatVersion) + "\""));
}

void TestReportTemplate::growShrinkAndListHeadersByVersion_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("grow");
    QTest::addColumn<bool>("shrink");
    QTest::addColumn<bool>("richGrow");
    QTest::addColumn<QString>("warning"); // empty: none
    // The shared bands: a list-header band over Kira_Aksesuar, and a master band whose text sets
    // grow and shrink and whose rich text sets grow.
    const QByteArray band = R"(<band type="detailheader" height="6" dataset="Kira_Aksesuar"/>
        <band type="master" height="20">
          <text x="0" y="0" width="50" height="5" grow="true" shrink="true">[Sozlesme.Ad]</text>
          <richtext x="0" y="6" width="50" height="5" field="[Firma_Bilgisi.Maddeler]" grow="true"/>
        </band>)";
    // Version 2 reads all three flags without a warning.
    QTest::newRow("version 2") << "<?xml version=\"1.0\"?><report version=\"2\">" + band + "</report>" << true << true
                               << true << QString();
    // An older program keeps the names it does not know and writes its own version back.
    QTest::newRow("version 1 written back by an older program")
        << "<?xml version=\"1.0\"?><report version=\"1\">" + band + "</report>" << true << true << true << QString();
    // Version 1 without these attributes reads all flags as false.
    QTest::newRow("version 1 as it always was")
        << QByteArray(R"(<?xml version="1.0"?><report version="1"><band type="master" height="20">
             <text x="0" y="0" width="50" height="5">[Sozlesme.Ad]</text>
             <richtext x="0" y="6" width="50" height="5" field="[Firma_Bilgisi.Maddeler]"/></band></report>)")
        << false << false << false << QString();
    // shrink on rich text is warned about as an unknown attribute and sets no flag, yet it is kept
    // and written back.
    QTest::newRow("shrink means nothing to rich text")
        << QByteArray(R"(<?xml version="1.0"?><report version="2"><band type="master" height="20">
             <text x="0" y="0" width="50" height="5">[Sozlesme.Ad]</text>
             <richtext x="0" y="6" width="50" height="5" shrink="true"/></band></report>)")
        << false << false << false << "unknown attribute \"shrink\"";
    // A grow value that is neither true nor false is warned about and read as false.
    QTest::newRow("grow that is neither true nor false")
        << QByteArray(R"(<?xml version="1.0"?><report version="2"><band type="master" height="20">
             <text x="0" y="0" width="50" height="5" grow="sometimes">[Sozlesme.Ad]</text>
             <richtext x="0" y="6" width="50" height="5"/></band></report>)")
        << false << false << false << "neither true nor false";
}

void TestReportTemplate::growShrinkAndListHeadersByVersion()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, grow);
    QFETCH(bool, shrink);
    QFETCH(bool, richGrow);
    QFETCH(QString, warning);
    const Template t = Template::loadFromData(xml, QStringLiteral("Sozlesme1.frf"));
    const QString warnings = t.warnings().join('\n');
    if (warning.isEmpty())
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    else
        QVERIFY2(warnings.contains(warning), qPrintable(warnings));
    // The master band comes last in every row.
    const Band& master = t.bands().last();
    QCOMPARE(master.objects.size(), 2);
    QCOMPARE(master.objects[0].grow, grow);
    QCOMPARE(master.objects[0].shrink, shrink);
    QCOMPARE(master.objects[1].grow, richGrow);
    // Only the first two rows contain the list-header band, so only they have two bands.
    if (t.bands().size() == 2) {
        QCOMPARE(t.bands().first().type, BandType::DetailHeader);
        QCOMPARE(t.bands().first().dataSet, QStringLiteral("Kira_Aksesuar"));
    }

    // Saved, it is a version-2 file that means the same: the names only where they are set.
    const QByteArray saved = t.toXml();
    // The saved file is version 2 even when version 1 was read.
    QVERIFY(saved.contains("<report version=\"2\""));
    // grow="true" is written only when a flag is set. shrink="true" also appears in the rich text
    // row, because there the unknown attribute is kept.
    QCOMPARE(saved.contains("grow=\"true\""), grow || richGrow);
    QCOMPARE(saved.contains("shrink=\"true\""), shrink || (!warning.isEmpty() && xml.contains("shrink")));
    // Reading the saved bytes must give an equal template and the same bytes again.
    const Template again = Template::loadFromData(saved);
    QVERIFY2(again == t, saved.constData());
    QCOMPARE(again.toXml(), saved);
}

void TestReportTemplate::editingStepsKeepIdsAndUndoIsACopy()
{
    Template t;
    Band title;
    title.type = BandType::ReportTitle;
    // addBand returns a fresh id for each band.
    const int titleId = t.addBand(title);
    Band detail;
    detail.type = BandType::Detail;
    detail.dataSet = QStringLiteral("Kira_Aksesuar");
    const int detailId = t.addBand(detail);
    QVERIFY(titleId != detailId);

    ReportObject text;
    text.text = QStringLiteral("A");
    text.rectMm = QRectF(1, 1, 10, 5);
    const int a = t.addObject(titleId, text);
    const int b = t.addObject(titleId, text);
    // Object ids are positive, differ from each other and from the band ids checked here.
    // addObject into an unknown band id returns 0.
    QVERIFY(a > 0 && b > 0 && a != b && a != titleId && b != detailId);
    QCOMPARE(t.addObject(9999, text), 0);

    // A Template copy holds its own state, so a value copy taken before the edits serves as an
    // undo step.
    const Template before = t; // an undo step
    QVERIFY(t.setObjectRect(a, QRectF(5, 6, 7, 8)));
    QCOMPARE(t.object(a)->rectMm, QRectF(5, 6, 7, 8));
    // Moving an object to another band keeps its id.
    QVERIFY(t.moveObjectToBand(a, detailId));
    QCOMPARE(t.bandOf(a)->id, detailId);
    QCOMPARE(t.object(a)->id, a);
    // updateObject finds its target by the id inside the copy it is given.
    ReportObject changed = *t.object(b);
    changed.text = QStringLiteral("B");
    QVERIFY(t.updateObject(changed));
    QCOMPARE(t.object(b)->text, QStringLiteral("B"));
    // removeObject returns true once, then false because the id is gone.
    QVERIFY(t.removeObject(b));
    QVERIFY(!t.object(b));
    QVERIFY(!t.removeObject(b));
    QVERIFY(t != before);

    // Assigning the copy back restores the rect, the band and the text together.
    t = before; // undo
    QCOMPARE(t.object(a)->rectMm, QRectF(1, 1, 10, 5));
    QCOMPARE(t.bandOf(a)->id, titleId);
    QCOMPARE(t.object(b)->text, QStringLiteral("A"));

    // Ids are not given twice, also after removing.
    QVERIFY(t.removeBand(detailId));
    const int c = t.addObject(titleId, text);
    QVERIFY(c != a && c != b && c != detailId);
}

void TestReportTemplate::charactersXmlCannotHoldAreLeftOut()
{
    Template t;
    Band b;
    b.type = BandType::ReportTitle;
    ReportObject o;
    // The text holds U+0001 and a lone surrogate U+D800, which XML cannot hold, plus CR LF and a
    // character outside the Basic Multilingual Plane, which it can. The name holds a vertical tab.
    o.text = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0xD800) + QStringLiteral("c\r\nd")
        + QString::fromUcs4(U"\U0001F697");
    o.name = QStringLiteral("x") + QChar(0x0B) + QStringLiteral("y");
    b.objects << o;
    t.addBand(b);
    const Template back = Template::loadFromData(t.toXml());
    const ReportObject& r = back.bands().first().objects.first();
    // After saving and reloading, only the characters XML cannot hold are gone; CR LF and the
    // supplementary character survive.
    QCOMPARE(r.text, QStringLiteral("abc\r\nd") + QString::fromUcs4(U"\U0001F697"));
    QCOMPARE(r.name, QStringLiteral("xy"));
}

void TestReportTemplate::fuzzFindingsReadBackOrFailCleanly_data()
{
    // Inputs the template fuzzer (fuzz/template) once tripped on.
    QTest::addColumn<QString>("path");
    // QFINDTESTDATA locates the folder for the test. A failed QVERIFY here stops the data
    // function.
    const QString dir = QFINDTESTDATA("data/fuzz");
    QVERIFY(!dir.isEmpty());
    // Each file becomes one row named after it, in name order.
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(fi.fileName())) << fi.filePath();
}

void TestReportTemplate::fuzzFindingsReadBackOrFailCleanly()
{
    QFETCH(QString, path);
    Template first;
    // Each input must either load and then round-trip to equal bytes, or throw a TemplateError
    // naming its path.
    try {
        first = Template::load(path);
    } catch (const TemplateError& e) {
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        return;
    }
    const QByteArray saved = first.toXml();
    const Template second = Template::loadFromData(saved);
    QVERIFY2(second == first, saved.constData());
    QCOMPARE(second.toXml(), saved);
}

void TestReportTemplate::errorsReadInTheOfficesLanguage_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all; "save": saved into a missing folder
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("expected");
    // Each row gives the text the error must read right after its path. The english flag chooses
    // the lookup passed to text().
    QTest::newRow("missing, Turkish") << QByteArray() << false << ": böyle bir şablon dosyası yok";
    QTest::newRow("missing, English") << QByteArray() << true << ": no such template file";
    QTest::newRow("broken XML, Turkish") << QByteArray("<report version=\"1\"><band") << false
                                         << ": okunabilir bir XML dosyası değil (satır 1: ";
    QTest::newRow("not a template, Turkish") << QByteArray("<html/>") << false
                                             << ": bir rapor şablonu değil (<report> öğesi yok)";
    QTest::newRow("not written, Turkish") << QByteArray("save") << false << ": yazılamıyor (";
    QTest::newRow("not written, English") << QByteArray("save") << true << ": cannot be written (";
}

void TestReportTemplate::errorsReadInTheOfficesLanguage()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, english);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // A folder whose name looks like the message's own markers: it is shown as it is.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Şablonlar %2 %1")));
    const QString folder = dir.filePath(QStringLiteral("Şablonlar %2 %1"));
    // Using this path checks that the %2 and %1 in the folder name are never filled in as argument
    // markers.
    QString path = folder + QStringLiteral("/Sozlesme3.frf");
    try {
        // "save" is a marker value: it saves an empty template into a missing subfolder instead of
        // loading.
        if (content == "save") {
            path = folder + QStringLiteral("/yok/Sozlesme3.frf");
            Template().save(path);
        } else {
            // Empty content writes no file, which gives the missing case.
            if (!content.isEmpty())
                writeFile(dir, QStringLiteral("Şablonlar %2 %1/Sozlesme3.frf"), content);
            Template::load(path);
        }
        QFAIL("no error");
    } catch (const TemplateError& e) {
        // text() renders the message through the chosen lookup. The path must come first, in
        // native separators, followed by the expected reason.
        const QString text = e.text(testing::shippedLookup(english));
        QVERIFY2(text.startsWith(QDir::toNativeSeparators(path) + expected), qPrintable(text));
        // message() must begin with the path and ": " whichever language text() used.
        QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")), qPrintable(e.message()));
    }
}

QTEST_MAIN(TestReportTemplate)
#include "tst_report_template.moc"
