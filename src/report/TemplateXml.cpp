// The template file: readable XML, <report version="2"> with <page> and <band> elements.
// Names this version does not know are kept and written back, so an older program can open
// and save a newer template without losing anything; values out of range are corrected and
// listed in the warnings.
#include "Template.h"
#include "TextFill.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// readUnknown counts depth from the root element's children (1) through page and band children (2)
// to elements inside objects (3). Anything deeper than this fails the load, which bounds the
// recursion on both reading and writing.
constexpr int kMaxDepth = 48; // nesting of unknown elements kept for saving
// This is the clamp for every length read from the file: positions, sizes, margins, band heights
// and paper sides.
constexpr double kMaxMm = 3000;
// A custom paper side shorter than this is raised to it, with a warning.
constexpr double kMinPaperMm = 10;
// Font sizes of text objects are clamped to kMinFontPt..kMaxFontPt points when read.
constexpr double kMinFontPt = 1;
constexpr double kMaxFontPt = 500;
// Line and frame widths are clamped to 0..kMaxLineMm when read.
constexpr double kMaxLineMm = 100;

// Uses the shortest text that reads back to the same double, with a '.' decimal point in every
// locale; for example, 0.2 gives "0.2" and 210 gives "210". readNumber parses it with the C
// locale.
QString number(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

QString colorName(const QColor& c)
{
    // An opaque colour is written as #rrggbb and any other as #aarrggbb; readColor accepts both.
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

QString frameText(int frame)
{
    // FrameAll is written as "all". Other combinations list their sides in left, top, right,
    // bottom order; for example, FrameLeft | FrameBottom (9) gives "left bottom". NoFrame gives an
    // empty string, which writeObject replaces with "none".
    if (frame == FrameAll)
        return QStringLiteral("all");
    QStringList sides;
    if (frame & FrameLeft)
        sides << QStringLiteral("left");
    if (frame & FrameTop)
        sides << QStringLiteral("top");
    if (frame & FrameRight)
        sides << QStringLiteral("right");
    if (frame & FrameBottom)
        sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(' '));
}

QString paperName(PaperSize p)
{
    switch (p) {
    case PaperSize::A4: return QStringLiteral("A4");
    case PaperSize::A5: return QStringLiteral("A5");
    case PaperSize::Letter: return QStringLiteral("Letter");
    // Written in lower case, while the standard sizes keep their capitals; readPage lowercases
    // before comparing, so either case reads back.
    case PaperSize::Custom: return QStringLiteral("custom");
    }
    return QString();
}

QString hAlignName(HAlign a)
{
    switch (a) {
    case HAlign::Left: return QStringLiteral("left");
    case HAlign::Center: return QStringLiteral("center");
    case HAlign::Right: return QStringLiteral("right");
    case HAlign::Justify: return QStringLiteral("justify");
    }
    return QString();
}

QString vAlignName(VAlign a)
{
    switch (a) {
    case VAlign::Top: return QStringLiteral("top");
    case VAlign::Center: return QStringLiteral("center");
    case VAlign::Bottom: return QStringLiteral("bottom");
    }
    return QString();
}

// Objects with a frame around content call its pen width "frame-width"; drawn shapes "line-width".
QString lineWidthName(ObjectType t)
{
    // Reading and writing both use this name, so a "line-width" attribute on a text object, or a
    // "frame-width" attribute on a line, is not recognised and is kept among the extras.
    const bool content = t == ObjectType::Text || t == ObjectType::RichText || t == ObjectType::Picture;
    return content ? QStringLiteral("frame-width") : QStringLiteral("line-width");
}

bool isXmlChar(char32_t c)
{
    // These are the characters XML 1.0 allows: tab, LF, CR, and the ranges that leave out other
    // control characters, the surrogate block, U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 cannot hold every character: control characters and broken surrogates are left out,
// on reading (the reader lets a few through) as on writing.
QString xmlSafe(const QString& s)
{
    // Walks the UTF-16 units: toUcs4() would quietly turn a broken surrogate into U+FFFD.
    QString out;
    // `out` is built only from the first rejected unit on; until then, s itself is returned. For
    // example, "ab" + U+0001 + "c" gives out = "ab" at the bad unit, then "abc".
    bool changed = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A high surrogate followed by a low one is a code point of U+10000 or above, which XML
        // allows, so both units are kept together.
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            if (changed)
                out.append(c).append(s[i + 1]);
            ++i;
            continue;
        }
        // A surrogate that reaches this point has no partner and is dropped, as are characters
        // outside isXmlChar.
        const bool ok = !c.isSurrogate() && isXmlChar(c.unicode());
        if (!ok && !changed) {
            out = s.left(i);
            changed = true;
        }
        if (ok && changed)
            out.append(c);
    }
    return changed ? out : s;
}

// Text content; a carriage return is written as a reference, or reading would make it a line feed.
void writeText(QXmlStreamWriter& w, const QString& text)
{
    // Splits at each CR and writes "&#13;" between the parts. For example, "a\r\nb" becomes
    // "a&#13;" followed by "\nb", and a lone "\r" writes only the reference, because empty parts
    // are skipped.
    const QStringList parts = xmlSafe(text).split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            w.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            w.writeCharacters(parts[i]);
    }
}

void writeAttr(QXmlStreamWriter& w, const QString& name, const QString& value)
{
    // Names are filtered as well as values, so a kept unknown attribute cannot carry a character
    // the writer would refuse.
    w.writeAttribute(xmlSafe(name), xmlSafe(value));
}

bool isBlank(const QString& s)
{
    // An empty string counts as blank.
    for (QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Reading

class TemplateReader {
public:
    // setNamespaceProcessing(false) keeps an undeclared prefix from being a read error.
    TemplateReader(const QByteArray& data, const QString& source) : m_xml(data), m_source(source)
    {
        // Prefixed names and their declarations are kept as plain names and attributes.
        m_xml.setNamespaceProcessing(false);
    }

    // Order of reading: skip to the root element, check that it is <report>, read its attributes,
    // read its children, then drain the rest of the input so an error there still fails the load.
    Template read()
    {
        Template t;
        // Skips the XML declaration, DTD, comments and processing instructions before the root;
        // next() checks the names of the first element it meets.
        while (!m_xml.atEnd()) {
            next();
            if (m_xml.isStartElement())
                break;
        }
        if (m_xml.hasError())
            failUnreadable();
        // Also covers input that ends with no element at all.
        if (!m_xml.isStartElement() || m_xml.qualifiedName() != QLatin1String("report"))
            fail(QStringLiteral("%1: not a report template (no <report> element)"));

        bool hasVersion = false;
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            if (a.qualifiedName() == QLatin1String("version")) {
                hasVersion = true;
                bool ok = false;
                const int v = a.value().toInt(&ok);
                // The version only affects the warnings. A missing, unreadable or newer version is
                // read in the same way, and what is not known is kept among the extras.
                if (!ok || v < 1)
                    warn(QStringLiteral("unreadable version \"%1\"; read as version %2")
                             .arg(a.value().toString())
                             .arg(Template::FormatVersion));
                else if (v > Template::FormatVersion)
                    warn(QStringLiteral("written by a newer program (version %1); what this one does not know is kept")
                             .arg(v));
            } else if (a.qualifiedName() == QLatin1String("title")) {
                // What the layout is, for the lists that offer it: known, kept among the extras.
                t.extras.attributes.append({QStringLiteral("title"), xmlSafe(a.value().toString())});
            } else {
                keepAttribute(t.extras, a);
            }
        }
        if (!hasVersion)
            warn(QStringLiteral("no version; read as version %1").arg(Template::FormatVersion));

        bool pageSeen = false;
        while (nextChild()) {
            const auto name = m_xml.qualifiedName();
            if (name == QLatin1String("page")) {
                // A second page element is skipped whole and not kept among the extras, so it is
                // gone after saving.
                if (pageSeen) {
                    warn(QStringLiteral("second <page> ignored"));
                    m_xml.skipCurrentElement();
                    continue;
                }
                pageSeen = true;
                t.page = readPage();
            } else if (name == QLatin1String("band")) {
                // When readBand returns false it has consumed nothing, so readUnknown(1) captures
                // the band whole from its start tag.
                Band b;
                if (readBand(b))
                    t.addBand(std::move(b));
                else
                    t.extras.elements.push_back(readUnknown(1));
            } else {
                warnUnknownElement();
                t.extras.elements.push_back(readUnknown(1));
            }
        }
        // Anything after the root element is not part of the template.
        while (!m_xml.atEnd() && !m_xml.hasError())
            next();
        if (m_xml.hasError())
            failUnreadable();
        // The list is already capped at 200 by warn().
        t.m_warnings = m_warnings;
        return t;
    }

private:
    // The next token. Names that XML does not allow make the file unreadable: the reader lets a
    // NUL through in attribute names, and broken characters from some declared encodings.
    QXmlStreamReader::TokenType next()
    {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // A name is valid when it is not empty and xmlSafe drops nothing from it. xmlSafe only
            // removes units, so an unchanged length means every character passed.
            auto valid = [](QStringView name) { return !name.isEmpty() && xmlSafe(name.toString()).size() == name.size(); };
            bool ok = valid(m_xml.qualifiedName());
            for (const QXmlStreamAttribute& a : m_xml.attributes())
                ok = ok && valid(a.qualifiedName());
            if (!ok)
                fail(QStringLiteral("%1: not a readable XML file (line %2: invalid name)"), {QString::number(m_xml.lineNumber())});
        }
        return token;
    }

    // `key` names the template as %1; `args` fill in %2 and on.
    [[noreturn]] void fail(const QString& key, const QStringList& args = {}) const
    {
        // The template's name is always %1, so the callers' arguments start at %2.
        throw TemplateError(key, QStringList{m_source} + args);
    }

    [[noreturn]] void failUnreadable() const
    {
        fail(QStringLiteral("%1: not a readable XML file (line %2: %3)"),
             {QString::number(m_xml.lineNumber()), m_xml.errorString()});
    }

    void warn(const QString& what)
    {
        // Warnings beyond the 200th are dropped without notice, which keeps a damaged file from
        // producing an unbounded list.
        if (m_warnings.size() < 200)
            m_warnings << QStringLiteral("%1, line %2: %3").arg(m_source).arg(m_xml.lineNumber()).arg(what);
    }

    void warnUnknownElement()
    {
        warn(QStringLiteral("unknown element <%1> kept as it is").arg(m_xml.qualifiedName().toString()));
    }

    // Both the name and the value are filtered through xmlSafe so that writing them back cannot
    // fail.
    void keepAttribute(Extras& extras, const QXmlStreamAttribute& a)
    {
        warn(QStringLiteral("unknown attribute \"%1\" kept as it is").arg(a.qualifiedName().toString()));
        extras.attributes.append({xmlSafe(a.qualifiedName().toString()), xmlSafe(a.value().toString())});
    }

    // Moves to the next child element of the current element; false at its end. Text between
    // children is ignored with a warning unless it is only white space.
    bool nextChild()
    {
        // Comments, processing instructions and white space are passed over. On true the reader
        // stands on the child's start tag, and on false the parent's end tag has been consumed.
        while (!m_xml.atEnd()) {
            switch (next()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::EndElement: return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    warn(QStringLiteral("text outside any object ignored"));
                break;
            default: break;
            }
        }
        // Reaching the end of the input inside an element is an error in a well-formed file;
        // without one, false ends the caller's loop.
        if (m_xml.hasError())
            failUnreadable();
        return false;
    }

    // Must be called while standing on the element's start tag; it consumes everything up to and
    // including the matching end tag.
    XmlNode readUnknown(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("%1: elements nested too deeply (line %2)"), {QString::number(m_xml.lineNumber())});
        XmlNode node;
        node.name = xmlSafe(m_xml.qualifiedName().toString());
        for (const QXmlStreamAttribute& a : m_xml.attributes())
            node.attributes.append({xmlSafe(a.qualifiedName().toString()), xmlSafe(a.value().toString())});
        QString text;
        bool hasElements = false;
        // Consecutive character tokens, such as text split by entity references or CDATA sections,
        // are merged into one text node before the next child element.
        auto flushText = [&] {
            if (!text.isEmpty()) {
                XmlNode t;
                t.text = text;
                node.children.push_back(std::move(t));
                text.clear();
            }
        };
        while (!m_xml.atEnd()) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement) {
                hasElements = true;
                flushText();
                node.children.push_back(readUnknown(depth + 1));
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            } else if (token == QXmlStreamReader::Characters) {
                text += xmlSafe(m_xml.text().toString());
            }
        }
        if (m_xml.hasError())
            failUnreadable();
        flushText();
        // In an element with children, white-space-only text nodes are dropped, because the
        // writer's auto-formatting indents them anew. For example, "<a> <b/> </a>" keeps only b,
        // while "<a> </a>" keeps its space.
        if (hasElements) {
            // White space between elements is layout, not content.
            std::vector<XmlNode> kept;
            for (XmlNode& c : node.children)
                if (!c.name.isEmpty() || !isBlank(c.text))
                    kept.push_back(std::move(c));
            node.children = std::move(kept);
        }
        return node;
    }

    double readNumber(const QXmlStreamAttribute& a, double fallback, double lo, double hi)
    {
        bool ok = false;
        // Parsed with the C locale after trimming, so "1.5" reads the same in every user locale.
        // NaN and infinities count as not a number.
        double v = QLocale::c().toDouble(a.value().trimmed(), &ok);
        if (!ok || !std::isfinite(v)) {
            warn(QStringLiteral("\"%1\" is not a number in \"%2\"; %3 used")
                     .arg(a.value().toString(), a.name().toString(), number(fallback)));
            return fallback;
        }
        // Out-of-range values are clamped rather than rejected; for example, a band height of
        // "5000" becomes 3000 with a warning.
        if (v < lo || v > hi) {
            const double c = std::clamp(v, lo, hi);
            warn(QStringLiteral("\"%1\" out of range in \"%2\"; %3 used")
                     .arg(a.value().toString(), a.name().toString(), number(c)));
            return c;
        }
        return v;
    }

    bool readBool(const QXmlStreamAttribute& a, bool fallback)
    {
        // Case-insensitive, so "Yes", "TRUE" and "1" are all true. Anything else keeps `fallback`
        // and adds a warning.
        const QString v = a.value().trimmed().toString().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no"))
            return false;
        warn(QStringLiteral("\"%1\" is neither true nor false in \"%2\"").arg(a.value().toString(), a.name().toString()));
        return fallback;
    }

    QColor readColor(const QXmlStreamAttribute& a, const QColor& fallback, bool noneAllowed)
    {
        const QString v = a.value().trimmed().toString();
        // Only fill colours allow this: an empty value or "none" gives an invalid QColor, which
        // the object treats as transparent. For `color`, an empty value fails to parse and keeps
        // the fallback.
        if (noneAllowed && (v.isEmpty() || v.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0))
            return QColor();
        const QColor c = QColor::fromString(v);
        if (!c.isValid()) {
            warn(QStringLiteral("\"%1\" is not a colour in \"%2\"").arg(v, a.name().toString()));
            return fallback;
        }
        // Eight bits a channel, as the file writes them ("#fff000fff" has twelve).
        return QColor::fromRgba(c.rgba());
    }

    PageSetup readPage()
    {
        // Starts from PageSetup's defaults, and each known attribute overrides one of them. An
        // unknown paper or orientation leaves the default, A4 or portrait.
        PageSetup p;
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            const auto n = a.qualifiedName();
            if (n == QLatin1String("paper")) {
                const QString v = a.value().trimmed().toString().toLower();
                if (v == QLatin1String("a4"))
                    p.paper = PaperSize::A4;
                else if (v == QLatin1String("a5"))
                    p.paper = PaperSize::A5;
                else if (v == QLatin1String("letter"))
                    p.paper = PaperSize::Letter;
                else if (v == QLatin1String("custom"))
                    p.paper = PaperSize::Custom;
                else
                    warn(QStringLiteral("unknown paper \"%1\"; A4 used").arg(a.value().toString()));
            } else if (n == QLatin1String("width")) {
                // Width and height are read whatever the paper is. toXml writes them back when the
                // paper is custom or when they differ from the default, so they survive a round
                // trip.
                p.customSizeMm.setWidth(readNumber(a, 210, kMinPaperMm, kMaxMm));
            } else if (n == QLatin1String("height")) {
                p.customSizeMm.setHeight(readNumber(a, 297, kMinPaperMm, kMaxMm));
            } else if (n == QLatin1String("orientation")) {
                const QString v = a.value().trimmed().toString().toLower();
                if (v == QLatin1String("landscape"))
                    p.orientation = Orientation::Landscape;
                else if (v == QLatin1String("portrait"))
                    p.orientation = Orientation::Portrait;
                else
                    warn(QStringLiteral("unknown orientation \"%1\"; portrait used").arg(a.value().toString()));
            } else if (n == QLatin1String("margin-left")) {
                // Margins are clamped only to 0..kMaxMm and are not checked against the paper
                // size.
                p.marginsMm.setLeft(readNumber(a, 10, 0, kMaxMm));
            } else if (n == QLatin1String("margin-top")) {
                p.marginsMm.setTop(readNumber(a, 10, 0, kMaxMm));
            } else if (n == QLatin1String("margin-right")) {
                p.marginsMm.setRight(readNumber(a, 10, 0, kMaxMm));
            } else if (n == QLatin1String("margin-bottom")) {
                p.marginsMm.setBottom(readNumber(a, 10, 0, kMaxMm));
            } else {
                keepAttribute(p.extras, a);
            }
        }
        // A page element has no known children; all of them are kept at depth 2.
        while (nextChild()) {
            warnUnknownElement();
            p.extras.elements.push_back(readUnknown(2));
        }
        return p;
    }

    // False (and nothing consumed) when the band's type is unknown: it is then kept as it is.
    bool readBand(Band& b)
    {
        static const QList<QPair<QString, BandType>> types{
            {QStringLiteral("pageheader"), BandType::PageHeader}, {QStringLiteral("title"), BandType::ReportTitle},
            {QStringLiteral("master"), BandType::Master},         {QStringLiteral("detail"), BandType::Detail},
            {QStringLiteral("summary"), BandType::Summary},       {QStringLiteral("pagefooter"), BandType::PageFooter},
            {QStringLiteral("detailheader"), BandType::DetailHeader}};
        // The type is trimmed and lowercased before the lookup, so " Detail " reads as detail. A
        // missing type gives an empty string, which is unknown.
        const QString type = m_xml.attributes().value(QLatin1String("type")).trimmed().toString().toLower();
        bool known = false;
        for (const auto& [name, t] : types)
            if (name == type) {
                b.type = t;
                known = true;
            }
        if (!known) {
            warn(QStringLiteral("band of unknown type \"%1\" kept as it is").arg(type));
            // Returns before reading anything else, so the caller can keep the whole element,
            // attributes included.
            return false;
        }
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            const auto n = a.qualifiedName();
            if (n == QLatin1String("type"))
                continue;
            if (n == QLatin1String("height"))
                b.heightMm = readNumber(a, 10, 0, kMaxMm);
            else if (n == QLatin1String("dataset"))
                b.dataSet = xmlSafe(a.value().toString());
            else
                keepAttribute(b.extras, a);
        }
        // These warnings do not stop the band from being kept and saved.
        if (b.type == BandType::Detail && b.dataSet.isEmpty())
            warn(QStringLiteral("detail band without a dataset prints nothing"));
        if (b.type == BandType::DetailHeader && b.dataSet.isEmpty())
            warn(QStringLiteral("detail header band without a dataset prints nothing"));
        // Known objects are parsed. Anything else goes to the band's extras at depth 2, and toXml
        // writes it back after the band's objects.
        while (nextChild()) {
            ReportObject o;
            if (readObject(o)) {
                b.objects.append(std::move(o));
            } else {
                warnUnknownElement();
                b.extras.elements.push_back(readUnknown(2));
            }
        }
        return true;
    }

    // False (and nothing consumed) for an element that is not a known object.
    bool readObject(ReportObject& o)
    {
        static const QList<QPair<QString, ObjectType>> types{
            {QStringLiteral("text"), ObjectType::Text},       {QStringLiteral("richtext"), ObjectType::RichText},
            {QStringLiteral("picture"), ObjectType::Picture}, {QStringLiteral("line"), ObjectType::Line},
            {QStringLiteral("rect"), ObjectType::Rectangle},  {QStringLiteral("tick"), ObjectType::TickBox}};
        bool known = false;
        for (const auto& [name, t] : types)
            if (m_xml.qualifiedName() == name) {
                o.type = t;
                known = true;
            }
        if (!known)
            return false;
        // A rectangle is framed on all sides unless its frame attribute says otherwise, matching
        // the default that writeObject leaves out.
        if (o.type == ObjectType::Rectangle)
            o.frame = FrameAll;
        // A line runs from (x, y) by (width, height): rising and leftward lines go negative.
        const double minExtent = o.type == ObjectType::Line ? -kMaxMm : 0;

        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            const QString n = a.qualifiedName().toString();
            if (n == QLatin1String("name"))
                o.name = xmlSafe(a.value().toString());
            else if (n == QLatin1String("x"))
                o.rectMm.moveLeft(readNumber(a, 0, -kMaxMm, kMaxMm));
            else if (n == QLatin1String("y"))
                o.rectMm.moveTop(readNumber(a, 0, -kMaxMm, kMaxMm));
            else if (n == QLatin1String("width"))
                o.rectMm.setWidth(readNumber(a, 0, minExtent, kMaxMm));
            else if (n == QLatin1String("height"))
                o.rectMm.setHeight(readNumber(a, 0, minExtent, kMaxMm));
            else if (n == QLatin1String("color"))
                o.color = readColor(a, o.color, false);
            else if (n == QLatin1String("fill") && o.type != ObjectType::Line && o.type != ObjectType::TickBox)
                o.fill = readColor(a, o.fill, true);
            else if (n == lineWidthName(o.type))
                o.lineWidthMm = readNumber(a, 0.2, 0, kMaxLineMm);
            else if (n == QLatin1String("frame") && o.type != ObjectType::Line && o.type != ObjectType::TickBox)
                o.frame = readFrame(a);
            else if (!readTypeAttribute(o, a, n))
                keepAttribute(o.extras, a);
        }

        // Content: the text of a text object, fixed RTF, or an embedded picture in base64.
        QString content;
        // Each unknown child element closes the current run of text into `pieces`, so the runs
        // around it can be judged separately below.
        bool hasElements = false;
        QStringList pieces;
        while (!m_xml.atEnd()) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement) {
                hasElements = true;
                pieces << content;
                content.clear();
                warnUnknownElement();
                o.extras.elements.push_back(readUnknown(3));
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            } else if (token == QXmlStreamReader::Characters) {
                content += xmlSafe(m_xml.text().toString());
            }
        }
        if (m_xml.hasError())
            failUnreadable();
        // Blank runs are dropped and the rest are joined. For example, "A<x/>B" gives "AB", and
        // "\n  <x/>\n" gives an empty content. Without child elements the content is kept
        // verbatim, white space included.
        if (hasElements) {
            // Around kept elements, white-space-only runs are layout.
            pieces << content;
            content.clear();
            for (const QString& p : std::as_const(pieces))
                if (!isBlank(p))
                    content += p;
        }
        switch (o.type) {
        case ObjectType::Text:
        case ObjectType::RichText: o.text = content; break;
        case ObjectType::Picture: {
            QByteArray b64 = content.toLatin1();
            // simplified() turns the line breaks and indentation of the wrapped base64 into single
            // spaces, which are then removed. For example, "\nQUJD\nRA==\n" becomes "QUJDRA==".
            b64 = b64.simplified().replace(' ', QByteArray());
            if (!b64.isEmpty()) {
                // Any character that is not base64 fails the whole decoding, and the picture then
                // has no embedded data.
                auto r = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
                if (r)
                    o.data = *r;
                else
                    warn(QStringLiteral("embedded picture is not base64; left out"));
            }
            break;
        }
        default:
            // Lines, rectangles and tick boxes have no content, so any non-blank text inside them
            // is warned about and dropped.
            if (!isBlank(content))
                warn(QStringLiteral("text inside <%1> ignored").arg(objectTypeName(o.type)));
            break;
        }
        return true;
    }

    // Returns true when `n` is an attribute of this object type and has been applied; on false,
    // the caller keeps the attribute among the extras. Font, alignment, wrap, format and shrink
    // apply to text only, grow to text and rich text, field to rich text and pictures, scale to
    // pictures, and value (stored in `text`) to tick boxes.
    bool readTypeAttribute(ReportObject& o, const QXmlStreamAttribute& a, const QString& n)
    {
        switch (o.type) {
        case ObjectType::Text:
            if (n == QLatin1String("font"))
                o.font.family = xmlSafe(a.value().toString());
            else if (n == QLatin1String("size"))
                o.font.sizePt = readNumber(a, 10, kMinFontPt, kMaxFontPt);
            else if (n == QLatin1String("bold"))
                o.font.bold = readBool(a, false);
            else if (n == QLatin1String("italic"))
                o.font.italic = readBool(a, false);
            else if (n == QLatin1String("underline"))
                o.font.underline = readBool(a, false);
            else if (n == QLatin1String("align"))
                o.hAlign = readHAlign(a);
            else if (n == QLatin1String("valign"))
                o.vAlign = readVAlign(a);
            else if (n == QLatin1String("wrap"))
                o.wordWrap = readBool(a, true);
            else if (n == QLatin1String("grow"))
                o.grow = readBool(a, false);
            else if (n == QLatin1String("shrink"))
                o.shrink = readBool(a, false);
            else if (n == QLatin1String("format")) {
                // A format not found in valueFormats() is still stored and written back unchanged;
                // only a warning is added.
                o.format = xmlSafe(a.value().toString());
                if (!valueFormats().contains(o.format))
                    warn(QStringLiteral("unknown format \"%1\" kept; values print unformatted").arg(o.format));
            } else
                return false;
            return true;
        case ObjectType::RichText:
        case ObjectType::Picture:
            if (n == QLatin1String("field"))
                o.field = xmlSafe(a.value().toString());
            else if (n == QLatin1String("grow") && o.type == ObjectType::RichText)
                o.grow = readBool(a, false);
            else if (n == QLatin1String("scale") && o.type == ObjectType::Picture) {
                const QString v = a.value().trimmed().toString().toLower();
                if (v == QLatin1String("stretch"))
                    o.keepAspect = false;
                else if (v == QLatin1String("keep"))
                    o.keepAspect = true;
                else
                    warn(QStringLiteral("unknown scale \"%1\"; keep used").arg(a.value().toString()));
            } else
                return false;
            return true;
        case ObjectType::TickBox:
            if (n == QLatin1String("value")) {
                o.text = xmlSafe(a.value().toString());
                return true;
            }
            return false;
        default: return false;
        }
    }

    int readFrame(const QXmlStreamAttribute& a)
    {
        int frame = NoFrame;
        // Splits on white space or commas in any case and ORs the sides together, so "Left, top"
        // gives FrameLeft | FrameTop (3). "none" adds nothing, so "none left" is just left, and an
        // empty value is NoFrame.
        const QStringList parts = a.value().toString().toLower().split(QRegularExpression(QStringLiteral("[\\s,]+")),
                                                                       Qt::SkipEmptyParts);
        for (const QString& p : parts) {
            if (p == QLatin1String("all"))
                frame |= FrameAll;
            else if (p == QLatin1String("left"))
                frame |= FrameLeft;
            else if (p == QLatin1String("top"))
                frame |= FrameTop;
            else if (p == QLatin1String("right"))
                frame |= FrameRight;
            else if (p == QLatin1String("bottom"))
                frame |= FrameBottom;
            else if (p != QLatin1String("none"))
                warn(QStringLiteral("unknown frame side \"%1\" ignored").arg(p));
        }
        return frame;
    }

    HAlign readHAlign(const QXmlStreamAttribute& a)
    {
        const QString v = a.value().trimmed().toString().toLower();
        // Compares the trimmed, lowercased value with the same names the writer uses, so every
        // written alignment reads back.
        for (HAlign h : {HAlign::Left, HAlign::Center, HAlign::Right, HAlign::Justify})
            if (hAlignName(h) == v)
                return h;
        warn(QStringLiteral("unknown alignment \"%1\"; left used").arg(a.value().toString()));
        return HAlign::Left;
    }

    VAlign readVAlign(const QXmlStreamAttribute& a)
    {
        const QString v = a.value().trimmed().toString().toLower();
        for (VAlign h : {VAlign::Top, VAlign::Center, VAlign::Bottom})
            if (vAlignName(h) == v)
                return h;
        warn(QStringLiteral("unknown vertical alignment \"%1\"; top used").arg(a.value().toString()));
        return VAlign::Top;
    }

    QXmlStreamReader m_xml;
    QString m_source;
    QStringList m_warnings;
};

Template Template::loadFromData(const QByteArray& xml, const QString& sourceName)
{
    // Messages need a name for %1, so bytes without one are called "template".
    const QString source = sourceName.isEmpty() ? QStringLiteral("template") : sourceName;
    return TemplateReader(xml, source).read();
}

Template Template::load(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile f(path);
    // Checked before opening, so a missing path or a directory gets its own message instead of an
    // open error.
    if (!QFileInfo(path).isFile())
        throw TemplateError(QStringLiteral("%1: no such template file"), {shown});
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("%1: cannot be read (%2)"), {shown, f.errorString()});
    // A template is a few hundred kilobytes at most, pictures included.
    constexpr qint64 kMaxSize = 64 * 1024 * 1024;
    // The size is checked before readAll(), so an oversized file is refused without being read
    // into memory.
    if (f.size() > kMaxSize)
        throw TemplateError(QStringLiteral("%1: too large for a report template"), {shown});
    Template t = loadFromData(f.readAll(), shown);
    // Only a load from a file sets the file name; loadFromData leaves it empty.
    t.m_fileName = path;
    return t;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

void writeNode(QXmlStreamWriter& w, const XmlNode& n)
{
    // A node without a name is a run of text between elements; it goes through writeText, so a CR
    // in it survives.
    if (n.name.isEmpty()) {
        writeText(w, n.text);
        return;
    }
    w.writeStartElement(n.name);
    for (const auto& [k, v] : n.attributes)
        writeAttr(w, k, v);
    for (const XmlNode& c : n.children)
        writeNode(w, c);
    w.writeEndElement();
}

void writeExtraAttributes(QXmlStreamWriter& w, const Extras& e)
{
    for (const auto& [k, v] : e.attributes)
        writeAttr(w, k, v);
}

void writeExtraElements(QXmlStreamWriter& w, const Extras& e)
{
    for (const XmlNode& n : e.elements)
        writeNode(w, n);
}

void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    // A default-constructed object is the reference, and values equal to it are not written. The
    // reader starts from the same defaults, so leaving them out reads back the same.
    const ReportObject d; // defaults are left out
    w.writeStartElement(objectTypeName(o.type));
    if (!o.name.isEmpty())
        writeAttr(w, QStringLiteral("name"), o.name);
    // Position and size are always written, even when zero.
    writeAttr(w, QStringLiteral("x"), number(o.rectMm.x()));
    writeAttr(w, QStringLiteral("y"), number(o.rectMm.y()));
    writeAttr(w, QStringLiteral("width"), number(o.rectMm.width()));
    writeAttr(w, QStringLiteral("height"), number(o.rectMm.height()));
    if (o.type == ObjectType::Text) {
        if (o.font.family != d.font.family)
            writeAttr(w, QStringLiteral("font"), o.font.family);
        if (o.font.sizePt != d.font.sizePt)
            writeAttr(w, QStringLiteral("size"), number(o.font.sizePt));
        if (o.font.bold)
            writeAttr(w, QStringLiteral("bold"), QStringLiteral("true"));
        if (o.font.italic)
            writeAttr(w, QStringLiteral("italic"), QStringLiteral("true"));
        if (o.font.underline)
            writeAttr(w, QStringLiteral("underline"), QStringLiteral("true"));
        if (o.hAlign != d.hAlign)
            writeAttr(w, QStringLiteral("align"), hAlignName(o.hAlign));
        if (o.vAlign != d.vAlign)
            writeAttr(w, QStringLiteral("valign"), vAlignName(o.vAlign));
        if (!o.wordWrap)
            writeAttr(w, QStringLiteral("wrap"), QStringLiteral("false"));
        if (!o.format.isEmpty())
            writeAttr(w, QStringLiteral("format"), o.format);
        if (o.shrink)
            writeAttr(w, QStringLiteral("shrink"), QStringLiteral("true"));
    }
    if ((o.type == ObjectType::Text || o.type == ObjectType::RichText) && o.grow)
        writeAttr(w, QStringLiteral("grow"), QStringLiteral("true"));
    if ((o.type == ObjectType::RichText || o.type == ObjectType::Picture) && !o.field.isEmpty())
        writeAttr(w, QStringLiteral("field"), o.field);
    if (o.type == ObjectType::Picture && !o.keepAspect)
        writeAttr(w, QStringLiteral("scale"), QStringLiteral("stretch"));
    // Written even when empty, so a tick box always carries its value attribute.
    if (o.type == ObjectType::TickBox)
        writeAttr(w, QStringLiteral("value"), o.text);
    if (o.color != d.color)
        writeAttr(w, QStringLiteral("color"), colorName(o.color));
    // An invalid fill, meaning transparent, is left out and reads back as the invalid default.
    if (o.fill.isValid() && o.type != ObjectType::Line && o.type != ObjectType::TickBox)
        writeAttr(w, QStringLiteral("fill"), colorName(o.fill));
    const bool framed = o.type != ObjectType::Line && o.type != ObjectType::TickBox;
    const int defaultFrame = o.type == ObjectType::Rectangle ? int(FrameAll) : int(NoFrame);
    // Written only when it differs from the type's default: all sides for a rectangle, none
    // otherwise. NoFrame is spelled "none", since frameText gives an empty string for it.
    if (framed && o.frame != defaultFrame)
        writeAttr(w, QStringLiteral("frame"), o.frame == NoFrame ? QStringLiteral("none") : frameText(o.frame));
    if (o.lineWidthMm != d.lineWidthMm)
        writeAttr(w, lineWidthName(o.type), number(o.lineWidthMm));
    // Kept attributes follow the known ones, and kept elements follow the content, in the order
    // they were read.
    writeExtraAttributes(w, o.extras);

    switch (o.type) {
    case ObjectType::Text:
    case ObjectType::RichText:
        if (!o.text.isEmpty())
            writeText(w, o.text);
        break;
    case ObjectType::Picture:
        if (!o.data.isEmpty()) {
            // Lines of 76 characters keep the file readable and diffable.
            const QByteArray b64 = o.data.toBase64();
            QString wrapped;
            for (qsizetype i = 0; i < b64.size(); i += 76)
                wrapped += QLatin1Char('\n') + QString::fromLatin1(b64.mid(i, 76));
            w.writeCharacters(wrapped + QLatin1Char('\n'));
        }
        break;
    default: break;
    }
    writeExtraElements(w, o.extras);
    w.writeEndElement();
}

} // namespace

QByteArray Template::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The indentation this adds between elements is the white space the reader drops around kept
    // elements.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    // Always the current version, whatever version the file was read as.
    writeAttr(w, QStringLiteral("version"), QString::number(FormatVersion));
    writeExtraAttributes(w, extras);

    w.writeStartElement(QStringLiteral("page"));
    writeAttr(w, QStringLiteral("paper"), paperName(page.paper));
    // Width and height are written for a custom paper, or when they differ from the default, so a
    // custom size set aside under a standard paper is not lost.
    if (page.paper == PaperSize::Custom || page.customSizeMm != PageSetup().customSizeMm) {
        writeAttr(w, QStringLiteral("width"), number(page.customSizeMm.width()));
        writeAttr(w, QStringLiteral("height"), number(page.customSizeMm.height()));
    }
    writeAttr(w, QStringLiteral("orientation"),
                     page.orientation == Orientation::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    writeAttr(w, QStringLiteral("margin-left"), number(page.marginsMm.left()));
    writeAttr(w, QStringLiteral("margin-top"), number(page.marginsMm.top()));
    writeAttr(w, QStringLiteral("margin-right"), number(page.marginsMm.right()));
    writeAttr(w, QStringLiteral("margin-bottom"), number(page.marginsMm.bottom()));
    writeExtraAttributes(w, page.extras);
    writeExtraElements(w, page.extras);
    w.writeEndElement();

    // Bands are written in list order; ids are not written, and the reader assigns new ones.
    for (const Band& b : m_bands) {
        w.writeStartElement(QStringLiteral("band"));
        writeAttr(w, QStringLiteral("type"), bandTypeName(b.type));
        writeAttr(w, QStringLiteral("height"), number(b.heightMm));
        if (!b.dataSet.isEmpty())
            writeAttr(w, QStringLiteral("dataset"), b.dataSet);
        writeExtraAttributes(w, b.extras);
        for (const ReportObject& o : b.objects)
            writeObject(w, o);
        writeExtraElements(w, b.extras);
        w.writeEndElement();
    }
    // The root's kept elements, including bands of unknown type, are written after all the known
    // bands.
    writeExtraElements(w, extras);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void Template::save(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // QSaveFile writes to a temporary file and replaces `path` only on commit(), so a failed save
    // leaves the previous file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw TemplateError(QStringLiteral("%1: cannot be written (%2)"), {shown, f.errorString()});
    const QByteArray xml = toXml();
    // A short write or a failed commit throws, and nothing replaces the file.
    if (f.write(xml) != xml.size() || !f.commit())
        throw TemplateError(QStringLiteral("%1: cannot be written (%2)"), {shown, f.errorString()});
    // The file name is recorded only once the file has been committed.
    m_fileName = path;
}

} // namespace report
