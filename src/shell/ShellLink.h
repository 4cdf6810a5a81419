#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

// A Windows shell link (.lnk) that opens `target`: a header and a link-info block with the
// target's local path (ANSI and Unicode), nothing else, so the shell's defaults apply. Sizes and
// times of the target are taken when it exists, so the same target gives the same bytes.
QByteArray shellLinkBytes(const QString& target);

} // namespace shell
