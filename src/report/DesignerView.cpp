/*
 * Draws a report template as an editable page and turns mouse, keyboard and dropped fields into
 * changes to that template. layOut stacks the bands in millimetres in the order the first page
 * prints. toViewport and toPage convert between those millimetres and viewport pixels, using the
 * zoom, the centred paper origin and the scroll bars, and every hit test goes through them. A left
 * press records the drag kind and the starting rectangles, and each mouse move writes straight
 * into the template. The release moves objects across bands, lays out again and emits changed.
 * Painting renders each band through the report renderer into a cached picture, then draws marks,
 * the selection and the rubber band over it.
 */
#include "DesignerView.h"
#include "ViewCommon.h"

#include "TextFill.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

namespace report {

namespace {

// kGap is the margin around the paper block; kGutter is the extra width left of the paper, used by
// paperOrigin, updateScrollBars, bandEdgeAt and the band label boxes.
constexpr int kGap = 16;         // around the paper, in logical pixels
constexpr int kGutter = 168;     // left of the paper, where the bands are named
constexpr int kHandle = 7;       // side of a resize handle
constexpr int kEdgeGrab = 4;     // how near a band's lower edge a press grabs it
// kMinBandMm is the lowest height a dragged band edge can give. kMinSizeMm is the smallest width
// and height a resize leaves a non-line object; lines may shrink to zero.
constexpr double kMinBandMm = 2;
constexpr double kMinSizeMm = 0.5;

// kSelection outlines selected objects and the rubber band, kProblem marks unresolved field
// references and overflow below the sheet, and kFitMark colours the grow and shrink wedges.
const QColor kSelection(0, 110, 210);
const QColor kProblem(215, 30, 30);
const QColor kFitMark(0, 140, 120, 200);

// Gives each band type its own hue for the tint, the lower edge and the gutter label; a value
// outside the switch falls back to grey.
QColor bandColor(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return QColor(148, 103, 189);
    case BandType::PageHeader: return QColor(31, 119, 180);
    case BandType::Master: return QColor(44, 160, 44);
    case BandType::Detail: return QColor(214, 130, 20);
    case BandType::DetailHeader: return QColor(188, 150, 30);
    case BandType::Summary: return QColor(140, 86, 75);
    case BandType::PageFooter: return QColor(23, 150, 170);
    }
    return Qt::gray;
}

// Lengths kept to a thousandth of a millimetre, so that 0.1 mm steps do not drift.
double tidy(double mm) { return std::round(mm * 1000) / 1000; }

// Rounds each coordinate to a thousandth, so that 10.0006 becomes 10.001 and repeated 0.1 mm moves
// compare equal to their expected values.
QRectF tidy(const QRectF& r) { return QRectF(tidy(r.x()), tidy(r.y()), tidy(r.width()), tidy(r.height())); }

// Brackets shown as typed: an invisible word joiner makes the renderer take them for plain
// text without giving the line a place to break.
QString shownAsTyped(QString text) { return text.replace(QLatin1Char('['), QStringLiteral("[\u2060")); }

} // namespace

// Mouse tracking lets hover events reach mouseMoveEvent without a button held, so the cursor shape
// follows handles, objects and band edges. Drops are accepted on both the viewport and the scroll
// area.
DesignerView::DesignerView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

// Cached band pictures are keyed by band id, and a new template may reuse those ids, so the cache
// is emptied before the relayout.
void DesignerView::setTemplate(Template* tmpl)
{
    m_template = tmpl;
    m_pictures.clear();
    templateReset();
}

// Called after the template changes under the view, for example by undo. Selected ids whose object
// is gone are dropped, and the current band follows the last selected object. If that band no
// longer exists, the current band becomes the first band, or 0 when there is none.
void DesignerView::templateReset()
{
    QList<int> kept;
    if (m_template)
        for (int id : std::as_const(m_selection))
            if (m_template->object(id))
                kept << id;
    // selectionChanged is emitted only when ids were actually dropped, so a plain relayout does
    // not disturb listeners.
    const bool selectionChanged = kept != m_selection;
    m_selection = kept;
    // bandOf is trusted to return a band here, because every kept id was just found by object().
    if (m_template && !m_selection.isEmpty())
        m_currentBand = m_template->bandOf(m_selection.last())->id;
    if (!m_template || !m_template->band(m_currentBand))
        m_currentBand = m_template && !m_template->bands().isEmpty() ? m_template->bands().first().id : 0;
    layOut();
    if (selectionChanged)
        emit this->selectionChanged();
    viewport()->update();
}

// ---- geometry ---------------------------------------------------------------------------------

void DesignerView::layOut()
{
    // Rebuilds m_places, each band's rectangle on the page in millimetres, and m_contentMm. Every
    // hit test and the painting read these, so this must run after any band or page change.
    m_places.clear();
    if (!m_template) {
        m_contentMm = QSizeF();
        updateScrollBars();
        return;
    }
    const PageSetup& page = m_template->page;
    const QSizeF paper = page.paperSizeMm();
    QRectF area = page.printableRectMm();
    // A printable area under 1 mm in either direction, from margins larger than the paper, falls
    // back to the whole sheet.
    if (area.width() < 1 || area.height() < 1)
        area = QRectF(QPointF(0, 0), paper);

    // As the first page prints: titles, page headers, the body, summaries, footers at the bottom.
    QList<const Band*> ordered, footers;
    // Titles come before page headers, whatever their order in the template. Within each group the
    // template's order is kept.
    for (BandType type : {BandType::ReportTitle, BandType::PageHeader})
        for (const Band& b : m_template->bands())
            if (b.type == type)
                ordered << &b;
    for (const Band& b : m_template->bands())
        if (b.type == BandType::Master || b.type == BandType::Detail || b.type == BandType::DetailHeader)
            ordered << &b;
    for (const Band& b : m_template->bands()) {
        if (b.type == BandType::Summary)
            ordered << &b;
        else if (b.type == BandType::PageFooter)
            footers << &b;
    }
    // Bands are stacked from the top of the printable area. With the top at 10 mm, a 20 mm title
    // sits at 10–30 and a 15 mm detail at 30–45.
    double y = area.top();
    for (const Band* b : std::as_const(ordered)) {
        m_places.append({b->id, QRectF(area.left(), y, area.width(), b->heightMm)});
        y += b->heightMm;
    }
    double footerHeight = 0;
    for (const Band* b : std::as_const(footers))
        footerHeight += b->heightMm;
    // Footers are pinned to the bottom of the printable area, or follow the body when it reaches
    // further down. With the bottom at 287 and 15 mm of footers they start at 272; a body ending
    // at 290 pushes them to start at 290.
    y = std::max(y, area.bottom() - footerHeight);
    for (const Band* b : std::as_const(footers)) {
        m_places.append({b->id, QRectF(area.left(), y, area.width(), b->heightMm)});
        y += b->heightMm;
    }
    // When bands overflow, the content height grows past the paper, plus the bottom margin.
    // paintEvent shows that extra strip in pink.
    m_contentMm = QSizeF(paper.width(), std::max(paper.height(), y + page.marginsMm.bottom()));
    updateScrollBars();
}

// Converts logical DPI from inches to millimetres and applies the zoom. For example, 96 dpi at
// zoom 1 gives about 3.78 px per mm.
double DesignerView::pixelsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }

// Returns the paper's top-left in scroll-content pixels. The gutter and paper block is centred
// when the viewport is wider than it, else it starts kGap in. A 1000 px viewport and a 210 mm
// sheet at 3.78 px/mm give a block of 961.8 px, x = 19.1, and an origin of round(187.1) = 187.
QPointF DesignerView::paperOrigin() const
{
    const double block = kGutter + m_contentMm.width() * pixelsPerMm();
    const double x = std::max(double(kGap), (viewport()->width() - block) / 2);
    return QPointF(std::round(x + kGutter), kGap);
}

// The scroll range is the gutter, two gaps and the content in pixels, minus the viewport, and
// never below zero. Zoom and resize must call this before any scroll value is set.
void DesignerView::updateScrollBars()
{
    const double s = pixelsPerMm();
    const int w = int(std::ceil(kGutter + 2 * kGap + m_contentMm.width() * s));
    const int h = int(std::ceil(2 * kGap + m_contentMm.height() * s));
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

// Maps page millimetres to viewport pixels; toPage below is its exact inverse.
QPointF DesignerView::toViewport(const QPointF& pageMm) const
{
    const QPointF o = paperOrigin();
    const double s = pixelsPerMm();
    return QPointF(o.x() + pageMm.x() * s - horizontalScrollBar()->value(),
                   o.y() + pageMm.y() * s - verticalScrollBar()->value());
}

QPointF DesignerView::toPage(const QPoint& pos) const
{
    const QPointF o = paperOrigin();
    const double s = pixelsPerMm();
    return QPointF((pos.x() + horizontalScrollBar()->value() - o.x()) / s,
                   (pos.y() + verticalScrollBar()->value() - o.y()) / s);
}

// Returns an empty rectangle for a band that was not laid out, so objects of an unknown band land
// at the page origin.
QRectF DesignerView::bandRect(int bandId) const
{
    for (const BandPlace& p : m_places)
        if (p.id == bandId)
            return p.rect;
    return QRectF();
}

// Object rectangles are stored relative to their band, so they are shifted by the band's top-left
// to give page millimetres.
QRectF DesignerView::objectRect(int objectId) const
{
    if (!m_template)
        return QRectF();
    const Band* b = m_template->bandOf(objectId);
    if (!b)
        return QRectF();
    return m_template->object(objectId)->rectMm.translated(bandRect(b->id).topLeft());
}

// Uses half-open ranges, so a point on a shared edge belongs to the lower band. Above, below or
// between bands the result is 0.
int DesignerView::bandAt(const QPointF& pageMm) const
{
    for (const BandPlace& p : m_places)
        if (pageMm.y() >= p.rect.top() && pageMm.y() < p.rect.bottom())
            return p.id;
    return 0;
}

// Returns the id of the object under a page point, or 0.
int DesignerView::objectAt(const QPointF& pageMm) const
{
    if (!m_template)
        return 0;
    // Three pixels turned into millimetres, so the slack in millimetres shrinks as the zoom grows.
    const double tolerance = 3 / pixelsPerMm(); // thin lines and boxes stay easy to hit
    // Selected objects first, so a press inside a selection drags it; then topmost first.
    for (int i = int(m_selection.size()) - 1; i >= 0; --i)
        if (objectRect(m_selection[i]).normalized().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(pageMm))
            return m_selection[i];
    // Walks bands and objects from last to first. Later objects are painted over earlier ones, so
    // the one on top wins.
    for (int bi = int(m_places.size()) - 1; bi >= 0; --bi) {
        const Band* b = m_template->band(m_places[bi].id);
        for (int i = int(b->objects.size()) - 1; i >= 0; --i) {
            const ReportObject& o = b->objects[i];
            const QRectF r = o.rectMm.translated(m_places[bi].rect.topLeft()).normalized();
            // A line is hit by its distance to the segment, with the projection clamped to the
            // ends. Line (0,0)–(10,0) and point (5,1) give t = 50/100 = 0.5, a nearest point of
            // (5,0) and a distance of 1 mm. That misses at 3.78 px/mm, where the tolerance is
            // about 0.79 mm.
            if (o.type == ObjectType::Line) {
                const QLineF line(o.rectMm.topLeft(), o.rectMm.bottomRight());
                const QPointF p = pageMm - m_places[bi].rect.topLeft();
                const QPointF d = line.p2() - line.p1();
                const double len2 = d.x() * d.x() + d.y() * d.y();
                // A zero-length line is measured from its only point.
                double t = len2 > 0 ? ((p - line.p1()).x() * d.x() + (p - line.p1()).y() * d.y()) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                if (QLineF(p, line.p1() + t * d).length() <= tolerance)
                    return o.id;
                // A line skips the rectangle test, so the empty part of its bounding box does not
                // catch clicks.
                continue;
            }
            if (r.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(pageMm))
                return o.id;
        }
    }
    return 0;
}

// Builds eight handle squares clockwise from the top-left: 0 top-left, 1 top middle, 2 top-right,
// 3 right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. The resize code
// and the cursor table in updateCursor depend on this order.
QList<QRectF> DesignerView::handleRects(const QRectF& v) const
{
    const double h = kHandle;
    const QList<QPointF> centers{v.topLeft(), QPointF(v.center().x(), v.top()), v.topRight(),
                                 QPointF(v.right(), v.center().y()), v.bottomRight(),
                                 QPointF(v.center().x(), v.bottom()), v.bottomLeft(), QPointF(v.left(), v.center().y())};
    QList<QRectF> out;
    for (const QPointF& c : centers)
        out << QRectF(c.x() - h / 2, c.y() - h / 2, h, h);
    return out;
}

// Handles exist only for a single selection. Each handle gets 2 px of extra slack, and -1 means no
// handle is under the point.
int DesignerView::handleAt(const QPoint& pos) const
{
    if (m_selection.size() != 1)
        return -1;
    const QRectF r = objectRect(m_selection.last());
    const QRectF v(toViewport(r.topLeft()), toViewport(r.bottomRight()));
    const QList<QRectF> handles = handleRects(v);
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].adjusted(-2, -2, 2, 2).contains(pos))
            return i;
    return -1;
}

// Only presses across the gutter or the paper width count. The first band whose lower edge is
// within kEdgeGrab pixels of the point is returned, or 0.
int DesignerView::bandEdgeAt(const QPoint& pos) const
{
    const QPointF o = paperOrigin();
    const double x = pos.x() + horizontalScrollBar()->value();
    if (x < o.x() - kGutter || x > o.x() + m_contentMm.width() * pixelsPerMm())
        return 0;
    for (const BandPlace& p : m_places)
        if (std::abs(toViewport(p.rect.bottomLeft()).y() - pos.y()) <= kEdgeGrab)
            return p.id;
    return 0;
}

// With snapping on, rounds to the nearest grid multiple: grid 2.5 and 6.3 mm give round(2.52) ×
// 2.5 = 7.5. With snapping off, only tidy applies.
double DesignerView::snap(double mm) const { return m_snap ? tidy(std::round(mm / m_gridMm) * m_gridMm) : tidy(mm); }

// ---- settings and selection -------------------------------------------------------------------

void DesignerView::setZoom(double zoom)
{
    // Any explicit zoom ends fit-to-width; fitWidth turns it back on after its own call.
    m_fitting = false;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Non-finite or unchanged zooms do nothing, including the zoomChanged signal.
    if (!std::isfinite(zoom) || std::abs(zoom - m_zoom) < 1e-9)
        return;
    // The point in the middle of the view stays there.
    const QPoint middle = viewport()->rect().center();
    // Records the page point under the viewport centre. After the zoom, the scroll bars are
    // shifted by how far that point has moved, so it stays centred.
    const QPointF kept = toPage(middle);
    m_zoom = zoom;
    updateScrollBars();
    const QPointF now = toViewport(kept);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(now.x() - middle.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(now.y() - middle.y()));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

void DesignerView::fitWidth()
{
    // Zoom is chosen so the paper fills the room left after the gutter and gaps, capped at 1.5. A
    // 1000 px viewport leaves 800 px, and a 210 mm sheet at 96 dpi gives 800 / 793.7 ≈ 1.008.
    const double perMm = logicalDpiX() / 25.4;
    const double room = viewport()->width() - kGutter - 2 * kGap;
    if (room <= 0 || m_contentMm.isEmpty())
        return;
    setZoom(std::min(1.5, room / (m_contentMm.width() * perMm)));
    // Set after setZoom, which clears it, so that later resizes refit the width.
    m_fitting = true;
}

void DesignerView::setGridMm(double mm)
{
    // Zero or negative steps are ignored and the old step kept, so snap and paintGrid never divide
    // by zero or loop forever.
    if (mm > 0)
        m_gridMm = mm;
    viewport()->update();
}

void DesignerView::setSnapToGrid(bool on)
{
    m_snap = on;
    viewport()->update();
}

void DesignerView::setSelection(const QList<int>& objectIds)
{
    // Unknown ids and repeats are dropped, and order is kept, so the last id leads moves.
    QList<int> ids;
    for (int id : objectIds)
        if (m_template && m_template->object(id) && !ids.contains(id))
            ids << id;
    // The current band follows the last id even when the selection itself is unchanged.
    if (!ids.isEmpty())
        m_currentBand = m_template->bandOf(ids.last())->id;
    if (ids == m_selection)
        return;
    m_selection = ids;
    emitSelection();
}

void DesignerView::setCurrentBand(int bandId)
{
    if (!m_template || !m_template->band(bandId) || bandId == m_currentBand)
        return;
    // Switching bands puts the insert point back at the band's top-left.
    m_currentBand = bandId;
    m_insertPoint = QPointF(0, 0);
    emitSelection();
}

void DesignerView::selectOnly(int objectId) { setSelection({objectId}); }

// Removes the id if present, else appends it so that it leads. Callers pass ids found by objectAt,
// which exist in the template.
void DesignerView::toggle(int objectId)
{
    QList<int> ids = m_selection;
    if (ids.contains(objectId))
        ids.removeAll(objectId);
    else
        ids << objectId;
    m_selection = ids;
    if (!ids.isEmpty())
        m_currentBand = m_template->bandOf(ids.last())->id;
    emitSelection();
}

void DesignerView::emitSelection()
{
    // Repaints before signalling, so listeners that read the selection see a view already marked
    // for update.
    viewport()->update();
    emit selectionChanged();
}

void DesignerView::beginChange()
{
    // m_recorded is cleared at each left press, so a whole drag emits aboutToChange only once,
    // before its first edit. mouseReleaseEvent uses the same flag to know that something changed.
    if (!m_recorded) {
        m_recorded = true;
        emit aboutToChange();
    }
}

// Returns one line per unresolved field reference, or an empty string when all resolve.
// paintObjectMarks and the tooltip both use it.
QString DesignerView::placeholderProblem(const ReportObject& o) const
{
    QStringList problems;
    // Data sets are matched by name without regard to case, and a later match replaces an earlier
    // one. A field index below zero means the set lacks that field.
    auto check = [&](const QString& set, const QString& field) {
        const DataSet* found = nullptr;
        for (const DataSet* ds : m_dataSets)
            if (ds && ds->name().compare(set, Qt::CaseInsensitive) == 0)
                found = ds;
        if (!found)
            problems << caption(QStringLiteral("[%1.%2]: there is no data set \"%1\"")).arg(set, field);
        else if (found->fieldIndex(field) < 0)
            problems << caption(QStringLiteral("[%1.%2]: data set \"%1\" has no field \"%2\"")).arg(set, field);
    };
    // Text and tick boxes reference fields inside their text. Rich text and pictures name a single
    // field in o.field, which must parse as a reference.
    if (o.type == ObjectType::Text || o.type == ObjectType::TickBox) {
        for (const TextPiece& piece : parseText(o.text))
            if (piece.kind == TextPiece::Field)
                check(piece.dataSet, piece.field);
    }
    if ((o.type == ObjectType::RichText || o.type == ObjectType::Picture) && !o.field.trimmed().isEmpty()) {
        QString set, field;
        if (parseFieldRef(o.field, &set, &field))
            check(set, field);
        else
            problems << caption(QStringLiteral("\"%1\" names no field")).arg(o.field);
    }
    // A field used twice in one text is reported once.
    problems.removeDuplicates();
    return problems.join(QLatin1Char('\n'));
}

// ---- keyboard edits ---------------------------------------------------------------------------

void DesignerView::moveSelection(double dx, double dy)
{
    if (!m_template || m_selection.isEmpty())
        return;
    // Unlike mouse drags, each key step announces its own change.
    emit aboutToChange();
    // A whole grid step lands on the grid; a fine step moves exactly.
    const bool toGrid = m_snap && (std::abs(dx) >= m_gridMm - 1e-9 || std::abs(dy) >= m_gridMm - 1e-9);
    // Only the last selected object is snapped; the others get the same offset and keep their
    // distance to it.
    const QRectF anchor = m_template->object(m_selection.last())->rectMm;
    double ax = anchor.x() + dx, ay = anchor.y() + dy;
    if (toGrid) {
        if (dx != 0)
            ax = snap(ax);
        if (dy != 0)
            ay = snap(ay);
    }
    const double mx = ax - anchor.x(), my = ay - anchor.y();
    for (int id : std::as_const(m_selection)) {
        QRectF r = m_template->object(id)->rectMm;
        r.translate(mx, my);
        m_template->setObjectRect(id, tidy(r));
    }
    viewport()->update();
    emit changed();
}

void DesignerView::resizeSelection(double dw, double dh)
{
    if (!m_template || m_selection.isEmpty())
        return;
    emit aboutToChange();
    // Each object keeps its top-left and moves its right and bottom edges. Unlike moving, every
    // object snaps its own edges: a right edge at 23 mm with a 5 mm step goes to 28, then snaps to
    // 30.
    const bool toGrid = m_snap && (std::abs(dw) >= m_gridMm - 1e-9 || std::abs(dh) >= m_gridMm - 1e-9);
    for (int id : std::as_const(m_selection)) {
        const ReportObject* o = m_template->object(id);
        QRectF r = o->rectMm;
        const double minSize = o->type == ObjectType::Line ? 0 : kMinSizeMm;
        double right = r.right() + dw, bottom = r.bottom() + dh;
        if (toGrid) {
            if (dw != 0)
                right = snap(right);
            if (dh != 0)
                bottom = snap(bottom);
        }
        // Sizes never drop below kMinSizeMm, or below zero for lines, however far a negative step
        // goes.
        r.setWidth(std::max(minSize, right - r.left()));
        r.setHeight(std::max(minSize, bottom - r.top()));
        m_template->setObjectRect(id, tidy(r));
    }
    viewport()->update();
    emit changed();
}

// ---- painting ---------------------------------------------------------------------------------

const Document& DesignerView::bandPicture(const Band& band, const QSizeF& sizeMm)
{
    // A cached picture is reused only while both the band's content and the requested size are
    // equal to those it was made from. Any edit or size change renders the band again.
    auto it = m_pictures.find(band.id);
    if (it != m_pictures.end() && it->band == band && it->sizeMm == sizeMm)
        return it->document;
    // The band alone on a sheet of its own size, laid out by the report's renderer.
    Template t;
    t.page.paper = PaperSize::Custom;
    t.page.customSizeMm = sizeMm;
    t.page.orientation = Orientation::Portrait;
    t.page.marginsMm = QMarginsF();
    Band b = band;
    // As a master band without a data set, the band prints once with no data. Its height is set to
    // the full requested size, so objects reaching below the band still appear.
    b.type = BandType::Master;
    b.dataSet.clear();
    b.heightMm = sizeMm.height();
    for (ReportObject& o : b.objects) {
        // Boxes keep their designed size and font here; marks tell which grow or shrink.
        o.grow = false;
        o.shrink = false;
        if (o.type == ObjectType::Text || o.type == ObjectType::TickBox)
            o.text = shownAsTyped(o.text);
        if (o.type == ObjectType::RichText || o.type == ObjectType::Picture)
            if (!o.field.trimmed().isEmpty())
                o.field.clear(); // marked with its name instead
    }
    t.addBand(b);
    BandPicture pic{band, sizeMm, prepare(t, {})};
    // Past 64 entries the whole cache is dropped, which bounds memory across many edited bands.
    if (m_pictures.size() > 64)
        m_pictures.clear();
    return m_pictures.emplace(band.id, std::move(pic))->document;
}

void DesignerView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    // The grey backdrop covers everything, so without a template only the backdrop shows.
    p.fillRect(viewport()->rect(), QColor(0x8a, 0x8e, 0x94));
    if (!m_template)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const double s = pixelsPerMm();
    const QSizeF paperMm = m_template->page.paperSizeMm();
    const QRectF paper(toViewport(QPointF(0, 0)), paperMm * s);
    const QRectF content(paper.topLeft(), m_contentMm * s);
    // A translucent copy offset by 3 px makes the sheet's shadow.
    p.fillRect(content.translated(3, 3), QColor(0, 0, 0, 70));
    p.fillRect(content, Qt::white);
    // Half a pixel of slack keeps rounding from drawing an empty overflow strip.
    if (content.height() > paper.height() + 0.5) {
        // The bands reach below the sheet: what lies there does not fit on a page.
        const QRectF beyond(paper.left(), paper.bottom(), paper.width(), content.bottom() - paper.bottom());
        p.fillRect(beyond, QColor(255, 236, 236));
        p.setPen(QPen(kProblem, 1, Qt::DashLine));
        p.drawLine(beyond.topLeft(), beyond.topRight());
    }
    const QRectF area = m_template->page.printableRectMm();
    const QRectF areaView(toViewport(area.topLeft()), area.size() * s);
    // Grid dots cover only the printable area, starting at its corner, the same origin band
    // positions and snapping use.
    paintGrid(p, areaView);
    p.setPen(QPen(QColor(120, 160, 220), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(areaView);

    // Painting order puts bands under the selection outlines, and the rubber band over both.
    paintBands(p);
    paintSelection(p);
    if (m_drag == Drag::Rubber && !m_rubber.isEmpty()) {
        const QRectF r(toViewport(m_rubber.topLeft()), toViewport(m_rubber.bottomRight()));
        p.setPen(QPen(kSelection, 1));
        p.setBrush(QColor(0, 110, 210, 40));
        p.drawRect(r);
    }
}

void DesignerView::paintGrid(QPainter& p, const QRectF& area)
{
    const double s = pixelsPerMm();
    // The painted step doubles until dots are at least 6 px apart. A 1 mm grid at 3.78 px/mm is
    // drawn every 2 mm, and at zoom 0.5 every 4 mm. Snapping still uses m_gridMm.
    double step = m_gridMm;
    while (step * s < 6) // never a grey fog
        step *= 2;
    QList<QPointF> dots;
    const QRectF visible = area.intersected(QRectF(viewport()->rect()));
    if (visible.isEmpty())
        return;
    // Only the visible part is dotted. i0 and j0 are the first grid lines at or before the visible
    // edge, counted from the area's corner, so dots do not shift when scrolling.
    const int i0 = std::max(0, int(std::floor((visible.left() - area.left()) / (step * s))));
    const int j0 = std::max(0, int(std::floor((visible.top() - area.top()) / (step * s))));
    for (int j = j0;; ++j) {
        const double y = area.top() + j * step * s;
        if (y > visible.bottom())
            break;
        for (int i = i0;; ++i) {
            const double x = area.left() + i * step * s;
            if (x > visible.right())
                break;
            dots << QPointF(x, y);
        }
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Darker dots show that snapping is on.
    p.setPen(QPen(m_snap ? QColor(150, 160, 175) : QColor(205, 208, 214), 1));
    p.drawPoints(dots.constData(), int(dots.size()));
    p.restore();
}

void DesignerView::paintBands(QPainter& p)
{
    const double s = pixelsPerMm();
    const QPointF origin = toViewport(QPointF(0, 0));
    QFont small = font();
    // The label font is 90% of the widget font but never below 7 points.
    small.setPointSizeF(std::max(7.0, font().pointSizeF() * 0.9));
    QFont bold = small;
    bold.setBold(true);
    for (const BandPlace& place : std::as_const(m_places)) {
        const Band* band = m_template->band(place.id);
        const QRectF r(toViewport(place.rect.topLeft()), place.rect.size() * s);
        const QColor c = bandColor(band->type);
        const bool current = band->id == m_currentBand;

        QColor tint = c;
        // The current band gets a stronger tint than the others.
        tint.setAlpha(current ? 34 : 14);
        p.fillRect(r, tint);

        // The objects as they print.
        double w = place.rect.width(), h = place.rect.height();
        for (const ReportObject& o : band->objects) {
            w = std::max(w, o.rectMm.normalized().right() + 1);
            h = std::max(h, o.rectMm.normalized().bottom() + 1);
        }
        const Document& doc = bandPicture(*band, QSizeF(w, h));
        doc.paintPage(p, 0, QRectF(r.topLeft(), QSizeF(w, h) * s));
        // Marks are drawn over the rendered page, so outlines and warnings stay visible on filled
        // boxes.
        paintObjectMarks(p, *band, r);

        // The lower edge, grabbed to change the height.
        p.setPen(QPen(c.darker(115), current ? 1.5 : 1, Qt::DashLine));
        // The dashed edge spans the whole paper width from its left side; bandEdgeAt finds presses
        // on it.
        p.drawLine(QPointF(origin.x(), r.bottom()), QPointF(origin.x() + m_contentMm.width() * s, r.bottom()));

        // The band's name in the gutter.
        QRectF label(origin.x() - kGutter + 6, r.top(), kGutter - 12, std::max(1.0, r.height()));
        label.adjust(0, 1, 0, -1);
        QColor fill = c.lighter(current ? 150 : 175);
        p.setPen(current ? QPen(c.darker(130), 1.5) : QPen(c, 1));
        p.setBrush(fill);
        p.drawRoundedRect(label, 4, 4);
        p.save();
        p.setClipRect(label);
        p.setPen(QColor(30, 30, 30));
        p.setFont(bold);
        const QFontMetricsF fm(bold);
        const QString name = bandCaption(band->type);
        const QString height = QStringLiteral("%1 mm").arg(QLocale().toString(band->heightMm, 'f', 1));
        // When two lines do not fit in the label, the name and the data set share one line with
        // the height at the right.
        if (label.height() < 2 * fm.height() + 6) {
            // A low band: name and height on one line, centred on it.
            const QRectF text = label.adjusted(7, 0, -5, 0);
            p.setFont(small);
            // The height's width plus 6 px is kept free, so the elided name stops short of it.
            const double heightWidth = QFontMetricsF(small).horizontalAdvance(height) + 6;
            p.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, height);
            p.setFont(bold);
            const QString full = band->dataSet.isEmpty() ? name : QStringLiteral("%1 \u00B7 %2").arg(name, band->dataSet);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       fm.elidedText(full, Qt::ElideRight, text.width() - heightWidth));
        } else {
            const QRectF text = label.adjusted(7, 3, -4, -2);
            p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
            p.setFont(small);
            QString detail = height;
            if (!band->dataSet.isEmpty())
                detail += QStringLiteral("\n") + band->dataSet;
            p.drawText(text.adjusted(0, fm.height(), 0, 0), Qt::AlignLeft | Qt::AlignTop, detail);
        }
        p.restore();
    }
}

void DesignerView::paintObjectMarks(QPainter& p, const Band& band, const QRectF& bandView)
{
    const double s = pixelsPerMm();
    QFont small = font();
    // The mark font grows with the zoom but stays between 6 points and the widget's own size.
    small.setPointSizeF(std::max(6.0, std::min(font().pointSizeF(), 3.0 * s / 2)));
    for (const ReportObject& o : band.objects) {
        const QRectF r(bandView.topLeft() + o.rectMm.topLeft() * s, o.rectMm.size() * s);
        const QString problem = placeholderProblem(o);
        if (o.type != ObjectType::Line) {
            // Every box shows where it lies, even with nothing in it.
            p.setPen(QPen(QColor(160, 165, 175), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        // Pictures without image data or bound to a field, and rich text that is empty or bound to
        // a field, print nothing here, because bandPicture cleared their field. They get a wash
        // and are labelled with their field or kind.
        if ((o.type == ObjectType::Picture && (o.data.isEmpty() || !o.field.isEmpty()))
            || (o.type == ObjectType::RichText && (!o.field.isEmpty() || o.text.isEmpty()))) {
            QColor wash(120, 140, 170, 30);
            p.fillRect(r, wash);
            if (o.type == ObjectType::Picture) {
                p.setPen(QPen(QColor(150, 160, 180), 1));
                p.drawLine(r.topLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomLeft());
            }
            p.save();
            p.setClipRect(r);
            p.setFont(small);
            p.setPen(QColor(60, 70, 90));
            const QString what = o.field.isEmpty() ? (o.type == ObjectType::Picture ? caption(QStringLiteral("Picture")) : caption(QStringLiteral("Rich text"))) : o.field;
            p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap, what);
            p.restore();
        }
        if (o.grow || o.shrink) {
            // A growing box: a wedge pointing down at its foot; a shrinking value: wedges
            // pointing in at its sides.
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(kFitMark);
            // Wedges are a quarter of the box's smaller side, kept between 2.5 and 5 px.
            const double a = std::clamp(std::min(r.width(), r.height()) / 4, 2.5, 5.0);
            if (o.grow) {
                // Off the middle, where the selection's handle would hide it.
                const QPointF tip(std::max(r.center().x() + a + 3, r.right() - 3 * a - 4), r.bottom() - 1);
                p.drawPolygon(QPolygonF{tip, tip + QPointF(-a, -a), tip + QPointF(a, -a)});
            }
            // Shrink wedges are drawn only on text objects.
            if (o.shrink && o.type == ObjectType::Text) {
                const double y = r.center().y();
                p.drawPolygon(QPolygonF{QPointF(r.left() + 1 + a, y), QPointF(r.left() + 1, y - a), QPointF(r.left() + 1, y + a)});
                p.drawPolygon(QPolygonF{QPointF(r.right() - 1 - a, y), QPointF(r.right() - 1, y - a), QPointF(r.right() - 1, y + a)});
            }
            p.restore();
        }
        // A dashed red frame just outside the box flags an unresolved field; the tooltip gives the
        // reason.
        if (!problem.isEmpty()) {
            p.setPen(QPen(kProblem, 1.5, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(-1, -1, 1, 1));
        }
    }
}

void DesignerView::paintSelection(QPainter& p)
{
    for (int id : std::as_const(m_selection)) {
        const QRectF r = objectRect(id);
        // Lines may run backwards, so the outline is normalized. The handles use the raw corners,
        // the same ones handleAt tests.
        const QRectF v(toViewport(r.topLeft()), toViewport(r.bottomRight()));
        p.setPen(QPen(kSelection, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(v.normalized().adjusted(-1, -1, 1, 1));
        if (m_selection.size() == 1) {
            p.setBrush(Qt::white);
            p.setPen(QPen(kSelection, 1.2));
            for (const QRectF& h : handleRects(v))
                p.drawRect(h);
        }
    }
}

// ---- mouse ------------------------------------------------------------------------------------

void DesignerView::mousePressEvent(QMouseEvent* event)
{
    // A right press on an unselected object selects only it. A press inside the selection keeps
    // the whole selection for the menu.
    if (m_template && event->button() == Qt::RightButton) {
        // The context menu acts on what was clicked.
        setFocus(Qt::MouseFocusReason);
        const int object = objectAt(toPage(event->position().toPoint()));
        if (object && !m_selection.contains(object))
            selectOnly(object);
        return;
    }
    if (!m_template || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const QPointF mm = toPage(pos);
    // Shift and Control both add to or remove from the selection.
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    m_pressPos = pos;
    m_pressMm = mm;
    // Clears the change flag and the drag kind, so a press that ends without moving records no
    // edit.
    m_recorded = false;
    m_drag = Drag::None;

    // Handles take precedence over everything else, except when adding to the selection.
    const int handle = adding ? -1 : handleAt(pos);
    if (handle >= 0) {
        m_drag = Drag::Resize;
        m_handle = handle;
        // Only the single resized object's starting rectangle is kept; the resize code reads it by
        // id.
        m_startRects = {{m_selection.last(), m_template->object(m_selection.last())->rectMm}};
        return;
    }
    const int object = objectAt(mm);
    const int edge = bandEdgeAt(pos);
    // A band edge wins over an unselected object lying on it, but not over a selected one, so a
    // selection sitting on an edge can still be dragged.
    if (edge && !(object && m_selection.contains(object))) {
        m_drag = Drag::BandHeight;
        m_dragBand = edge;
        m_startHeight = m_template->band(edge)->heightMm;
        setCurrentBand(edge);
        return;
    }
    // The pressed object is toggled, selected alone, or moved to the end of the list, so it leads
    // the snapping of the drag.
    if (object) {
        if (adding)
            toggle(object);
        else if (!m_selection.contains(object))
            selectOnly(object);
        else if (m_selection.last() != object) {
            m_selection.removeAll(object); // the pressed one leads the drag
            m_selection << object;
        }
        // Toggling an object off starts no drag.
        if (m_selection.contains(object)) {
            m_drag = Drag::Pending;
            m_startRects.clear();
            for (int id : std::as_const(m_selection))
                m_startRects.insert(id, m_template->object(id)->rectMm);
        }
        return;
    }
    // A press on empty space makes its band current and sets the insert point inside it, snapped
    // and clamped. With the band top at 30, a press at 42.3 mm and a 5 mm grid gives y = 10.
    const int band = bandAt(mm);
    if (band) {
        const QRectF br = bandRect(band);
        m_currentBand = band;
        m_insertPoint = QPointF(std::clamp(snap(mm.x() - br.left()), 0.0, br.width()),
                                std::clamp(snap(mm.y() - br.top()), 0.0, br.height()));
    }
    // Without Shift or Control the rubber band starts from an empty selection, else from the
    // current one.
    m_rubberBase = adding ? m_selection : QList<int>();
    if (!adding)
        m_selection.clear();
    m_drag = Drag::Rubber;
    m_rubber = QRectF();
    // Emitted even if the selection was already empty, since the current band may have changed.
    emitSelection();
}

void DesignerView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Hovering without a drag only updates the cursor.
    if (!m_template || m_drag == Drag::None) {
        updateCursor(pos);
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPointF mm = toPage(pos);
    QPointF delta = mm - m_pressMm;
    switch (m_drag) {
    case Drag::None: break;
    case Drag::Pending:
        // A press becomes a move only after the platform's drag distance in pixels, so a plain
        // click never nudges an object.
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_drag = Drag::Move;
        Q_FALLTHROUGH();
    case Drag::Move: {
        // The leading object lands on the grid; the others keep their distance to it.
        const QRectF lead = m_startRects.value(m_selection.last());
        const double dx = snap(lead.x() + delta.x()) - lead.x();
        const double dy = snap(lead.y() + delta.y()) - lead.y();
        beginChange();
        // Every step starts again from the starting rectangles, so rounding does not build up over
        // a long drag.
        for (auto it = m_startRects.constBegin(); it != m_startRects.constEnd(); ++it)
            m_template->setObjectRect(it.key(), tidy(it.value().translated(dx, dy)));
        break;
    }
    case Drag::Resize: {
        const int id = m_selection.isEmpty() ? 0 : m_selection.last();
        const ReportObject* o = m_template->object(id);
        if (!o) { // undone under the mouse
            m_drag = Drag::None;
            return;
        }
        const QRectF start = m_startRects.value(id);
        double l = start.left(), t = start.top(), r = start.right(), b = start.bottom();
        // The handle index decides which edges follow the mouse: 0, 6 and 7 move the left edge; 2,
        // 3 and 4 the right; 0, 1 and 2 the top; 4, 5 and 6 the bottom.
        const int h = m_handle;
        if (h == 0 || h == 6 || h == 7)
            l = snap(l + delta.x());
        if (h == 2 || h == 3 || h == 4)
            r = snap(r + delta.x());
        if (h == 0 || h == 1 || h == 2)
            t = snap(t + delta.y());
        if (h == 4 || h == 5 || h == 6)
            b = snap(b + delta.y());
        const double minSize = o->type == ObjectType::Line ? 0 : kMinSizeMm;
        // When an edge passes the opposite one, the edge being dragged stops at the minimum size
        // from the fixed edge. Dragging the left handle past the right edge leaves l = r − 0.5.
        if (r - l < minSize) {
            if (h == 0 || h == 6 || h == 7)
                l = r - minSize;
            else
                r = l + minSize;
        }
        if (b - t < minSize) {
            if (h == 0 || h == 1 || h == 2)
                t = b - minSize;
            else
                b = t + minSize;
        }
        beginChange();
        m_template->setObjectRect(id, tidy(QRectF(QPointF(l, t), QPointF(r, b))));
        break;
    }
    case Drag::BandHeight: {
        const Band* band = m_template->band(m_dragBand);
        // The new height is the starting height plus the drag, snapped and at least kMinBandMm.
        // Relayout runs on each real change, because the bands below move with it.
        const double height = std::max(kMinBandMm, snap(m_startHeight + delta.y()));
        if (band && std::abs(height - band->heightMm) > 1e-9) {
            beginChange();
            Band b = *band;
            b.heightMm = height;
            m_template->updateBand(b);
            layOut();
        }
        break;
    }
    case Drag::Rubber: {
        // Selects the base selection plus every object the rubber band touches. Zero-area objects,
        // such as straight lines, are caught when their centre lies inside it.
        m_rubber = QRectF(m_pressMm, mm).normalized();
        QList<int> ids = m_rubberBase;
        for (const BandPlace& place : std::as_const(m_places))
            for (const ReportObject& o : m_template->band(place.id)->objects) {
                const QRectF r = o.rectMm.translated(place.rect.topLeft()).normalized();
                if (r.intersects(m_rubber) || (r.isEmpty() && m_rubber.contains(r.center())))
                    if (!ids.contains(o.id))
                        ids << o.id;
            }
        if (ids != m_selection) {
            m_selection = ids;
            emitSelection();
        }
        break;
    }
    }
    viewport()->update();
}

void DesignerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const Drag drag = m_drag;
    m_drag = Drag::None;
    // Only a move that actually changed something can send objects to another band.
    if (drag == Drag::Move && m_recorded) {
        // Each object let go over another band goes into it, where it lies on the page.
        for (int id : std::as_const(m_selection)) {
            const Band* from = m_template->bandOf(id);
            // The band is chosen by the object's centre on the page, so an object half over a
            // boundary goes where most of it lies.
            const int target = bandAt(objectRect(id).normalized().center());
            if (!target || target == from->id)
                continue;
            QRectF r = m_template->object(id)->rectMm;
            // Shifts the band-relative rectangle by the difference of band tops, so the page
            // position holds. An object at y 40 in a band at 30 (page 70), moved to a band at 60,
            // gets y = 10.
            r.translate(0, bandRect(from->id).top() - bandRect(target).top());
            m_template->setObjectRect(id, tidy(r));
            m_template->moveObjectToBand(id, target);
        }
        if (!m_selection.isEmpty())
            m_currentBand = m_template->bandOf(m_selection.last())->id;
    }
    m_rubber = QRectF();
    // Relayout and changed happen once per gesture, after all edits of the drag.
    if (m_recorded) {
        m_recorded = false;
        layOut();
        emit changed();
    }
    // Listeners hear about the selection once the gesture ends, whatever it changed during the
    // drag.
    if (drag == Drag::Rubber || drag == Drag::Move)
        emit selectionChanged();
    viewport()->update();
}

void DesignerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Handled as a press first, so the object under the mouse is selected before the edit request.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !m_selection.isEmpty())
        emit editRequested();
}

void DesignerView::updateCursor(const QPoint& pos)
{
    const int handle = handleAt(pos);
    // Indexed by handle number: opposite corners share a diagonal shape, and middles share a
    // vertical or horizontal one.
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                             Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    // Handles take precedence over objects, and objects over band edges, matching mousePressEvent.
    if (handle >= 0)
        viewport()->setCursor(shapes[handle]);
    else if (objectAt(toPage(pos)))
        viewport()->setCursor(Qt::SizeAllCursor);
    else if (bandEdgeAt(pos))
        viewport()->setCursor(Qt::SplitVCursor);
    else
        viewport()->unsetCursor();
}

void DesignerView::wheelEvent(QWheelEvent* event)
{
    // wheelZooms decides whether the wheel zooms; otherwise the scroll area scrolls.
    if (!wheelZooms(event, [this] { zoomIn(); }, [this] { zoomOut(); }))
        QAbstractScrollArea::wheelEvent(event);
}

// ---- keys -------------------------------------------------------------------------------------

void DesignerView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    // Alt or Control gives the fine step and Shift resizes, so Shift+Control resizes finely.
    const bool fine = m & (Qt::AltModifier | Qt::ControlModifier);
    const bool resize = m & Qt::ShiftModifier;
    const double step = fine ? FineStepMm : m_gridMm;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The current band is located in place order; if it is not found, the first band is used.
        // The selection is cleared so new objects go to that band.
        if (m & Qt::ControlModifier && !m_places.isEmpty()) {
            // Ctrl+PageUp/PageDown: the band above or below takes new objects, from the keyboard.
            int at = 0;
            for (int i = 0; i < m_places.size(); ++i)
                if (m_places[i].id == m_currentBand)
                    at = i;
            at = std::clamp(at + (event->key() == Qt::Key_PageDown ? 1 : -1), 0, int(m_places.size()) - 1);
            m_selection.clear();
            m_currentBand = m_places[at].id;
            m_insertPoint = QPointF(0, 0);
            const QPointF top = toViewport(m_places[at].rect.topLeft());
            // A band top that is above the view or near its foot is scrolled to sit kGap below the
            // viewport top.
            if (top.y() < 0 || top.y() > viewport()->height() - 20)
                verticalScrollBar()->setValue(verticalScrollBar()->value() + int(top.y()) - kGap);
            emitSelection();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_selection.isEmpty())
            break;
        emit editRequested();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (m_selection.isEmpty()) {
            event->ignore(); // the window closes
            return;
        }
        setSelection({});
        event->accept();
        return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // Arrows without a selection, and page keys without Control, fall through to the scroll area's
    // scrolling.
    if (m_selection.isEmpty() || (dx == 0 && dy == 0)) {
        QAbstractScrollArea::keyPressEvent(event); // scrolls
        return;
    }
    if (resize)
        resizeSelection(dx, dy);
    else
        moveSelection(dx, dy);
    event->accept();
}

bool DesignerView::focusNextPrevChild(bool next)
{
    // Tab walks through the objects in the order they print, then on to the next control.
    QList<int> order;
    // The order is band place order, then each band's object order, the same order the bands print
    // in.
    if (m_template)
        for (const BandPlace& place : std::as_const(m_places))
            for (const ReportObject& o : m_template->band(place.id)->objects)
                order << o.id;
    if (hasFocus() && !order.isEmpty()) {
        // With no selection, or with one not in the list, Tab starts at the first object and
        // Shift+Tab at the last. Stepping past either end returns to the normal focus chain.
        int at = m_selection.isEmpty() ? -1 : int(order.indexOf(m_selection.last()));
        at = at < 0 ? (next ? 0 : int(order.size()) - 1) : at + (next ? 1 : -1);
        if (at >= 0 && at < order.size()) {
            selectOnly(order[at]);
            const QPointF c = toViewport(objectRect(order[at]).center());
            // An object whose centre lies outside the view is scrolled to the middle of it.
            if (!viewport()->rect().contains(c.toPoint())) {
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(c.x()) - viewport()->width() / 2);
                verticalScrollBar()->setValue(verticalScrollBar()->value() + int(c.y()) - viewport()->height() / 2);
            }
            return true;
        }
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool DesignerView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_template) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int id = objectAt(toPage(help->pos()));
        // Names in a template file are shown as written, never taken for markup.
        if (const ReportObject* o = id ? m_template->object(id) : nullptr) {
            const QString problem = placeholderProblem(*o);
            const QRectF r = objectRect(id);
            QString tip = o->name.isEmpty() ? QString() : o->name;
            const QLocale l;
            // The position shown is the object's rectangle relative to its band, followed by its
            // size.
            tip += QStringLiteral("%1%2, %3 mm · %4 × %5 mm")
                       .arg(tip.isEmpty() ? QString() : QStringLiteral("\n"), l.toString(o->rectMm.x(), 'f', 1),
                            l.toString(o->rectMm.y(), 'f', 1), l.toString(r.width(), 'f', 1), l.toString(r.height(), 'f', 1));
            if (!problem.isEmpty())
                tip = problem + QStringLiteral("\n") + tip;
            // The text is converted from plain text, so names and messages are escaped, not read
            // as markup.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), viewport());
        } else if (const Band* band = m_template->band(bandAt(toPage(help->pos())))) {
            // Over a band's name or its empty paper: what the band is.
            QString tip = bandCaption(band->type);
            if (!band->dataSet.isEmpty())
                tip += QStringLiteral(" \u00B7 ") + band->dataSet;
            tip += QStringLiteral(" \u00B7 %1 mm").arg(QLocale().toString(band->heightMm, 'f', 1));
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), viewport());
        } else {
            QToolTip::hideText();
        }
        // Every tooltip event is consumed while a template is shown, including those that only
        // hide the tip.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void DesignerView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In fit-to-width mode the zoom follows each resize.
    if (m_fitting)
        fitWidth();
    updateScrollBars();
}

// Painting reads the scroll values directly through toViewport, so a scroll needs only a repaint,
// not a pixel shift.
void DesignerView::scrollContentsBy(int, int) { viewport()->update(); }

// ---- fields dropped from the list -------------------------------------------------------------

void DesignerView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying a field reference in this custom format are accepted.
    if (event->mimeData()->hasFormat(QStringLiteral("application/x-motavek-field")))
        event->acceptProposedAction();
}

void DesignerView::dragMoveEvent(QDragMoveEvent* event)
{
    // Drops are accepted only over a band, so a field cannot land in the gutter or the margins.
    if (event->mimeData()->hasFormat(QStringLiteral("application/x-motavek-field")) && bandAt(toPage(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerView::dropEvent(QDropEvent* event)
{
    // The payload is the field reference as UTF-8, and an empty one is ignored. The receiver
    // creates the object from the reference and the drop point in page millimetres.
    const QString ref = QString::fromUtf8(event->mimeData()->data(QStringLiteral("application/x-motavek-field")));
    if (ref.isEmpty())
        return;
    event->acceptProposedAction();
    emit fieldDropped(ref, toPage(event->position().toPoint()));
}

} // namespace report
