/*
 * Builds a contract's report from a chosen template and the data sets over the contract, its
 * accessories, its extras, the company row and the captions, then opens it in a preview or a
 * designer. The data sets hold references to the queries and read them live, so a preview shows
 * whatever row is current when it is built. Captions are reloaded from the translation table when
 * a load fails and at the start of each preview and design, and captions() reads them back from
 * the captions data set. The printer chosen last is kept in a file-local name that the accessors
 * and the preview's print setup share.
 */
#include "ContractReport.h"

#include "context/AppContext.h"
#include "controls/Guard.h"
#include "controls/Prompt.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "report/DesignerWindow.h"
#include "picture/Picture.h"
#include "report/TextFill.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>

namespace print {

namespace {

// Lives for the program's run; empty until a named native printer is accepted in a print dialog.
QString g_lastPrinter;

// Offers pages 1 to pageCount with page-range choice enabled; only an accepted dialog counts, so a
// cancel leaves the print undone.
bool defaultPrinterDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

// The company row's columns the templates may name; built once on the first call and shared after.
const QStringList& firmaColumns()
{
    static const QStringList columns{
        QStringLiteral("Kimlik"),        QStringLiteral("Firma_Adi"),          QStringLiteral("Adres"),
        QStringLiteral("Telefon"),       QStringLiteral("Web"),                QStringLiteral("Mail"),
        QStringLiteral("Yetkili"),       QStringLiteral("Logo"),               QStringLiteral("Sozlesme_Maddeleri"),
        QStringLiteral("Vergi_Dairesi"), QStringLiteral("Vergi_Numarasi"),     QStringLiteral("Para_Birimi"),
        QStringLiteral("Vergi_Orani")};
    return columns;
}

} // namespace

QString lastPrinterName() { return g_lastPrinter; }
void setLastPrinterName(const QString& name) { g_lastPrinter = name; }

// Worked example: kimlik 1024 and renter "a/b.." become "1024 a b.." once the slash is a space,
// which simplified() keeps, and the dot loop then gives "1024 a b"; a zero or negative number
// gives an empty name.
QString exportFileName(qint64 kimlik, const QString& renter)
{
    if (kimlik <= 0)
        return QString();
    QString name = QString::number(kimlik) + QLatin1Char(' ') + renter;
    QString clean;
    for (QChar c : std::as_const(name)) {
        // Control characters and the nine listed characters become spaces rather than being
        // dropped, so the words on either side stay apart.
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            clean += QLatin1Char(' ');
        else
            clean += c;
    }
    clean = clean.simplified();
    // Trailing dots go after simplifying, so a name never ends in a dot.
    while (clean.endsWith(QLatin1Char('.')))
        clean.chop(1);
    // Cut to 120 characters and trimmed again, since the cut may leave a trailing space.
    return clean.left(120).trimmed();
}

// The data sets are bound to the queries in `rows` before m_rows takes them; ContractRows holds
// references, so both name the same query objects.
ContractReport::ContractReport(ctx::AppContext& context, ContractRows rows)
    : frDBDataSetSozlesme(kSozlesmeSet, rows.contract, data::sozlesmeColumns(), QueryDataSet::Rows::Current),
      frDBDataSetAkseusar(kAksesuarSet, rows.accessories,
                          {QStringLiteral("Kayit_no"), QStringLiteral("Islem_no"), QStringLiteral("Aksesuar_Adi"),
                           QStringLiteral("Oncesi"), QStringLiteral("Sonrasi")},
                          QueryDataSet::Rows::All),
      frDBDataSetEkBedel(
          kEkBedelSet, rows.contract, [&context] { return context.texts().Gunluk; }, rows.extraCharge),
      frDBDataSetFirma(kFirmaSet, context.DataModule1.ADOQueryFirma_, firmaColumns(), QueryDataSet::Rows::Current),
      frDBDataSetCeviri(kCeviriSet),
      showPreview([](report::PreviewWindow& w) { w.exec(); }),
      showDesigner([](report::DesignerWindow& w) { w.exec(); }),
      printerDialog(defaultPrinterDialog),
      m_context(context),
      m_rows(std::move(rows))
{
    // The accessories list stays loaded while the blank form shows no contract; the form must
    // not print the former customer's accessories.
    frDBDataSetAkseusar.setMaster(&m_rows.contract);
    // Each extra's line total, so a layout can print what the customer pays for it; an unused
    // extra prints nothing.
    for (int i = 0; i < 5; ++i) {
        // Adds Ek1_Toplam to Ek5_Toplam; each reads column Ek1 to Ek5 of the current contract row
        // when asked, and an amount of exactly 0 gives a null value without calling extraCharge.
        frDBDataSetSozlesme.addComputed(QStringLiteral("Ek%1_Toplam").arg(i + 1), [this, i]() -> QVariant {
            const double amount = m_rows.contract.fieldByName(QStringLiteral("Ek%1").arg(i + 1)).asFloat();
            return amount == 0 ? QVariant() : QVariant(m_rows.extraCharge(i));
        });
    }
}

// The order here is the order in which warnOfMissingPictures searches the data sets by name.
QList<const report::DataSet*> ContractReport::dataSets() const
{
    return {&frDBDataSetSozlesme, &frDBDataSetAkseusar, &frDBDataSetEkBedel, &frDBDataSetFirma, &frDBDataSetCeviri};
}

// On failure frReport1 keeps the template it held; captions are reloaded first so the error text
// follows the translation table as it is now.
bool ContractReport::load(const QString& path, QWidget* parent)
{
    try {
        frReport1 = report::Template::load(path);
        return true;
    } catch (const report::TemplateError& e) {
        reloadCaptions();
        m_context.prompts().error(parent, e.text(captions()));
        return false;
    }
}

void ContractReport::reloadCaptions()
{
    // A fresh query on each call, so a caption changed in the database shows at the next failed
    // load, preview or design.
    db::Query language(m_context.DataModule1.ADOConnection1, QStringLiteral("ADOQueryCeviri"));
    frDBDataSetCeviri.reload(language);
}

report::Lookup ContractReport::captions() const
{
    // From the texts read when the window opened: a window asks for captions while the clerk
    // works in it, and those never fail or wait on the database. Keys an older database lacks
    // read as the shipped text of its language.
    return [this](const QString& key) {
        // Row 0 is the only row; a key the data set lacks gives an invalid value, and the key
        // itself is shown.
        const QVariant text = frDBDataSetCeviri.value(0, key);
        return text.isValid() ? text.toString() : key;
    };
}

// Steps in order: captions reloaded, window built over frReport1 and all data sets, export name
// set only when the contract query has a row, print setup installed, missing pictures warned of,
// then the window shown.
void ContractReport::preview(QWidget* parent)
{
    reloadCaptions();
    report::PreviewWindow window(frReport1, dataSets(), parent);
    window.translateCaptions(captions());
    const db::Query& q = m_rows.contract;
    if (q.isActive() && !q.isEmpty()) {
        const QString renter = q.fieldByName(QStringLiteral("Ad")).asString() + QLatin1Char(' ')
                               + q.fieldByName(QStringLiteral("Soyad")).asString();
        window.setExportName(exportFileName(q.fieldByName(QStringLiteral("Kimlik")).asInteger(), renter));
    }
    // Runs each time the preview prints; returning false leaves the print undone.
    window.setPrinterSetup([this](QPrinter& printer, int pageCount, QWidget* dialogParent) {
        // A printer that has gone since is not forced on the dialog.
        if (!g_lastPrinter.isEmpty() && QPrinterInfo::availablePrinterNames().contains(g_lastPrinter))
            printer.setPrinterName(g_lastPrinter);
        if (!printerDialog(printer, pageCount, dialogParent))
            return false;
        // Only a named native printer is remembered; PDF or other file output leaves the former
        // choice in place.
        if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
            g_lastPrinter = printer.printerName();
        return true;
    });
    // A template edited from the preview replaces frReport1 by copy, so later previews and the
    // designer start from it.
    QObject::connect(&window, &report::PreviewWindow::templateChanged,
                     [this](const report::Template& t) { frReport1 = t; });
    // Called before showPreview, so the warning comes while the preview is not yet shown modally.
    warnOfMissingPictures(window.document(), parent);
    showPreview(window);
}

// Walks every item of every page and checks each picture object whose rendered picture is null;
// each field reference or object name is reported once.
void ContractReport::warnOfMissingPictures(const report::Document& document, QWidget* parent)
{
    const report::Lookup text = captions();
    QStringList lines;
    QSet<QString> seen;
    for (int page = 0; page < document.pageCount(); ++page) {
        for (const report::PageItem& item : document.items(page)) {
            const report::ReportObject& o = *item.object;
            if (o.type != report::ObjectType::Picture || !item.picture.isNull())
                continue;
            // The bytes the object shows: a field of the current row, or its own.
            QByteArray bytes;
            QString what;
            QString set, field;
            bool logo = false;
            // A field reference is read from row 0 of the data set whose name matches
            // case-insensitively; a value that is not a byte array leaves bytes empty.
            if (!o.field.trimmed().isEmpty()) {
                if (!report::parseFieldRef(o.field, &set, &field))
                    continue;
                for (const report::DataSet* ds : dataSets())
                    if (ds->name().compare(set, Qt::CaseInsensitive) == 0 && ds->rowCount() > 0) {
                        const QVariant v = ds->value(0, field);
                        if (v.typeId() == QMetaType::QByteArray)
                            bytes = v.toByteArray();
                    }
                what = QStringLiteral("[%1.%2]").arg(set, field);
                // Only the company set's Logo field counts as the logo, which gets its own message
                // without the field name.
                logo = set.compare(kFirmaSet, Qt::CaseInsensitive) == 0
                       && field.compare(QLatin1String("Logo"), Qt::CaseInsensitive) == 0;
            } else {
                bytes = o.data;
                what = o.name.isEmpty() ? text(QStringLiteral("Picture")) : o.name;
            }
            if (bytes.isEmpty() || seen.contains(what))
                continue; // nothing to show is no fault
            seen.insert(what);
            // Why, in the office's language; decoding it small costs little.
            const picture::DecodedPicture p = picture::readPicture(bytes, 64);
            if (p.problem == picture::DecodedPicture::None)
                continue;
            // The limit is shown in whole millions, truncated: a limit of 25,000,000 prints 25.
            const QString why = p.problem == picture::DecodedPicture::TooLarge
                                    ? text(QStringLiteral("Resim_Boyut_Siniri"))
                                          .arg(QString::number(p.size.width()), QString::number(p.size.height()),
                                               QString::fromLatin1(p.format.toUpper()),
                                               QString::number(p.limit / 1'000'000))
                                    : text(QStringLiteral("Resim_Bozuk"));
            lines << (logo ? text(QStringLiteral("Logo_Basilamiyor")).arg(why)
                           : text(QStringLiteral("Resim_Basilamiyor")).arg(what, why));
        }
    }
    // One message for all pictures, with a blank line between entries; nothing is shown when every
    // picture decoded.
    if (!lines.isEmpty())
        m_context.prompts().message(parent, text(QStringLiteral("Kira_Sozlesmesi")), lines.join(QStringLiteral("\n\n")),
                              ui::Icon::Warning);
}

// showDesigner returns when the window closes; frReport1 then takes the designer's template,
// whatever was done in it.
void ContractReport::design(QWidget* parent)
{
    reloadCaptions();
    report::DesignerWindow window(frReport1, dataSets(), parent);
    window.translateCaptions(captions());
    showDesigner(window);
    frReport1 = window.reportTemplate();
}

} // namespace print
