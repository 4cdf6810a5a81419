/*
 * Turns a QTextDocument into RTF bytes in two passes over the same blocks and fragments. First,
 * collect runs every character format through stateOf only to fill the font and colour tables,
 * because RTF needs those tables before any text. Then write emits the header and tables, then one
 * \pard paragraph per block, with control words only where the character state differs from
 * m_state. Writer carries three pieces of state through the run: the output buffer, the current
 * CharState, and a flag telling whether the last control word still needs a space before text.
 */
#include "RtfWriter.h"

#include "CodePage.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <cmath>

namespace text {

namespace {

// Character properties compared by switchTo; m_state starts from these values, so the first
// switchTo emits only what differs from them. vertical is 0 for normal, 1 for superscript and 2
// for subscript.
struct CharState {
    int font = 0;
    int halfPoints = 24;
    int color = 0; // 0: automatic
    int background = 0;
    int vertical = 0;
    bool bold = false, italic = false, underline = false, strike = false;
};

// 1440 twips per inch divided by 96 pixels gives 15, so 10 px becomes 150 twips and 0.5 px rounds
// to 8.
int twips(qreal pixels)
{
    return int(std::lround(pixels * 15.0)); // 96 pixels to an inch
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : m_doc(doc) {}
    QByteArray write();

private:
    void collect();
    int fontIndex(const QString& family);
    int colorIndex(const QBrush& brush);
    CharState stateOf(const QTextCharFormat& format);
    void switchTo(const CharState& s);
    void paragraphStart(const QTextBlockFormat& format);
    void picture(const QTextImageFormat& format);

    void word(const char* w);
    void word(const char* w, int param);
    void raw(const char* s);
    void text(const QString& s, QByteArray& out);
    void text(const QString& s);

    const QTextDocument& m_doc;
    QByteArray m_out;
    // Set by word and cleared by raw and text, so that a letter or digit in the text cannot run
    // into a control word's name or number.
    bool m_delimit = false; // the last control word needs a space before text
    QStringList m_fonts;
    QList<QRgb> m_colors;
    CharState m_state;
    QFont m_default;
};

void Writer::word(const char* w)
{
    m_out += '\\';
    m_out += w;
    m_delimit = true;
}

void Writer::word(const char* w, int param)
{
    word(w);
    m_out += QByteArray::number(param);
}

// Braces, semicolons and line ends already end a control word, so no space is needed after them.
void Writer::raw(const char* s)
{
    m_out += s;
    m_delimit = false;
}

void Writer::text(const QString& s)
{
    if (s.isEmpty())
        return;
    if (m_delimit)
        m_out += ' ';
    m_delimit = false;
    text(s, m_out);
}

void Writer::text(const QString& s, QByteArray& out)
{
    static const char hex[] = "0123456789abcdef";
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '{': out += "\\{"; continue;
        case '}': out += "\\}"; continue;
        case '\t': out += "\\tab "; continue;
        case 0x2028: out += "\\line "; continue;
        case 0x00A0: out += "\\~"; continue;
        case 0x00AD: out += "\\-"; continue;
        case 0x2011: out += "\\_"; continue;
        case 0xFFFC: continue; // an object's place: pictures are written from their format
        default: break;
        }
        if (c < 0x20)
            continue;
        if (c < 0x7F) {
            out += char(c);
            continue;
        }
        const int b = c == 0x7F ? -1 : CodePage::toTurkish(c);
        if (b >= 0x80) {
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += "\\u";
            out += QByteArray::number(c > 32767 ? int(c) - 65536 : int(c));
            out += '?';
        }
    }
}

// Families are kept in first-seen order, and the position is the \f number. Duplicates reuse their
// entry.
int Writer::fontIndex(const QString& family)
{
    qsizetype i = m_fonts.indexOf(family);
    if (i < 0) {
        m_fonts.append(family);
        i = m_fonts.size() - 1;
    }
    return int(i);
}

// A brush with no style, an invalid colour or zero alpha maps to 0 ("automatic"). Alpha is dropped
// otherwise, so two colours differing only in alpha share one entry.
int Writer::colorIndex(const QBrush& brush)
{
    // Transparent is no colour: pasted text often carries a transparent background.
    if (brush.style() == Qt::NoBrush || !brush.color().isValid() || brush.color().alpha() == 0)
        return 0;
    const QRgb rgb = brush.color().rgb();
    qsizetype i = m_colors.indexOf(rgb);
    if (i < 0) {
        m_colors.append(rgb);
        i = m_colors.size() - 1;
    }
    return int(i) + 1; // entry 0 is "automatic"
}

// Registers the font and colours as a side effect, which is what makes collect fill the tables.
// Unset font properties fall back to the document default through resolve.
CharState Writer::stateOf(const QTextCharFormat& format)
{
    const QFont f = format.font().resolve(m_default);
    CharState s;
    const QStringList families = f.families();
    s.font = fontIndex(families.isEmpty() ? f.family() : families.first());
    const qreal pt = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : m_default.pointSizeF();
    // Clamped to 2..3276 half-points; 10.5 pt gives 21, and a zero or negative size falls back to
    // 24.
    s.halfPoints = pt > 0 ? std::clamp(int(std::lround(pt * 2)), 2, 3276) : 24;
    s.bold = f.bold();
    s.italic = f.italic();
    s.underline = f.underline() || format.underlineStyle() != QTextCharFormat::NoUnderline;
    s.strike = f.strikeOut();
    // Colours are taken only when the format sets them, so unset text stays on automatic colour 0.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        s.color = colorIndex(format.foreground());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        s.background = colorIndex(format.background());
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s.vertical = 1;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s.vertical = 2;
    return s;
}

// Fonts and colours first: the tables come before the text.
void Writer::collect()
{
    // The default family is registered first so that it is font 0, the one named by \deff0.
    fontIndex(m_default.families().isEmpty() ? m_default.family() : m_default.families().first());
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
        // The block's own char format is collected too, because empty paragraphs are written with
        // it.
        stateOf(b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            stateOf(it.fragment().charFormat());
    }
}

void Writer::switchTo(const CharState& s)
{
    CharState& c = m_state;
    if (s.font != c.font)
        word("f", s.font);
    if (s.halfPoints != c.halfPoints)
        word("fs", s.halfPoints);
    if (s.bold != c.bold)
        s.bold ? word("b") : word("b", 0);
    if (s.italic != c.italic)
        s.italic ? word("i") : word("i", 0);
    if (s.underline != c.underline)
        s.underline ? word("ul") : word("ulnone");
    if (s.strike != c.strike)
        s.strike ? word("strike") : word("strike", 0);
    if (s.color != c.color)
        word("cf", s.color);
    if (s.background != c.background)
        word("highlight", s.background);
    if (s.vertical != c.vertical)
        word(s.vertical == 1 ? "super" : s.vertical == 2 ? "sub" : "nosupersub");
    c = s;
}

void Writer::paragraphStart(const QTextBlockFormat& format)
{
    word("pard");
    // Centre is tested before justify and right, so only one alignment word is written; left
    // alignment writes none.
    const Qt::Alignment a = format.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        word("qc");
    else if (a & Qt::AlignJustify)
        word("qj");
    else if (a & Qt::AlignRight)
        word("qr");
    // Margins and indents are written only when they round to a nonzero twip count.
    if (const int v = twips(format.leftMargin()))
        word("li", v);
    if (const int v = twips(format.rightMargin()))
        word("ri", v);
    if (const int v = twips(format.textIndent()))
        word("fi", v);
    if (const int v = twips(format.topMargin()))
        word("sb", v);
    if (const int v = twips(format.bottomMargin()))
        word("sa", v);
}

void Writer::picture(const QTextImageFormat& format)
{
    // The image may be stored as a QImage, a QPixmap or encoded bytes. Any other or missing
    // resource, or a failed PNG encoding, writes nothing.
    const QVariant res = m_doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage image;
    if (res.metaType().id() == QMetaType::QImage)
        image = res.value<QImage>();
    else if (res.metaType().id() == QMetaType::QPixmap)
        image = res.value<QPixmap>().toImage();
    else if (res.metaType().id() == QMetaType::QByteArray)
        image.loadFromData(res.toByteArray());
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return;
    // A width or height of zero or less in the format falls back to the image's own pixel size.
    const qreal w = format.width() > 0 ? format.width() : image.width();
    const qreal h = format.height() > 0 ? format.height() : image.height();
    raw("{");
    word("pict");
    word("pngblip");
    word("picw", image.width());
    word("pich", image.height());
    word("picwgoal", twips(w));
    word("pichgoal", twips(h));
    raw("\r\n");
    // The PNG bytes go out as hex in lines of 128 characters, which is 64 bytes each.
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_out += hex.mid(i, 128);
        m_out += "\r\n";
    }
    raw("}");
}

QByteArray Writer::write()
{
    m_default = m_doc.defaultFont();
    collect();

    raw("{");
    word("rtf1");
    word("ansi");
    word("ansicpg", CodePage::Turkish);
    word("deff", 0);
    word("uc1");
    raw("\r\n{");
    word("fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        raw("{");
        word("f", i);
        word("fnil");
        word("fcharset", 162);
        QString name = m_fonts.at(i);
        // A semicolon ends a font-table entry, so it cannot stay in the name.
        name.remove(QLatin1Char(';'));
        text(name);
        raw(";}");
    }
    raw("}\r\n{");
    word("colortbl");
    // The lone semicolon is colour entry 0, the automatic colour that colorIndex offsets past.
    raw(";");
    for (QRgb c : m_colors) {
        word("red", qRed(c));
        word("green", qGreen(c));
        word("blue", qBlue(c));
        raw(";");
    }
    raw("}\r\n");

    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
        paragraphStart(b.blockFormat());
        bool empty = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat format = frag.charFormat();
            switchTo(stateOf(format));
            // Each object replacement character in an image fragment writes the picture once. An
            // image fragment counts as content even if none is found.
            if (format.isImageFormat()) {
                for (QChar c : frag.text())
                    if (c == QChar::ObjectReplacementCharacter)
                        picture(format.toImageFormat());
                empty = false;
                continue;
            }
            text(frag.text());
            empty = empty && frag.text().isEmpty();
        }
        if (empty)
            switchTo(stateOf(b.charFormat())); // an empty line keeps its height
        word("par");
        raw("\r\n");
    }
    raw("}");
    return m_out;
}

} // namespace

QByteArray RtfWriter::fromDocument(const QTextDocument& doc)
{
    return Writer(doc).write();
}

} // namespace text
