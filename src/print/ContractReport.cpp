#include "ContractReport.h"

#include "contract/Sozlesme_Giris.h"
#include "controls/Guard.h"
#include "controls/Prompt.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "report/DesignerWindow.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace print {

namespace {

QString g_lastPrinter;

bool defaultPrinterDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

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

QString exportFileName(qint64 kimlik, const QString& renter)
{
    if (kimlik <= 0)
        return QString();
    QString name = QString::number(kimlik) + QLatin1Char(' ') + renter;
    QString clean;
    for (QChar c : std::as_const(name)) {
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            clean += QLatin1Char(' ');
        else
            clean += c;
    }
    clean = clean.simplified();
    while (clean.endsWith(QLatin1Char('.')))
        clean.chop(1);
    return clean.left(120).trimmed();
}

ContractReport::ContractReport(TFormSozlesme& form)
    : frDBDataSetSozlesme(kSozlesmeSet, form.ADOQuerySozlesme, data::sozlesmeColumns(), QueryDataSet::Rows::Current),
      frDBDataSetAkseusar(kAksesuarSet, form.ADOQueryAksesuarlar,
                          {QStringLiteral("Kayit_no"), QStringLiteral("Islem_no"), QStringLiteral("Aksesuar_Adi"),
                           QStringLiteral("Oncesi"), QStringLiteral("Sonrasi")},
                          QueryDataSet::Rows::All),
      frDBDataSetFirma(kFirmaSet, form.DataModule1.ADOQueryFirma_, firmaColumns(), QueryDataSet::Rows::Current),
      frDBDataSetCeviri(kCeviriSet),
      showPreview([](report::PreviewWindow& w) { w.exec(); }),
      showDesigner([](report::DesignerWindow& w) { w.exec(); }),
      printerDialog(defaultPrinterDialog),
      m_form(form)
{
    // The accessories list stays loaded while the blank form shows no contract; the form must
    // not print the former customer's accessories.
    frDBDataSetAkseusar.setMaster(&form.ADOQuerySozlesme);
    // Each extra's line total, so a layout can print what the customer pays for it; an unused
    // extra prints nothing.
    for (int i = 0; i < 5; ++i) {
        frDBDataSetSozlesme.addComputed(QStringLiteral("Ek%1_Toplam").arg(i + 1), [&form, i]() -> QVariant {
            const double amount = form.ADOQuerySozlesme.fieldByName(QStringLiteral("Ek%1").arg(i + 1)).asFloat();
            return amount == 0 ? QVariant() : QVariant(form.extraCharge(i));
        });
    }
}

QList<const report::DataSet*> ContractReport::dataSets() const
{
    return {&frDBDataSetSozlesme, &frDBDataSetAkseusar, &frDBDataSetFirma, &frDBDataSetCeviri};
}

bool ContractReport::load(const QString& path, QWidget* parent)
{
    try {
        frReport1 = report::Template::load(path);
        return true;
    } catch (const report::TemplateError& e) {
        reloadCaptions();
        ui::prompts().error(parent, e.text(captions()));
        return false;
    }
}

void ContractReport::reloadCaptions()
{
    db::Query language(m_form.DataModule1.ADOConnection1, QStringLiteral("ADOQueryCeviri"));
    frDBDataSetCeviri.reload(language);
}

report::Lookup ContractReport::captions() const
{
    // From the texts read when the window opened: a window asks for captions while the clerk
    // works in it, and those never fail or wait on the database. Keys an older database lacks
    // read as the shipped text of its language.
    return [this](const QString& key) {
        const QVariant text = frDBDataSetCeviri.value(0, key);
        return text.isValid() ? text.toString() : key;
    };
}

void ContractReport::preview(QWidget* parent)
{
    reloadCaptions();
    report::PreviewWindow window(frReport1, dataSets(), parent);
    window.translateCaptions(captions());
    const db::Query& q = m_form.ADOQuerySozlesme;
    if (q.isActive() && !q.isEmpty()) {
        const QString renter = q.fieldByName(QStringLiteral("Ad")).asString() + QLatin1Char(' ')
                               + q.fieldByName(QStringLiteral("Soyad")).asString();
        window.setExportName(exportFileName(q.fieldByName(QStringLiteral("Kimlik")).asInteger(), renter));
    }
    window.setPrinterSetup([this](QPrinter& printer, int pageCount, QWidget* dialogParent) {
        // A printer that has gone since is not forced on the dialog.
        if (!g_lastPrinter.isEmpty() && QPrinterInfo::availablePrinterNames().contains(g_lastPrinter))
            printer.setPrinterName(g_lastPrinter);
        if (!printerDialog(printer, pageCount, dialogParent))
            return false;
        if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
            g_lastPrinter = printer.printerName();
        return true;
    });
    QObject::connect(&window, &report::PreviewWindow::templateChanged,
                     [this](const report::Template& t) { frReport1 = t; });
    showPreview(window);
}

void ContractReport::design(QWidget* parent)
{
    reloadCaptions();
    report::DesignerWindow window(frReport1, dataSets(), parent);
    window.translateCaptions(captions());
    showDesigner(window);
    frReport1 = window.reportTemplate();
}

} // namespace print
