// Rich text: reading, writing, the round trip between them, a second program reading what we
// write, and damaged input.
#include "support/TestSupport.h"
#include "text/RtfReader.h"
#include "text/RtfWriter.h"
#include "support/LibreOffice.h"

#include <QBuffer>
#include <QtEndian>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

using text::RtfReader;
using text::RtfWriter;

namespace {

// Converts pixels to twips at 15 twips per pixel, so the 48-pixel margin the reader makes of
// \li720 prints back as li720. qRound keeps fractional pixels such as 1.4 from dropping a twip.
int twips(qreal px)
{
    return qRound(px * 15);
}

// The formatting of a run that differs from plain text, e.g. "b i f=Arial pt=14 fg=#ff0000".
// `resolved` names family and size always, taking unset ones from the document's font.
QString attributes(const QTextCharFormat& f, const QTextDocument& doc, bool resolved)
{
    // Each attribute is appended in a fixed order, so equal formats always give equal strings and
    // two descriptions can be compared as text.
    QStringList a;
    // An image run is described only by its size, because its font attributes do not show.
    if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        a << QStringLiteral("img=%1x%2").arg(img.width()).arg(img.height());
        return a.join(' ');
    }
    // Any weight from bold up counts as "b". A lighter weight that is still above normal is not
    // marked.
    if (f.fontWeight() >= QFont::Bold)
        a << "b";
    if (f.fontItalic())
        a << "i";
    if (f.fontUnderline())
        a << "u";
    if (f.fontStrikeOut())
        a << "s";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        a << "sup";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        a << "sub";
    // Resolved mode is for comparing two documents whose formats may be set in different ways. A
    // run that inherits the default font and one that names the same font explicitly give the same
    // string.
    if (resolved) {
        const QFont font = f.font().resolve(doc.defaultFont());
        // families() can be empty when only the family is set, so the first family falls back to
        // family().
        a << "f=" + font.families().value(0, font.family());
        // A size the run does not set is taken from the document's default font. Font::resolve
        // would not give that value when the run has no size of its own.
        a << "pt=" + QString::number(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                                              : doc.defaultFont().pointSizeF());
    } else {
        // Unresolved mode names only what the run sets itself. A 12 point size is left out, so a
        // \fs24 run reads the same as one with no size.
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty())
            a << "f=" + families.first();
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() != 12)
            a << "pt=" + QString::number(f.fontPointSize());
    }
    // a transparent brush shows no colour
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().color().alpha() > 0)
        a << "fg=" + f.foreground().color().name();
    // The same alpha test applies to the background: a transparent brush set explicitly, as in the
    // "transparent is no colour" round trip, adds no "bg=".
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().color().alpha() > 0)
        a << "bg=" + f.background().color().name();
    return a.join(' ');
}

// The document as text: one line per paragraph, "[c]" "[r]" "[j]" for its alignment and
// "[li.. ri.. fi.. sb.. sa..]" (twips) for indents and spacing, then its runs separated by "|",
// each formatted one as "<attributes>text".
QString describe(const QTextDocument& doc, bool resolved = false)
{
    // Blocks are walked from begin() to the last valid one, so an empty last paragraph still adds
    // an empty line. That is why "a\par\par" gives "a\n".
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line;
        const QTextBlockFormat bf = b.blockFormat();
        // Only the horizontal bits count. AlignHCenter is tested before right and justify, and
        // plain left alignment adds no marker.
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            line += "[c]";
        else if (align & Qt::AlignRight)
            line += "[r]";
        else if (align & Qt::AlignJustify)
            line += "[j]";
        // A margin, indent or spacing of zero is left out, and the bracket appears only if at
        // least one of them is set.
        QStringList box;
        if (bf.leftMargin())
            box << QStringLiteral("li%1").arg(twips(bf.leftMargin()));
        if (bf.rightMargin())
            box << QStringLiteral("ri%1").arg(twips(bf.rightMargin()));
        if (bf.textIndent())
            box << QStringLiteral("fi%1").arg(twips(bf.textIndent()));
        if (bf.topMargin())
            box << QStringLiteral("sb%1").arg(twips(bf.topMargin()));
        if (bf.bottomMargin())
            box << QStringLiteral("sa%1").arg(twips(bf.bottomMargin()));
        if (!box.isEmpty())
            line += "[" + box.join(' ') + "]";
        QStringList runs;
        // Each fragment is one run of a single format. Adjacent text with equal formats is already
        // one fragment, so "\cf0 auto\cf9 none" reads as the single run "autonone".
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString a = attributes(it.fragment().charFormat(), doc, resolved);
            runs << (a.isEmpty() ? QString() : "<" + a + ">") + it.fragment().text();
        }
        line += runs.join('|');
        lines << line;
    }
    return lines.join('\n');
}

// Encodes the image as PNG in memory. The hex of these bytes is what \pngblip rows embed in the
// rich text.
QByteArray pngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A PNG file that is only a header claiming `size` and an empty data chunk: too little to decode,
// enough to measure.
QByteArray pngHeader(QSize size)
{
    // This is the standard reflected CRC-32 that PNG chunks carry. It is computed over the chunk
    // type and data, which is why the IHDR CRC covers "IHDR" plus its fields.
    auto crc32 = [](const QByteArray& data) {
        quint32 crc = 0xFFFFFFFF;
        for (char ch : data) {
            crc ^= uchar(ch);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
        return ~crc;
    };
    auto be32 = [](quint32 v) {
        // PNG stores lengths and sizes as four big-endian bytes.
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    // The IHDR data is the width, the height and five one-byte fields, 4 + 4 + 5 = 13 bytes, which
    // is the length written before it.
    const QByteArray ihdr = "IHDR" + be32(size.width()) + be32(size.height()) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // After the signature comes the IHDR chunk, then an IDAT chunk of length 0 with its CRC taken
    // over the type alone. A reader can learn the size without any pixels to decode.
    return "\x89PNG\r\n\x1a\n" + be32(13) + ihdr + be32(crc32(ihdr)) + be32(0) + "IDAT" + be32(crc32("IDAT"));
}

QImage testImage()
{
    // A 4 x 3 image, filled red except for one blue pixel at (1, 2). Tests check both colours to
    // prove the pixels themselves survive, not just the size.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(200, 10, 20));
    image.setPixelColor(1, 2, QColor(0, 0, 255));
    return image;
}

// A document with much of what the reader knows, for cutting short.
QByteArray richSample()
{
    // The sample uses code page 1254 and Turkish fonts, a colour table, a field, escapes, \bin and
    // a metafile picture. Cutting it at every byte passes through each of these constructs.
    return "{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fnil\\fcharset162 Tahoma;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Msftedit 5.41;}{\\info{\\title Ba\\'fel\\'fdk}}\r\n"
           "\\viewkind4\\pard\\qc\\b\\f0\\fs28 S\\'d6ZLE\\'deME MADDELER\\'dd\\b0\\par\r\n"
           "\\pard\\qj\\li360\\fi-360\\fs20 1.\\tab Kirac\\'fd arac\\'fd {\\i teslim ald\\'fd\\'f0\\'fd} gibi {\\cf1\\ul iade} eder.\\par\r\n"
           "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt\\f1 link}}\\line\\~\\{\\}\\\\\\bin3 xyz"
           "{\\pict\\wmetafile8\\picw10\\pich10 0102030405}\\par\r\n}";
}

} // namespace

// Each private slot is a test, and each slot ending in _data builds the rows for the slot of the
// same name. The static read() helper turns rich text into the describe() string that most rows
// compare against.
class TestRtf : public QObject {
    Q_OBJECT

    static QString read(const QByteArray& rtf, QString* warning = nullptr)
    {
        // A fresh document each time, so no format from an earlier row can leak into the
        // description.
        QTextDocument doc;
        RtfReader::toDocument(rtf, &doc, warning);
        return describe(doc);
    }

private slots:
    // Each row gives rich text, its expected description, and a piece of the warning. An empty
    // warning means the read must warn about nothing.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("warning"); // a part of the warning, or empty: none

        // Code pages
        QTest::newRow("Turkish font, \\'hh bytes")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset162 Tahoma;}}\\f0 \\'ddstanbul'da \\'fe\\'f6f\\'f6r ya\\'f0\\'fd \\'d0\\'de\\'c7}")
            << QString("<f=Tahoma>İstanbul'da şöför yağı ĞŞÇ") << QString();
        // The same \'hh bytes decode by the charset of the current font, here charset 0, rather
        // than by the document's \ansicpg1254.
        QTest::newRow("Western font reads the same bytes as Western letters")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'fe\\'dd\\'fd\\'f0\\'80}")
            << QString("<f=Arial>þÝýð€") << QString();
        // Without a font the document's \ansicpg decides the decoding, and no "f=" shows since no
        // font is set.
        QTest::newRow("document code page without a font table")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1254 \\'fe\\'fd\\'dd\\'f0}") << QString("şıİğ") << QString();
        QTest::newRow("two fonts of two charsets")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset162 Tahoma;}}\\f0 \\'fe\\f1 \\'fe}")
            << QString("<f=Arial>þ|<f=Tahoma>ş") << QString();
        QTest::newRow("code page named in the font entry")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\cpg1254 Verdana;}}\\f0 \\'fe}") << QString("<f=Verdana>ş") << QString();
        // Bytes above 127 written directly, not escaped, are decoded by the same code page.
        QTest::newRow("raw 8-bit text")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1254 \xde\xf0}") << QString("Şğ") << QString();
        QTest::newRow("Cyrillic font")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}") << QString("<f=Arial>Привет") << QString();
        // In a double-byte code page two \'hh escapes make one character, so four escapes give two
        // letters.
        QTest::newRow("double-byte code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'93\\'fa}") << QString("あ日") << QString();
        // An unknown code page falls back to Western decoding and names the number in the warning.
        QTest::newRow("unknown code page reads as Western, with a warning")
            << QByteArray("{\\rtf1\\ansi\\ansicpg99999 \\'e9}") << QString("é") << QString("99999");
        // \deff1 makes Times New Roman the font of text before any \f. \plain returns to that
        // default, not to \f0.
        QTest::newRow("font table without inner groups, default font")
            << QByteArray("{\\rtf1\\deff1{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times New Roman;}x\\f0 y\\plain z}")
            << QString("<f=Times New Roman>x|<f=Arial>y|<f=Times New Roman>z") << QString();
        QTest::newRow("font name without tabs and breaks")
            << QByteArray("{\\rtf1{\\fonttbl\\f1 Ar\tial\\line\\u8232?\\'09 Black;}\\f1 x}") << QString("<f=Arial Black>x") << QString();
        QTest::newRow("font entry with ignorable parts")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset162{\\*\\panose 020b0604020202020204}Arial{\\*\\falt Helvetica};}}\\f0 x}")
            << QString("<f=Arial>x") << QString();

        // Unicode
        QTest::newRow("\\u with a one-character fallback")
            << QByteArray("{\\rtf1\\uc1\\u350?ahin}") << QString("Şahin") << QString();
        QTest::newRow("\\u with a \\'hh fallback")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1254\\uc1\\u350\\'deahin}") << QString("Şahin") << QString();
        QTest::newRow("\\uc0: no fallback")
            << QByteArray("{\\rtf1\\uc0\\u350 ahin\\u304\\u305}") << QString("Şahinİı") << QString();
        QTest::newRow("\\uc2 skips two")
            << QByteArray("{\\rtf1\\uc2\\u350\\'de?ahin}") << QString("Şahin") << QString();
        // Negative values wrap by 65536: -1279 + 65536 = 64257 = U+FB01.
        QTest::newRow("negative \\u above 32767")
            << QByteArray("{\\rtf1\\u-1279?x}") << QString(QChar(0xFB01)) + "x" << QString();
        // -10179 and -8704 wrap to 0xD83D and 0xDE00, a high and a low surrogate that together
        // make U+1F600.
        QTest::newRow("surrogate pair")
            << QByteArray("{\\rtf1\\u-10179?\\u-8704?}") << QString::fromUtf8("\xF0\x9F\x98\x80") << QString();
        QTest::newRow("\\uc is kept per group")
            << QByteArray("{\\rtf1{\\uc2\\u350??}\\u350?x}") << QString("ŞŞx") << QString();
        QTest::newRow("fallback ends at a group")
            << QByteArray("{\\rtf1\\uc3\\u350{\\b a}}") << QString("Ş|<b>a") << QString();

        // Character formats
        QTest::newRow("nested groups restore formatting")
            << QByteArray("{\\rtf1 a{\\b b{\\i c}d}e}") << QString("a|<b>b|<b i>c|<b>d|e") << QString();
        QTest::newRow("switching off with 0 and \\ulnone")
            << QByteArray("{\\rtf1\\b\\i\\ul\\strike a\\b0 b\\i0 c\\ulnone d\\strike0 e}")
            << QString("<b i u s>a|<i u s>b|<u s>c|<s>d|e") << QString();
        QTest::newRow("\\plain")
            << QByteArray("{\\rtf1\\b\\i\\fs40 a\\plain b}") << QString("<b i pt=20>a|b") << QString();
        // \fs counts half points: 20 gives 10 pt and 37 gives 18.5. A bare \fs with no number
        // leaves no size on "c".
        QTest::newRow("sizes in half points")
            << QByteArray("{\\rtf1\\fs20 a\\fs37 b\\fs c}") << QString("<pt=10>a|<pt=18.5>b|c") << QString();
        QTest::newRow("raised and lowered")
            << QByteArray("{\\rtf1 m\\super 2\\nosupersub x\\sub 3}") << QString("m|<sup>2|x|<sub>3") << QString();
        // Index 0 is the empty "auto" entry and index 9 lies beyond the table, and neither gives a
        // colour. \highlight2 takes the same table as background.
        QTest::newRow("colours")
            << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
                          "\\cf1 red\\cf2 green\\cf0 auto\\cf9 none\\cf0\\highlight2 hl}")
            << QString("<fg=#ff0000>red|<fg=#008000>green|autonone|<bg=#008000>hl") << QString();
        // Hidden text is dropped, including the \par inside the group, so "a" and "b" stay in one
        // paragraph.
        QTest::newRow("hidden text")
            << QByteArray("{\\rtf1 a{\\v hidden\\par}b}") << QString("ab") << QString();

        // Paragraphs
        QTest::newRow("alignment")
            << QByteArray("{\\rtf1\\qc center\\par\\pard\\qr right\\par\\pard\\qj just\\par\\pard left\\par}")
            << QString("[c]center\n[r]right\n[j]just\nleft") << QString();
        // A paragraph takes the properties in force at its \par. "b" keeps \qc until \pard, but
        // \pard comes before b's mark, so "b" ends up left-aligned.
        QTest::newRow("properties in force at the paragraph mark")
            << QByteArray("{\\rtf1\\qc a\\par b\\pard\\par c}") << QString("[c]a\nb\nc") << QString();
        QTest::newRow("indents and spacing")
            << QByteArray("{\\rtf1\\li720\\ri360\\fi-360\\sb120\\sa240 x\\par}")
            << QString("[li720 ri360 fi-360 sb120 sa240]x") << QString();
        // The final \par ends the second, empty paragraph and opens no third, so the description
        // has two lines, not three.
        QTest::newRow("the last mark opens no paragraph")
            << QByteArray("{\\rtf1 a\\par\\par}") << QString("a\n") << QString();
        QTest::newRow("line, tab and special characters")
            << QByteArray("{\\rtf1 a\\line b\\tab c\\~d\\-e\\_f\\{\\}\\\\\\emdash\\bullet\\lquote\\rdblquote}")
            << QString("a") + QChar(0x2028) + "b\tc" + QChar(0xA0) + "d" + QChar(0xAD) + "e" + QChar(0x2011)
                   + "f{}\\" + QChar(0x2014) + QChar(0x2022) + QChar(0x2018) + QChar(0x201D)
            << QString();
        // Each \cell adds a tab after its content and \row ends the paragraph, hence "a\tb\t"
        // before the break.
        QTest::newRow("table cells as tabs, rows as paragraphs")
            << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard c}")
            << QString("a\tb\t\nc") << QString();

        // Skipped and kept groups
        QTest::newRow("skipped destinations")
            << QByteArray("{\\rtf1{\\*\\generator Foo;}{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}"
                          "x{\\*\\unknown hidden{\\b deeper}}y{\\header head}z{\\*\\bkmkstart b}}")
            << QString("xyz") << QString();
        // The field instruction with its link target is dropped, and only the \fldrslt text "link"
        // is read.
        QTest::newRow("field keeps its result")
            << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://a\"}{\\fldrslt link}} now}")
            << QString("see link now") << QString();
        // The picture is not shown, and the warning is expected to contain "picture".
        QTest::newRow("picture that cannot be shown")
            << QByteArray("{\\rtf1 a{\\pict\\wmetafile8\\picw10\\pich10 0102ab}b}") << QString("ab") << QString("picture");
        QTest::newRow("picture with a text alternative")
            << QByteArray("{\\rtf1 a{\\*\\shppict{\\pict\\emfblip 00}}{\\nonshppict{\\pict\\wmetafile8 00}}b}")
            << QString("ab") << QString("picture");
        // The goal sizes are in twips, so 600 / 15 = 40 and 450 / 15 = 30 pixels. They set the
        // shown size, not the 4 x 3 pixel size.
        QTest::newRow("PNG picture")
            << QByteArray("{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450 " + pngBytes(testImage()).toHex() + "}b}")
            << QString("a|<img=40x30>") + QChar::ObjectReplacementCharacter + "|b" << QString();
        QTest::newRow("Unicode alternative inside \\upr")
            << QByteArray("{\\rtf1{\\upr{ansi}{\\*\\ud{uni}}}}") << QString("uni") << QString();
        QTest::newRow("unknown control words are ignored")
            << QByteArray("{\\rtf1\\foo\\bar12 x\\baz-3 y\\|\\:z}") << QString("xyz") << QString();
        // \bin3 takes the three bytes after its space, "}{}", as data, so those braces open and
        // close nothing.
        QTest::newRow("binary data is not text")
            << QByteArray("{\\rtf1 a\\bin3 }{}b}") << QString("ab") << QString();
    }
    // contains() allows any wording around the expected piece. Printing w on failure shows the
    // whole warning.
    void reading()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        QFETCH(QString, warning);
        QString w;
        QCOMPARE(read(rtf, &w), expected);
        if (warning.isEmpty())
            QVERIFY2(w.isEmpty(), qPrintable(w));
        else
            QVERIFY2(w.contains(warning), qPrintable(w));
    }

    void pictureKeepsItsPixels()
    {
        QTextDocument doc;
        // The reader stores the decoded picture as a document resource, under the name that its
        // image format carries.
        QVERIFY(RtfReader::toDocument("{\\rtf1{\\pict\\pngblip " + pngBytes(testImage()).toHex() + "}}", &doc));
        const QString name = doc.begin().begin().fragment().charFormat().toImageFormat().name();
        const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        QCOMPARE(image.size(), QSize(4, 3));
        QCOMPARE(image.pixelColor(1, 2), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(0, 0), QColor(200, 10, 20));
    }

    // Input that does not begin as rich text is read as plain text, and none of these rows may
    // warn.
    void plainText_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty column") << QByteArray() << QString();
        QTest::newRow("UTF-8") << QString("Şoför İzmir'de ağır {yük}").toUtf8() << QString("Şoför İzmir'de ağır {yük}");
        // These bytes are not valid UTF-8, so they are decoded with code page 1254.
        QTest::newRow("code page 1254") << QByteArray("\xde\x6f\x66\xf6r \xfd\xfe\xdd") << QString("Şoför ışİ");
        // \r\n, \n and a lone \r each end a line.
        QTest::newRow("lines") << QByteArray("a\r\nb\nc\rd") << QString("a\nb\nc\nd");
        // "{\rtx1" is not a rich text start, so the whole input is kept as literal text.
        QTest::newRow("almost rich text") << QByteArray("{\\rtx1 \\b x}") << QString("{\\rtx1 \\b x}");
        // A UTF-8 byte order mark and blanks before "{\rtf1" still leave it rich text.
        QTest::newRow("rich text after blanks") << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1 \\b x}") << QString("<b>x");
    }
    void plainText()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        // w starts non-empty to prove that reading clears the warning rather than leaving the old
        // value.
        QString w = "stale";
        QCOMPARE(read(data, &w), expected);
        QVERIFY2(w.isEmpty(), qPrintable(w));
    }

    void readingReplacesTheDocument()
    {
        QTextDocument doc;
        doc.setPlainText("old text");
        // The typed insertion gives the document an undo step. The check that follows proves
        // reading drops that history.
        QTextCursor(&doc).insertText("typed");
        QVERIFY(doc.isUndoAvailable());
        QVERIFY(RtfReader::toDocument("{\\rtf1 new}", &doc));
        QCOMPARE(doc.toPlainText(), QString("new"));
        QVERIFY(!doc.isUndoAvailable()); // reading cannot be undone into the old text
        // Undo is still enabled afterwards, so edits made after reading can be undone.
        QVERIFY(doc.isUndoRedoEnabled());
        QString w;
        // A null document makes reading fail, and a warning explains why.
        QVERIFY(!RtfReader::toDocument("{\\rtf1 x}", nullptr, &w));
        QVERIFY(!w.isEmpty());
    }

    // Each row pairs plain text with escapes that must appear somewhere in the written rich text.
    void writing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("Turkish letters in code page 1254")
            << QString("ÇĞİÖŞÜçğıöşü") << QByteArray("\\'c7\\'d0\\'dd\\'d6\\'de\\'dc\\'e7\\'f0\\'fd\\'f6\\'fe\\'fc");
        QTest::newRow("other letters of the code page") << QString("€é«") << QByteArray("\\'80\\'e9\\'ab");
        QTest::newRow("letters outside it as Unicode") << QString("✓Ω") << QByteArray("\\u10003?\\u937?");
        // Values above 32767 are written negative: 64257 - 65536 = -1279.
        QTest::newRow("above 32767") << QString(QChar(0xFB01)) << QByteArray("\\u-1279?");
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("\\u-10179?\\u-8704?");
        QTest::newRow("escaped characters") << QString("a\\b{c}d") << QByteArray("a\\\\b\\{c\\}d");
        // The tab, no-break space and soft hyphen are written as control words, and \tab needs the
        // space after it as a delimiter.
        QTest::newRow("tab and non-breaking characters")
            << QString("a\tb") + QChar(0xA0) + "c" + QChar(0xAD) + "d" << QByteArray("a\\tab b\\~c\\-d");
    }
    void writing()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QTextDocument doc;
        doc.setPlainText(text);
        const QByteArray rtf = RtfWriter::fromDocument(doc);
        // Every written document declares code page 1254 and a Turkish charset font, whatever its
        // text.
        QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1254"), rtf.constData());
        QVERIFY2(rtf.contains("\\fcharset162"), rtf.constData());
        QVERIFY2(rtf.endsWith('}'), rtf.constData());
        QVERIFY2(rtf.contains(written), rtf.constData());
        for (char c : rtf)
            QVERIFY2(uchar(c) < 0x80, rtf.constData()); // 7-bit, as rich text should be
        QTextDocument back;
        QString w;
        QVERIFY(RtfReader::toDocument(rtf, &back, &w));
        // toRawText keeps the no-break space that toPlainText would turn into an ordinary space,
        // so the exact characters are compared.
        QCOMPARE(back.toRawText(), text);
        QVERIFY2(w.isEmpty(), qPrintable(w));
    }

    // Each row is HTML that Qt turns into a document to write and read back.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("character formats")
            << "<p>plain <b>bold</b> <i>italic</i> <u>under</u> <s>struck</s> <b><i><u>all</u></i></b> m<sup>2</sup> H<sub>2</sub>O</p>";
        QTest::newRow("fonts and sizes")
            << "<p><span style=\"font-family:'DejaVu Serif'; font-size:20pt\">serif 20</span> "
               "<span style=\"font-family:'DejaVu Sans Mono'; font-size:9pt\">mono 9</span> "
               "<span style=\"font-size:10.5pt\">half</span> default</p>";
        QTest::newRow("colours")
            << "<p><span style=\"color:#c00000\">red</span> <span style=\"background-color:#ffff00\">marked</span> "
               "<span style=\"color:#0000ff; background-color:#00ff00\">both</span> <span style=\"color:#c00000\">again</span></p>";
        QTest::newRow("transparent is no colour")
            << "<p><span style=\"background-color:transparent\">clear</span></p>";
        QTest::newRow("alignment")
            << "<p align=\"center\">c</p><p align=\"right\">r</p><p align=\"justify\">j</p><p>l</p>";
        QTest::newRow("indents and spacing")
            << "<p style=\"margin-left:40px; margin-right:20px; text-indent:-20px; margin-top:8px; margin-bottom:16px\">x</p><p>y</p>";
        QTest::newRow("letters and escapes")
            << QString("<p>ÇĞİÖŞÜçğıöşü € ✓ ß é «» a\\{b}c ") + QString::fromUtf8("\xF0\x9F\x98\x80") + "</p>";
        // The empty paragraphs, including the last one, must survive as paragraphs of their own.
        QTest::newRow("line breaks and empty paragraphs")
            << "<p>one<br/>two</p><p style=\"-qt-paragraph-type:empty\"><br/></p><p><b>three</b></p><p style=\"-qt-paragraph-type:empty\"><br/></p>";
        QTest::newRow("empty document") << QString();
    }
    void roundTrip()
    {
        QFETCH(QString, html);
        QTextDocument doc;
        // Both documents share a default font, so resolved descriptions of inherited families and
        // sizes agree.
        doc.setDefaultFont(QFont("DejaVu Sans", 11));
        doc.setHtml(html);
        const QByteArray rtf = RtfWriter::fromDocument(doc);
        QTextDocument back;
        back.setDefaultFont(doc.defaultFont());
        QString w;
        QVERIFY(RtfReader::toDocument(rtf, &back, &w));
        QVERIFY2(w.isEmpty(), qPrintable(w));
        // Resolved descriptions compare what is shown, so a format may be stored differently after
        // reading as long as the same font and size result.
        QCOMPARE(describe(back, true), describe(doc, true));
        // and once more: what we read, we write the same way
        QCOMPARE(RtfWriter::fromDocument(back), rtf);
    }

    // Two copies of one named image between text. The image must come back with its display size
    // and its pixels under the reader's own resource name.
    void roundTripPicture()
    {
        QTextDocument doc;
        doc.addResource(QTextDocument::ImageResource, QUrl("logo"), testImage());
        QTextCursor c(&doc);
        c.insertText("before ");
        QTextImageFormat img;
        img.setName("logo");
        img.setWidth(40);
        img.setHeight(30);
        c.insertImage(img);
        c.insertImage(img);
        c.insertText(" after");
        QTextDocument back;
        QString w;
        QVERIFY(RtfReader::toDocument(RtfWriter::fromDocument(doc), &back, &w));
        QVERIFY2(w.isEmpty(), qPrintable(w));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        // The first fragment is "before ", and the one after it must be an image.
        QTextBlock::iterator it = back.begin().begin();
        ++it;
        const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
        QCOMPARE(QSizeF(f.width(), f.height()), QSizeF(40, 30));
        // The resource is fetched by the name the reader gave, which need not be "logo".
        const QImage image = back.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        QCOMPARE(image.pixelColor(1, 2), QColor(0, 0, 255));
    }

    void hostile_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("expected"); // null: any text
        QTest::addColumn<QString>("warning");  // a part of the warning, or empty: any

        // 100000 levels of nesting: the depth beyond the reader's limit is flattened with a
        // warning, but the \b inside still applies.
        const QByteArray deepOpen = QByteArray("{").repeated(100000);
        const QByteArray deepClose = QByteArray("}").repeated(100000);
        QTest::newRow("100000 nested groups")
            << "{\\rtf1 a" + deepOpen + "\\b x" + deepClose + " b}" << true << QString("a|<b>x| b") << QString("nested deeper");
        QTest::newRow("100000 nested groups, never closed")
            << "{\\rtf1" + QByteArray("{\\b ").repeated(100000) + "x" << true << QString("<b>x") << QString("cut short");
        // Ignorable groups nest just as deep, and what they hold is skipped, so any text is
        // accepted.
        QTest::newRow("100000 nested ignorable groups")
            << "{\\rtf1" + QByteArray("{\\*\\foo ").repeated(100000) + "x" << true << QString() << QString("cut short");
        // Each unclosed picture group opens the next, so picture data never ends.
        QTest::newRow("deep groups with pictures")
            << "{\\rtf1" + QByteArray("{\\pict\\pngblip 89").repeated(100000) << true << QString() << QString("cut short");
        // Text after the group that closes the document is not read, and a warning mentions it.
        QTest::newRow("unbalanced closing braces") << QByteArray("{\\rtf1 a}}}} b") << true << QString("a") << QString("after the end");
        QTest::newRow("unclosed groups") << QByteArray("{\\rtf1{{{\\b a") << true << QString("<b>a") << QString("cut short");
        // An empty string here, unlike a null one, demands an empty document.
        QTest::newRow("only the start") << QByteArray("{\\rtf") << true << QString("") << QString("cut short");
        QTest::newRow("dangling escapes") << QByteArray("{\\rtf1 a\\'f") << true << QString("a") << QString("cut short");
        QTest::newRow("huge \\u values")
            << QByteArray("{\\rtf1\\u99999999999999999999?\\u-99999999999?\\u65535?\\u70000?\\u-32768?\\u0?\\u10?}")
            << true << QString("\uFFFD\uFFFD\uFFFD\uFFFD\u8000") << QString();
        QTest::newRow("structure characters of the document")
            << QByteArray("{\\rtf1\\u-560?\\u-559?\\u-4?\\u8233?x}") << true
            << QString("\uFFFD\uFFFD\uFFFD") + QChar(0x2028) + "x" << QString();
        // A surrogate without its partner becomes U+FFFD on its own, in either order.
        QTest::newRow("lone surrogates") << QByteArray("{\\rtf1\\u-10179?a\\u-8704?}") << true << QString("\uFFFDa\uFFFD") << QString();
        QTest::newRow("\\bin with a huge length")
            << QByteArray("{\\rtf1 a\\bin999999999999 xyz}") << true << QString("a") << QString("cut short");
        // A negative \bin length takes no bytes, so "xyz" stays text.
        QTest::newRow("\\bin with a negative length") << QByteArray("{\\rtf1 a\\bin-5 xyz}") << true << QString("axyz") << QString();
        QTest::newRow("\\bin in a picture, huge")
            << QByteArray("{\\rtf1{\\pict\\pngblip\\bin2147483647 abc}}") << true << QString("") << QString("cut short");
        QTest::newRow("huge parameters")
            << QByteArray("{\\rtf1{\\colortbl;\\red99999999999\\green-5\\blue300;}\\fs99999999999 a\\fs-5 b\\li-99999999999\\fi2147483648 c"
                          "\\cf99999999999 d\\uc99999999999\\u350 e\\f-2147483649 f}")
            << true << QString("<pt=1638>a|<pt=1>bcdŞ") << QString();
        QTest::newRow("a million-letter control word")
            << "{\\rtf1\\" + QByteArray("a").repeated(1000000) + " x}" << true << QString("x") << QString();
        QTest::newRow("a million-digit parameter")
            << "{\\rtf1\\b" + QByteArray("9").repeated(1000000) + " x}" << true << QString("<b>x") << QString();
        // The reader stops at its paragraph limit with a warning that mentions paragraphs.
        QTest::newRow("a million paragraphs")
            << "{\\rtf1 " + QByteArray("\\par").repeated(1000000) + "}" << true << QString() << QString("paragraphs");
        QTest::newRow("plain text of a million lines")
            << QByteArray("line\n").repeated(1000000) << true << QString() << QString("lines");
        QTest::newRow("a million format changes")
            << "{\\rtf1 " + QByteArray("\\b x\\b0 y").repeated(1000000) + "}" << true << QString() << QString();
        // A million entries that redefine the same \f1 still leave one font to use.
        QTest::newRow("a million font entries")
            << "{\\rtf1{\\fonttbl" + QByteArray("\\f1 F;").repeated(1000000) + "}\\f1 x}" << true << QString("<f=F>x") << QString();
        // The header claims 100000 x 100000 = 10 billion pixels, so the picture is dropped before
        // any decoding.
        QTest::newRow("picture claiming a huge size")
            << "{\\rtf1 a{\\pict\\pngblip " + pngHeader(QSize(100000, 100000)).toHex() + "}b}" << true << QString("ab")
            << QString("million pixels");
        {
            // 6000 x 4000 is 24 million pixels. Only two of the three copies are kept, and the
            // third is dropped with the "million pixels" warning.
            QImage big(6000, 4000, QImage::Format_RGB32);
            big.fill(Qt::white);
            const QByteArray pict = "{\\pict\\pngblip " + pngBytes(big).toHex() + "}";
            const QString img = QString("<img=6000x4000>") + QChar::ObjectReplacementCharacter;
            QTest::newRow("pictures beyond the budget") << "{\\rtf1 " + pict.repeated(3) + "}" << true << img + "|" + img
                                                       << QString("million pixels");
        }
        // found by the fuzzer
        QTest::newRow("tab in a font name") << QByteArray("{\\rtf{\\fonttbl\\f1t\t1}\\f1t") << true << QString("<f=t1>t")
                                            << QString("cut short");
        // The width is 41 twips at 50 percent, which is 20.5 and rounds to 21 whole twips, and 21
        // / 15 = 1.4 pixels.
        QTest::newRow("scaled picture in whole twips")
            << "{\\rtf1{\\pict\\pngblip\\picwgoal41\\pichgoal30\\picscalex50\\picscaley33 " + pngBytes(testImage()).toHex() + "}}"
            << true << QString("<img=1.4x1>") + QChar::ObjectReplacementCharacter << QString();
        // The content alone is MaxInputBytes, so with the wrapper the input exceeds the limit and
        // is refused as a whole.
        QTest::newRow("too large") << "{\\rtf1 " + QByteArray(RtfReader::MaxInputBytes, 'x') + "}" << false << QString("") << QString("larger");

        // Fixed seeds make every run produce the same input. Half the pieces are tokens the reader
        // acts on, so random bytes reach deep parser states.
        auto random = [](quint32 seed, int size, bool rich) {
            QRandomGenerator gen(seed);
            QByteArray out = rich ? "{\\rtf1" : "";
            // tokens that the reader acts on, mixed with random bytes
            static const char* const tokens[] = {"{", "}", "\\b", "\\par", "\\u-5?", "\\'fe", "\\*", "\\pict",
                                                 "\\bin5 ", "\\uc3", "\\fonttbl", "\\f1", "\\colortbl", ";",
                                                 "\\upr", "\\ud", "\\pngblip", "\\plain", "\\v", "\\fs0", "x"};
            // Tokens are several bytes long, so the output can end a little past size.
            while (out.size() < size) {
                if (gen.bounded(2))
                    out += tokens[gen.bounded(int(std::size(tokens)))];
                else
                    out += char(gen.bounded(256));
            }
            return out;
        };
        for (quint32 seed : {1u, 2u, 3u}) {
            QTest::addRow("random bytes %u", seed) << random(seed, 1 << 20, false) << true << QString() << QString();
            QTest::addRow("random rich text %u", seed) << random(seed, 1 << 20, true) << true << QString() << QString();
        }
    }
    void hostile()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, readable);
        QFETCH(QString, expected);
        QFETCH(QString, warning);
        QTextDocument doc;
        QString w;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(RtfReader::toDocument(data, &doc, &w), readable);
        // 30 seconds is a ceiling that catches runaway work, not a speed target.
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        // Every character must come from at least one input byte. The +1 allows the final
        // paragraph separator every document has.
        QVERIFY(doc.characterCount() <= data.size() + 1);
        QVERIFY(doc.blockCount() <= RtfReader::MaxParagraphs);
        if (!expected.isNull())
            QCOMPARE(describe(doc), expected);
        if (!warning.isEmpty())
            QVERIFY2(w.contains(warning), qPrintable(w));
        // whatever was read can be written and read again, the same
        QTextDocument again;
        // w is reused here. Because reading clears the warning, any text left in it comes from
        // this second read.
        QVERIFY(RtfReader::toDocument(RtfWriter::fromDocument(doc), &again, &w));
        QVERIFY2(w.isEmpty(), qPrintable(w));
        QCOMPARE(again.toRawText(), doc.toRawText());
        // The second read must describe the same as the first, so whatever the reader accepts, the
        // writer can express.
        QCOMPARE(describe(again, true), describe(doc, true));
    }

    // Cut short anywhere, a document reads as the beginning of its text.
    void cutShort()
    {
        // The full sample must read cleanly, and its text is the reference every prefix is
        // measured against.
        const QByteArray full = richSample();
        QTextDocument whole;
        QString w;
        QVERIFY(RtfReader::toDocument(full, &whole, &w));
        const QString text = whole.toPlainText();
        QVERIFY2(text.startsWith(QString("SÖZLEŞME MADDELERİ\n1.\tKiracı aracı teslim aldığı gibi iade eder.\nlink")),
                 qPrintable(text));
        // Every prefix is read, from "{\rtf" up to one byte short of the end. Even the longest
        // lacks the final brace, so each must warn "cut short".
        for (qsizetype n = qstrlen("{\\rtf"); n < full.size(); ++n) {
            QTextDocument part;
            QVERIFY(RtfReader::toDocument(full.left(n), &part, &w));
            // A prefix may lose the end of the text, but it may never add or change a character.
            QVERIFY2(text.startsWith(part.toPlainText()), qPrintable(QString("cut at %1: %2").arg(n).arg(part.toPlainText())));
            QVERIFY2(w.contains("cut short"), qPrintable(QString("cut at %1: %2").arg(n).arg(w)));
        }
    }

    // A second program reads what we write: LibreOffice turns it into an OpenDocument file
    // and back into rich text of its own, which we read.
    void otherProgramReadsIt()
    {
        if (testing::libreOffice().isEmpty())
            SKIP_UNLESS_CI("soffice (Debian package libreoffice-writer-nogui) or unzip is not installed: no second program to read our rich text");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());

        QTextDocument doc;
        doc.setDefaultFont(QFont("DejaVu Sans Mono", 10));
        QTextCursor c(&doc);
        // Every run sets family, size, weight, italic and underline explicitly. Plain runs
        // therefore carry "normal" values, and nothing is left to a default the other program
        // might fill in differently.
        auto put = [&](const QString& s, const QString& family, double pt, bool b, bool i, bool u) {
            QTextCharFormat f;
            f.setFontFamilies({family});
            f.setFontPointSize(pt);
            f.setFontWeight(b ? QFont::Bold : QFont::Normal);
            f.setFontItalic(i);
            f.setFontUnderline(u);
            c.insertText(s, f);
        };
        put("Düz ", "DejaVu Sans", 14, false, false, false);
        put("Kalın", "DejaVu Sans", 14, true, false, false);
        put(" ", "DejaVu Sans", 14, false, false, false);
        put("Eğik", "DejaVu Sans", 14, false, true, false);
        put(" ", "DejaVu Sans", 14, false, false, false);
        put("Altı çizili", "DejaVu Sans", 14, false, false, true);
        QTextBlockFormat centered;
        centered.setAlignment(Qt::AlignHCenter);
        // The new block is centered and holds the second paragraph, which the ODF check expects
        // under fo:text-align.
        c.insertBlock(centered);
        put("ÇĞİÖŞÜçğıöşü", "DejaVu Serif", 20, true, false, false);
        const QString rtfPath = tmp.filePath("madde.rtf");
        {
            QFile f(rtfPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is closed at the end of this scope, before the other program reads it.
            f.write(RtfWriter::fromDocument(doc));
        }

        auto convert = [&](const QString& file, const QString& to, const QString& outDir) {
            return testing::convertWithLibreOffice(file, to, outDir, tmp.path());
        };
        QString failure = convert(rtfPath, "odt", tmp.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const testing::OdtText odt = testing::readOdt(tmp.filePath("madde.odt"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        QCOMPARE(odt.paragraphs.size(), 2);
        QCOMPARE(odt.textOf(0), QString("Düz Kalın Eğik Altı çizili"));
        QCOMPARE(odt.textOf(1), QString("ÇĞİÖŞÜçğıöşü"));
        auto propsOf = [&](int p, const QString& word) { return odt.propsOf(p, word); };
        auto font = [&](const QHash<QString, QString>& props) { return odt.fontOf(props); };
        const auto plain = propsOf(0, "Düz");
        const auto bold = propsOf(0, "Kalın");
        const auto italic = propsOf(0, "Eğik");
        const auto under = propsOf(0, "Altı");
        const auto turkish = propsOf(1, "ÇĞİ");
        QCOMPARE(bold.value("fo:font-weight"), QString("bold"));
        // A missing property counts as normal, since the other program may leave defaults
        // unwritten.
        QVERIFY(plain.value("fo:font-weight", "normal") == "normal");
        QCOMPARE(italic.value("fo:font-style"), QString("italic"));
        QVERIFY(plain.value("fo:font-style", "normal") == "normal");
        QCOMPARE(under.value("style:text-underline-style"), QString("solid"));
        QVERIFY(plain.value("style:text-underline-style", "none") == "none");
        QCOMPARE(plain.value("fo:font-size"), QString("14pt"));
        QCOMPARE(turkish.value("fo:font-size"), QString("20pt"));
        QCOMPARE(turkish.value("fo:font-weight"), QString("bold"));
        QCOMPARE(font(plain), QString("DejaVu Sans"));
        QCOMPARE(font(bold), QString("DejaVu Sans"));
        QCOMPARE(font(turkish), QString("DejaVu Serif"));
        QCOMPARE(turkish.value("fo:text-align"), QString("center"));

        // LibreOffice's own rich text, read by us
        const QString back = tmp.filePath("back");
        // The ODF file goes back to rich text written by the other program, into its own directory
        // so it does not overwrite ours.
        failure = convert(tmp.filePath("madde.odt"), "rtf", back);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QFile f(back + "/madde.rtf");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QTextDocument theirs;
        QString w;
        QVERIFY(RtfReader::toDocument(f.readAll(), &theirs, &w));
        // Plain text compares exactly, including the Turkish letters the other program had to
        // encode in its own way.
        QCOMPARE(theirs.toPlainText(), doc.toPlainText());
        QStringList attrs;
        for (QTextBlock b = theirs.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                attrs << it.fragment().text().trimmed() + ": " + attributes(it.fragment().charFormat(), theirs, true);
        // This drops those space-only runs, which would otherwise depend on how the other program
        // splits spaces between runs.
        attrs.removeAll(": f=DejaVu Sans pt=14");
        QCOMPARE(attrs, QStringList({"Düz: f=DejaVu Sans pt=14", "Kalın: b f=DejaVu Sans pt=14", "Eğik: i f=DejaVu Sans pt=14",
                                     "Altı çizili: u f=DejaVu Sans pt=14", "ÇĞİÖŞÜçğıöşü: b f=DejaVu Serif pt=20"}));
        // The last block is the second paragraph, and the other program's rich text must keep it
        // centered.
        QCOMPARE(theirs.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
};

// Builds main, which runs every private slot of TestRtf in turn.
QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
