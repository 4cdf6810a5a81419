#pragma once

#include <QDateTime>

namespace data {

// An Access date-time (days since 30 December 1899, the fraction the time of day; before that
// day the whole part counts back while the fraction still counts forward) as a UTC QDateTime to
// the second. 0 (the zero date) gives an invalid QDateTime.
QDateTime accessDateTime(double days);

} // namespace data
