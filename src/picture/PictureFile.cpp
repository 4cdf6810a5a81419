#include "PictureFile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

namespace picture {

namespace {

// Whether the JPEG's segments run on to its end-of-image marker. The segments are followed
// rather than the file's tail searched: a thumbnail inside the header has a marker of its own,
// and phones append data (a motion photo's video) after the picture.
bool jpegComplete(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 2; // after start-of-image
    while (i + 2 <= n) {
        if (d[i] != 0xFF)
            return false;
        const uchar marker = d[i + 1];
        if (marker == 0xD9)
            return true;
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 4 > n)
            return false;
        const int length = (d[i + 2] << 8) | d[i + 3];
        if (length < 2)
            return false;
        i += 2 + length;
        if (marker == 0xDA) {
            // Coded data runs to the next marker other than a stuffed byte or a restart.
            while (i + 1 < n && !(d[i] == 0xFF && d[i + 1] != 0x00 && !(d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7)))
                ++i;
        }
    }
    return false;
}

} // namespace

PictureFile::PictureFile(const QString& fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = m_file.errorString();
        return;
    }
    // Mapped rather than read: of a camera's picture of many megabytes the decoder needs only
    // part when it decodes at a fraction of the size.
    if (m_file.size() > 0) {
        if (uchar* at = m_file.map(0, m_file.size())) {
            m_bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(at), m_file.size());
            return;
        }
    }
    m_bytes = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError)
        m_error = m_file.errorString();
}

bool isJpegFileName(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot).toUpper();
    return extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG");
}

QByteArray bitmapFileOf(QImage image, QString* error)
{
    // A bitmap keeps no transparency that every reader honours: put it on white.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        return QByteArray();
    }
    return bytes;
}

bool cutShort(const QByteArray& bytes, const QByteArray& format)
{
    if (format == "jpeg")
        return !jpegComplete(bytes);
    if (format == "bmp" && bytes.size() >= 54) {
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
        const quint16 bits = qFromLittleEndian<quint16>(bytes.constData() + 28);
        const quint32 compression = u32(30);
        if (u32(14) < 40 || (compression != 0 && compression != 3))
            return false; // old or compressed layouts: the decoder's word is taken
        const qint64 row = (qint64(i32(18)) * bits + 31) / 32 * 4;
        const qint64 needed = qint64(u32(10)) + row * qAbs(qint64(i32(22)));
        return needed > bytes.size();
    }
    return false;
}

} // namespace picture
