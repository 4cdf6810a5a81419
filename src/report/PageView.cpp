/*
 * Shows a prepared Document as a column of pages on a grey desk inside a scroll area, at a zoom
 * that either follows the viewport (fit width, whole page) or stays fixed. Page geometry comes
 * from the paper size, the zoom and the screen's logical DPI, and the scroll bar ranges use the
 * same figures. Pages are painted on demand into a small image cache that each zoom change or new
 * document empties. showPage sets the current page directly, while hand scrolling derives it from
 * the scroll position; m_navigating keeps the two apart.
 */
#include "PageView.h"
#include "ViewCommon.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <cmath>

namespace report {

namespace {
constexpr int kGap = 12; // between pages and around them, in logical pixels
// The most page pictures kept at once; on reaching it the whole cache is dropped, not just the
// oldest entry.
constexpr int kCachedPages = 6;
} // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void PageView::setDocument(const Document* document)
{
    m_document = document;
    m_cache.clear();
    fitZoom();
    updateScrollBars();
    // Reset to -1 so that showPage(0) counts as a change and currentPageChanged fires even when
    // the old document was also on page 0.
    m_current = -1;
    showPage(0);
    viewport()->update();
}

// At zoom 1 and 96 logical DPI: 96 / 25.4 ≈ 3.78 pixels per millimetre, so A4's 210 mm width
// becomes about 794 pixels.
double PageView::pixelsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }

QSize PageView::pageSize() const
{
    if (!m_document)
        return QSize();
    const QSizeF mm = m_document->paperSizeMm();
    const double s = pixelsPerMm();
    // Each side is at least one pixel, so a tiny zoom never yields an empty page.
    return QSize(std::max(1, qRound(mm.width() * s)), std::max(1, qRound(mm.height() * s)));
}

QRect PageView::pageRect(int page) const
{
    const QSize s = pageSize();
    const int contentWidth = std::max(viewport()->width(), s.width() + 2 * kGap);
    // Pages are centred when the viewport is wider than a page plus its gaps. With 1123-pixel
    // pages, page 2's top is 12 + 2 × (1123 + 12) = 2282.
    return QRect((contentWidth - s.width()) / 2, kGap + page * (s.height() + kGap), s.width(), s.height());
}

void PageView::setZoom(double zoom)
{
    m_mode = ZoomMode::Fixed;
    applyZoom(zoom);
}

void PageView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    fitZoom();
}

void PageView::zoomIn() { setZoom(m_zoom * 1.25); }
void PageView::zoomOut() { setZoom(m_zoom / 1.25); }

void PageView::fitZoom()
{
    if (!m_document || m_mode == ZoomMode::Fixed)
        return;
    const QSizeF mm = m_document->paperSizeMm();
    const double perMm = logicalDpiX() / 25.4;
    // Room without the vertical scroll bar's width, so fitting does not flip it on and off.
    const double w = viewport()->width() - 2 * kGap - (verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const double h = viewport()->height() - 2 * kGap;
    double z = w / (mm.width() * perMm);
    if (m_mode == ZoomMode::FitPage)
        z = std::min(z, h / (mm.height() * perMm));
    applyZoom(z);
}

void PageView::applyZoom(double zoom)
{
    // A NaN zoom passes the clamp unchanged and is replaced by 1.0 below.
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (!std::isfinite(zoom))
        zoom = 1.0;
    // Taken before the zoom changes so the same page is shown again at the new scale.
    const int page = currentPage();
    const bool changed = std::abs(zoom - m_zoom) > 1e-9;
    m_zoom = zoom;
    if (changed)
        m_cache.clear();
    // Ranges are updated before showPage, whose setValue is limited to the scroll bar's range.
    updateScrollBars();
    if (changed) {
        showPage(page);
        emit zoomChanged(m_zoom);
    }
    viewport()->update();
}

void PageView::updateScrollBars()
{
    const int pages = m_document ? m_document->pageCount() : 0;
    const QSize s = pageSize();
    const int contentWidth = s.width() + 2 * kGap;
    const int contentHeight = pages * (s.height() + kGap) + kGap;
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

int PageView::currentPage() const { return m_current; }

int PageView::pageAtViewTop() const
{
    if (!m_document || m_document->pageCount() == 0)
        return 0;
    const int step = pageSize().height() + kGap;
    // The page under the upper third of the view.
    const int y = verticalScrollBar()->value() + viewport()->height() / 3;
    // Example: scroll 1000, viewport height 600 and step 1135 give y = 1200, page 1; the result is
    // clamped to the last page.
    return std::clamp(y / std::max(1, step), 0, m_document->pageCount() - 1);
}

void PageView::showPage(int page)
{
    if (!m_document)
        return;
    page = std::clamp(page, 0, std::max(0, m_document->pageCount() - 1));
    // The scroll bar change calls scrollContentsBy, which would otherwise replace the requested
    // page with the one under the view; near the end, where a page's top cannot be scrolled to,
    // the requested page still becomes current.
    m_navigating = true;
    verticalScrollBar()->setValue(pageRect(page).top() - kGap);
    m_navigating = false;
    setCurrent(page);
}

QImage PageView::pageImage(int page)
{
    if (!m_document || page < 0 || page >= m_document->pageCount())
        return QImage();
    const double dpr = devicePixelRatioF();
    // A window moved to a screen of another density paints its pages anew.
    if (auto it = m_cache.constFind(page); it != m_cache.constEnd() && it->devicePixelRatio() == dpr)
        return *it;
    const QSize logical = pageSize();
    // Sized in device pixels: a 794 × 1123 page at ratio 1.5 becomes 1191 × 1685.
    QImage img(QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr)), QImage::Format_RGB32);
    // A failed allocation gives a null image, returned without being cached.
    if (img.isNull())
        return img;
    img.fill(Qt::white);
    {
        // Scoped so the painter ends before the image is tagged and copied into the cache.
        QPainter p(&img);
        m_document->paintPage(p, page, QRectF(QPointF(0, 0), QSizeF(img.size())));
    }
    img.setDevicePixelRatio(dpr);
    if (m_cache.size() >= kCachedPages)
        m_cache.clear();
    m_cache.insert(page, img);
    return img;
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80)); // the desk the pages lie on
    if (!m_document)
        return;
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible(offset, viewport()->size());
    for (int i = 0; i < m_document->pageCount(); ++i) {
        const QRect r = pageRect(i);
        // Pages run top to bottom, so the first one starting below the view ends the loop.
        if (r.top() > visible.bottom())
            break;
        if (!r.intersects(visible))
            continue;
        const QRect on = r.translated(-offset);
        // The shadow is filled first and offset by 3 pixels, so only its right and bottom edges
        // show past the page.
        p.fillRect(on.translated(3, 3), QColor(0, 0, 0, 80));
        p.drawImage(on.topLeft(), pageImage(i));
    }
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In Fixed mode fitZoom does nothing, so the scroll bars still need updating for the new
    // viewport size.
    fitZoom();
    updateScrollBars();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    // When wheelZooms reports the event as handled, the base class does not also scroll.
    if (!wheelZooms(event, [this] { zoomIn(); }, [this] { zoomOut(); }))
        QAbstractScrollArea::wheelEvent(event);
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    const int pages = m_document ? m_document->pageCount() : 0;
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(currentPage() + 1); break;
    case Qt::Key_PageUp: showPage(currentPage() - 1); break;
    case Qt::Key_Home: showPage(0); break;
    // With no pages this asks for page -1, which showPage clamps to 0.
    case Qt::Key_End: showPage(pages - 1); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (!(event->modifiers() & Qt::ControlModifier))
            return QAbstractScrollArea::keyPressEvent(event);
        zoomIn();
        break;
    case Qt::Key_Minus:
        if (!(event->modifiers() & Qt::ControlModifier))
            return QAbstractScrollArea::keyPressEvent(event);
        zoomOut();
        break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
    // Scrolling by hand makes the page under the view's upper third the current one.
    if (!m_navigating)
        setCurrent(pageAtViewTop());
}

void PageView::setCurrent(int page)
{
    if (page == m_current)
        return;
    m_current = page;
    emit currentPageChanged(page);
}

} // namespace report
