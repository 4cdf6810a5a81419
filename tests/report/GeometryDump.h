/*
 * Makes up data sets for a report template and prints where each object of a prepared document
 * lands, one text line per object, so two runs can be compared line by line. madeUpSets scans the
 * template XML for [Set.Field] placeholders and builds one table per set, with a value made from
 * each field's name, so every run sees the same data. geometry then reads the prepared Document
 * page by page, writing a header line and then each item's page, kind, name, rectangle in mm and
 * layout facts. The two are independent: a test feeds the sets to its own prepare step and dumps
 * the result.
 */
#pragma once

// Where every object of a prepared report lands, as text: two builds of the engine that print
// a template alike give the same lines. Data sets are made up from the template's own
// placeholders, the same on every run.
#include "report/DataSet.h"
#include "report/Document.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace reporttest {

// Values by the field's name: pictures, RTF, money, dates and tick values where the name says
// so, long texts for addresses, and "<field> değeri <row>" for the rest; lists get 70 rows.
inline std::vector<std::unique_ptr<report::TableDataSet>> madeUpSets(const QByteArray& xml)
{
    // Set name to its field names, in order of first appearance. QMap iterates its keys sorted, so
    // the sets always come out in name order whatever order the template uses.
    QMap<QString, QStringList> fields;
    // Matches a bracketed set and field such as [Sozlesme.Ad]: letters and underscores for the
    // set, and digits also allowed in the field. A placeholder without a dot, such as [Page], does
    // not match.
    static const QRegularExpression re(QStringLiteral("\\[([A-Za-z_]+)\\.([A-Za-z_0-9]+)\\]"));
    for (auto it = re.globalMatch(QString::fromUtf8(xml)); it.hasNext();) {
        const auto m = it.next();
        // A field used many times still becomes a single column.
        if (!fields[m.captured(1)].contains(m.captured(2)))
            fields[m.captured(1)] << m.captured(2);
    }
    // One PNG and one RTF text are built once and shared by every row that needs a picture or rich
    // text.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // Twelve bold-numbered paragraphs, so rich text objects get enough lines to wrap and grow.
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 12; ++i)
        rtf += "{\\b Madde " + QByteArray::number(i + 1)
            + ".} Kiraci araci ozenle kullanir ve teslim eder; hasar halinde bildirir, bedeli oder, sigorta kosullarina uyar.\\par ";
    rtf += "}";
    std::vector<std::unique_ptr<report::TableDataSet>> sets;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        auto set = std::make_unique<report::TableDataSet>(it.key(), it.value());
        // Only these two set names get 70 rows, which is enough for a list to run over more than
        // one page. Every other set gets a single row.
        const int rows = it.key() == QLatin1String("Kira_Aksesuar") || it.key() == QLatin1String("D") ? 70 : 1;
        for (int r = 0; r < rows; ++r) {
            QVariantList row;
            for (const QString& f : it.value()) {
                // The first test that matches wins, so a field whose name holds both "Toplam" and
                // "Tarih" gets a number. Numbers are 1625653.57 plus the row index. Tick fields
                // alternate "False" on even rows and "True" on odd rows, so row 0 is unticked. The
                // long address text ends with the row index, which makes rows tell apart.
                if (f == QLatin1String("Logo") || f == QLatin1String("Picture"))
                    row << png;
                else if (f.contains(QLatin1String("Madde")) || f == QLatin1String("Rtf"))
                    row << rtf;
                else if (f.contains(QLatin1String("Toplam")) || f.contains(QLatin1String("Fiyat")) || f.contains(QLatin1String("Ucret"))
                         || f == QLatin1String("Money"))
                    row << 1625653.57 + r;
                else if (f.contains(QLatin1String("Tarih")))
                    row << QDate(2024, 3, 5);
                else if (f.contains(QLatin1String("Oncesi")) || f.contains(QLatin1String("Sonrasi")) || f == QLatin1String("Flag"))
                    row << ((r % 2) ? "True" : "False");
                else if (f.contains(QLatin1String("Adres")) || f == QLatin1String("Text"))
                    row << QStringLiteral("Cumhuriyet Mahallesi Atatürk Bulvarı No: 123 Daire 4 Çankaya Ankara Türkiye "
                                          "uzun adres satırı devam ediyor ve ediyor %1")
                               .arg(r);
                else
                    row << QStringLiteral("%1 değeri %2").arg(f).arg(r);
            }
            set->addRow(row);
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

// Pages and items are visited in order, so two dumps of the same template line up line for line
// when both builds lay it out alike.
inline QStringList geometry(const report::Document& doc)
{
    QStringList out;
    // The header line catches a change in the page count or the number of warnings even when every
    // item matches.
    out << QStringLiteral("pages %1 warnings %2").arg(doc.pageCount()).arg(doc.warnings().size());
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::PageItem& it : doc.items(p)) {
            const QRectF r = it.rectMm;
            // Positions keep three decimals in mm and the text top keeps one in pixels. lines is
            // -1 for an item without a text layout. Only the first 40 characters of the text are
            // kept. The two-string arg fills %2 and %3 with the kind and the name.
            out << QStringLiteral("%1 %2 %3 (%4 %5 %6 %7) top=%8 lines=%9 rich=%10 pic=%11 tick=%12 [%13]")
                       .arg(p)
                       .arg(report::objectTypeName(it.object->type), it.object->name)
                       .arg(r.x(), 0, 'f', 3)
                       .arg(r.y(), 0, 'f', 3)
                       .arg(r.width(), 0, 'f', 3)
                       .arg(r.height(), 0, 'f', 3)
                       .arg(it.textTopPx, 0, 'f', 1)
                       .arg(it.layout ? it.layout->lineCount() : -1)
                       .arg(it.rich ? 1 : 0)
                       .arg(it.picture.isNull() ? 0 : 1)
                       .arg(it.ticked ? 1 : 0)
                       .arg(it.text.left(40));
        }
    return out;
}

} // namespace reporttest
