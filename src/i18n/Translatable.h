#pragma once

#include <QString>
#include <functional>

namespace i18n {

// A widget with captions of its own that a window's translation must reach (grid columns and
// bands, for instance). Form_Cevir calls it with the lookup.
class Translatable {
public:
    virtual ~Translatable() = default;
    virtual void translateCaptions(const std::function<QString(const QString&)>& lookup) = 0;
};

} // namespace i18n
