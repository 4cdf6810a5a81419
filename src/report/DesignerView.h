#pragma once

#include "DataSet.h"
#include "Document.h"
#include "Template.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <functional>

namespace report {

// The designer's canvas: the paper at a zoom with its margins, a grid, the bands stacked as
// they print on the first page (titles, page headers, the body, summaries; page footers at the
// bottom) and their objects painted by the report's own painter. Objects are selected, moved
// and resized with the mouse and the keys; band heights by dragging a band's lower edge.
//
// It edits the template it is given in place and says so: aboutToChange() before each change
// (once for a whole mouse drag), changed() after it.
class DesignerView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DesignerView(QWidget* parent = nullptr);

    void setTemplate(Template* tmpl);
    void setDataSets(const QList<const DataSet*>& dataSets) { m_dataSets = dataSets; update(); }
    // Band names shown beside the bands, by BandType.
    void setBandCaptions(const QHash<int, QString>& captions) { m_bandCaptions = captions; viewport()->update(); }
    // The name a band of `type` shows in the gutter and its tool tip.
    QString bandCaption(BandType type) const { return m_bandCaptions.value(int(type), bandTypeName(type)); }
    // Translates the view's own texts (English keys).
    void setLookup(std::function<QString(const QString&)> lookup) { m_lookup = std::move(lookup); viewport()->update(); }
    // After the template was replaced (undo, redo) or edited elsewhere: drops vanished ids.
    void templateReset();

    // 1.0 shows the paper at its real size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn() { setZoom(m_zoom * 1.25); }
    void zoomOut() { setZoom(m_zoom / 1.25); }
    void fitWidth();
    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 6.0;

    double gridMm() const { return m_gridMm; }
    void setGridMm(double mm);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on);
    static constexpr double FineStepMm = 0.1;

    // Selected objects, the one clicked last at the end.
    const QList<int>& selection() const { return m_selection; }
    void setSelection(const QList<int>& objectIds);
    // The band new objects go into: the one clicked last or holding the selection; 0 for none.
    int currentBand() const { return m_currentBand; }
    void setCurrentBand(int bandId);
    // Where a new object goes in the current band (mm from the band's corner): the last click.
    QPointF insertPoint() const { return m_insertPoint; }

    // Geometry, in millimetres from the paper's top-left corner unless named otherwise.
    QRectF bandRect(int bandId) const;
    QRectF objectRect(int objectId) const;
    int bandAt(const QPointF& pageMm) const;
    int objectAt(const QPointF& pageMm) const;
    QPointF toPage(const QPoint& viewportPos) const;
    QPointF toViewport(const QPointF& pageMm) const;
    double pixelsPerMm() const;

    // What is wrong with an object's placeholders (unknown data sets or fields); empty when
    // nothing is.
    QString placeholderProblem(const ReportObject& object) const;

    // Keyboard edits of the selection, each one undo step.
    void moveSelection(double dxMm, double dyMm);
    void resizeSelection(double dwMm, double dhMm);

signals:
    void aboutToChange();
    void changed();
    void selectionChanged();
    void zoomChanged(double zoom);
    // A field dragged from the field list was dropped at `pageMm`.
    void fieldDropped(const QString& ref, const QPointF& pageMm);
    // An object was double-clicked or Enter pressed on it: its properties are wanted.
    void editRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Drag { None, Pending, Move, Resize, Rubber, BandHeight };
    struct BandPlace {
        int id;
        QRectF rect;
    };
    struct BandPicture {
        Band band;
        QSizeF sizeMm;
        Document document;
    };

    void layOut();
    void updateScrollBars();
    QPointF paperOrigin() const; // the paper's corner in content pixels
    const Document& bandPicture(const Band& band, const QSizeF& sizeMm);
    int handleAt(const QPoint& viewportPos) const;
    QList<QRectF> handleRects(const QRectF& viewRect) const;
    int bandEdgeAt(const QPoint& viewportPos) const;
    double snap(double mm) const;
    void selectOnly(int objectId);
    void toggle(int objectId);
    void emitSelection();
    void beginChange();
    void updateCursor(const QPoint& pos);
    void paintBands(QPainter& p);
    void paintGrid(QPainter& p, const QRectF& area);
    void paintObjectMarks(QPainter& p, const Band& band, const QRectF& bandRect);
    void paintSelection(QPainter& p);

    Template* m_template = nullptr;
    QList<const DataSet*> m_dataSets;
    QList<BandPlace> m_places;
    QSizeF m_contentMm; // paper, or more when the bands reach below it
    QHash<int, BandPicture> m_pictures;

    double m_zoom = 1.0;
    bool m_fitting = true; // follows the window's width until zoomed by hand
    double m_gridMm = 2.5;
    bool m_snap = true;

    QList<int> m_selection;
    int m_currentBand = 0;
    QPointF m_insertPoint{0, 0};

    Drag m_drag = Drag::None;
    bool m_recorded = false; // the drag has said aboutToChange
    QPoint m_pressPos;
    QPointF m_pressMm;
    QHash<int, QRectF> m_startRects; // selected objects' rectangles when the drag began
    int m_handle = -1;
    int m_dragBand = 0;
    double m_startHeight = 0;
    QRectF m_rubber;
    QList<int> m_rubberBase;
    QHash<int, QString> m_bandCaptions;
    std::function<QString(const QString&)> m_lookup;
    QString caption(const QString& key) const { return m_lookup ? m_lookup(key) : key; }
};

} // namespace report
