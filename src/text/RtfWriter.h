#pragma once

#include <QByteArray>

class QTextDocument;

namespace text {

// Writes a QTextDocument as rich text (RTF 1.x in the Turkish code page 1254): paragraphs with
// alignment, indents and spacing; characters with font, size, bold, italic, underline,
// strike-through, colour, background, raised and lowered text; PNG pictures. Letters outside
// code page 1254 are written as Unicode with a '?' for older readers. RtfReader reads it back
// with the same text and formatting.
class RtfWriter {
public:
    static QByteArray fromDocument(const QTextDocument& doc);
};

} // namespace text
