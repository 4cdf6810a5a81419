#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

namespace picture {

// A logo is printed a few centimetres wide: this many pixels on its long side print it sharp
// at any size a layout gives it, and keep the stored bitmap a few megabytes.
constexpr int LogoMaxSide = 1600;

// A chosen picture file's bytes, mapped while it is looked at.
class PictureFile {
public:
    explicit PictureFile(const QString& fileName);
    const QByteArray& bytes() const { return m_bytes; }
    // Why the file could not be read; empty when it could.
    const QString& error() const { return m_error; }

private:
    QFile m_file;
    QByteArray m_bytes;
    QString m_error;
};

// True for a JPEG file name: ".jpg" or ".jpeg", any case.
bool isJpegFileName(const QString& fileName);

// The bytes of a bitmap file of `image`, put on white when it has transparency. Empty, with
// the encoder's words in `error`, when it cannot be written.
QByteArray bitmapFileOf(QImage image, QString* error = nullptr);

// A picture file cut short (an interrupted copy or download) decodes without complaint, its
// missing part painted grey or black: true when the bytes of a JPEG or plain bitmap (`format`
// as DecodedPicture names it) end before the picture does.
bool cutShort(const QByteArray& bytes, const QByteArray& format);

} // namespace picture
