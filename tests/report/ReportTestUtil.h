#pragma once

// Helpers shared by the report engine's tests.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>

namespace reporttest {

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
    QByteArray png = pngBytes(4, 4);
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4), ... CRC after 13 data bytes.
    auto put32 = [&](int at, quint32 v) {
        png[at] = char(v >> 24);
        png[at + 1] = char(v >> 16);
        png[at + 2] = char(v >> 8);
        png[at + 3] = char(v);
    };
    put32(16, w);
    put32(20, h);
    put32(29, crc32(png.mid(12, 17)));
    return png;
}

// The smallest rectangle holding the pixels of `region` darker than `threshold` (grey level).
inline QRect inkBox(const QImage& image, const QRect& region, int threshold = 128)
{
    QRect box;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace reporttest
