#pragma once

#include "Template.h"

#include <QFont>

class QPaintDevice;

namespace report {

// The fixed-resolution device that every text is laid out on, whatever it is painted on later,
// so that lines break alike in the preview, the PDF and on paper.
QPaintDevice* layoutDevice();
double mmToLayoutPx(double mm);
QFont makeFont(const FontStyle& style);

} // namespace report
