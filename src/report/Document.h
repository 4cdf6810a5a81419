#pragma once

#include "Message.h"
#include "Template.h"

#include <QImage>
#include <QList>
#include <QLocale>
#include <QPageLayout>
#include <QStringList>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;
class QTextDocument;
class QTextLayout;

namespace report {

class DataSet;

// One object as it lands on a prepared page: its place in millimetres from the paper's
// top-left corner and its content with every placeholder filled in.
struct PageItem {
    const ReportObject* object = nullptr; // style; points into the document's own template copy
    QRectF rectMm;
    QString text;                         // text objects: the filled-in text
    std::shared_ptr<QTextLayout> layout;  // text objects: lines broken at the layout resolution
    double textTopPx = 0;                 // text objects: vertical offset of the first line
    std::shared_ptr<QTextDocument> rich;  // rich-text objects: laid out at the layout resolution
    QImage picture;                       // pictures: null when there is nothing to show
    bool ticked = false;                  // tick boxes
    // A piece of an object that goes on over pages (or is cut): rectMm is the piece shown, with
    // its frame and fill; contentRectMm the whole object's box in this page's coordinates, which
    // its content is laid out in; clipMm the part of the content this page shows. Null: rectMm.
    QRectF contentRectMm;
    QRectF clipMm;
};

// The report laid out over its data: pages of placed objects, measured in millimetres and
// independent of any screen or printer. Painting it anywhere gives the same lines and places.
class Document {
public:
    Document();

    const PageSetup& page() const;
    QSizeF paperSizeMm() const { return page().paperSizeMm(); }
    // The paper and orientation, with no margins: the template places everything itself.
    QPageLayout pageLayout() const;
    int pageCount() const { return int(m_pages.size()); }
    const QList<PageItem>& items(int page) const;
    // The texts of a page's text objects, top to bottom.
    QStringList pageTexts(int page) const;
    // Unknown data sets and fields, unreadable pictures, bands too tall for the page.
    const QStringList& warnings() const { return m_warnings; }

    // Paints page `page` (0-based) so that the paper fills `targetRect` of the painter.
    void paintPage(QPainter& painter, int page, const QRectF& targetRect) const;
    // Paints page `page` with its paper's top-left corner at the painter's origin.
    void paintPage(QPainter& painter, int page, double pixelsPerMm) const;
    // The page as a white picture at `dpi`; null (and `error` set) for a page too large to hold.
    QImage renderImage(int page, double dpi, Message* error = nullptr) const;
    // Every page into one PDF file of the template's paper size.
    bool exportPdf(const QString& path, Message* error = nullptr) const;
    // One JPEG per page: "name.jpg" becomes "name_1.jpg", "name_2.jpg", ...
    bool exportJpeg(const QString& path, double dpi, QStringList* written = nullptr, Message* error = nullptr) const;
    // Prints the printer's page range (all pages when it has none) on the template's paper,
    // painting from the paper edge so that the printer does not rescale anything.
    bool print(QPrinter& printer, Message* error = nullptr) const;

    // The layout resolution: text is broken into lines at this many dots per inch, always.
    static constexpr double LayoutDpi = 1200;

private:
    friend class Renderer;

    std::shared_ptr<const Template> m_template;
    QList<QList<PageItem>> m_pages;
    QStringList m_warnings;
};

struct PrepareOptions {
    // Numbers and dates print in this locale; without one, in the default locale as it is when
    // the pages are laid out (the program sets it from the office's language).
    std::optional<QLocale> locale;
};

// Lays the template out over the data sets: title on the first page, page header and footer
// on every page, one detail band per row flowing onto further pages, summary at the end.
Document prepare(const Template& tmpl, const QList<const DataSet*>& dataSets, const PrepareOptions& options = {});

} // namespace report
