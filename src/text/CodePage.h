#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <memory>

namespace text {

// Windows code pages of rich text: the font charsets name them, \'hh bytes are read in them.
// 1252 and 1254 (the office's own) come from tables of our own; other code pages use what
// Qt can decode, and read as 1252 when it cannot.
class CodePage {
public:
    static constexpr int Western = 1252;
    static constexpr int Turkish = 1254;

    // Code page of a font charset number (\fcharsetN); 0 when the charset means "the default".
    static int forCharset(int charset);

    // Byte of `c` in code page 1254, or -1 when it has none.
    static int toTurkish(char16_t c);

    // Decodes bytes of one code page, keeping a decoder per code page.
    class Decoder {
    public:
        Decoder();
        ~Decoder();
        Decoder(const Decoder&) = delete;
        Decoder& operator=(const Decoder&) = delete;

        // Appends the text of `bytes` in `codePage` to `out`. Returns false when the code page
        // is unknown (the bytes were read as 1252).
        bool decode(int codePage, const QByteArray& bytes, QString& out);

    private:
        QHash<int, std::shared_ptr<QStringDecoder>> m_decoders;
    };
};

} // namespace text
