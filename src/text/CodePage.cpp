#include "CodePage.h"

namespace text {

namespace {

// 0x80..0x9F of code page 1252; from 0xA0 on it matches Latin-1. Unassigned bytes read as U+FFFD.
constexpr char16_t Western80[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

char16_t westernChar(uchar b)
{
    if (b >= 0x80 && b < 0xA0)
        return Western80[b - 0x80];
    return b;
}

// Code page 1254 is 1252 with the Turkish letters in place of six Icelandic ones and without
// Ž/ž.
char16_t turkishChar(uchar b)
{
    switch (b) {
    case 0x8E:
    case 0x9E:
        return 0xFFFD;
    case 0xD0: return 0x011E; // Ğ
    case 0xDD: return 0x0130; // İ
    case 0xDE: return 0x015E; // Ş
    case 0xF0: return 0x011F; // ğ
    case 0xFD: return 0x0131; // ı
    case 0xFE: return 0x015F; // ş
    default:
        return westernChar(b);
    }
}

// Names Qt knows for the other code pages a font charset can name.
QByteArray decoderName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

int CodePage::forCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default:
        return 0; // 1 (default), 2 (symbol) and unknown charsets read in the document's code page
    }
}

int CodePage::toTurkish(char16_t c)
{
    if (c < 0x80)
        return c;
    static const QHash<char16_t, uchar> reverse = [] {
        QHash<char16_t, uchar> map;
        for (int b = 0x80; b < 0x100; ++b) {
            const char16_t u = turkishChar(uchar(b));
            if (u != 0xFFFD)
                map.insert(u, uchar(b));
        }
        return map;
    }();
    const auto it = reverse.constFind(c);
    return it == reverse.constEnd() ? -1 : int(*it);
}

CodePage::Decoder::Decoder() = default;
CodePage::Decoder::~Decoder() = default;

bool CodePage::Decoder::decode(int codePage, const QByteArray& bytes, QString& out)
{
    if (codePage == Turkish) {
        for (char b : bytes)
            out += QChar(turkishChar(uchar(b)));
        return true;
    }
    if (codePage != Western) {
        auto it = m_decoders.find(codePage);
        if (it == m_decoders.end()) {
            auto decoder = std::make_shared<QStringDecoder>(decoderName(codePage).constData(),
                                                            QStringDecoder::Flag::Stateless);
            it = m_decoders.insert(codePage, decoder->isValid() ? decoder : nullptr);
        }
        if (*it) {
            out += (**it)(bytes);
            return true;
        }
    }
    for (char b : bytes)
        out += QChar(westernChar(uchar(b)));
    return codePage == Western;
}

} // namespace text
