/*
 * Decodes image bytes of any Qt-readable format into a QImage, checking the declared size against
 * MaxPicturePixels before decoding and reporting each failure through the optional error string.
 */
#include "Picture.h"

#include <QBuffer>
#include <QImageReader>

namespace report {

QImage decodePicture(const QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("no picture"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Orientation stored in the file is applied while reading.
    reader.setAutoTransform(true);
    // Qt refuses to allocate past this many megabytes even when the header gives no size.
    reader.setAllocationLimit(int(MaxPicturePixels * 4 / (1024 * 1024)) + 1);
    if (!reader.canRead())
        return fail(QStringLiteral("not a picture"));
    const QSize size = reader.size();
    // The product is taken in 64 bits; for example 8000 × 6000 = 48,000,000 is refused unread.
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPicturePixels)
        return fail(QStringLiteral("picture too large (%1 × %2 pixels)").arg(size.width()).arg(size.height()));
    QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("unreadable picture (%1)").arg(reader.errorString()));
    return image;
}

} // namespace report
