#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace picture {

// How large a picture the program reads at all. JPEGs and plain bitmaps are decoded straight
// at the size they are wanted in, so even a camera's largest picture costs little memory; other
// kinds (PNG, GIF, compressed bitmaps ...) can only be decoded whole, four bytes a pixel, and
// stop at a quarter of that: 256 MB, Qt's own allocation limit.
constexpr qint64 MaxPicturePixels = 250'000'000;
constexpr qint64 MaxWholePicturePixels = 64'000'000;

// A picture read from bytes, or why it could not be.
struct DecodedPicture {
    enum Problem { None, Empty, NotAPicture, TooLarge, Unreadable };

    QImage image;      // null unless problem is None
    QByteArray format; // "jpeg", "bmp", "png" ... as the bytes say, whatever a file was named
    QSize size;        // as stored, before any scaling
    Problem problem = None;
    qint64 limit = 0;  // TooLarge: the most pixels a picture of this kind may have
    QString detail;    // Unreadable: the decoder's own words

    bool scaled() const { return !image.isNull() && image.size() != size && image.size() != size.transposed(); }
    // Why it failed, in English (the engine's warnings); empty when it did not.
    QString error() const;
};

// Reads a picture of any format Qt reads, stood upright as the camera held it. With `maxSide`
// above 0 a larger picture comes out no larger than that on its long side, aspect kept and
// smoothly scaled; a JPEG or plain bitmap beyond the whole-decoding limit comes out within it.
// Bytes that claim more pixels than the limit of their kind are not decoded at all.
DecodedPicture readPicture(const QByteArray& bytes, int maxSide = 0);

// The same, reduced to the image: null (with `error` set, in English) when there is none.
QImage decodePicture(const QByteArray& bytes, QString* error = nullptr, int maxSide = 0);

} // namespace picture
