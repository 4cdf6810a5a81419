/*
 * Turns picture bytes into a QImage while keeping memory bounded. readPicture lets QImageReader
 * find the format from the content, then refuses any picture whose stored pixel count exceeds the
 * limit for its kind. Within that limit, an uncompressed bitmap too large for the wanted size is
 * averaged down by plainBitmap and shrinkBitmap without ever being decoded whole. A JPEG is handed
 * a scaled size for its decoder, and anything else is decoded whole and then smoothly scaled to
 * maxSide. decodePicture and DecodedPicture::error reduce the result to an image and an English
 * message.
 */
#include "Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <QtMath>
#include <vector>

namespace picture {

namespace {

// An uncompressed bitmap whose pixels can be read straight from its bytes, row by row.
struct PlainBitmap {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bits = 0;
    // Bytes in one stored row, padded to a multiple of four.
    qint64 stride = 0;
    // Offset of the first pixel row, taken from bytes 10 to 13 of the file header.
    qint64 pixelsAt = 0;
    QList<QRgb> palette;
};

bool plainBitmap(const QByteArray& bytes, PlainBitmap* out)
{
    // 54 bytes is the 14-byte file header plus the smallest (40-byte) info header read below.
    if (bytes.size() < 54 || !bytes.startsWith("BM"))
        return false;
    const char* d = bytes.constData();
    const quint32 headerSize = qFromLittleEndian<quint32>(d + 14);
    if (headerSize < 40 || 14 + qint64(headerSize) > bytes.size())
        return false;
    const qint32 width = qFromLittleEndian<qint32>(d + 18);
    const qint32 height = qFromLittleEndian<qint32>(d + 22);
    const quint16 bits = qFromLittleEndian<quint16>(d + 28);
    const quint32 compression = qFromLittleEndian<quint32>(d + 30);
    // The sign of height gives the row order; the lowest qint32 is refused because qAbs of it
    // would overflow.
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return false;
    if (compression == 3) {
        // Bit fields: only the usual 8-8-8 layout of 32-bit pixels.
        if (bits != 32 || bytes.size() < 66 || qFromLittleEndian<quint32>(d + 54) != 0x00FF0000u
            || qFromLittleEndian<quint32>(d + 58) != 0x0000FF00u || qFromLittleEndian<quint32>(d + 62) != 0x000000FFu)
            return false;
    } else if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        return false;
    }
    PlainBitmap b;
    b.width = width;
    b.height = qAbs(height);
    b.bottomUp = height > 0;
    b.bits = bits;
    // Example: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes a row.
    b.stride = (qint64(width) * bits + 31) / 32 * 4;
    b.pixelsAt = qFromLittleEndian<quint32>(d + 10);
    // This check lets shrinkBitmap read every row without bounds checks of its own.
    if (b.pixelsAt + b.stride * b.height > bytes.size())
        return false; // cut short: the decoder says what it makes of it
    if (bits <= 8) {
        const quint32 used = qFromLittleEndian<quint32>(d + 46);
        // A count of 0, or one above what the bit depth allows, means a full table: 4 bits and 0
        // give 16 entries.
        const qint64 count = used == 0 || used > (1u << bits) ? (1 << bits) : used;
        const qint64 at = 14 + qint64(headerSize);
        // The palette must end before the pixel data begins.
        if (at + count * 4 > b.pixelsAt)
            return false;
        for (qint64 i = 0; i < count; ++i) {
            const auto* p = reinterpret_cast<const uchar*>(d + at + i * 4);
            // Palette entries are stored blue, green, red, then a spare byte.
            b.palette << qRgb(p[2], p[1], p[0]);
        }
        // Padded so that every index a pixel can hold has an entry; entries the file lacks are
        // black.
        b.palette.resize(1 << bits, qRgb(0, 0, 0));
    }
    *out = b;
    return true;
}

// Reads a plain bitmap straight into `target` pixels, each the average of the source pixels it
// covers: one row of sums in memory however large the bitmap is.
QImage shrinkBitmap(const QByteArray& bytes, const PlainBitmap& b, QSize target)
{
    // With the target no larger than the source, every target column and row receives at least one
    // source pixel.
    const int tw = std::clamp(target.width(), 1, b.width);
    const int th = std::clamp(target.height(), 1, b.height);
    QImage out(tw, th, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    std::vector<int> column(static_cast<size_t>(b.width));
    for (int x = 0; x < b.width; ++x)
        column[size_t(x)] = int(qint64(x) * tw / b.width);
    std::vector<quint64> sums(static_cast<size_t>(tw) * 3);
    std::vector<quint32> counts(static_cast<size_t>(tw));
    const auto* base = reinterpret_cast<const uchar*>(bytes.constData()) + b.pixelsAt;
    const QRgb* palette = b.palette.constData();
    int row = 0;
    // Writes the averaged sums into target row `row`, then clears them for the next one.
    auto flush = [&] {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int x = 0; x < tw; ++x) {
            const quint32 n = qMax<quint32>(counts[size_t(x)], 1);
            line[x] = qRgb(int(sums[size_t(x) * 3] / n), int(sums[size_t(x) * 3 + 1] / n), int(sums[size_t(x) * 3 + 2] / n));
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
    };
    for (int y = 0; y < b.height; ++y) {
        const int ty = int(qint64(y) * th / b.height);
        // Source rows arrive in order and ty never decreases, so a change of ty means the previous
        // target row is complete; the last row is written at the end.
        if (ty != row) {
            flush();
            row = ty;
        }
        // A bottom-up bitmap stores its last row first.
        const uchar* p = base + b.stride * (b.bottomUp ? b.height - 1 - y : y);
        for (int x = 0; x < b.width; ++x) {
            QRgb c;
            switch (b.bits) {
            case 32: c = qRgb(p[x * 4 + 2], p[x * 4 + 1], p[x * 4]); break;
            case 24: c = qRgb(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]); break;
            case 8: c = palette[p[x]]; break;
            // The high nibble is the left pixel of each pair.
            case 4: c = palette[(p[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F]; break;
            // In 1-bit rows the most significant bit is the leftmost pixel.
            default: c = palette[(p[x / 8] >> (7 - x % 8)) & 1]; break;
            }
            const size_t t = size_t(column[size_t(x)]);
            sums[t * 3] += qRed(c);
            sums[t * 3 + 1] += qGreen(c);
            sums[t * 3 + 2] += qBlue(c);
            ++counts[t];
        }
    }
    flush();
    return out;
}

// `size` reduced to at most `maxSide` on its long side and at most `maxPixels` in all; as it is
// when it is within both.
QSize reduced(QSize size, int maxSide, qint64 maxPixels)
{
    if (maxSide > 0 && qMax(size.width(), size.height()) > maxSide)
        size = size.scaled(maxSide, maxSide, Qt::KeepAspectRatio);
    const qint64 pixels = qint64(size.width()) * size.height();
    // Example: 20000 × 10000 against 64 M pixels gives f ≈ 0.566, and 11313 × 5656 ≈ 63.99 M.
    if (pixels > maxPixels) {
        const double f = std::sqrt(double(maxPixels) / double(pixels));
        size = QSize(int(size.width() * f), int(size.height() * f));
    }
    // Truncation may give a zero side, so at least 1 × 1 is kept.
    return size.expandedTo(QSize(1, 1));
}

} // namespace

QString DecodedPicture::error() const
{
    switch (problem) {
    case None: return QString();
    case Empty: return QStringLiteral("no picture");
    case NotAPicture: return QStringLiteral("not a picture");
    case TooLarge:
        return QStringLiteral("picture too large (%1 × %2 pixels; a %3 picture may have at most %4 megapixels)")
            .arg(size.width())
            .arg(size.height())
            .arg(QString::fromLatin1(format.toUpper()))
            .arg(limit / 1'000'000);
    case Unreadable: return QStringLiteral("unreadable picture (%1)").arg(detail);
    }
    return QString();
}

DecodedPicture readPicture(const QByteArray& bytes, int maxSide)
{
    DecodedPicture result;
    if (bytes.isEmpty()) {
        result.problem = DecodedPicture::Empty;
        return result;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // a photographed logo stands the way the camera held it
    // Nothing is allocated past the whole-decoding limit, even when the header gives no size.
    reader.setAllocationLimit(int(MaxWholePicturePixels * 4 / (1024 * 1024)) + 1);
    result.format = reader.format().toLower();
    if (!reader.canRead()) {
        result.problem = DecodedPicture::NotAPicture;
        return result;
    }
    PlainBitmap bitmap;
    const bool plain = result.format == "bmp" && plainBitmap(bytes, &bitmap);
    const bool jpeg = result.format == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize);
    result.size = reader.size();
    // Only scaled-decodable kinds get the larger limit.
    result.limit = plain || jpeg ? MaxPicturePixels : MaxWholePicturePixels;
    // A header without a size skips this check; the allocation limit then bounds the decoding
    // instead.
    if (result.size.isValid() && qint64(result.size.width()) * result.size.height() > result.limit) {
        result.problem = DecodedPicture::TooLarge;
        return result;
    }
    // Even with maxSide 0, a large JPEG or bitmap is reduced to the whole-decoding limit.
    const QSize want = result.size.isValid() ? reduced(result.size, maxSide, MaxWholePicturePixels) : QSize();
    // A plain bitmap already at the wanted size goes to Qt's decoder instead.
    if (plain && want.isValid() && want != result.size) {
        result.image = shrinkBitmap(bytes, bitmap, want);
        if (result.image.isNull()) {
            result.problem = DecodedPicture::Unreadable;
            result.detail = QStringLiteral("out of memory");
        }
        return result;
    }
    if (jpeg && want.isValid() && want != result.size)
        reader.setScaledSize(want); // decoded at a fraction of its size, then smoothed
    QImage image = reader.read();
    if (image.isNull()) {
        result.problem = DecodedPicture::Unreadable;
        result.detail = reader.errorString();
        return result;
    }
    // Covers kinds decoded whole and pictures whose size the header did not give.
    if (maxSide > 0 && qMax(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.image = std::move(image);
    return result;
}

QImage decodePicture(const QByteArray& bytes, QString* error, int maxSide)
{
    DecodedPicture p = readPicture(bytes, maxSide);
    // Set on success too, when it becomes empty.
    if (error)
        *error = p.error();
    return std::move(p.image);
}

} // namespace picture
