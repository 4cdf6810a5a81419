#include "RtfReader.h"

#include "CodePage.h"

#include <QColor>
#include <QHash>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace text {

namespace {

// Several words share one kind: every underline variant is Ul, and page, sect, column and row are
// Break. Words missing from the table are ignored unless \* precedes them.
enum class Kw : quint8 {
    // document
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    // destinations
    FontTable, ColorTable, Picture, Skip, Upr, Ud, Known,
    // font table and colour table entries
    F, FCharset, Cpg, Red, Green, Blue,
    // characters
    Fs, B, I, Ul, UlNone, Strike, Plain, Cf, Highlight, Hidden, Super, Sub, NoSuperSub,
    // paragraphs
    Pard, Par, Line, Tab, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Break, Cell, Char,
    // pictures
    PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
};

struct Keyword {
    Kw kw;
    char16_t ch = 0; // the character of Kw::Char
};

// Exact, case-sensitive lookup that returns null for unknown words. The table is built on the
// first call, and its string_view keys point at string literals, so they stay valid for the life
// of the program.
const Keyword* keyword(std::string_view name)
{
    static const std::unordered_map<std::string_view, Keyword> words = [] {
        std::unordered_map<std::string_view, Keyword> m{
            {"ansi", {Kw::Ansi}}, {"mac", {Kw::Mac}}, {"pc", {Kw::Pc}}, {"pca", {Kw::Pca}},
            {"ansicpg", {Kw::AnsiCpg}}, {"deff", {Kw::Deff}}, {"uc", {Kw::Uc}}, {"u", {Kw::U}},
            {"bin", {Kw::Bin}},
            {"fonttbl", {Kw::FontTable}}, {"colortbl", {Kw::ColorTable}}, {"pict", {Kw::Picture}},
            {"upr", {Kw::Upr}}, {"ud", {Kw::Ud}},
            {"f", {Kw::F}}, {"fcharset", {Kw::FCharset}}, {"cpg", {Kw::Cpg}},
            {"red", {Kw::Red}}, {"green", {Kw::Green}}, {"blue", {Kw::Blue}},
            {"fs", {Kw::Fs}}, {"b", {Kw::B}}, {"i", {Kw::I}}, {"ulnone", {Kw::UlNone}},
            {"strike", {Kw::Strike}}, {"striked", {Kw::Strike}}, {"plain", {Kw::Plain}},
            {"cf", {Kw::Cf}}, {"cb", {Kw::Highlight}}, {"highlight", {Kw::Highlight}},
            {"chcbpat", {Kw::Highlight}}, {"v", {Kw::Hidden}}, {"super", {Kw::Super}},
            {"sub", {Kw::Sub}}, {"nosupersub", {Kw::NoSuperSub}},
            {"pard", {Kw::Pard}}, {"par", {Kw::Par}}, {"line", {Kw::Line}}, {"tab", {Kw::Tab}},
            {"ql", {Kw::Ql}}, {"qc", {Kw::Qc}}, {"qr", {Kw::Qr}}, {"qj", {Kw::Qj}}, {"qd", {Kw::Qj}},
            {"li", {Kw::Li}}, {"ri", {Kw::Ri}}, {"fi", {Kw::Fi}}, {"sb", {Kw::Sb}}, {"sa", {Kw::Sa}},
            {"page", {Kw::Break}}, {"sect", {Kw::Break}}, {"column", {Kw::Break}},
            {"row", {Kw::Break}}, {"nestrow", {Kw::Break}},
            {"cell", {Kw::Cell}}, {"nestcell", {Kw::Cell}},
            {"emdash", {Kw::Char, 0x2014}}, {"endash", {Kw::Char, 0x2013}},
            {"emspace", {Kw::Char, 0x2003}}, {"enspace", {Kw::Char, 0x2002}},
            {"qmspace", {Kw::Char, 0x2005}}, {"bullet", {Kw::Char, 0x2022}},
            {"lquote", {Kw::Char, 0x2018}}, {"rquote", {Kw::Char, 0x2019}},
            {"ldblquote", {Kw::Char, 0x201C}}, {"rdblquote", {Kw::Char, 0x201D}},
            {"zwj", {Kw::Char, 0x200D}}, {"zwnj", {Kw::Char, 0x200C}}, {"zwbo", {Kw::Char, 0x200B}},
            {"ltrmark", {Kw::Char, 0x200E}}, {"rtlmark", {Kw::Char, 0x200F}},
            {"pngblip", {Kw::PngBlip}}, {"jpegblip", {Kw::JpegBlip}},
            {"picw", {Kw::PicW}}, {"pich", {Kw::PicH}}, {"picwgoal", {Kw::PicWGoal}},
            {"pichgoal", {Kw::PicHGoal}}, {"picscalex", {Kw::PicScaleX}}, {"picscaley", {Kw::PicScaleY}},
        };
        // Every kind of underline shows as one.
        for (std::string_view w : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                                   "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                                   "ulthldash", "ululdbwave", "ulw", "ulwave"})
            m.emplace(w, Keyword{Kw::Ul});
        // Pictures that a document cannot show.
        for (std::string_view w : {"emfblip", "wmetafile", "dibitmap", "wbitmap", "macpict",
                                   "pmmetafile"})
            m.emplace(w, Keyword{Kw::OtherBlip});
        // Groups that hold no text of the document (or only an alternative of text it has).
        for (std::string_view w :
             {"stylesheet", "info", "fldinst", "header", "headerl", "headerr", "headerf", "footer",
              "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable", "revtbl",
              "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
              "datastore", "pn", "pnseclvl", "pntxta", "pntxtb", "nonshppict", "objdata", "objclass",
              "objname", "do", "xe", "tc", "tcn", "bkmkstart", "bkmkend", "template", "userprops",
              "docvar", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "ftncn", "aftncn", "filetbl",
              "fontemb", "fontfile", "falt", "panose", "atnid", "atnauthor", "annotation",
              "pgdsctbl", "mmathPr", "formfield", "datafield", "picprop", "blipuid", "shpinst",
              "background", "listpicture", "protusertbl", "mhtmltag", "htmltag", "author",
              "operator", "title", "subject", "keywords", "comment", "doccomm", "company"})
            m.emplace(w, Keyword{Kw::Skip});
        // Groups whose text belongs to the document: kept even when marked ignorable.
        for (std::string_view w : {"shppict", "fldrslt", "field", "listtext", "pntext", "object",
                                   "result", "shprslt"})
            m.emplace(w, Keyword{Kw::Known});
        return m;
    }();
    const auto it = words.find(name);
    return it == words.end() ? nullptr : &it->second;
}

// The only kinds that may follow \* and still be read. An ignorable group that names any other
// word, known or not, is skipped whole.
bool isDestination(Kw kw)
{
    switch (kw) {
    case Kw::FontTable:
    case Kw::ColorTable:
    case Kw::Picture:
    case Kw::Skip:
    case Kw::Upr:
    case Kw::Ud:
    case Kw::Known:
        return true;
    default:
        return false;
    }
}

// Where plain bytes of the current group go: the document, nowhere, the font entry being read, the
// colour entry being read, or the hex data of a picture.
enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, Picture };

// Compared as a whole, so a run of text is split only when some format field differs.
struct CharState {
    int font = -1; // -1: the default font (\deff)
    // 24 half-points is 12 points, which is also what \fs resets to when it has no number.
    int halfPoints = 24;
    int color = -1; // index in the colour table; -1: automatic
    int background = -1;
    quint8 vertical = 0; // 0 normal, 1 superscript, 2 subscript
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;

    bool operator==(const CharState& o) const
    {
        return font == o.font && halfPoints == o.halfPoints && color == o.color
            && background == o.background && vertical == o.vertical && bold == o.bold
            && italic == o.italic && underline == o.underline && strike == o.strike
            && hidden == o.hidden;
    }
    bool operator!=(const CharState& o) const { return !(*this == o); }
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0; // twips
};

// One level of braces. It starts as a copy of its parent on open and is popped on close, so a
// format set inside a group ends with the group.
struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    Dest uprOuter = Dest::Text; // destination that \ud brings back inside \upr
    int uc = 1;
    bool owner = false; // this group opened its destination
    bool star = false;  // \* seen: an unknown destination word skips the group
    bool inUpr = false;
};

struct FontDef {
    QString name;
    int codePage = 0; // 0: the document's
};

// Narrows a 64-bit parameter into [lo, hi]; for example \fs99999 becomes 3276 half-points.
int clampInt(qint64 v, int lo, int hi)
{
    return int(std::clamp<qint64>(v, lo, hi));
}

bool isAlpha(uchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(uchar c) { return c >= '0' && c <= '9'; }
// Returns -1 for any byte that is not a hex digit, which callers treat as a broken escape or as
// filler.
int hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A character the document can hold: controls are dropped, and the code points a document
// uses for its own structure are replaced.
void appendSafe(QString& out, char16_t c)
{
    // Of the controls only the tab is kept: line and paragraph breaks come from the callers, not
    // from characters.
    if (c < 0x20) {
        if (c == '\t')
            out += QChar(c);
        return;
    }
    if (c == 0x7F)
        return;
    if (c == 0x2029)
        c = 0x2028; // a paragraph separator inside a run is a line break
    else if ((c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFC || c == 0xFFFE || c == 0xFFFF)
        c = 0xFFFD;
    out += QChar(c);
}

// A font name is one line of letters: tabs, controls and breaks are dropped.
void appendNameChar(QString& name, char16_t c)
{
    if (c >= 0x20 && c != 0x2028 && c != 0x2029)
        appendSafe(name, c);
}

// Lone halves of surrogate pairs become U+FFFD.
void repairSurrogates(QString& s)
{
    // A high half followed by a low half is kept as a pair. Any other surrogate is replaced: with
    // two high halves in a row, the first becomes U+FFFD and the second is then checked against
    // the character after it.
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            s[i] = QChar(0xFFFD);
    }
}

// Single-pass reader. It owns the group stack, the pending run, the byte buffer and the font and
// colour tables. run is called once, and warnings is read after it.
class Parser {
public:
    Parser(const QByteArray& data, QTextDocument* doc) : m_data(data), m_doc(doc), m_cursor(doc) {}

    void run(qsizetype start);
    // Distinct messages in the order first noted; note drops repeats, so a message raised in every
    // group appears once.
    QStringList warnings;

private:
    Group& top() { return m_stack.back(); }
    void note(const QString& text)
    {
        if (!warnings.contains(text))
            warnings << text;
    }

    void openGroup();
    void closeGroup();
    void readControl();
    void word(std::string_view name, bool hasParam, int param);
    void symbol(uchar c);
    void textByte(uchar c);
    void codeByte(uchar b);
    void binary(const char* bytes, qsizetype len);
    void flushBytes();
    void setDest(Dest d);

    void putText(const QString& s);
    void putChar(char16_t c);
    void beginContent();
    void flushRun();
    void paragraph();
    void finish();

    void startFont(int number);
    void commitFont();
    void commitColor();
    void finishPicture();

    int codePage();
    QTextCharFormat charFormat(const CharState& s);
    QTextBlockFormat blockFormat(const ParaState& p) const;

    // Held by reference: the array passed to the constructor must outlive run.
    const QByteArray& m_data;
    qsizetype m_pos = 0;
    QTextDocument* m_doc;
    QTextCursor m_cursor;

    // Starts with a base group under the document's own brace, so top() is valid before the first
    // '{' and after the last '}'.
    std::vector<Group> m_stack{Group()};
    int m_depth = 0; // braces open, also those beyond MaxDepth
    bool m_done = false;
    int m_skip = 0; // characters still to skip after \uN

    // Set by \ansi, \mac, \pc, \pca or \ansicpgN. Used for bytes whose font names no code page.
    int m_ansiCodePage = CodePage::Western;
    // -1 until \deffN; characters whose font is -1 are looked up under this number.
    int m_defaultFont = -1;
    QHash<int, FontDef> m_fonts;
    QList<QColor> m_colors;
    CodePage::Decoder m_decoder;

    QByteArray m_bytes; // \'hh bytes waiting to be read as one run
    // Code page and destination of the bytes in m_bytes. A byte arriving with a different pair
    // flushes the buffer first.
    int m_bytesCodePage = 0;
    Dest m_bytesDest = Dest::Text;

    QString m_run; // text waiting for insertion, all in m_runState
    CharState m_runState;
    // May be true while m_run is empty, when appendSafe dropped every character; flushRun then
    // inserts nothing.
    bool m_havePending = false;
    bool m_pendingBreak = false; // a \par whose new paragraph has no content yet
    // The last result of charFormat. commitFont and commitColor clear it because a format depends
    // on both tables.
    CharState m_formatState;
    QTextCharFormat m_format;
    bool m_haveFormat = false;

    // font table entry being read
    bool m_fontActive = false;
    int m_fontNumber = 0;
    // -1 when no \fcharset was seen; forCharset then returns 0, so the document's code page
    // applies.
    int m_fontCharset = -1;
    int m_fontCpg = 0;
    QString m_fontName;

    // colour table entry being read
    int m_red = 0, m_green = 0, m_blue = 0;
    // Whether \red, \green or \blue was seen since the last ';'. An entry without any of them is
    // stored as an invalid QColor, the automatic colour.
    bool m_colorSet = false;

    // picture being read
    QByteArray m_picture;
    int m_pictureKind = 0; // 0 none, 1 PNG, 2 JPEG, 3 another kind
    // A high nibble waiting for its low half, or -1. Since non-hex bytes are passed over, a pair
    // may be split by a line break.
    int m_pictureNibble = -1;
    int m_picW = 0, m_picH = 0, m_picWGoal = 0, m_picHGoal = 0, m_scaleX = 100, m_scaleY = 100;
    // Counts pictures to give each image resource its own name.
    int m_pictures = 0;
    int m_droppedPictures = 0;
    // Pixels of all pictures decoded so far, checked against MaxPicturePixels.
    qint64 m_pixels = 0;

    // Starts at 1 because an empty QTextDocument already has one block.
    int m_blocks = 1;
    bool m_joined = false; // paragraphs beyond the cap were joined
};

// Reads one byte or one control per step until the input ends or the outer group closes. CR, LF
// and NUL between tokens are not text in rich text.
void Parser::run(qsizetype start)
{
    m_pos = start;
    const qsizetype n = m_data.size();
    const char* d = m_data.constData();
    while (m_pos < n && !m_done) {
        const uchar c = uchar(d[m_pos]);
        switch (c) {
        case '{':
            ++m_pos;
            openGroup();
            break;
        case '}':
            ++m_pos;
            closeGroup();
            break;
        case '\\':
            readControl();
            break;
        case '\r':
        case '\n':
        case '\0':
            ++m_pos;
            break;
        default:
            ++m_pos;
            textByte(c);
        }
    }
    // After the outer brace closes, only whitespace may follow; anything else is reported once and
    // not read.
    if (m_done) {
        for (qsizetype i = m_pos; i < n; ++i) {
            const uchar c = uchar(d[i]);
            if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0') {
                note(QStringLiteral("Text after the end of the rich text was left out."));
                break;
            }
        }
    } else {
        note(QStringLiteral("The rich text ends before all its groups are closed; it may be cut short."));
    }
    // Runs either way, so text read before a cut-off end is kept.
    finish();
}

void Parser::openGroup()
{
    flushBytes();
    m_skip = 0;
    ++m_depth;
    // Past MaxDepth the depth is still counted so closing braces pair up, but no Group is pushed:
    // the inner groups share the state of the deepest one kept.
    if (m_depth > RtfReader::MaxDepth) {
        if (m_depth == RtfReader::MaxDepth + 1)
            note(QStringLiteral("The rich text is nested deeper than %1 groups; the inner groups were read as plain text.")
                     .arg(RtfReader::MaxDepth));
        return;
    }
    top().star = false; // \* names the next word of its own group only
    Group g = top();
    // The copy inherits the destination but does not own it, so closing it neither commits a
    // colour nor finishes a picture.
    g.owner = false;
    m_stack.push_back(g);
}

void Parser::closeGroup()
{
    flushBytes();
    m_skip = 0;
    if (m_depth > RtfReader::MaxDepth) {
        --m_depth;
        return;
    }
    const Group& g = top();
    // A font entry also ends when its group closes without ';'. For example {\f1\fcharset162
    // Arial} commits font 1 with code page 1254.
    if (g.dest == Dest::FontTable)
        commitFont();
    // Only the group that opened the colour table commits a last entry that lacks its ';'.
    if (g.owner && g.dest == Dest::ColorTable && m_colorSet)
        commitColor();
    // Decided before the pop, while finishPicture runs after it, so the picture goes in with the
    // enclosing group's format and must land in text.
    const bool picture = g.owner && g.dest == Dest::Picture;
    m_stack.pop_back();
    if (picture)
        finishPicture();
    // Depth 0 means the document's first brace has closed, which stops run.
    if (--m_depth == 0)
        m_done = true;
}

// Reads an \'hh escape, a one-character symbol, or a word of letters with an optional signed
// number and one delimiting space. Each form counts as one fallback character while m_skip is
// above zero and then has no other effect.
void Parser::readControl()
{
    const char* d = m_data.constData();
    const qsizetype n = m_data.size();
    ++m_pos; // the backslash
    if (m_pos >= n)
        return;
    const uchar c = uchar(d[m_pos]);
    if (!isAlpha(c)) {
        ++m_pos;
        if (c == '\'') {
            // For example \'e7 gives hi 14 and lo 7, so the byte is 14*16+7 = 0xE7.
            const int hi = m_pos < n ? hexValue(uchar(d[m_pos])) : -1;
            const int lo = m_pos + 1 < n ? hexValue(uchar(d[m_pos + 1])) : -1;
            // In \'g1 no nibble is read, so "g1" stays as text; in \'4z the 4 is consumed and z
            // stays.
            if (hi < 0 || lo < 0) {
                if (hi >= 0)
                    ++m_pos;
                if (m_skip > 0)
                    --m_skip;
                return; // a broken escape stands for nothing
            }
            m_pos += 2;
            if (m_skip > 0) {
                --m_skip;
                return;
            }
            codeByte(uchar(hi * 16 + lo));
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        symbol(c);
        return;
    }

    const qsizetype nameStart = m_pos;
    while (m_pos < n && isAlpha(uchar(d[m_pos])))
        ++m_pos;
    const std::string_view name(d + nameStart, size_t(m_pos - nameStart));
    bool negative = false;
    // A minus counts only before a digit: \li-360 is negative, while \b- leaves the minus to be
    // read as text.
    if (m_pos + 1 < n && d[m_pos] == '-' && isDigit(uchar(d[m_pos + 1]))) {
        negative = true;
        ++m_pos;
    } else if (m_pos + 1 == n && d[m_pos] == '-') {
        ++m_pos; // a parameter cut short with the text
    }
    bool hasParam = false;
    qint64 value = 0;
    while (m_pos < n && isDigit(uchar(d[m_pos]))) {
        hasParam = true;
        // Accumulation stops once the value passes INT_MAX+1, so it cannot overflow. INT_MAX+1
        // itself is still reached, so -2147483648 comes out exact after clampInt.
        if (value < qint64(INT_MAX) + 1)
            value = value * 10 + (d[m_pos] - '0');
        ++m_pos;
    }
    // The single space after a control word is its delimiter, not text.
    if (m_pos < n && d[m_pos] == ' ')
        ++m_pos;
    const int param = clampInt(negative ? -value : value, INT_MIN, INT_MAX);

    if (name == "bin") {
        // The bytes belong to the word, even when it is skipped.
        const qsizetype len = std::min<qsizetype>(hasParam && !negative ? value : 0, n - m_pos);
        const char* bytes = d + m_pos;
        m_pos += len;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        binary(bytes, len);
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    word(name, hasParam, param);
}

void Parser::setDest(Dest d)
{
    if (m_depth > RtfReader::MaxDepth)
        return; // beyond the cap groups are flat: no destinations
    Group& g = top();
    g.dest = d;
    // Marks the group as owner, so its close commits or finishes what it opened.
    g.owner = true;
}

void Parser::word(std::string_view name, bool hasParam, int param)
{
    // Waiting bytes are decoded before a word that may change the font or code page.
    flushBytes();
    const Keyword* k = keyword(name);
    Group& g = top();
    // \* before an unknown word, or before a word that is not a destination, skips the whole
    // group. \*\shppict is read, and \*\fldinst still skips through its own table entry.
    if (g.star) {
        g.star = false;
        if (!k || !isDestination(k->kw)) {
            setDest(Dest::Skip);
            return;
        }
    }
    // Unknown words without \* are ignored, and the text of their group is still read.
    if (!k)
        return;
    if (g.dest == Dest::Skip) {
        if (k->kw == Kw::Ud && g.inUpr) {
            g.dest = g.uprOuter;
            g.inUpr = false;
        }
        return;
    }

    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParam || param != 0;
    switch (k->kw) {
    case Kw::Uc:
        g.uc = clampInt(param, 0, INT_MAX);
        return;
    case Kw::U: {
        const qint64 v = param < 0 ? qint64(param) + 65536 : param;
        putChar(v >= 0 && v <= 0xFFFF ? char16_t(v) : char16_t(0xFFFD));
        m_skip = g.uc;
        return;
    }
    case Kw::FontTable:
        setDest(Dest::FontTable);
        // No entry is active until the first \fN, so text before it is not taken as a name.
        m_fontActive = false;
        return;
    case Kw::ColorTable:
        setDest(Dest::ColorTable);
        // A new table replaces the old one, and \cf indexes count from its start. A leading ';'
        // gives entry 0 the automatic colour.
        m_colors.clear();
        m_colorSet = false;
        m_red = m_green = m_blue = 0;
        return;
    case Kw::Picture:
        // A \pict met in a font table, a colour table or another picture starts nothing.
        if (g.dest != Dest::Text)
            return;
        setDest(Dest::Picture);
        m_picture.clear();
        m_pictureKind = 0;
        m_pictureNibble = -1;
        m_picW = m_picH = m_picWGoal = m_picHGoal = 0;
        m_scaleX = m_scaleY = 100;
        return;
    case Kw::Skip:
        setDest(Dest::Skip);
        return;
    case Kw::Upr:
        if (m_depth > RtfReader::MaxDepth)
            return;
        g.uprOuter = g.dest;
        g.inUpr = true;
        setDest(Dest::Skip);
        return;
    case Kw::Ud:
    case Kw::Known:
        return;
    default:
        break;
    }

    // Table and picture destinations take only their own words; in text, the words below set
    // formats or add characters.
    switch (g.dest) {
    case Dest::FontTable:
        switch (k->kw) {
        case Kw::F:
            startFont(param);
            break;
        case Kw::FCharset:
            m_fontCharset = param;
            break;
        case Kw::Cpg:
            m_fontCpg = param;
            break;
        default:
            break;
        }
        return;
    case Dest::ColorTable:
        switch (k->kw) {
        case Kw::Red:
            m_red = clampInt(param, 0, 255);
            m_colorSet = true;
            break;
        case Kw::Green:
            m_green = clampInt(param, 0, 255);
            m_colorSet = true;
            break;
        case Kw::Blue:
            m_blue = clampInt(param, 0, 255);
            m_colorSet = true;
            break;
        default:
            break;
        }
        return;
    case Dest::Picture:
        switch (k->kw) {
        case Kw::PngBlip: m_pictureKind = 1; break;
        case Kw::JpegBlip: m_pictureKind = 2; break;
        case Kw::OtherBlip: m_pictureKind = 3; break;
        case Kw::PicW: m_picW = param; break;
        case Kw::PicH: m_picH = param; break;
        case Kw::PicWGoal: m_picWGoal = param; break;
        case Kw::PicHGoal: m_picHGoal = param; break;
        case Kw::PicScaleX: m_scaleX = param; break;
        case Kw::PicScaleY: m_scaleY = param; break;
        default: break;
        }
        return;
    case Dest::Skip:
        return;
    case Dest::Text:
        break;
    }

    CharState& c = g.chr;
    ParaState& p = g.para;
    // Word's own limits: 1638 points, 22 inches.
    constexpr int MaxTwips = 31680;
    switch (k->kw) {
    case Kw::Ansi: m_ansiCodePage = CodePage::Western; break;
    case Kw::Mac: m_ansiCodePage = 10000; break;
    case Kw::Pc: m_ansiCodePage = 437; break;
    case Kw::Pca: m_ansiCodePage = 850; break;
    case Kw::AnsiCpg:
        // \ansicpg0 keeps the code page set by \ansi, \mac, \pc or \pca.
        if (param > 0)
            m_ansiCodePage = param;
        break;
    case Kw::Deff: m_defaultFont = param; break;
    case Kw::F: c.font = param; break;
    // 3276 half-points is the 1638-point cap; \fs with no number goes back to 12 points.
    case Kw::Fs: c.halfPoints = hasParam ? clampInt(param, 2, 3276) : 24; break;
    case Kw::B: c.bold = on; break;
    case Kw::I: c.italic = on; break;
    case Kw::Ul: c.underline = on; break;
    case Kw::UlNone: c.underline = false; break;
    case Kw::Strike: c.strike = on; break;
    case Kw::Hidden: c.hidden = on; break;
    case Kw::Super: c.vertical = 1; break;
    case Kw::Sub: c.vertical = 2; break;
    case Kw::NoSuperSub: c.vertical = 0; break;
    // The index is range-checked in charFormat, so a bad \cf shows in the automatic colour.
    case Kw::Cf: c.color = param; break;
    case Kw::Highlight: c.background = param; break;
    // Resets every character field, including the font (back to \deff) and hidden text.
    case Kw::Plain: c = CharState(); break;
    case Kw::Pard: p = ParaState(); break;
    case Kw::Ql: p.align = Qt::AlignLeft; break;
    case Kw::Qc: p.align = Qt::AlignHCenter; break;
    case Kw::Qr: p.align = Qt::AlignRight; break;
    case Kw::Qj: p.align = Qt::AlignJustify; break;
    case Kw::Li: p.left = clampInt(param, -MaxTwips, MaxTwips); break;
    case Kw::Ri: p.right = clampInt(param, -MaxTwips, MaxTwips); break;
    case Kw::Fi: p.first = clampInt(param, -MaxTwips, MaxTwips); break;
    case Kw::Sb: p.before = clampInt(param, 0, MaxTwips); break;
    case Kw::Sa: p.after = clampInt(param, 0, MaxTwips); break;
    // Page, section, column and row ends all become ordinary paragraph breaks.
    case Kw::Par:
    case Kw::Break:
        paragraph();
        break;
    // U+2028 is a line break inside a QTextDocument block.
    case Kw::Line: putChar(0x2028); break;
    case Kw::Tab:
    // Cells become tabs, so a table row reads as tab-separated text ended by \row.
    case Kw::Cell:
        putChar('\t');
        break;
    case Kw::Char: putChar(k->ch); break;
    default: break;
    }
}

void Parser::symbol(uchar c)
{
    flushBytes();
    Group& g = top();
    // \* marks only the next word of this group.
    if (c == '*') {
        g.star = true;
        return;
    }
    g.star = false;
    if (g.dest == Dest::Skip)
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // \\, \{ and \} are the literal characters.
        textByte(c);
        break;
    case '~': putChar(0x00A0); break;
    case '-': putChar(0x00AD); break;
    case '_': putChar(0x2011); break;
    case '\t': putChar('\t'); break;
    // A backslash before a line end is a paragraph mark, but only in text.
    case '\r':
    case '\n':
        if (g.dest == Dest::Text)
            paragraph();
        break;
    default:
        break; // \: \| and unknown symbols stand for nothing here
    }
}

void Parser::textByte(uchar c)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    Group& g = top();
    g.star = false;
    // Bytes from 0x80 up join the byte buffer in the current code page, just like escaped bytes.
    if (c >= 0x80) {
        codeByte(c); // raw 8-bit text reads like \'hh
        return;
    }
    // Flushing before an ASCII byte keeps decoded bytes and plain text in their order.
    flushBytes();
    switch (g.dest) {
    case Dest::Text:
        putChar(c);
        break;
    case Dest::FontTable:
        // ';' ends a font entry or a colour entry.
        if (c == ';')
            commitFont();
        else if (m_fontActive)
            appendNameChar(m_fontName, c);
        break;
    case Dest::ColorTable:
        if (c == ';')
            commitColor();
        break;
    case Dest::Picture: {
        // Non-hex bytes, such as line breaks in hex data, are passed over, and pairs form bytes
        // across them.
        const int v = hexValue(c);
        if (v < 0)
            break;
        if (m_pictureNibble < 0) {
            m_pictureNibble = v;
        } else {
            m_picture.append(char(m_pictureNibble * 16 + v));
            m_pictureNibble = -1;
        }
        break;
    }
    case Dest::Skip:
        break;
    }
}

// Only text and font names take encoded bytes; in other destinations they are dropped.
void Parser::codeByte(uchar b)
{
    const Dest dest = top().dest;
    if (dest != Dest::Text && dest != Dest::FontTable)
        return;
    const int cp = codePage();
    // The two bytes of one double-byte character decode together only while they are in one batch,
    // so a batch ends only when its code page or destination changes.
    if (!m_bytes.isEmpty() && (cp != m_bytesCodePage || dest != m_bytesDest))
        flushBytes();
    m_bytes.append(char(b));
    m_bytesCodePage = cp;
    m_bytesDest = dest;
}

// Raw \bin data is kept only as picture data, and only when no hex nibble is waiting.
void Parser::binary(const char* bytes, qsizetype len)
{
    flushBytes();
    if (top().dest == Dest::Picture && m_pictureNibble < 0)
        m_picture.append(bytes, len);
}

// A false result from decode means the bytes were read as 1252; the warning names that code page
// once.
void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString decoded;
    if (!m_decoder.decode(m_bytesCodePage, m_bytes, decoded))
        note(QStringLiteral("Code page %1 is not supported; some letters may show wrongly.").arg(m_bytesCodePage));
    m_bytes.clear();
    if (m_bytesDest == Dest::FontTable) {
        if (m_fontActive)
            for (QChar ch : decoded)
                appendNameChar(m_fontName, ch.unicode());
    } else {
        putText(decoded);
    }
}

// In the font table an entry's \cpg wins, then its \fcharset, then the document's page. In text
// the current font decides, with -1 meaning the \deff font. With \ansicpg1252 and \f1\fcharset162,
// text in \f1 reads as 1254.
int Parser::codePage()
{
    if (top().dest == Dest::FontTable) {
        if (m_fontCpg > 0)
            return m_fontCpg;
        const int cp = CodePage::forCharset(m_fontCharset);
        return cp ? cp : m_ansiCodePage;
    }
    const auto it = m_fonts.constFind(top().chr.font < 0 ? m_defaultFont : top().chr.font);
    if (it != m_fonts.constEnd() && it->codePage)
        return it->codePage;
    return m_ansiCodePage;
}

void Parser::putText(const QString& s)
{
    for (QChar ch : s)
        putChar(ch.unicode());
}

void Parser::putChar(char16_t c)
{
    Group& g = top();
    if (g.dest == Dest::FontTable) {
        if (m_fontActive)
            appendNameChar(m_fontName, c);
        return;
    }
    // Hidden text and non-text destinations add nothing.
    if (g.dest != Dest::Text || g.chr.hidden)
        return;
    // A pending break becomes a block only before the first visible character, so a trailing \par
    // adds no empty block.
    beginContent();
    if (m_havePending && m_runState != g.chr)
        flushRun();
    m_runState = g.chr;
    m_havePending = true;
    appendSafe(m_run, c);
}

void Parser::beginContent()
{
    if (!m_pendingBreak)
        return;
    m_pendingBreak = false;
    // Under the cap the break is a real block. Beyond it, it is a U+2028 in the run, in the
    // current format.
    if (m_blocks < RtfReader::MaxParagraphs) {
        ++m_blocks;
        m_cursor.insertBlock();
        return;
    }
    if (!std::exchange(m_joined, true))
        note(QStringLiteral("The rich text has more than %1 paragraphs; the rest were joined with line breaks.")
                 .arg(RtfReader::MaxParagraphs));
    if (m_havePending && m_runState != top().chr)
        flushRun();
    m_runState = top().chr;
    m_havePending = true;
    m_run += QChar(0x2028);
}

void Parser::flushRun()
{
    if (!m_havePending)
        return;
    m_havePending = false;
    if (m_run.isEmpty())
        return;
    repairSurrogates(m_run);
    m_cursor.insertText(m_run, charFormat(m_runState));
    m_run.clear();
}

void Parser::paragraph()
{
    const Group& g = top();
    // A \par in hidden text marks nothing.
    if (g.chr.hidden)
        return;
    beginContent(); // the paragraph before this mark may be an empty one
    flushRun();
    // The paragraph format in force at the mark applies to the block the mark ends.
    m_cursor.setBlockFormat(blockFormat(g.para));
    // An empty paragraph still gets the character format, so its line height follows its font
    // size.
    if (m_cursor.block().length() <= 1)
        m_cursor.setBlockCharFormat(charFormat(g.chr));
    // The next block is created later by beginContent, once content arrives.
    m_pendingBreak = true;
}

void Parser::finish()
{
    flushBytes();
    // The last mark of a document ends its last paragraph; it opens no new one.
    if (!m_pendingBreak) {
        flushRun();
        m_cursor.setBlockFormat(blockFormat(top().para));
    }
    if (m_droppedPictures > 0)
        note(QStringLiteral("%1 picture(s) in a format that cannot be shown were left out.").arg(m_droppedPictures));
}

void Parser::startFont(int number)
{
    // A new \fN commits the previous entry in case its ';' was missing.
    commitFont();
    m_fontActive = true;
    m_fontNumber = number;
    m_fontCharset = -1;
    m_fontCpg = 0;
    m_fontName.clear();
}

void Parser::commitFont()
{
    if (!m_fontActive)
        return;
    m_fontActive = false;
    FontDef f;
    f.name = m_fontName.trimmed();
    // \cpg wins over \fcharset; with neither, the code page is 0 and the document's page applies.
    f.codePage = m_fontCpg > 0 ? m_fontCpg : CodePage::forCharset(m_fontCharset);
    // A later entry with the same number replaces the earlier one.
    m_fonts.insert(m_fontNumber, f);
    m_fontName.clear();
    m_haveFormat = false;
}

void Parser::commitColor()
{
    m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_colorSet = false;
    m_red = m_green = m_blue = 0;
    m_haveFormat = false;
}

void Parser::finishPicture()
{
    // Runs after the \pict group's pop, so it sees the enclosing group: a picture in hidden text
    // or outside text is not shown.
    if (top().dest != Dest::Text || top().chr.hidden)
        return;
    QImage image;
    // Kind 3 pictures, and pictures with no blip word, leave the image null and count as dropped.
    if (m_pictureKind == 1 || m_pictureKind == 2) {
        QBuffer buffer(&m_picture);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, m_pictureKind == 1 ? "PNG" : "JPEG");
        // The size comes from the header: a small file can claim a huge picture.
        const QSize size = reader.size();
        const qint64 pixels = qint64(qMax(size.width(), 0)) * qMax(size.height(), 0);
        // Written as a subtraction so the running total cannot overflow. A picture over the budget
        // is noted and not counted as dropped.
        if (pixels > RtfReader::MaxPicturePixels - m_pixels) {
            note(QStringLiteral("Pictures beyond %1 million pixels in all were left out.")
                     .arg(RtfReader::MaxPicturePixels / (1024 * 1024)));
            m_picture.clear();
            return;
        }
        // Only pixels that were actually decoded count toward the budget.
        if (reader.read(&image))
            m_pixels += qint64(image.width()) * image.height();
    }
    m_picture.clear();
    if (image.isNull()) {
        ++m_droppedPictures;
        return;
    }
    // Shown size: the goal size in twips (15 to a pixel) scaled, else the picture's own size;
    // in whole twips, as it is written back.
    auto shown = [](int goal, int scale, int own) {
        // \picwgoal1500 with \picscalex50 gives 750 twips, which is 50 px; with no goal, a 200 px
        // image gives 3000 twips. The clamp keeps sizes between 1 and 10000 px.
        double tw = goal > 0 ? double(goal) : own * 15.0;
        if (scale > 0)
            tw = tw * scale / 100.0;
        return std::clamp(std::round(tw), 15.0, 150000.0) / 15.0;
    };
    QTextImageFormat format;
    // Each picture gets its own name, so resources do not overwrite each other.
    const QString name = QStringLiteral("rtf-picture-%1").arg(++m_pictures);
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    format.setName(name);
    format.setWidth(shown(m_picWGoal, m_scaleX, image.width()));
    format.setHeight(shown(m_picHGoal, m_scaleY, image.height()));
    // A picture counts as content: it opens a pending paragraph and flushes the text before it.
    beginContent();
    flushRun();
    m_cursor.insertImage(format);
}

QTextCharFormat Parser::charFormat(const CharState& s)
{
    // Runs usually repeat the same state, so the last format is reused until a table changes.
    if (m_haveFormat && s == m_formatState)
        return m_format;
    QTextCharFormat f;
    const auto font = m_fonts.constFind(s.font < 0 ? m_defaultFont : s.font);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    // Half-points to points: \fs21 is 10.5 pt.
    f.setFontPointSize(s.halfPoints / 2.0);
    if (s.bold)
        f.setFontWeight(QFont::Bold);
    if (s.italic)
        f.setFontItalic(true);
    if (s.underline)
        f.setFontUnderline(true);
    if (s.strike)
        f.setFontStrikeOut(true);
    if (s.vertical)
        f.setVerticalAlignment(s.vertical == 1 ? QTextCharFormat::AlignSuperScript
                                               : QTextCharFormat::AlignSubScript);
    // An automatic (invalid) colour sets no foreground, so the document's default applies.
    if (s.color >= 0 && s.color < m_colors.size() && m_colors.at(s.color).isValid())
        f.setForeground(m_colors.at(s.color));
    if (s.background >= 0 && s.background < m_colors.size() && m_colors.at(s.background).isValid())
        f.setBackground(m_colors.at(s.background));
    m_formatState = s;
    m_format = f;
    m_haveFormat = true;
    return f;
}

QTextBlockFormat Parser::blockFormat(const ParaState& p) const
{
    // Twips to the document's pixels (96 to an inch).
    QTextBlockFormat f;
    // Zero fields are left unset, so the document's defaults apply; \li720 gives a 48 px left
    // margin.
    f.setAlignment(p.align);
    if (p.left)
        f.setLeftMargin(p.left / 15.0);
    if (p.right)
        f.setRightMargin(p.right / 15.0);
    if (p.first)
        f.setTextIndent(p.first / 15.0);
    if (p.before)
        f.setTopMargin(p.before / 15.0);
    if (p.after)
        f.setBottomMargin(p.after / 15.0);
    return f;
}

// Skips a UTF-8 BOM and leading whitespace. Returns the offset of the case-sensitive "{\rtf", or
// -1.
qsizetype rtfStart(const QByteArray& data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf") ? i : -1;
}

} // namespace

bool RtfReader::isRtf(const QByteArray& data)
{
    return rtfStart(data) >= 0;
}

bool RtfReader::toDocument(const QByteArray& data, QTextDocument* into, QString* warning)
{
    if (warning)
        warning->clear();
    if (!into) {
        if (warning)
            *warning = QStringLiteral("There is no document to read the text into.");
        return false;
    }
    // Cleared before any check, so a failed read leaves the document empty.
    into->clear();
    if (data.size() > MaxInputBytes) {
        if (warning)
            *warning = QStringLiteral("The text is larger than %1 MB and was not read.").arg(MaxInputBytes / (1024 * 1024));
        return false;
    }

    const qsizetype start = rtfStart(data);
    if (start < 0) {
        // Plain text: UTF-8 when it is valid UTF-8, else the office's own code page.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString plain = utf8(data);
        // The decoder is one-shot and stateless, so any invalid sequence sends the whole text to
        // code page 1254.
        if (utf8.hasError()) {
            plain.clear();
            CodePage::Decoder decoder;
            decoder.decode(CodePage::Turkish, data, plain);
        }
        // CRLF counts as one line end, and a lone CR also ends a line.
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QString safe;
        safe.reserve(plain.size());
        int lines = 1;
        bool joined = false;
        for (QChar c : plain) {
            if (c != u'\n' && c != u'\r') {
                appendSafe(safe, c.unicode());
            } else if (lines < MaxParagraphs) {
                ++lines;
                safe += QLatin1Char('\n');
            } else {
                safe += QChar(0x2028);
                joined = true;
            }
        }
        repairSurrogates(safe);
        into->setPlainText(safe);
        if (warning && joined)
            *warning = QStringLiteral("The text has more than %1 lines; the rest were joined with line breaks.").arg(MaxParagraphs);
        return true;
    }

    const bool undo = into->isUndoRedoEnabled();
    // The previous undo setting is restored after the read.
    into->setUndoRedoEnabled(false); // reading is no edit the user could undo
    Parser parser(data, into);
    {
        QTextCursor batch(into);
        // The whole read is one edit block, so the document is updated once as a single change
        // instead of after every insert.
        batch.beginEditBlock();
        parser.run(start);
        batch.endEditBlock();
    }
    into->setUndoRedoEnabled(undo);
    // All warnings are joined into one sentence list separated by spaces.
    if (warning)
        *warning = parser.warnings.join(QLatin1Char(' '));
    // True even when warnings were raised; false only for a missing document or input over the
    // size cap.
    return true;
}

} // namespace text
