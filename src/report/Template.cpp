/*
 * Implements the template's value comparisons, page geometry and editing calls. Bands live in
 * m_bands in list order, and each band owns its objects. Bands and objects draw their ids from the
 * single counter m_lastId, which only grows, so an id names at most one band or object and is
 * never reused after a removal. Every lookup is a linear scan. Pointers returned by the lookups
 * stay valid only until the next call that inserts or removes a band or an object.
 */
#include "Template.h"

#include <QPageSize>

namespace report {

bool ReportObject::operator==(const ReportObject& o) const
{
    // Every stored member counts, id and extras included, so two objects with the same content but
    // different ids compare unequal.
    return id == o.id && type == o.type && name == o.name && rectMm == o.rectMm && text == o.text
        && field == o.field && data == o.data && font == o.font && color == o.color && fill == o.fill
        && hAlign == o.hAlign && vAlign == o.vAlign && wordWrap == o.wordWrap && frame == o.frame
        && lineWidthMm == o.lineWidthMm && format == o.format && keepAspect == o.keepAspect && grow == o.grow
        && shrink == o.shrink && extras == o.extras;
}

QSizeF PageSetup::paperSizeMm() const
{
    QSizeF s;
    switch (paper) {
    case PaperSize::A4: s = QPageSize(QPageSize::A4).size(QPageSize::Millimeter); break;
    case PaperSize::A5: s = QPageSize(QPageSize::A5).size(QPageSize::Millimeter); break;
    case PaperSize::Letter: s = QPageSize(QPageSize::Letter).size(QPageSize::Millimeter); break;
    case PaperSize::Custom: s = customSizeMm; break;
    }
    // A landscape sheet is transposed, so A4 at 210 × 297 becomes 297 × 210. A custom size is
    // transposed too, so customSizeMm is taken as written for portrait.
    return orientation == Orientation::Landscape ? s.transposed() : s;
}

QRectF PageSetup::printableRectMm() const
{
    const QSizeF s = paperSizeMm();
    // The sheet is placed at the origin and the margins are cut off. For example, A4 portrait with
    // 10 mm margins gives x 10, y 10, width 190, height 277.
    return QRectF(QPointF(0, 0), s).marginsRemoved(marginsMm);
}

const Band* Template::band(int id) const
{
    for (const Band& b : m_bands)
        if (b.id == id)
            return &b;
    return nullptr;
}

const ReportObject* Template::object(int id) const
{
    for (const Band& b : m_bands)
        for (const ReportObject& o : b.objects)
            if (o.id == id)
                return &o;
    return nullptr;
}

const Band* Template::bandOf(int objectId) const
{
    for (const Band& b : m_bands)
        for (const ReportObject& o : b.objects)
            if (o.id == objectId)
                return &b;
    return nullptr;
}

// This is the writable lookup behind the editing calls. When `band` is not null, it also receives
// the band that holds the object.
ReportObject* Template::findObject(int id, Band** band)
{
    for (Band& b : m_bands)
        for (ReportObject& o : b.objects)
            if (o.id == id) {
                if (band)
                    *band = &b;
                return &o;
            }
    return nullptr;
}

int Template::addBand(Band band, int index)
{
    // The band and each of its objects get fresh ids, whatever ids they carried. For example, with
    // m_lastId at 4, a band with two objects gets 5 and its objects get 6 and 7.
    band.id = nextId();
    for (ReportObject& o : band.objects)
        o.id = nextId();
    // Any out-of-range index, including the default -1, appends the band at the end.
    if (index < 0 || index > m_bands.size())
        index = int(m_bands.size());
    m_bands.insert(index, std::move(band));
    // The id is read back through the index because `band` has been moved from.
    return m_bands[index].id;
}

bool Template::removeBand(int bandId)
{
    for (qsizetype i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].id == bandId) {
            // The band's objects go with it; their ids are not issued again, because m_lastId is
            // not lowered.
            m_bands.removeAt(i);
            return true;
        }
    return false;
}

bool Template::updateBand(const Band& band)
{
    for (Band& b : m_bands)
        if (b.id == band.id) {
            b = band;
            // Objects new to the band get ids of their own.
            for (ReportObject& o : b.objects)
                if (o.id <= 0 || o.id > m_lastId)
                    o.id = nextId();
            return true;
        }
    return false;
}

int Template::addObject(int bandId, ReportObject object)
{
    for (Band& b : m_bands)
        if (b.id == bandId) {
            // Because nextId() increments before returning, the first id is 1, so the 0 returned
            // below for an unknown band is never a real id.
            object.id = nextId();
            b.objects.append(std::move(object));
            return b.objects.last().id;
        }
    return 0;
}

bool Template::removeObject(int objectId)
{
    for (Band& b : m_bands)
        for (qsizetype i = 0; i < b.objects.size(); ++i)
            if (b.objects[i].id == objectId) {
                b.objects.removeAt(i);
                return true;
            }
    return false;
}

bool Template::updateObject(const ReportObject& object)
{
    ReportObject* o = findObject(object.id);
    if (!o)
        return false;
    *o = object;
    return true;
}

bool Template::setObjectRect(int objectId, const QRectF& rectMm)
{
    ReportObject* o = findObject(objectId);
    if (!o)
        return false;
    o->rectMm = rectMm;
    return true;
}

bool Template::moveObjectToBand(int objectId, int bandId)
{
    Band* from = nullptr;
    // `from` is filled by findObject whenever the object is found, so it is not null past the
    // check below.
    ReportObject* o = findObject(objectId, &from);
    if (!o || !band(bandId))
        return false;
    // Moving an object to the band that already holds it succeeds and changes nothing.
    if (from->id == bandId)
        return true;
    // The copy is taken first, because removeObject frees the storage `o` points into. The object
    // keeps its id and its rectMm, which is now read relative to the new band's top-left corner.
    const ReportObject copy = *o;
    removeObject(objectId);
    for (Band& b : m_bands)
        if (b.id == bandId)
            b.objects.append(copy);
    return true;
}

// These are the values of a band's "type" attribute in the template file, as written and read by
// the XML code.
QString bandTypeName(BandType type)
{
    switch (type) {
    case BandType::PageHeader: return QStringLiteral("pageheader");
    case BandType::ReportTitle: return QStringLiteral("title");
    case BandType::Master: return QStringLiteral("master");
    case BandType::Detail: return QStringLiteral("detail");
    case BandType::Summary: return QStringLiteral("summary");
    case BandType::PageFooter: return QStringLiteral("pagefooter");
    case BandType::DetailHeader: return QStringLiteral("detailheader");
    }
    return QString();
}

// These are the element names of the objects in the template file; readObject matches them
// exactly, including case.
QString objectTypeName(ObjectType type)
{
    switch (type) {
    case ObjectType::Text: return QStringLiteral("text");
    case ObjectType::RichText: return QStringLiteral("richtext");
    case ObjectType::Picture: return QStringLiteral("picture");
    case ObjectType::Line: return QStringLiteral("line");
    case ObjectType::Rectangle: return QStringLiteral("rect");
    case ObjectType::TickBox: return QStringLiteral("tick");
    }
    return QString();
}

} // namespace report
