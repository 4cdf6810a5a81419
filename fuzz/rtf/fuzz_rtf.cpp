// Any bytes read as rich text: no crash, no runaway, the caps hold, and what was read writes and
// reads back to the same text and formatting.
#include "text/RtfReader.h"
#include "text/RtfWriter.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Text and formatting of a document, fonts and sizes resolved against its default font.
QString signature(const QTextDocument& doc)
{
    // Two documents compare equal exactly when these strings are equal, so the string holds only
    // what the round trip must keep: one line per block, with its layout in brackets, then each
    // fragment's format in angle brackets followed by its text.
    QString out;
    const QFont base = doc.defaultFont();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Only the horizontal alignment bits are kept; margins and indent are scaled by 15 and
        // rounded, so a margin read as 10.02 and again as 10.0 both give 150.
        out += QStringLiteral("\n[%1 %2 %3 %4 %5 %6]")
                   .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(std::lround(bf.leftMargin() * 15)).arg(std::lround(bf.rightMargin() * 15))
                   .arg(std::lround(bf.textIndent() * 15)).arg(std::lround(bf.topMargin() * 15))
                   .arg(std::lround(bf.bottomMargin() * 15));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                // A picture counts by its width and height in tenths, rounded, not by its data.
                out += QStringLiteral("<img %1x%2>").arg(std::lround(img.width() * 10)).arg(std::lround(img.height() * 10));
            } else {
                // Resolving against the default font makes a fragment that inherits the family
                // equal to one that names the same family itself.
                const QFont font = f.font().resolve(base);
                // The family is the first listed one, or family() when the list is empty; the size
                // is the fragment's own, or else the default font's; a colour shows only when set,
                // so an unset colour and an explicit one differ.
                out += QStringLiteral("<%1 %2 %3%4%5%6 %7 %8 %9>")
                           .arg(font.families().value(0, font.family()))
                           .arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF())
                           .arg(font.bold()).arg(font.italic()).arg(font.underline()).arg(font.strikeOut())
                           .arg(int(f.verticalAlignment()))
                           .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString())
                           .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name() : QString());
            }
            out += it.fragment().text();
        }
    }
    return out;
}

// Up to 2000 characters of each side go to stderr before the abort, which the fuzzer records as a
// crash together with the input.
[[noreturn]] void fail(const char* what, const QString& a, const QString& b)
{
    fprintf(stderr, "%s\n--- first read:\n%s\n--- read again:\n%s\n", what, qPrintable(a.left(2000)),
            qPrintable(b.left(2000)));
    abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Fonts and pictures need a GUI application; the fuzzer's own arguments are not Qt's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because the application keeps argc and argv after it is built; it is
    // created once and never deleted.
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // fromRawData does not copy, so input is valid only during this call.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    QString warning;
    if (!text::RtfReader::toDocument(input, &doc, &warning))
        return 0;
    // Every character read comes from an input byte; characterCount also counts the document's
    // closing paragraph separator, hence the +1.
    if (doc.blockCount() > text::RtfReader::MaxParagraphs || doc.characterCount() > qsizetype(size) + 1)
        fail("read beyond the caps", QString::number(doc.blockCount()), QString::number(doc.characterCount()));

    const QByteArray rtf = text::RtfWriter::fromDocument(doc);
    QTextDocument again;
    QString warningAgain;
    // The writer's own output must read back with no error and no warning.
    if (!text::RtfReader::toDocument(rtf, &again, &warningAgain))
        fail("what we wrote cannot be read", signature(doc), QString::fromLatin1(rtf.left(2000)));
    if (!warningAgain.isEmpty())
        fail("what we wrote reads with a warning", warningAgain, QString::fromLatin1(rtf.left(2000)));
    const QString first = signature(doc);
    const QString second = signature(again);
    if (first != second)
        fail("the round trip changed the document", first, second);
    return 0;
}
