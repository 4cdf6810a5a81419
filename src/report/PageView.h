#pragma once

#include "Document.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>

namespace report {

// The pages of a prepared document, one under the other, at a zoom; painted at the screen's
// device pixel ratio so that they stay sharp on any scaled screen.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { FitWidth, FitPage, Fixed };

    explicit PageView(QWidget* parent = nullptr);

    void setDocument(const Document* document);

    // 1.0 shows the paper at its real size (the screen's logical dots per inch).
    double zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }
    void setZoom(double zoom); // switches to ZoomMode::Fixed
    void setZoomMode(ZoomMode mode);
    void zoomIn();
    void zoomOut();
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 8.0;

    // The page most of the view shows (0-based).
    int currentPage() const;
    void showPage(int page);

    // Where page `page` lies in the view's content, in logical pixels.
    QRect pageRect(int page) const;
    // The picture painted for page `page` at the current zoom and device pixel ratio.
    QImage pageImage(int page);

signals:
    void zoomChanged(double zoom);
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pixelsPerMm() const;
    QSize pageSize() const;
    void applyZoom(double zoom);
    void updateScrollBars();
    void fitZoom();
    int pageAtViewTop() const;
    void setCurrent(int page);

    const Document* m_document = nullptr;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::FitWidth;
    int m_current = 0;
    bool m_navigating = false;
    QHash<int, QImage> m_cache; // pages painted at the current zoom
};

} // namespace report
