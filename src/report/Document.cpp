// Painting a prepared document: the painter works in millimetres from the paper's edge; text
// is drawn from layouts made at the fixed layout resolution, so only the scale changes.
#include "Document.h"

#include "LayoutUnits.h"
#include "data/PrivateFile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace report {

namespace {

// Pictures of pages larger than this are refused rather than allocated.
constexpr qint64 kMaxImagePixels = 150'000'000;
// The PDF writer's resolution, matched by the paint scale in exportPdf: 1200 / 25.4 gives about
// 47.24 device units per millimetre.
constexpr double kPdfDpi = 1200;
// Lines that only touch the edge of a page's part of a text belong to the other page.
constexpr double kClipInsetPx = 1;
// A tolerance in layout pixels, so a line sitting exactly on the window's edge, give or take
// rounding, still counts as inside.
constexpr double kLineSlackPx = 1;

// Widths are in millimetres because the painter works in millimetres. A non-cosmetic pen scales
// with the painter, so a 0.5 mm line stays 0.5 mm at any zoom. Flat caps keep lines from reaching
// past their ends.
QPen linePen(const QColor& color, double widthMm)
{
    QPen pen(color, widthMm, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(false);
    return pen;
}

// `sides` is a bit mask. A full frame is one rectangle, so its corners join with the miter. Single
// sides get square caps, which reach half a pen width past each end, so that two sides meet at a
// full corner.
void drawFrame(QPainter& p, const QRectF& r, int sides, const QColor& color, double widthMm)
{
    if (sides == NoFrame || widthMm <= 0)
        return;
    p.setBrush(Qt::NoBrush);
    if (sides == FrameAll) {
        p.setPen(linePen(color, widthMm));
        p.drawRect(r);
        return;
    }
    QPen pen = linePen(color, widthMm);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    if (sides & FrameLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & FrameTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (sides & FrameRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (sides & FrameBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Switches the painter from millimetres to layout pixels at the top-left corner of `r`.
void enterLayoutUnits(QPainter& p, const QRectF& r)
{
    // The translation comes before the scale, so it is still taken in millimetres. Each layout
    // pixel is then 25.4 / LayoutDpi mm, about 0.021 mm.
    p.translate(r.topLeft());
    const double s = 25.4 / Document::LayoutDpi;
    p.scale(s, s);
}

// Draws the lines of `layout` (its origin at `origin`) that lie wholly between two heights.
void drawLinesWithin(QPainter& p, const QTextLayout& layout, const QPointF& origin, double top, double bottom)
{
    // A line is drawn only when its top and its bottom both fall inside [top − slack, bottom +
    // slack]. With top 1000, a line at 999.5 is kept; a line starting at 998 is left out.
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const double y = origin.y() + line.y();
        if (y >= top - kLineSlackPx && y + line.height() <= bottom + kLineSlackPx)
            line.draw(&p, origin);
    }
}

// The painter is already in paper millimetres. The fill comes first so that the content and frame
// are drawn over it. Lines and tick boxes never take a fill.
void paintItem(QPainter& p, const PageItem& item)
{
    const ReportObject& o = *item.object;
    const QRectF r = item.rectMm;
    // Content lies in the whole object's box; a piece shows only its part of it.
    const QRectF box = item.contentRectMm.isNull() ? r : item.contentRectMm;
    // For a piece, the clip is narrowed to the piece's own box; otherwise the whole box is shown.
    const QRectF shownPart = item.clipMm.isNull() ? r : item.clipMm.intersected(r);
    if (o.fill.isValid() && o.type != ObjectType::Line && o.type != ObjectType::TickBox)
        p.fillRect(r, o.fill);

    // A piece shows the lines wholly inside its part of the content, each drawn by itself: a
    // line of the other page is then not even in this page's PDF (clipped away, it would still
    // be found and copied).
    const double windowTop = mmToLayoutPx(shownPart.top() - box.top());
    const double windowBottom = mmToLayoutPx(shownPart.bottom() - box.top());

    switch (o.type) {
    case ObjectType::Text:
        if (item.layout) {
            p.save();
            // The clip is set while the painter is still in millimetres, so shownPart needs no
            // conversion.
            p.setClipRect(shownPart, Qt::IntersectClip);
            enterLayoutUnits(p, box);
            p.setPen(o.color);
            const QPointF at(0, item.textTopPx);
            // The whole object is drawn in one call; a piece draws only its own lines.
            if (box == shownPart)
                item.layout->draw(&p, at);
            else
                drawLinesWithin(p, *item.layout, at, windowTop, windowBottom);
            p.restore();
        }
        drawFrame(p, r, o.frame, o.color, o.lineWidthMm);
        break;
    case ObjectType::RichText:
        if (item.rich) {
            p.save();
            p.setClipRect(shownPart, Qt::IntersectClip);
            enterLayoutUnits(p, box);
            QAbstractTextDocumentLayout* layout = item.rich->documentLayout();
            QAbstractTextDocumentLayout::PaintContext ctx;
            // Rich text draws in black, whatever the object's colour is.
            ctx.palette.setColor(QPalette::Text, Qt::black);
            const double width = mmToLayoutPx(r.width());
            if (box == shownPart) {
                // Content that runs past the object's height is clipped away.
                ctx.clip = QRectF(0, 0, width, mmToLayoutPx(r.height()));
                layout->draw(&p, ctx);
            } else {
                // The paragraph cut at the top shows its lines by hand; the document draws the
                // rest, from below that paragraph to above the first line of the next page.
                double from = windowTop;
                p.setPen(Qt::black);
                for (QTextBlock block = item.rich->begin(); block.isValid(); block = block.next()) {
                    const QRectF b = layout->blockBoundingRect(block);
                    // This is a paragraph that straddles the window's top by more than the slack,
                    // so only some of its lines belong here.
                    if (b.top() < windowTop - kLineSlackPx && b.bottom() > windowTop + kLineSlackPx && block.layout()) {
                        const QTextLayout* tl = block.layout();
                        // The offset places the block's lines where the document layout put them,
                        // cancelling the layout's own bounding origin.
                        drawLinesWithin(p, *tl, b.topLeft() - tl->boundingRect().topLeft(), windowTop, windowBottom);
                        from = std::max(from, b.bottom());
                    }
                }
                // The clip starts one pixel below `from` and ends one pixel above the window's
                // bottom, so lines that only touch either edge are left out. For example, from
                // 1000 and bottom 3000 give y 1001 with height 1998. An empty window draws
                // nothing.
                ctx.clip = QRectF(0, from + kClipInsetPx, width, windowBottom - from - 2 * kClipInsetPx);
                if (ctx.clip.height() > 0)
                    layout->draw(&p, ctx);
            }
            p.restore();
        }
        drawFrame(p, r, o.frame, o.color, o.lineWidthMm);
        break;
    case ObjectType::Picture:
        // A missing picture or a box with no area draws only the frame.
        if (!item.picture.isNull() && box.width() > 0 && box.height() > 0) {
            QRectF target = box;
            if (o.keepAspect) {
                // The picture is fitted inside the box and centred. A 400×200 picture in a 50×50
                // mm box becomes 50×25 mm, with its top at 12.5 mm into the box.
                QSizeF s = QSizeF(item.picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
                target = QRectF(QPointF(0, 0), s);
                target.moveCenter(box.center());
            }
            p.save();
            // Only a piece needs clipping; a whole picture already lies inside its box.
            if (box != shownPart)
                p.setClipRect(shownPart, Qt::IntersectClip);
            p.drawImage(target, item.picture);
            p.restore();
        }
        drawFrame(p, r, o.frame, o.color, o.lineWidthMm);
        break;
    case ObjectType::Line:
        if (o.lineWidthMm > 0) {
            p.setPen(linePen(o.color, o.lineWidthMm));
            // The line runs corner to corner of the rectangle, so a rectangle of zero height gives
            // a horizontal line.
            p.drawLine(r.topLeft(), r.bottomRight());
        }
        break;
    case ObjectType::Rectangle: drawFrame(p, r, o.frame, o.color, o.lineWidthMm); break;
    case ObjectType::TickBox: {
        // The tick box is the largest square that fits, centred in the rectangle.
        const double side = std::min(r.width(), r.height());
        if (side <= 0)
            break;
        QRectF box(0, 0, side, side);
        box.moveCenter(r.center());
        // Without a width, the box is drawn with a 0.2 mm pen.
        const double pen = o.lineWidthMm > 0 ? o.lineWidthMm : 0.2;
        p.setPen(linePen(o.color, pen));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        if (item.ticked) {
            QPainterPath tick;
            // The tick's three points are fractions of the side, so it scales with the box.
            tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.52);
            tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.75);
            tick.lineTo(box.left() + side * 0.8, box.top() + side * 0.25);
            // The tick is at least half again as wide as the box's pen, or a tenth of the side,
            // whichever is wider. A 5 mm side with a 0.2 mm pen gives max(0.3, 0.5) = 0.5 mm.
            QPen tp = linePen(o.color, std::max(pen * 1.5, side * 0.1));
            tp.setCapStyle(Qt::RoundCap);
            tp.setJoinStyle(Qt::RoundJoin);
            p.setPen(tp);
            p.drawPath(tick);
        }
        break;
    }
    }
}

// Paths in messages use the platform's separators.
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

// A document starts with an empty template, so page() and the exports work before any layout.
Document::Document() : m_template(std::make_shared<const Template>()) {}

const PageSetup& Document::page() const { return m_template->page; }

QPageLayout Document::pageLayout() const
{
    const PageSetup& p = page();
    const bool landscape = p.orientation == Orientation::Landscape;
    QPageSize size;
    switch (p.paper) {
    case PaperSize::A4: size = QPageSize(QPageSize::A4); break;
    case PaperSize::A5: size = QPageSize(QPageSize::A5); break;
    case PaperSize::Letter: size = QPageSize(QPageSize::Letter); break;
    case PaperSize::Custom: {
        // Page sizes are given upright; a wide custom sheet is an upright one turned.
        const QSizeF s = p.customSizeMm;
        // QPageSize takes upright sizes, so a wide custom sheet is turned and its orientation
        // flipped. For example, 210×100 set to portrait becomes 100×210 turned to landscape, 210
        // wide. The same sheet set to landscape stays upright, 100 wide.
        const bool wide = s.width() > s.height();
        size = QPageSize(wide ? s.transposed() : s, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        return QPageLayout(size, wide != landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    }
    }
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

const QList<PageItem>& Document::items(int page) const
{
    // A page out of range gets a shared empty list, which is kept alive for the returned
    // reference.
    static const QList<PageItem> none;
    return page >= 0 && page < m_pages.size() ? m_pages[page] : none;
}

QStringList Document::pageTexts(int page) const
{
    QList<const PageItem*> texts;
    for (const PageItem& it : items(page))
        if (it.object->type == ObjectType::Text)
            texts << &it;
    // The texts are ordered by top, then left. Items at the very same place keep their page order.
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem* a, const PageItem* b) {
        return a->rectMm.top() < b->rectMm.top()
            || (a->rectMm.top() == b->rectMm.top() && a->rectMm.left() < b->rectMm.left());
    });
    QStringList out;
    for (const PageItem* it : texts)
        out << it->text;
    return out;
}

void Document::paintPage(QPainter& painter, int page, const QRectF& targetRect) const
{
    if (page < 0 || page >= m_pages.size())
        return;
    const QSizeF paper = paperSizeMm();
    if (paper.isEmpty() || targetRect.isEmpty())
        return;
    painter.save();
    painter.translate(targetRect.topLeft());
    // This maps paper millimetres onto the target. A 210 mm wide page into 840 pixels gives 4
    // pixels per mm. A target with another aspect ratio stretches the page.
    painter.scale(targetRect.width() / paper.width(), targetRect.height() / paper.height());
    // Nothing is drawn beyond the paper's edge.
    painter.setClipRect(QRectF(QPointF(0, 0), paper), Qt::IntersectClip);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (const PageItem& item : m_pages[page]) {
        // Each item's pens, clips and transforms are undone before the next item.
        painter.save();
        paintItem(painter, item);
        painter.restore();
    }
    painter.restore();
}

void Document::paintPage(QPainter& painter, int page, double pixelsPerMm) const
{
    const QSizeF paper = paperSizeMm();
    paintPage(painter, page, QRectF(0, 0, paper.width() * pixelsPerMm, paper.height() * pixelsPerMm));
}

QImage Document::renderImage(int page, double dpi, Message* error) const
{
    const QSizeF paper = paperSizeMm();
    const double pxPerMm = dpi / 25.4;
    // The sizes are rounded to whole pixels. A4 at 96 dpi gives 793.7 → 794 by 1122.5 → 1123.
    const QSize size(qRound(paper.width() * pxPerMm), qRound(paper.height() * pxPerMm));
    if (page < 0 || page >= m_pages.size() || size.isEmpty()) {
        if (error)
            *error = {QStringLiteral("There is no page %1."), {QString::number(page + 1)}};
        return QImage();
    }
    // The product is taken as a 64-bit number so it cannot overflow. A4 at 1200 dpi is 9921 ×
    // 14031, about 139 million pixels, which is just under the limit.
    if (qint64(size.width()) * size.height() > kMaxImagePixels) {
        if (error)
            *error = {QStringLiteral("A page of %1 × %2 pixels is too large."), {QString::number(size.width()), QString::number(size.height())}};
        return QImage();
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        if (error)
            *error = {QStringLiteral("There is not enough memory for a page of %1 × %2 pixels."), {QString::number(size.width()), QString::number(size.height())}};
        return QImage();
    }
    image.fill(Qt::white);
    // QImage stores its resolution in dots per metre: 300 dpi gives 11811.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter p(&image);
    paintPage(p, page, pxPerMm);
    return image;
}

bool Document::exportPdf(const QString& path, Message* error) const
{
    // A printed contract holds names and identity numbers: for the owner's eyes only.
    data::PrivateFile file(path);
    auto failed = [&] {
        if (error)
            *error = {QStringLiteral("%1: cannot be written"), {shown(path)}};
        return false;
    };
    if (!file.open())
        return failed();
    // The writer closes the device it is given when done: it writes into memory first.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the writer and its painter before the buffer's bytes are read.
        QPdfWriter writer(&buffer);
        writer.setResolution(int(kPdfDpi));
        writer.setPageLayout(pageLayout());
        writer.setCreator(QStringLiteral("MOTAVEK"));
        writer.setTitle(QFileInfo(m_template->fileName()).completeBaseName());
        QPainter p;
        if (!p.begin(&writer))
            return failed();
        for (int i = 0; i < m_pages.size(); ++i) {
            // A new page comes between pages, never before the first.
            if (i > 0)
                writer.newPage();
            paintPage(p, i, kPdfDpi / 25.4);
        }
        if (!p.end())
            return failed();
    }
    const QByteArray bytes = buffer.data();
    // A short write or a failed commit is reported like any other write failure.
    if (file.device()->write(bytes) != bytes.size() || !file.commit())
        return failed();
    return true;
}

bool Document::exportJpeg(const QString& path, double dpi, QStringList* written, Message* error) const
{
    const QFileInfo fi(path);
    QString base = fi.completeBaseName();
    // A path with no base name, such as ".jpg", falls back to "page".
    if (base.isEmpty())
        base = QStringLiteral("page");
    for (int i = 0; i < m_pages.size(); ++i) {
        // Page numbers in names start at 1, so "out/report.jpg" gives out/report_1.jpg,
        // out/report_2.jpg, and so on.
        const QString file = fi.dir().filePath(QStringLiteral("%1_%2.jpg").arg(base).arg(i + 1));
        Message why;
        const QImage img = renderImage(i, dpi, &why);
        if (img.isNull()) {
            // Why the page could not be drawn says more than the file name.
            if (error)
                *error = why;
            return false;
        }
        data::PrivateFile out(file);
        // The pages are saved as JPEG at quality 90.
        if (!out.open() || !img.save(out.device(), "JPEG", 90) || !out.commit()) {
            if (error)
                *error = {QStringLiteral("%1: cannot be written"), {shown(file)}};
            return false;
        }
        // Files written before a failure stay on disk and remain listed in `written`.
        if (written)
            *written << file;
    }
    return true;
}

bool Document::print(QPrinter& printer, Message* error) const
{
    printer.setPageLayout(pageLayout());
    printer.setFullPage(true);
    int from = 1;
    int to = pageCount();
    // A range is used only when one is chosen with a start. A "to" of 0 means up to the last page,
    // and both ends are clamped. In 5 pages, 2–0 prints 2..5 and 3–9 prints 3..5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(pageCount(), printer.toPage() > 0 ? printer.toPage() : pageCount());
    }
    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = {QStringLiteral("The printer cannot be started."), {}};
        return false;
    }
    // Painted from the paper edge at the printer's own resolution: nothing is rescaled.
    const QSizeF paper = paperSizeMm();
    // The paper size in device pixels. A4 at 600 dpi is about 4961 × 7016.
    const QRectF target(0, 0, paper.width() / 25.4 * printer.logicalDpiX(), paper.height() / 25.4 * printer.logicalDpiY());
    for (int page = from; page <= to; ++page) {
        // A new page is taken before each page after the first. If the printer refuses it,
        // printing stops with that page's number.
        if (page > from && !printer.newPage()) {
            if (error)
                *error = {QStringLiteral("The printer stopped at page %1."), {QString::number(page)}};
            return false;
        }
        // The printer counts pages from 1, but pages here are 0-based.
        paintPage(p, page - 1, target);
    }
    return p.end();
}

} // namespace report
