// Lays a template out over its data sets, once, in millimetres.
#include "DataSet.h"
#include "Document.h"
#include "LayoutUnits.h"
#include "picture/Picture.h"
#include "RichText.h"
#include "TextFill.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <limits>

namespace report {

namespace {

constexpr double kEpsMm = 0.001;
constexpr double kTextPaddingMm = 0.5;
// Longest text one object lays out; the rest could never fit its box anyway.
constexpr qsizetype kMaxTextChars = 100'000;
// Pictures keep at most this resolution at their printed size.
constexpr double kPictureDpi = 600;
// A shrinking value gets no smaller than this (or half its size, when that is larger).
constexpr double kShrinkFloorPt = 5;
// Between a text cut over pages and its frame, at the cut.
constexpr double kCutAirMm = 0.8;
// [Page] and [Pages] while a growing text is measured, before the numbers are known.
const QString kStandIn = QStringLiteral("999");

} // namespace

double mmToLayoutPx(double mm) { return mm / 25.4 * Document::LayoutDpi; }

// The fixed-resolution device that every text is laid out on, whatever it is painted on later.
QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(Document::LayoutDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &device;
}

QFont makeFont(const FontStyle& style)
{
    QFont f(style.family);
    f.setPointSizeF(style.sizePt);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    // Outlines without hinting: the same advances at every resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    return f;
}

// One object of a band being laid out, in the band's coordinates once grown.
struct Placed {
    // Solid objects print whole (on the next page when a cut would cross them); flowing ones
    // (growing text) may be cut between two lines; frames around a cut text close on both pages.
    enum Kind { Solid, Flowing, Frame };
    Kind kind = Solid;
    PageItem item;                           // rectMm in band coordinates
    QList<TextPiece> pieces;                 // text with [Page] or [Pages] still to fill
    bool open = false;                       // pieces are kept
    QList<QPair<double, double>> lines;      // flowing: each line's top and bottom from the box's top
    double contentMm = 0;                    // flowing: the content's height
    bool printed = false;                    // cutting: printed whole, or its last piece
    bool started = false;                    // cutting: a first piece is out
};

// A band over one row, laid out and grown, ready for the page.
struct BandLayout {
    const Band* band = nullptr;
    QList<Placed> objects;
    double heightMm = 0;
    bool flows = false; // holds growing objects, so it may be cut over pages
};

class Renderer {
public:
    Renderer(const Template& t, const QList<const DataSet*>& sets, const PrepareOptions& options)
        : m_sets(sets), m_locale(options.locale.value_or(QLocale()))
    {
        m_doc.m_template = std::make_shared<const Template>(t);
    }

    Document run()
    {
        const Template& t = *m_doc.m_template;
        m_area = t.page.printableRectMm();
        if (m_area.width() < 1 || m_area.height() < 1) {
            warn(QStringLiteral("the margins leave no room on the page"));
            m_area = QRectF(QPointF(0, 0), t.page.paperSizeMm());
        }

        QList<const Band*> titles, headers, body, summaries, footers, listHeaders;
        for (const Band& b : t.bands()) {
            switch (b.type) {
            case BandType::ReportTitle: titles << &b; break;
            case BandType::PageHeader: headers << &b; break;
            case BandType::Master:
            case BandType::Detail: body << &b; break;
            case BandType::DetailHeader: listHeaders << &b; break;
            case BandType::Summary: summaries << &b; break;
            case BandType::PageFooter: footers << &b; break;
            }
        }
        m_headers = headers;
        m_footers = footers;

        newPage(titles);
        QSet<const Band*> headed;
        for (const Band* b : body) {
            if (b->type == BandType::Master) {
                flow(build(*b, nullptr, 0));
                continue;
            }
            // A list's headers: those naming its data set, wherever they stand in the template.
            QList<const Band*> heads;
            for (const Band* h : std::as_const(listHeaders))
                if (!b->dataSet.isEmpty() && h->dataSet.compare(b->dataSet, Qt::CaseInsensitive) == 0) {
                    heads << h;
                    headed.insert(h);
                }
            const DataSet* ds = findSet(b->dataSet);
            if (!ds) {
                if (!b->dataSet.isEmpty())
                    warnOnce(QStringLiteral("unknown data set \"%1\" of a detail band").arg(b->dataSet));
                continue;
            }
            for (int row = 0; row < ds->rowCount(); ++row) {
                BandLayout layout = build(*b, ds, row);
                if (row == 0 && !heads.isEmpty()) {
                    QList<BandLayout> top;
                    double need = layout.heightMm;
                    for (const Band* h : std::as_const(heads)) {
                        top << build(*h, ds, 0);
                        need += top.last().heightMm;
                    }
                    // The header never stands alone at the foot of a page.
                    if (m_y + need > m_bottom + kEpsMm && m_pageHasBody)
                        newPage();
                    for (BandLayout& h : top)
                        placeWhole(h);
                    m_listHeaders = heads;
                    m_listSet = ds;
                }
                flow(std::move(layout));
            }
            m_listHeaders.clear();
            m_listSet = nullptr;
        }
        for (const Band* h : std::as_const(listHeaders))
            if (!headed.contains(h))
                warnOnce(QStringLiteral("the detail header over \"%1\" heads no detail band; it prints nothing").arg(h->dataSet));
        for (const Band* b : summaries)
            flow(build(*b, nullptr, 0));

        finish();
        m_doc.m_warnings = m_warnings;
        return std::move(m_doc);
    }

private:
    struct Pending {
        int page;
        int item;
        QList<TextPiece> pieces; // with [Pages] still open
    };

    void warn(const QString& w)
    {
        if (m_warnings.size() < 500)
            m_warnings << w;
    }
    void warnOnce(const QString& w)
    {
        if (!m_warned.contains(w)) {
            m_warned.insert(w);
            warn(w);
        }
    }

    const DataSet* findSet(const QString& name) const
    {
        for (const DataSet* ds : m_sets)
            if (ds && ds->name().compare(name, Qt::CaseInsensitive) == 0)
                return ds;
        return nullptr;
    }

    // A field as the current band sees it: the band's row of its own set, the first row of others.
    QVariant lookup(const QString& set, const QString& field)
    {
        const DataSet* ds = findSet(set);
        if (!ds) {
            warnOnce(QStringLiteral("unknown data set in [%1.%2]").arg(set, field));
            return QVariant();
        }
        const int f = ds->fieldIndex(field);
        if (f < 0) {
            warnOnce(QStringLiteral("unknown field [%1.%2]").arg(set, field));
            return QVariant();
        }
        const int row = ds == m_currentSet ? m_currentRow : 0;
        if (row >= ds->rowCount())
            return QVariant();
        return ds->value(row, f);
    }

    QVariant lookupRef(const QString& ref)
    {
        QString set, field;
        if (!parseFieldRef(ref, &set, &field)) {
            warnOnce(QStringLiteral("\"%1\" names no field").arg(ref));
            return QVariant();
        }
        return lookup(set, field);
    }

    int currentPage() const { return int(m_doc.m_pages.size()) - 1; }

    // A fresh page: the title on the first, page header and footer on all.
    void newPage(const QList<const Band*>& titles = {})
    {
        m_doc.m_pages.append(QList<PageItem>());
        m_pageHasBody = false;
        // The footers first: how tall they grow says where the body ends.
        QList<BandLayout> footers;
        double footerHeight = 0;
        for (const Band* b : std::as_const(m_footers)) {
            footers << build(*b, nullptr, 0);
            footerHeight += footers.last().heightMm;
        }
        m_bottom = m_area.bottom() - footerHeight;
        m_y = m_area.top();
        for (const Band* b : titles) {
            BandLayout l = build(*b, nullptr, 0);
            placeWhole(l);
        }
        for (const Band* b : std::as_const(m_headers)) {
            BandLayout l = build(*b, nullptr, 0);
            placeWhole(l);
        }
        m_bodyTop = m_y;
        double y = m_bottom;
        for (BandLayout& f : footers) {
            commit(f, y);
            y += f.heightMm;
        }
    }

    // A further page of the body: a list going on gets its header again.
    void nextBodyPage()
    {
        newPage();
        for (const Band* h : std::as_const(m_listHeaders)) {
            BandLayout l = build(*h, m_listSet, 0);
            placeWhole(l);
        }
    }

    // A body band: on this page when it fits, else on the next; cut over pages when it is
    // taller than a page's room and holds growing objects.
    void flow(BandLayout layout)
    {
        // A band no page can hold goes on where the page has room enough to start it, rather
        // than leaving most of a page empty; one that fits a fresh page waits for it.
        constexpr double kMinStartMm = 30;
        const bool neverFits = layout.heightMm > m_bottom - m_bodyTop + kEpsMm;
        const bool startHere = layout.flows && neverFits && m_bottom - m_y >= kMinStartMm;
        if (m_y + layout.heightMm > m_bottom + kEpsMm && m_pageHasBody && !startHere)
            nextBodyPage();
        if (m_y + layout.heightMm > m_bottom + kEpsMm) {
            if (layout.flows) {
                cut(layout);
                m_pageHasBody = true;
                return;
            }
            warnOnce(QStringLiteral("a %1 band is taller than the room on a page; it is cut").arg(bandTypeName(layout.band->type)));
        }
        placeWhole(layout);
        m_pageHasBody = true;
    }

    void placeWhole(BandLayout& layout)
    {
        commit(layout, m_y);
        m_y += layout.heightMm;
    }

    // ---- laying a band out -------------------------------------------------------------------

    BandLayout build(const Band& b, const DataSet* ds, int row)
    {
        m_currentSet = ds;
        m_currentRow = row;
        BandLayout layout;
        layout.band = &b;
        layout.heightMm = b.heightMm;
        layout.objects.reserve(b.objects.size());
        for (const ReportObject& o : b.objects) {
            Placed p;
            p.item.object = &o;
            p.item.rectMm = o.rectMm;
            switch (o.type) {
            case ObjectType::Text: {
                p.pieces = parseText(o.text);
                p.open = fillFields(p.pieces, o.format);
                p.item.text = joined(p.pieces, kStandIn, kStandIn);
                if (!p.open)
                    p.pieces.clear();
                if (o.grow)
                    measureText(p);
                break;
            }
            case ObjectType::RichText:
                p.item.rich = richText(o);
                if (o.grow)
                    measureRichText(p);
                break;
            case ObjectType::Picture: p.item.picture = picture(o); break;
            case ObjectType::TickBox: {
                QList<TextPiece> pieces = parseText(o.text);
                fillFields(pieces, QString());
                const QString page = pageNumber(currentPage() + 1, m_locale);
                const QString v = joined(pieces, page, page).trimmed();
                p.item.ticked = v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
                break;
            }
            case ObjectType::Rectangle: p.kind = Placed::Frame; break;
            case ObjectType::Line:
                if (std::abs(o.rectMm.height()) > kEpsMm)
                    p.kind = Placed::Frame;
                break;
            }
            if (p.kind == Placed::Flowing)
                layout.flows = true;
            layout.objects.append(std::move(p));
        }
        m_currentSet = nullptr;
        m_currentRow = 0;
        if (layout.flows) {
            grow(layout);
            for (Placed& p : layout.objects)
                if (p.kind == Placed::Flowing && p.item.layout)
                    p.item.textTopPx = alignedTop(*p.item.object, mmToLayoutPx(p.item.rectMm.height()), mmToLayoutPx(p.contentMm));
        }
        return layout;
    }

    // Moves everything at or below a growing object down by its growth (see Template.h):
    // S(y) = max(0, max over growers G with G.bottom <= y of S(G.top) + growth(G)).
    static void grow(BandLayout& layout)
    {
        struct Grower {
            double top, bottom, growth, shift = 0;
        };
        std::vector<Grower> growers;
        for (const Placed& p : std::as_const(layout.objects)) {
            if (p.kind != Placed::Flowing)
                continue;
            const QRectF r = p.item.rectMm;
            const double growth = p.contentMm - r.height();
            if (growth > kEpsMm)
                growers.push_back({r.top(), r.bottom(), growth});
        }
        if (growers.empty())
            return;
        std::sort(growers.begin(), growers.end(), [](const Grower& a, const Grower& b) {
            return a.bottom < b.bottom || (a.bottom == b.bottom && a.top < b.top);
        });
        auto shiftAt = [&](double y, size_t upTo) {
            double s = 0;
            for (size_t j = 0; j < upTo; ++j)
                if (growers[j].bottom <= y + kEpsMm)
                    s = std::max(s, growers[j].shift);
            return s;
        };
        for (size_t i = 0; i < growers.size(); ++i)
            growers[i].shift = shiftAt(growers[i].top, i) + growers[i].growth;
        const size_t n = growers.size();
        for (Placed& p : layout.objects) {
            QRectF& r = p.item.rectMm;
            // A line keeps its direction: both ends move on their own.
            const double y1 = r.top() + shiftAt(r.top(), n);
            const double y2 = r.bottom() + shiftAt(r.bottom(), n);
            r.setTop(y1);
            r.setBottom(y2);
        }
        layout.heightMm += shiftAt(layout.heightMm, n);
    }

    // Fills in the fields; true when [Page] or [Pages] is still to come.
    bool fillFields(QList<TextPiece>& pieces, const QString& format)
    {
        bool open = false;
        for (TextPiece& p : pieces) {
            if (p.kind == TextPiece::Field) {
                // Filled now, once: a value that reads "[Page]" stays as it is.
                p.text = formatValue(lookup(p.dataSet, p.field), format, m_locale);
                p.kind = TextPiece::Literal;
            } else if (p.kind != TextPiece::Literal) {
                open = true;
            }
        }
        return open;
    }

    static QString joined(const QList<TextPiece>& pieces, const QString& page, const QString& pages)
    {
        QString out;
        for (const TextPiece& p : pieces)
            out += p.kind == TextPiece::Page ? page : p.kind == TextPiece::Pages ? pages : p.text;
        return out;
    }

    // A growing text is broken into lines now, at its box's width: its height is needed to place it.
    void measureText(Placed& p)
    {
        p.kind = Placed::Flowing;
        if (p.item.text.isEmpty())
            return;
        const double contentPx = layOutText(p.item, std::numeric_limits<double>::infinity());
        p.contentMm = contentPx / mmToLayoutPx(1);
        for (int i = 0; i < p.item.layout->lineCount(); ++i) {
            const QTextLine line = p.item.layout->lineAt(i);
            p.lines.append({line.y() / mmToLayoutPx(1), (line.y() + line.height()) / mmToLayoutPx(1)});
        }
    }

    void measureRichText(Placed& p)
    {
        p.kind = Placed::Flowing;
        if (!p.item.rich)
            return;
        QTextDocument* doc = p.item.rich.get();
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        const double pxPerMm = mmToLayoutPx(1);
        p.contentMm = layout->documentSize().height() / pxPerMm;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* tl = block.layout();
            if (!tl)
                continue;
            const double top = layout->blockBoundingRect(block).top() - tl->boundingRect().top();
            for (int i = 0; i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                p.lines.append({(top + line.y()) / pxPerMm, (top + line.y() + line.height()) / pxPerMm});
            }
        }
        // Table cells side by side give lines out of order.
        std::sort(p.lines.begin(), p.lines.end());
    }

    // ---- putting a band on the page ----------------------------------------------------------

    // Everything of the band at once, its top at `top` on the current page.
    void commit(BandLayout& layout, double top)
    {
        const QPointF at(m_area.left(), top);
        for (Placed& p : layout.objects) {
            PageItem item = p.item;
            item.rectMm.translate(at);
            add(p, std::move(item));
        }
    }

    void add(const Placed& p, PageItem item)
    {
        const int page = currentPage();
        QList<PageItem>& items = m_doc.m_pages[page];
        if (p.open) {
            QList<TextPiece> pieces = p.pieces;
            bool pagesOpen = false;
            for (TextPiece& piece : pieces)
                if (piece.kind == TextPiece::Page) {
                    piece.text = pageNumber(page + 1, m_locale);
                    piece.kind = TextPiece::Literal;
                } else if (piece.kind == TextPiece::Pages) {
                    pagesOpen = true;
                }
            item.text = joined(pieces, QString(), QString());
            // Laid out again once the numbers are in.
            item.layout.reset();
            if (pagesOpen)
                m_pending.append({page, int(items.size()), pieces});
        }
        items.append(std::move(item));
    }

    // The greatest y at or above `y` (band coordinates) that is not inside a line of `p`.
    static double lineBoundary(const Placed& p, double y)
    {
        const double top = p.item.rectMm.top();
        double cut = y;
        for (auto it = p.lines.crbegin(); it != p.lines.crend(); ++it) {
            const double a = top + it->first;
            const double b = top + it->second;
            if (a + kEpsMm < cut && cut < b - kEpsMm)
                cut = a;
        }
        return cut;
    }

    static bool crosses(const QRectF& r, double y)
    {
        return r.top() < y - kEpsMm && r.bottom() > y + kEpsMm;
    }

    // A band taller than a page's room, over as many pages as it needs: each piece ends at a
    // cut that no line of a growing text crosses; what cannot be cut goes whole to the next
    // piece; the rest continues at the top of the next page's body.
    void cut(BandLayout& layout)
    {
        constexpr int kMaxPieces = 1000;
        constexpr double kMinRoomMm = 2;
        const double height = layout.heightMm;
        double origin = 0;                                       // band y at the top of this piece
        double shownTo = -std::numeric_limits<double>::infinity(); // content printed above this
        QList<Placed>& objects = layout.objects;
        for (int piece = 0;; ++piece) {
            // Text cut at a page's foot or going on at its top keeps a little air to its frame.
            const double lead = piece > 0 ? kCutAirMm : 0;
            const double room = m_bottom - m_y - lead;
            const bool last = height - origin <= room + kEpsMm || piece >= kMaxPieces || room < kMinRoomMm;
            if (last && height - origin > room + kEpsMm)
                warnOnce(QStringLiteral("a %1 band does not fit the pages; it is cut").arg(bandTypeName(layout.band->type)));
            double end = height;
            if (!last) {
                end = origin + room - kCutAirMm;
                for (bool moved = true; moved;) {
                    moved = false;
                    for (const Placed& p : std::as_const(objects))
                        if (p.kind == Placed::Flowing && !p.printed && crosses(p.item.rectMm, end)) {
                            const double b = lineBoundary(p, end);
                            if (b < end - kEpsMm) {
                                end = b;
                                moved = true;
                            }
                        }
                }
                if (end <= std::max(origin, shownTo) + kEpsMm) {
                    // A line taller than the room: nothing else makes progress.
                    end = origin + room - kCutAirMm;
                    warnOnce(QStringLiteral("a line taller than the room on a page is cut"));
                }
            }

            // What crosses the cut and cannot be cut there goes to the next piece.
            double nextOrigin = end;
            std::vector<bool> deferred(objects.size(), false);
            if (!last) {
                for (qsizetype i = 0; i < objects.size(); ++i) {
                    const Placed& p = objects[i];
                    if (p.printed || p.kind == Placed::Flowing || !crosses(p.item.rectMm.normalized(), end))
                        continue;
                    if (p.kind == Placed::Frame && (p.started || holdsCutText(objects, p, end)))
                        continue;
                    const double top = p.item.rectMm.normalized().top();
                    if (top > origin + kEpsMm) {
                        deferred[i] = true;
                        nextOrigin = std::min(nextOrigin, top);
                    } else {
                        warnOnce(QStringLiteral("an object taller than the room on a page is cut"));
                    }
                }
            }

            const double pageTop = m_y;
            auto toPage = [&](QRectF r) {
                r.translate(m_area.left(), pageTop + lead - origin);
                return r;
            };
            for (qsizetype i = 0; i < objects.size(); ++i) {
                Placed& p = objects[i];
                const QRectF r = p.item.rectMm.normalized();
                if (p.printed || deferred[i])
                    continue;
                // Below the cut waits for the next piece; a rule on the cut itself prints here.
                if (!last && r.top() >= end - kEpsMm && !(r.height() <= kEpsMm && r.top() <= end + kEpsMm))
                    continue;
                if (p.kind == Placed::Solid && !crosses(r, end)) {
                    PageItem item = p.item;
                    item.rectMm = toPage(p.item.rectMm);
                    add(p, std::move(item));
                    p.printed = true;
                    continue;
                }
                // A piece of it: from this piece's top (or its own) to the cut (or its end).
                const double from = std::max(r.top(), origin);
                const double to = std::min(r.bottom(), end);
                const bool goesOn = from > r.top() + kEpsMm;
                const bool cutHere = to < r.bottom() - kEpsMm;
                const double airAbove = goesOn && p.kind != Placed::Solid ? lead : 0;
                const double airBelow = cutHere && p.kind != Placed::Solid ? kCutAirMm : 0;
                PageItem item = p.item;
                if (p.item.object->type == ObjectType::Line) {
                    item.rectMm = toPage(lineSegment(p.item.rectMm, from, to));
                    if (std::abs(item.rectMm.width()) < kEpsMm) // an upright rule reaches as far as the frames
                        item.rectMm = item.rectMm.normalized().adjusted(0, -airAbove, 0, airBelow);
                } else {
                    item.rectMm = toPage(QRectF(r.left(), from, r.width(), to - from)).adjusted(0, -airAbove, 0, airBelow);
                    if (goesOn || cutHere) {
                        item.contentRectMm = toPage(r);
                        const double shownFrom = p.kind == Placed::Flowing ? std::max(from, shownTo) : from;
                        item.clipMm = toPage(QRectF(r.left(), shownFrom, r.width(), std::max(0.0, to - shownFrom)));
                    }
                }
                add(p, std::move(item));
                p.started = true;
                // A solid object too tall to defer is shown cut, once.
                if (r.bottom() <= end + kEpsMm || last || p.kind == Placed::Solid)
                    p.printed = true;
            }
            if (last) {
                m_y = pageTop + lead + (height - origin);
                return;
            }
            shownTo = std::max(shownTo, end);
            origin = nextOrigin;
            nextBodyPage();
        }
    }

    // Whether a growing text inside frame `f` is cut at `y`: then the frame is cut with it.
    static bool holdsCutText(const QList<Placed>& objects, const Placed& f, double y)
    {
        const QRectF fr = f.item.rectMm.normalized().adjusted(-kEpsMm, -kEpsMm, kEpsMm, kEpsMm);
        for (const Placed& p : objects) {
            const QRectF r = p.item.rectMm;
            if (p.kind == Placed::Flowing && crosses(r, y) && r.top() >= fr.top() && r.bottom() <= fr.bottom()
                && r.left() < fr.right() && r.right() > fr.left())
                return true;
        }
        return false;
    }

    // The part of a line (from its rect's top-left to bottom-right corner) between two heights.
    static QRectF lineSegment(const QRectF& line, double from, double to)
    {
        const QPointF a = line.topLeft();
        const QPointF b = line.bottomRight();
        auto at = [&](double y) {
            const double t = (y - a.y()) / (b.y() - a.y());
            return QPointF(a.x() + t * (b.x() - a.x()), y);
        };
        return QRectF(at(std::clamp(a.y(), from, to)), at(std::clamp(b.y(), from, to)));
    }

    std::shared_ptr<QTextDocument> richText(const ReportObject& o)
    {
        QByteArray data;
        if (!o.field.trimmed().isEmpty()) {
            const QVariant v = lookupRef(o.field);
            data = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        } else {
            data = o.text.toUtf8();
        }
        if (data.isEmpty())
            return nullptr;
        auto doc = std::make_shared<QTextDocument>();
        doc->documentLayout()->setPaintDevice(layoutDevice());
        FontStyle base;
        doc->setDefaultFont(makeFont(base));
        // Document margins are counted in pixels of 96 dpi and scaled to the layout device.
        doc->setDocumentMargin(kTextPaddingMm / 25.4 * 96);
        QString warning;
        if (!loadRichText(data, doc.get(), &warning)) {
            warnOnce(QStringLiteral("unreadable rich text in %1").arg(o.field.isEmpty() ? o.name : o.field));
            return nullptr;
        }
        if (!warning.isEmpty())
            warnOnce(QStringLiteral("rich text %1: %2").arg(o.field.isEmpty() ? o.name : o.field, warning));
        doc->setTextWidth(mmToLayoutPx(o.rectMm.width()));
        return doc;
    }

    QImage picture(const ReportObject& o)
    {
        QByteArray bytes;
        QString what;
        if (!o.field.trimmed().isEmpty()) {
            const QVariant v = lookupRef(o.field);
            if (v.typeId() != QMetaType::QByteArray)
                return QImage();
            bytes = v.toByteArray();
            what = o.field;
        } else {
            bytes = o.data;
            what = o.name.isEmpty() ? QStringLiteral("embedded picture") : o.name;
        }
        if (bytes.isEmpty())
            return QImage();
        const QSize target(qCeil(o.rectMm.width() / 25.4 * kPictureDpi), qCeil(o.rectMm.height() / 25.4 * kPictureDpi));
        const QByteArray key = bytes + '\0' + QByteArray::number(target.width()) + 'x' + QByteArray::number(target.height());
        auto it = m_pictures.constFind(key);
        if (it == m_pictures.constEnd()) {
            Decoded d;
            // Decoded at most a pixel finer than kept as it is below, so a camera's picture costs
            // little and still comes down to print size.
            const int maxSide = 2 * qMax(target.width(), target.height());
            d.image = picture::decodePicture(bytes, &d.error, maxSide > 0 ? maxSide + 1 : 0);
            if (!d.image.isNull() && target.width() > 0 && target.height() > 0
                && (d.image.width() > 2 * target.width() || d.image.height() > 2 * target.height())) {
                // Finer than any printer shows at this size: keep a lighter copy.
                d.image = d.image.scaled(target, o.keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
            }
            if (m_pictures.size() >= 64)
                m_pictures.clear();
            it = m_pictures.insert(key, d);
        }
        if (it->image.isNull())
            warnOnce(QStringLiteral("%1: %2").arg(what, it->error));
        QImage img = it->image;
        return img;
    }

    // [Pages] becomes known; then every text is broken into lines, once.
    void finish()
    {
        const QString pages = pageNumber(int(m_doc.m_pages.size()), m_locale);
        for (Pending& p : m_pending)
            m_doc.m_pages[p.page][p.item].text = joined(p.pieces, QString(), pages);
        for (auto& page : m_doc.m_pages)
            for (PageItem& item : page)
                if (item.object->type == ObjectType::Text && !item.text.isEmpty() && !item.layout) {
                    const QRectF box = item.contentRectMm.isNull() ? item.rectMm : item.contentRectMm;
                    const double height = mmToLayoutPx(box.height());
                    const double content = layOutText(item, height);
                    item.textTopPx = alignedTop(*item.object, height, content);
                }
    }

    static double alignedTop(const ReportObject& o, double boxPx, double contentPx)
    {
        switch (o.vAlign) {
        case VAlign::Top: break;
        case VAlign::Center: return (boxPx - contentPx) / 2;
        case VAlign::Bottom: return boxPx - contentPx;
        }
        return 0;
    }

    // The widest line of `text` in `font`, nothing broken but at line ends.
    static double widestLine(const QString& text, const QFont& font)
    {
        QTextLayout layout(text, font, layoutDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        double widest = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(1e9);
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return widest;
    }

    // A shrinking value's font: as large as fits the box's width, down to half its size.
    QFont fittedFont(const ReportObject& o, const QString& text, double widthPx)
    {
        QFont font = makeFont(o.font);
        if (!o.shrink || widthPx <= 0)
            return font;
        const double natural = widestLine(text, font);
        if (natural <= widthPx)
            return font;
        const double smallest = std::max(o.font.sizePt * 0.5, std::min(o.font.sizePt, kShrinkFloorPt));
        double size = std::max(smallest, o.font.sizePt * widthPx / natural);
        // Advances are not quite proportional to the size: step down until it fits.
        for (int i = 0; i < 40; ++i) {
            font.setPointSizeF(size);
            if (size <= smallest || widestLine(text, font) <= widthPx)
                break;
            size = std::max(smallest, size * 0.98);
        }
        font.setPointSizeF(size);
        if (widestLine(text, font) > widthPx)
            warnOnce(QStringLiteral("\"%1\" does not fit its box even in the smallest font").arg(text.left(60)));
        return font;
    }

    // Breaks an object's text into lines of its box's width, as far down as `maxHeightPx`;
    // returns the height of the lines.
    double layOutText(PageItem& item, double maxHeightPx)
    {
        const ReportObject& o = *item.object;
        QString text = item.text.left(kMaxTextChars);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);

        const double pad = mmToLayoutPx(kTextPaddingMm);
        const double width = std::max(0.0, mmToLayoutPx(o.rectMm.width()) - 2 * pad);
        auto layout = std::make_shared<QTextLayout>(text, fittedFont(o, text, width), layoutDevice());
        QTextOption option;
        option.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        switch (o.hAlign) {
        case HAlign::Left: option.setAlignment(Qt::AlignLeft); break;
        case HAlign::Center: option.setAlignment(Qt::AlignHCenter); break;
        case HAlign::Right: option.setAlignment(Qt::AlignRight); break;
        case HAlign::Justify: option.setAlignment(Qt::AlignJustify); break;
        }
        layout->setTextOption(option);
        layout->setCacheEnabled(true);

        double y = 0;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(pad, y));
            y += line.height();
            if (y > maxHeightPx)
                break; // lines below the box would never show
        }
        layout->endLayout();
        item.layout = std::move(layout);
        return y;
    }

    const QList<const DataSet*>& m_sets;
    QLocale m_locale;
    Document m_doc;
    QRectF m_area;
    double m_bottom = 0;
    double m_y = 0;
    double m_bodyTop = 0; // where this page's body starts, below its headers
    bool m_pageHasBody = false;
    QList<const Band*> m_headers;
    QList<const Band*> m_footers;
    QList<const Band*> m_listHeaders; // of the list being printed, repeated on its further pages
    const DataSet* m_listSet = nullptr;
    const DataSet* m_currentSet = nullptr;
    int m_currentRow = 0;
    QList<Pending> m_pending;
    struct Decoded {
        QImage image;
        QString error;
    };
    QHash<QByteArray, Decoded> m_pictures; // a logo on every page is read once
    QStringList m_warnings;
    QSet<QString> m_warned;
};

Document prepare(const Template& tmpl, const QList<const DataSet*>& dataSets, const PrepareOptions& options)
{
    return Renderer(tmpl, dataSets, options).run();
}

} // namespace report
