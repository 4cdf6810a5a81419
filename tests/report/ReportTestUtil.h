/*
 * Small tools shared by the report tests: they build template XML and PNG bytes, find dark pixels
 * in images and read PDFs back through the pdftoppm and pdftotext command-line tools. reportXml
 * and pngBytes make input for the engine. pngClaiming rewrites a PNG header and uses crc32 to keep
 * the chunk valid. run starts an external tool, and both pdfPage and pdfWords go through it,
 * pdfWords turning pdftotext's bounding-box output into Word records in points; ptToMm converts
 * those to mm.
 */
#pragma once

// Helpers shared by the report engine's tests.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDebug>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace reporttest {

// Wraps the given band XML in a version-1 report root. Unless told otherwise, the page is A4 with
// 10 mm margins on every side.
inline QByteArray reportXml(const QByteArray& bands,
                            const QByteArray& page = R"(<page paper="A4" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>)")
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><report version="1">)" + page + bands + "</report>";
}

inline QByteArray pngBytes(int w, int h, const QColor& color = Qt::blue)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// The reflected CRC-32 that PNG chunks carry, one bit at a time. The mask 0 - (crc & 1) is all
// ones when the low bit is set and zero otherwise, which applies the polynomial without a branch.
inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small real PNG whose header claims `w` × `h` pixels.
inline QByteArray pngClaiming(quint32 w, quint32 h)
{
    // A genuine 4 × 4 image is the base, so only the header's size values are untrue.
    QByteArray png = pngBytes(4, 4);
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4), ... CRC after 13 data bytes.
    auto put32 = [&](int at, quint32 v) {
        png[at] = char(v >> 24);
        png[at + 1] = char(v >> 16);
        png[at + 2] = char(v >> 8);
        png[at + 3] = char(v);
    };
    // Width sits at byte 16 and height at byte 20, both big-endian.
    put32(16, w);
    put32(20, h);
    // The IHDR CRC covers the 4 type bytes and 13 data bytes, which is 17 bytes from offset 12,
    // and is stored right after them at 29 = 12 + 17. Without it a reader would reject the chunk
    // before it saw the claimed size.
    put32(29, crc32(png.mid(12, 17)));
    return png;
}

// The smallest rectangle holding the pixels of `region` darker than `threshold` (grey level).
inline QRect inkBox(const QImage& image, const QRect& region, int threshold = 128)
{
    // Starts as a null rectangle and grows by union with each dark pixel, so a region without ink
    // returns a null QRect. Pixels outside the image are never read because of the intersection.
    QRect box;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Poppler's tools (package poppler-utils) read our PDF back.
inline QString tool(const QString& name)
{
    // Returns an empty string when the tool is not on PATH, in which case run's start fails and
    // only a warning is printed.
    return QStandardPaths::findExecutable(name);
}

inline QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(tool(program), args);
    // Waits up to 60 seconds. A timeout or a nonzero exit only logs stderr: the caller still gets
    // whatever stdout there was, possibly empty, and must check it itself.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning() << program << args << p.readAllStandardError();
    return p.readAllStandardOutput();
}

inline QImage pdfPage(const QString& pdf, int page, double dpi, const QTemporaryDir& dir)
{
    // With -singlefile, pdftoppm writes exactly prefix + ".png". When it fails, the returned
    // QImage is null.
    const QString prefix = dir.filePath(QStringLiteral("page%1").arg(page));
    run(QStringLiteral("pdftoppm"), {"-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                                     "-singlefile", "-png", pdf, prefix});
    return QImage(prefix + ".png");
}

struct Word {
    QString text;
    QRectF rectPt;
};

struct PdfText {
    QSizeF pageSizePt;
    QList<Word> words;
};

// The words of one page (1-based) with their boxes in points from the paper's top-left corner.
inline PdfText pdfWords(const QString& pdf, int page = 1)
{
    // The "-" argument sends the XHTML-like bounding-box output to stdout, limited to the one
    // page.
    const QString out = QString::fromUtf8(run(QStringLiteral("pdftotext"), {"-bbox", "-f", QString::number(page), "-l",
                                                                            QString::number(page), pdf, "-"}));
    PdfText t;
    // The page size in points. If the output has no page element, pageSizePt stays an invalid
    // default size.
    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    if (const auto m = pageRe.match(out); m.hasMatch())
        t.pageSizePt = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    static const QRegularExpression wordRe(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    // Each word's xMin/yMin and xMax/yMax are the corners of its box, measured down from the top
    // of the page. The word text is taken raw, so HTML entities such as &amp; are not decoded.
    for (auto it = wordRe.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        t.words.append({m.captured(5), QRectF(a, b)});
    }
    return t;
}

// 72 points make an inch of 25.4 mm, so 72 pt gives 25.4 mm and 28.35 pt about 10 mm.
inline double ptToMm(double pt) { return pt / 72 * 25.4; }

} // namespace reporttest
