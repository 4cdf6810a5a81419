#pragma once

#include "Message.h"
#include "db/UserError.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace report {

// A template that cannot be read or written: the message names the file and what is wrong.
class TemplateError : public db::UserError {
public:
    // `key` is the English text with %1 for the file (see Message); message() is in English.
    TemplateError(const QString& key, const QStringList& args)
        : db::UserError(fillIn(key, args)), m_message{key, args} {}
    // In the language of `lookup`.
    QString text(const Lookup& lookup) const { return m_message.text(lookup); }

private:
    Message m_message;
};

// An XML element this version does not know, kept so that saving gives it back unchanged.
// A node without a name is a piece of text between elements.
struct XmlNode {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    std::vector<XmlNode> children;
    bool operator==(const XmlNode& o) const
    {
        return name == o.name && attributes == o.attributes && text == o.text && children == o.children;
    }
    bool operator!=(const XmlNode& o) const { return !(*this == o); }
};

// Attributes and child elements of one element that this version does not know.
struct Extras {
    QList<QPair<QString, QString>> attributes;
    std::vector<XmlNode> elements;
    bool isEmpty() const { return attributes.isEmpty() && elements.empty(); }
    bool operator==(const Extras& o) const { return attributes == o.attributes && elements == o.elements; }
    bool operator!=(const Extras& o) const { return !(*this == o); }
};

enum class PaperSize { A4, A5, Letter, Custom };
enum class Orientation { Portrait, Landscape };

struct PageSetup {
    PaperSize paper = PaperSize::A4;
    QSizeF customSizeMm{210, 297}; // width × height as written, used with PaperSize::Custom
    Orientation orientation = Orientation::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    Extras extras;

    // The sheet as it lies: landscape swaps width and height.
    QSizeF paperSizeMm() const;
    // The sheet less the margins, from the paper edge.
    QRectF printableRectMm() const;

    bool operator==(const PageSetup& o) const
    {
        return paper == o.paper && customSizeMm == o.customSizeMm && orientation == o.orientation
            && marginsMm == o.marginsMm && extras == o.extras;
    }
    bool operator!=(const PageSetup& o) const { return !(*this == o); }
};

enum class BandType { PageHeader, ReportTitle, Master, Detail, Summary, PageFooter, DetailHeader };
enum class ObjectType { Text, RichText, Picture, Line, Rectangle, TickBox };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

// Sides of an object's frame.
enum FrameSide { NoFrame = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct FontStyle {
    QString family = QStringLiteral("DejaVu Sans");
    double sizePt = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontStyle& o) const
    {
        return family == o.family && sizePt == o.sizePt && bold == o.bold && italic == o.italic
            && underline == o.underline;
    }
    bool operator!=(const FontStyle& o) const { return !(*this == o); }
};

// One object of a band. A plain value: the designer copies, compares and swaps them freely.
// Which members matter depends on the type:
//   Text       text (with [Set.Field], [Page], [Pages]), font, color, fill, alignment, wordWrap,
//              frame, format, grow, shrink
//   RichText   field ("[Set.Field]" holding RTF) or else text (fixed RTF), frame, fill, grow
//   Picture    field ("[Set.Field]" holding image bytes) or else data (embedded), keepAspect, frame
//   Line       from the top-left to the bottom-right corner of rectMm; lineWidthMm, color
//   Rectangle  lineWidthMm (0: no border), color, fill
//   TickBox    text (value; ticked when it reads "True"), lineWidthMm, color
struct ReportObject {
    int id = 0; // unique within its template; given by the template
    ObjectType type = ObjectType::Text;
    QString name;
    QRectF rectMm; // relative to the band's top-left corner
    QString text;
    QString field;
    QByteArray data;
    FontStyle font;
    QColor color = Qt::black;
    QColor fill; // invalid: transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    int frame = NoFrame;
    double lineWidthMm = 0.2;
    QString format; // "#.0,0" money, "#.0,0##" price, "date", "hh:mm", "days", "percent"
    bool keepAspect = true;
    // Text and rich text: the box is as tall as its content (never less than designed), and
    // the band makes room for it (see Template). Such an object may continue on the next page.
    bool grow = false;
    // Text: a value too wide for one line of the box prints in a smaller font, down to half its
    // size (not below 5 pt), rather than breaking or being cut.
    bool shrink = false;
    Extras extras;

    bool operator==(const ReportObject& o) const;
    bool operator!=(const ReportObject& o) const { return !(*this == o); }
};

struct Band {
    int id = 0;
    BandType type = BandType::Master;
    double heightMm = 10;
    QString dataSet; // detail: one band per row of this set; master: the set it shows;
                     // detail header: the list it heads
    QList<ReportObject> objects;
    Extras extras;

    bool operator==(const Band& o) const
    {
        return id == o.id && type == o.type && heightMm == o.heightMm && dataSet == o.dataSet
            && objects == o.objects && extras == o.extras;
    }
    bool operator!=(const Band& o) const { return !(*this == o); }
};

// A report template: page set-up and bands of objects, all measured in millimetres.
// A value type, so an editor keeps undo steps as copies; each change is one small call.
//
// The file is XML:
//   <report version="2">
//     <page paper="A4|A5|Letter|custom" width=".." height=".." orientation="portrait|landscape"
//           margin-left=".." margin-top=".." margin-right=".." margin-bottom=".."/>
//     <band type="title|pageheader|master|detailheader|detail|summary|pagefooter" height=".." dataset="..">
//       <text x y width height font size bold italic underline color fill align valign wrap
//             frame="all|none|left top right bottom" frame-width format grow shrink>No: [Sozlesme.Kimlik]</text>
//       <richtext .. field="[Firma_Bilgisi.Maddeler]" grow/>   or fixed RTF as content
//       <picture .. field="[Firma_Bilgisi.Logo]" scale="keep|stretch"/>   or base64 as content
//       <line .. line-width color/>  <rect .. line-width color fill frame/>  <tick .. value="[Set.Field]"/>
//     </band>
//   </report>
// Lengths in millimetres, font sizes in points, colours as #rrggbb or #aarrggbb.
//
// Versions: 1 had no grow, shrink or detail header; a version-1 file reads as it always printed
// (it holds none of them) and saved again as version 2 means the same. grow and shrink are read
// in any version, so a file that an older program kept them in (as unknown attributes) and
// wrote back as version 1 still grows.
//
// A detail header band (dataset="X") prints before the first row of the detail band over X and
// again at the top of every further page that list continues on; with no rows it prints nothing.
//
// Growing objects. Each growing object G grows by g(G) = max(0, content height - design height)
// at its box's width and fonts. In the band's design coordinates everything at or below the
// bottom of a growing object moves down with it:
//   S(y) = max(0, max over G with G.bottom <= y of (S(G.top) + g(G)))
// An object keeps its design box moved to top + S(top) .. bottom + S(bottom), so a frame or a
// neighbouring box whose span holds a growing object stretches with it, boxes side by side stay
// aligned, lines below move down, and boxes side by side whose growers overlap in height do
// not add up; the band is H + S(H) tall.
// A band that, grown, does not fit the room left on the page starts a new page; one taller than
// a page's room is cut: growing objects between two lines of their text, objects that cannot
// be cut (labels, pictures) go whole to the next page, frames around a cut text close at the
// cut on both pages, and the rest continues at the top of the next page's body.
class Template {
public:
    static constexpr int FormatVersion = 2;

    Template() = default;

    // Reads a template file; throws TemplateError naming the file when it cannot be read.
    static Template load(const QString& path);
    // Reads a template from bytes; `sourceName` names it in messages.
    static Template loadFromData(const QByteArray& xml, const QString& sourceName = QString());
    // Writes the template; throws TemplateError naming the file when it cannot be written.
    // Records `path` as the template's file name.
    void save(const QString& path);
    QByteArray toXml() const;

    // The file this template was loaded from or saved to last.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }
    // What loading skipped or corrected (unknown names, values out of range).
    const QStringList& warnings() const { return m_warnings; }

    PageSetup page;
    Extras extras; // of the root element

    const QList<Band>& bands() const { return m_bands; }
    const Band* band(int id) const;
    const ReportObject* object(int id) const;
    // The band holding object `id`, or null.
    const Band* bandOf(int objectId) const;

    // Editing: each returns false (or 0) when the id is unknown and then changes nothing.
    int addBand(Band band, int index = -1); // returns the band's new id; its objects get new ids
    bool removeBand(int bandId);
    bool updateBand(const Band& band); // replaces the band with the same id (objects included)
    int addObject(int bandId, ReportObject object); // returns the object's new id
    bool removeObject(int objectId);
    bool updateObject(const ReportObject& object); // replaces the object with the same id
    bool setObjectRect(int objectId, const QRectF& rectMm);
    bool moveObjectToBand(int objectId, int bandId);

    // Same page, bands and objects (file name and warnings aside).
    bool operator==(const Template& o) const
    {
        return page == o.page && extras == o.extras && m_bands == o.m_bands;
    }
    bool operator!=(const Template& o) const { return !(*this == o); }

private:
    int nextId() { return ++m_lastId; }
    ReportObject* findObject(int id, Band** band = nullptr);

    QList<Band> m_bands;
    int m_lastId = 0;
    QString m_fileName;
    QStringList m_warnings;

    friend class TemplateReader;
};

QString bandTypeName(BandType type);
QString objectTypeName(ObjectType type);

} // namespace report
