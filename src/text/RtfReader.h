#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace text {

// Reads rich text (RTF 1.x, as the contract articles are stored) into a QTextDocument: fonts,
// sizes, bold, italic, underline, strike-through, colours, paragraph alignment, indents and
// spacing, Turkish and Western code pages, Unicode letters, PNG and JPEG pictures. Anything
// else is skipped. A column that holds plain text instead of rich text reads as plain text.
//
// Damaged or hostile input never crashes and never runs away: the size is capped, deep group
// nesting is flattened, the reading is linear and without recursion.
class RtfReader {
public:
    // Larger input is refused whole.
    static constexpr qsizetype MaxInputBytes = 16 * 1024 * 1024;
    // Groups nested deeper than this read as if their braces were not there.
    static constexpr int MaxDepth = 500;
    // Paragraph marks beyond this many become line breaks.
    static constexpr int MaxParagraphs = 100000;
    // Pixels of all pictures together; pictures beyond it are left out.
    static constexpr qint64 MaxPicturePixels = 64 * 1024 * 1024;

    // Whether `data` is rich text (starts with "{\rtf", after blanks) rather than plain text.
    static bool isRtf(const QByteArray& data);

    // Replaces the contents of `into` with `data`. Returns false (leaving `into` empty) when the
    // data cannot be read at all; otherwise true. `warning`, when given, receives what was left
    // out or repaired on the way, or an empty text when everything was read.
    static bool toDocument(const QByteArray& data, QTextDocument* into, QString* warning = nullptr);
};

} // namespace text
