#pragma once

#include "DataSet.h"
#include "Document.h"
#include "Template.h"
#include "ViewCommon.h"
#include "i18n/Translatable.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolBar;

namespace report {

class PageView;

// The modal preview of a report: pages, zoom, page navigation, printing, PDF and JPEG export,
// opening another template and saving the template. Closing returns to the caller.
class PreviewWindow : public QDialog, public i18n::Translatable {
    Q_OBJECT
public:
    PreviewWindow(const Template& tmpl, const QList<const DataSet*>& dataSets, QWidget* parent = nullptr,
                  const PrepareOptions& options = {});
    ~PreviewWindow() override;

    const Template& reportTemplate() const { return m_template; }
    const Document& document() const { return m_document; }
    PageView* pageView() const { return m_view; }
    int currentPage() const;

    // Asks for a file name: empty when the user cancels. The default shows the program's file
    // dialogs.
    using FileChooser = report::FileChooser;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Lets the user set the printer up: false when cancelled. The default shows the print dialog.
    using PrinterSetup = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;
    void setPrinterSetup(PrinterSetup setup) { m_setUpPrinter = std::move(setup); }

    // Base name that PDF and JPEG exports offer instead of the template's ("1024 Ayşe Yılmaz");
    // empty: the template's name.
    void setExportName(const QString& baseName) { m_exportName = baseName; }
    QString exportName() const { return m_exportName; }

    // Asks for the text to find: empty when the user cancels. The default shows an input box.
    using TextAsker = std::function<QString(QWidget* parent, const QString& caption, const QString& previous)>;
    void setTextAsker(TextAsker asker) { m_askText = std::move(asker); }

    // The first page from the one after the current (wrapping round) whose texts hold `text`,
    // letter case ignored; -1 when none does. Shows that page.
    int findText(const QString& text);

    // The commands of the tool bar; false when cancelled or failed (failures are shown).
    bool find();
    bool printReport();
    bool exportPdf();
    bool exportJpeg();
    bool openTemplate();
    bool saveTemplate();

    // Pictures of pages exported as JPEG are this fine.
    static constexpr double JpegDpi = 150;

    // Captions, tool tips, messages and file dialogs through `lookup` from now on.
    void translateCaptions(const std::function<QString(const QString&)>& lookup) override;

signals:
    // Another template was opened (the caller keeps it as the template loaded last).
    void templateChanged(const report::Template& tmpl);

private:
    void buildToolBar();
    void prepareDocument();
    void updatePageControls();
    void updateZoomBox();
    void updateTitle();
    void applyCaptions();
    QString suggestedPath(const QString& extension) const;
    QString text(const QString& key) const { return m_lookup ? m_lookup(key) : key; }

    Template m_template;
    QList<const DataSet*> m_dataSets;
    PrepareOptions m_options;
    Document m_document;

    PageView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_pageCount = nullptr;
    QComboBox* m_zoomBox = nullptr;
    struct Caption {
        QAction* action;
        QString key;    // the English caption it is known by
        QString tipKey; // its tool tip's
    };
    QList<Caption> m_captions;
    Lookup m_lookup;
    FileChooser m_chooseFile;
    PrinterSetup m_setUpPrinter;
    TextAsker m_askText;
    QString m_lastFind;
    QString m_exportName;
};

} // namespace report
