#pragma once

#include "print/ExtraChargeDataSet.h"
#include "print/QueryDataSet.h"
#include "report/PreviewWindow.h"
#include "report/Template.h"

#include <QString>
#include <functional>

class QWidget;

namespace ctx {
class AppContext;
}

namespace db {
class Query;
}

namespace report {
class DesignerWindow;
}

namespace print {

// Data set names the templates use: [Sozlesme.Ad], [Kira_Aksesuar.Aksesuar_Adi],
// [Ek_Bedel.Tutar], [Firma_Bilgisi.Logo], [Ceviri.Kiralayan].
inline const QString kSozlesmeSet = QStringLiteral("Sozlesme");
inline const QString kAksesuarSet = QStringLiteral("Kira_Aksesuar");
inline const QString kEkBedelSet = QStringLiteral("Ek_Bedel");
inline const QString kFirmaSet = QStringLiteral("Firma_Bilgisi");
inline const QString kCeviriSet = QStringLiteral("Ceviri");

// The printer chosen last in a print dialog, for as long as the program runs.
QString lastPrinterName();
void setLastPrinterName(const QString& name);

// "1024 Ayşe Yılmaz": a contract's number and renter as a file name, without the characters
// file systems refuse; empty without a number.
QString exportFileName(qint64 kimlik, const QString& renter);

// What a contract's report reads besides the company row and the captions: the contract shown,
// its accessory rows, and each extra's line total as the contract's pricing reckons it.
struct ContractRows {
    db::Query& contract;
    db::Query& accessories;
    std::function<double(int index)> extraCharge;
};

// The contract window's report components: the one report (the template loaded last) and the
// data sets through which templates reach the current contract, its accessories, the company
// row and the captions.
class ContractReport {
public:
    ContractReport(ctx::AppContext& context, ContractRows rows);

    // Starts empty; holds the template loaded last.
    report::Template frReport1;
    QueryDataSet frDBDataSetSozlesme; // the current contract only, all its columns
    QueryDataSet frDBDataSetAkseusar; // its accessory rows
    ExtraChargeDataSet frDBDataSetEkBedel; // its extra charges that carry an amount
    QueryDataSet frDBDataSetFirma;    // the company row, logo and contract articles included
    TranslationDataSet frDBDataSetCeviri;

    QList<const report::DataSet*> dataSets() const;

    // Loads a template file into frReport1; a file that cannot be read is shown and false returned.
    bool load(const QString& path, QWidget* parent);
    // Prepares frReport1 over the current data and shows the preview; returns when it closes.
    void preview(QWidget* parent);
    // Opens the designer on frReport1, which then holds the edited template.
    void design(QWidget* parent);

    // The windows' captions and messages: the translation table as read last, with the shipped
    // texts of its language for keys it lacks.
    report::Lookup captions() const;

    // How the preview and the designer are shown (modally by default); tests answer them here.
    std::function<void(report::PreviewWindow&)> showPreview;
    std::function<void(report::DesignerWindow&)> showDesigner;
    // The print dialog behind the preview's print command; it opens on the printer chosen last.
    report::PreviewWindow::PrinterSetup printerDialog;

private:
    // Captions follow the translation table as it is now.
    void reloadCaptions();
    // Says, before the preview shows, which pictures the pages should carry but could not
    // decode: a logo left off a contract is never a silent surprise on paper.
    void warnOfMissingPictures(const report::Document& document, QWidget* parent);

    ctx::AppContext& m_context;
    ContractRows m_rows;
};

} // namespace print
