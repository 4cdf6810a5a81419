// Lays a template out over its data sets, once, in millimetres.
#include "DataSet.h"
#include "Document.h"
#include "LayoutUnits.h"
#include "Picture.h"
#include "RichText.h"
#include "TextFill.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QSet>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

namespace report {

namespace {

constexpr double kEpsMm = 0.001;
constexpr double kTextPaddingMm = 0.5;
// Longest text one object lays out; the rest could never fit its box anyway.
constexpr qsizetype kMaxTextChars = 100'000;
// Pictures keep at most this resolution at their printed size.
constexpr double kPictureDpi = 600;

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

        QList<const Band*> titles, headers, body, summaries, footers;
        for (const Band& b : t.bands()) {
            switch (b.type) {
            case BandType::ReportTitle: titles << &b; break;
            case BandType::PageHeader: headers << &b; break;
            case BandType::Master:
            case BandType::Detail: body << &b; break;
            case BandType::Summary: summaries << &b; break;
            case BandType::PageFooter: footers << &b; break;
            }
        }
        m_headers = headers;
        m_footers = footers;
        double footerHeight = 0;
        for (const Band* b : footers)
            footerHeight += b->heightMm;
        m_bottom = m_area.bottom() - footerHeight;

        newPage(titles);
        for (const Band* b : body) {
            if (b->type == BandType::Master) {
                place(*b, nullptr, 0);
                continue;
            }
            const DataSet* ds = findSet(b->dataSet);
            if (!ds) {
                if (!b->dataSet.isEmpty())
                    warnOnce(QStringLiteral("unknown data set \"%1\" of a detail band").arg(b->dataSet));
                continue;
            }
            for (int row = 0; row < ds->rowCount(); ++row)
                place(*b, ds, row);
        }
        for (const Band* b : summaries)
            place(*b, nullptr, 0);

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

    void newPage(const QList<const Band*>& titles = {})
    {
        m_doc.m_pages.append(QList<PageItem>());
        m_y = m_area.top();
        m_pageHasBody = false;
        for (const Band* b : titles)
            placeAt(*b, nullptr, 0);
        for (const Band* b : std::as_const(m_headers))
            placeAt(*b, nullptr, 0);
        double y = m_bottom;
        for (const Band* b : std::as_const(m_footers)) {
            placeBandAt(*b, nullptr, 0, y);
            y += b->heightMm;
        }
    }

    void place(const Band& b, const DataSet* ds, int row)
    {
        if (m_y + b.heightMm > m_bottom + kEpsMm && m_pageHasBody)
            newPage();
        if (m_y + b.heightMm > m_bottom + kEpsMm)
            warnOnce(QStringLiteral("a %1 band is taller than the room on a page; it is cut").arg(bandTypeName(b.type)));
        placeAt(b, ds, row);
        m_pageHasBody = true;
    }

    void placeAt(const Band& b, const DataSet* ds, int row)
    {
        placeBandAt(b, ds, row, m_y);
        m_y += b.heightMm;
    }

    void placeBandAt(const Band& b, const DataSet* ds, int row, double top)
    {
        m_currentSet = ds;
        m_currentRow = row;
        const int page = int(m_doc.m_pages.size()) - 1;
        QList<PageItem>& items = m_doc.m_pages[page];
        for (const ReportObject& o : b.objects) {
            PageItem item;
            item.object = &o;
            item.rectMm = o.rectMm.translated(m_area.left(), top);
            switch (o.type) {
            case ObjectType::Text: {
                QList<TextPiece> pieces = parseText(o.text);
                bool open = false;
                item.text = fill(pieces, o.format, page, &open);
                if (open)
                    m_pending.append({page, int(items.size()), pieces});
                break;
            }
            case ObjectType::RichText: item.rich = richText(o); break;
            case ObjectType::Picture: item.picture = picture(o); break;
            case ObjectType::TickBox: {
                bool open = false;
                QList<TextPiece> pieces = parseText(o.text);
                const QString v = fill(pieces, QString(), page, &open).trimmed();
                item.ticked = v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
                break;
            }
            default: break;
            }
            items.append(std::move(item));
        }
        m_currentSet = nullptr;
        m_currentRow = 0;
    }

    // Fills the pieces in; `open` tells that [Pages] is still to come, after the layout.
    QString fill(QList<TextPiece>& pieces, const QString& format, int page, bool* open)
    {
        QString out;
        for (TextPiece& p : pieces) {
            switch (p.kind) {
            case TextPiece::Literal: out += p.text; break;
            case TextPiece::Field:
                // Filled now, once: a value that reads "[Page]" stays as it is.
                p.text = formatValue(lookup(p.dataSet, p.field), format, m_locale);
                p.kind = TextPiece::Literal;
                out += p.text;
                break;
            case TextPiece::Page:
                p.text = pageNumber(page + 1, m_locale);
                p.kind = TextPiece::Literal;
                out += p.text;
                break;
            case TextPiece::Pages: *open = true; break;
            }
        }
        return out;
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
            d.image = decodePicture(bytes, &d.error, maxSide > 0 ? maxSide + 1 : 0);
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
        const QImage img = it->image;
        return img;
    }

    // [Pages] becomes known; then every text is broken into lines, once.
    void finish()
    {
        const QString pages = pageNumber(int(m_doc.m_pages.size()), m_locale);
        for (Pending& p : m_pending) {
            QString out;
            for (const TextPiece& piece : std::as_const(p.pieces))
                out += piece.kind == TextPiece::Pages ? pages : piece.text;
            m_doc.m_pages[p.page][p.item].text = out;
        }
        for (auto& page : m_doc.m_pages)
            for (PageItem& item : page)
                if (item.object->type == ObjectType::Text && !item.text.isEmpty())
                    layOutText(item);
    }

    void layOutText(PageItem& item)
    {
        const ReportObject& o = *item.object;
        QString text = item.text.left(kMaxTextChars);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);

        auto layout = std::make_shared<QTextLayout>(text, makeFont(o.font), layoutDevice());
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

        const double pad = mmToLayoutPx(kTextPaddingMm);
        const double width = std::max(0.0, mmToLayoutPx(o.rectMm.width()) - 2 * pad);
        const double height = mmToLayoutPx(o.rectMm.height());
        double y = 0;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(pad, y));
            y += line.height();
            if (y > height)
                break; // lines below the box would never show
        }
        layout->endLayout();

        switch (o.vAlign) {
        case VAlign::Top: item.textTopPx = 0; break;
        case VAlign::Center: item.textTopPx = (height - y) / 2; break;
        case VAlign::Bottom: item.textTopPx = height - y; break;
        }
        item.layout = std::move(layout);
    }

    const QList<const DataSet*>& m_sets;
    QLocale m_locale;
    Document m_doc;
    QRectF m_area;
    double m_bottom = 0;
    double m_y = 0;
    bool m_pageHasBody = false;
    QList<const Band*> m_headers;
    QList<const Band*> m_footers;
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
