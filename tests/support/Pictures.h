#pragma once

// Pictures made for the tests: large ones written straight as bytes, so a picture of hundreds of
// megabytes costs the test no more than its bytes.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSize>
#include <QtEndian>
#include <cstring>

namespace testing {

// The colours of the four quarters: top left, top right, bottom left, bottom right. A wrong
// orientation, a swapped channel or a mirrored row order shows in them.
inline const QList<QColor>& quarterColours()
{
    static const QList<QColor> colours{QColor(240, 200, 20), QColor(30, 90, 200), QColor(200, 30, 40), Qt::white};
    return colours;
}

// A picture painted in the four quarter colours.
inline QImage quarters(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(size, format);
    const int w = size.width(), h = size.height();
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, quarterColours()[0]);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, quarterColours()[1]);
    p.fillRect(0, h / 2, w / 2, h - h / 2, quarterColours()[2]);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, quarterColours()[3]);
    return img;
}

inline QByteArray encoded(const QImage& img, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format, quality);
    return bytes;
}

// An uncompressed bitmap file of the four quarters, written row by row: 1, 8 (palette), 24 or
// 32 bits a pixel, stored bottom-up as usual or top-down.
inline QByteArray quarterBitmap(QSize size, int bits, bool topDown = false)
{
    const int w = size.width(), h = size.height();
    const qint64 stride = (qint64(w) * bits + 31) / 32 * 4;
    const int paletteSize = bits <= 8 ? (1 << bits) : 0;
    const qint64 offset = 54 + paletteSize * 4;
    QByteArray bytes(offset + stride * h, '\0');
    char* d = bytes.data();
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, d + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, d + at); };
    d[0] = 'B';
    d[1] = 'M';
    put32(2, quint32(bytes.size()));
    put32(10, quint32(offset));
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(topDown ? -h : h));
    put16(26, 1);
    put16(28, quint16(bits));
    put32(46, quint32(paletteSize));
    const QList<QColor>& c = quarterColours();
    // Palette: index i is quarter colour i (a 1-bit picture has only the first two).
    for (int i = 0; i < paletteSize && i < c.size(); ++i) {
        uchar* e = reinterpret_cast<uchar*>(d + 54 + i * 4);
        e[0] = uchar(c[i].blue());
        e[1] = uchar(c[i].green());
        e[2] = uchar(c[i].red());
    }
    // One row of each half, then copied.
    QByteArray rows[2];
    for (int half = 0; half < 2; ++half) {
        QByteArray row(stride, '\0');
        auto* r = reinterpret_cast<uchar*>(row.data());
        for (int x = 0; x < w; ++x) {
            const int quarter = half * 2 + (x >= w / 2 ? 1 : 0);
            const int index = bits == 1 ? (x >= w / 2 ? 1 : 0) : quarter;
            const QColor& q = c[bits == 1 ? index : quarter];
            switch (bits) {
            case 1:
                if (index)
                    r[x / 8] |= uchar(0x80 >> (x % 8));
                break;
            case 8: r[x] = uchar(index); break;
            case 24:
                r[x * 3] = uchar(q.blue());
                r[x * 3 + 1] = uchar(q.green());
                r[x * 3 + 2] = uchar(q.red());
                break;
            default:
                r[x * 4] = uchar(q.blue());
                r[x * 4 + 1] = uchar(q.green());
                r[x * 4 + 2] = uchar(q.red());
                r[x * 4 + 3] = char(0xFF);
                break;
            }
        }
        rows[half] = row;
    }
    for (int y = 0; y < h; ++y) {
        const int fileRow = topDown ? y : h - 1 - y;
        std::memcpy(d + offset + stride * fileRow, rows[y >= h / 2 ? 1 : 0].constData(), size_t(stride));
    }
    return bytes;
}

// A real JPEG whose frame header claims `size`: read no further than its header.
inline QByteArray jpegClaiming(QSize size)
{
    QByteArray jpeg = encoded(quarters(QSize(16, 16)), "JPEG");
    for (int i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(size.height() >> 8);
            jpeg[i + 6] = char(size.height() & 0xFF);
            jpeg[i + 7] = char(size.width() >> 8);
            jpeg[i + 8] = char(size.width() & 0xFF);
            break;
        }
    }
    return jpeg;
}

// A small real PNG whose header claims `size`.
inline QByteArray pngClaiming(QSize size)
{
    QByteArray png = encoded(quarters(QSize(4, 4)), "PNG");
    auto put32 = [&](int at, quint32 v) { qToBigEndian(v, png.data() + at); };
    put32(16, quint32(size.width()));
    put32(20, quint32(size.height()));
    quint32 crc = 0xffffffffu;
    for (char ch : png.mid(12, 17)) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return png;
}

// Whether `img` shows the four quarter colours in their places (sampled a little inside each).
inline QString quartersProblem(const QImage& img, int tolerance = 24)
{
    if (img.isNull())
        return QStringLiteral("no picture");
    const int w = img.width(), h = img.height();
    const QPoint at[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i) {
        const QColor got = img.pixelColor(at[i]);
        const QColor want = quarterColours()[i];
        if (qAbs(got.red() - want.red()) > tolerance || qAbs(got.green() - want.green()) > tolerance
            || qAbs(got.blue() - want.blue()) > tolerance)
            return QStringLiteral("quarter %1 is %2, not %3").arg(i).arg(got.name(), want.name());
    }
    return QString();
}

} // namespace testing
