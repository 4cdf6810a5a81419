#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace report {

// A picture read from bytes of any format Qt reads. Pictures that claim more than
// MaxPicturePixels are not decoded at all, so a broken or hostile file costs no memory;
// null (with `error` set) for those and for bytes that are no picture.
constexpr qint64 MaxPicturePixels = 40'000'000;
QImage decodePicture(const QByteArray& bytes, QString* error = nullptr);

} // namespace report
