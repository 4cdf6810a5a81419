/*
 * Runs a modal report preview: it prepares a Document from the template and data sets, hands it to
 * a PageView, and surrounds the view with a tool bar of file, print, export, find, page and zoom
 * commands. The page spin box and zoom combo box follow the view through its currentPageChanged
 * and zoomChanged signals, with signal blockers stopping the echo back. File choice, printer setup
 * and the find prompt are replaceable function members with dialog defaults. Captions are kept as
 * English keys in m_captions and passed through the optional lookup each time applyCaptions runs,
 * so the language can change after construction.
 */
#include "PreviewWindow.h"

#include "PageView.h"
#include "ViewCommon.h"
#include "controls/Guard.h"
#include "controls/Prompt.h"
#include "controls/StandardIcon.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Zoom presets in percent; each combo box item's data holds its percentage.
const QList<int> kZoomSteps{25, 50, 75, 100, 125, 150, 200, 300, 400};


bool defaultPrinterSetup(QPrinter& printer, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // The range offered runs from page 1 to the document's last page.
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

PreviewWindow::PreviewWindow(const Template& tmpl, const QList<const DataSet*>& dataSets, QWidget* parent,
                             const PrepareOptions& options)
    : QDialog(parent), m_template(tmpl), m_dataSets(dataSets), m_options(options), m_chooseFile(fileDialogs(&m_lookup)),
      m_setUpPrinter(defaultPrinterSetup)
{
    // Default asker: an empty result means cancelled, so find then does nothing.
    m_askText = [this](QWidget* parent, const QString& caption, const QString& previous) {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(text(QStringLiteral("Text to find:")));
        dialog.setTextValue(previous);
        // The buttons in the office's language (Tamam reads as its own key in Turkish); Qt's
        // own words in a window given no lookup.
        if (m_lookup) {
            dialog.setOkButtonText(m_lookup(QStringLiteral("Tamam")));
            dialog.setCancelButtonText(m_lookup(QStringLiteral("Iptal")));
        }
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    };
    setObjectName(QStringLiteral("PreviewWindow"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar);
    m_view = new PageView(this);
    m_view->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_view, 1);
    // The tool bar must exist before applyCaptions, which writes to its actions, page label and
    // zoom box.
    buildToolBar();
    applyCaptions();

    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Width at most 1000 pixels, height 90% of the screen: an available 1920 × 1040 area gives
        // 1000 × 936.
        resize(std::min(1000, avail.width() * 9 / 10), avail.height() * 9 / 10);
    }
    // Prepared last, once the view and the controls that prepareDocument updates exist.
    prepareDocument();
    m_view->setFocus();
}

PreviewWindow::~PreviewWindow() = default;

int PreviewWindow::currentPage() const { return m_view->currentPage(); }

void PreviewWindow::buildToolBar()
{
    // Commands with a standard picture show the picture, the others their caption; every
    // button names its command in its tool tip.
    auto add = [this](const QString& caption, QStyle::StandardPixmap icon, const QKeySequence& key, auto slot,
                      const QString& tip = QString()) {
        // SP_CustomBase marks a command without a standard picture: it gets no icon and a
        // text-only button.
        QAction* a = m_toolBar->addAction(icon == QStyle::SP_CustomBase ? QIcon() : ui::standardIcon(icon), caption);
        // The object name stays the English caption whatever language the text is shown in.
        a->setObjectName(caption);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(a)))
            button->setToolButtonStyle(icon == QStyle::SP_CustomBase ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        // The English caption and tip are recorded so applyCaptions can translate them again
        // later; the tip defaults to the caption.
        m_captions.append({a, caption, tip.isEmpty() ? caption : tip});
        return a;
    };
    add(QStringLiteral("Open"), QStyle::SP_DialogOpenButton, QKeySequence::Open, [this] { openTemplate(); });
    add(QStringLiteral("Save"), QStyle::SP_DialogSaveButton, QKeySequence::Save, [this] { saveTemplate(); });
    add(QStringLiteral("Print"), QStyle::SP_CustomBase, QKeySequence::Print, [this] { printReport(); });
    add(QStringLiteral("PDF"), QStyle::SP_CustomBase, QKeySequence(), [this] { exportPdf(); }, QStringLiteral("Export to PDF"));
    add(QStringLiteral("JPEG"), QStyle::SP_CustomBase, QKeySequence(), [this] { exportJpeg(); },
        QStringLiteral("Export pages to JPEG"));
    add(QStringLiteral("Find"), QStyle::SP_CustomBase, QKeySequence::Find, [this] { find(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("First page"), QStyle::SP_MediaSkipBackward, QKeySequence(), [this] { m_view->showPage(0); });
    add(QStringLiteral("Previous page"), QStyle::SP_MediaSeekBackward, QKeySequence(),
        [this] { m_view->showPage(m_view->currentPage() - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setContentsMargins(6, 0, 4, 0);
    m_toolBar->addWidget(m_pageLabel);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("page"));
    m_pageBox->setMinimum(1);
    m_pageLabel->setBuddy(m_pageBox);
    m_toolBar->addWidget(m_pageBox);
    m_pageCount = new QLabel(this);
    m_toolBar->addWidget(m_pageCount);
    add(QStringLiteral("Next page"), QStyle::SP_MediaSeekForward, QKeySequence(),
        [this] { m_view->showPage(m_view->currentPage() + 1); });
    add(QStringLiteral("Last page"), QStyle::SP_MediaSkipForward, QKeySequence(),
        [this] { m_view->showPage(m_document.pageCount() - 1); });
    m_toolBar->addSeparator();
    add(QStringLiteral("Zoom out"), QStyle::SP_CustomBase, QKeySequence::ZoomOut, [this] { m_view->zoomOut(); })
        ->setIconText(QStringLiteral("\u2212"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    // Data -1 and -2 mark the two fit modes; the activated handler tells them apart from
    // percentages.
    m_zoomBox->addItem(QStringLiteral("Page width"), -1);
    m_zoomBox->addItem(QStringLiteral("Whole page"), -2);
    for (int z : kZoomSteps)
        m_zoomBox->addItem(zoomText(z), z);
    m_toolBar->addWidget(m_zoomBox);
    add(QStringLiteral("Zoom in"), QStyle::SP_CustomBase, QKeySequence::ZoomIn, [this] { m_view->zoomIn(); })
        ->setIconText(QStringLiteral("+"));
    m_toolBar->addSeparator();
    add(QStringLiteral("Close"), QStyle::SP_CustomBase, QKeySequence(), [this] { reject(); });

    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        // The spin box counts from 1, the view from 0; re-showing the page already current is
        // skipped.
        if (page - 1 != m_view->currentPage())
            m_view->showPage(page - 1);
    });
    connect(m_view, &PageView::currentPageChanged, this, [this] { updatePageControls(); });
    connect(m_view, &PageView::zoomChanged, this, [this] { updateZoomBox(); });
    // activated fires only on a user's choice, not when updateZoomBox sets the edit text.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const int v = m_zoomBox->itemData(index).toInt();
        if (v == -1)
            m_view->setZoomMode(PageView::ZoomMode::FitWidth);
        else if (v == -2)
            m_view->setZoomMode(PageView::ZoomMode::FitPage);
        else
            m_view->setZoom(v / 100.0);
        m_view->setFocus();
    });
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // A zero or negative result is ignored; either way updateZoomBox then shows the zoom
        // actually in force.
        if (const double z = zoomFromText(m_zoomBox->currentText()); z > 0)
            m_view->setZoom(z);
        updateZoomBox();
        m_view->setFocus();
    });
}

void PreviewWindow::translateCaptions(const std::function<QString(const QString&)>& lookup)
{
    m_lookup = lookup;
    applyCaptions();
}

void PreviewWindow::applyCaptions()
{
    for (const Caption& c : std::as_const(m_captions)) {
        const QString icon = c.action->iconText();
        // An icon text that differs from the text was set on purpose, so it is put back after the
        // text changes.
        const bool ownIconText = icon != c.action->text();
        c.action->setText(text(c.key));
        const QString tip = text(c.tipKey);
        const QString keys = c.action->shortcut().toString(QKeySequence::NativeText);
        // A shortcut is added to the tip in brackets, in the platform's own notation.
        c.action->setToolTip(keys.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, keys));
        if (ownIconText)
            c.action->setIconText(icon);
    }
    m_pageLabel->setText(text(QStringLiteral("Page")));
    m_pageBox->setToolTip(text(QStringLiteral("Page")));
    m_zoomBox->setItemText(0, text(QStringLiteral("Page width")));
    m_zoomBox->setItemText(1, text(QStringLiteral("Whole page")));
    m_zoomBox->setToolTip(text(QStringLiteral("Zoom")));
    // Items from index 2 on are the presets, rebuilt from their stored percentages.
    for (int i = 2; i < m_zoomBox->count(); ++i)
        m_zoomBox->setItemText(i, zoomText(m_zoomBox->itemData(i).toInt()));
    updateTitle();
    updateZoomBox();
}

void PreviewWindow::updateTitle()
{
    const QString name = QFileInfo(m_template.fileName()).fileName();
    // Example: template file invoice.frf gives "Preview - invoice.frf"; a template with no file
    // name gives just "Preview".
    setWindowTitle(name.isEmpty() ? text(QStringLiteral("Preview")) : text(QStringLiteral("Preview")) + QStringLiteral(" - ") + name);
}

void PreviewWindow::prepareDocument()
{
    // Assigned into the same member, so the pointer the view holds stays valid; setDocument is
    // still called to drop pictures of the old pages and refit the zoom.
    m_document = prepare(m_template, m_dataSets, m_options);
    updateTitle();
    m_view->setDocument(&m_document);
    updatePageControls();
    updateZoomBox();
}

void PreviewWindow::updatePageControls()
{
    // Blocked so that setting the value does not come back through valueChanged into showPage.
    const QSignalBlocker block(m_pageBox);
    // The maximum stays at least 1 even for a document without pages.
    m_pageBox->setMaximum(std::max(1, m_document.pageCount()));
    m_pageBox->setValue(m_view->currentPage() + 1);
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(m_document.pageCount()));
}

void PreviewWindow::updateZoomBox()
{
    const QSignalBlocker block(m_zoomBox);
    // The percentage is rounded: zoom 1.2345 shows as 123.
    m_zoomBox->setEditText(zoomText(qRound(m_view->zoom() * 100)));
}

QString PreviewWindow::suggestedPath(const QString& extension) const
{
    const QFileInfo fi(m_template.fileName());
    QString base = fi.completeBaseName().isEmpty() ? QStringLiteral("report") : fi.completeBaseName();
    // The export name replaces the base for PDF and JPEG, never for templates. Example:
    // C:/r/invoice.frf with export name A17 suggests C:/r/A17.pdf but still C:/r/invoice.frf; no
    // file name gives report plus the extension in the current folder.
    if (!m_exportName.isEmpty() && extension != QLatin1String(".frf"))
        base = m_exportName;
    const QString folder = fi.fileName().isEmpty() ? QDir::currentPath() : fi.absolutePath();
    return QDir(folder).filePath(base + extension);
}

bool PreviewWindow::printReport()
{
    bool done = false;
    ui::guarded(this, [&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(m_document.pageLayout());
        // Full page: drawing coordinates start at the paper's corner rather than inside the
        // printer's margins.
        printer.setFullPage(true);
        printer.setDocName(QFileInfo(m_template.fileName()).completeBaseName());
        // All pages by default; the setup step may narrow the range.
        printer.setFromTo(1, m_document.pageCount());
        if (!m_setUpPrinter(printer, m_document.pageCount(), this))
            return;
        Message error;
        if (!m_document.print(printer, &error)) {
            // Failures are shown here, so the caller only sees false.
            ui::prompts().error(this, error.text(m_lookup));
            return;
        }
        done = true;
    });
    return done;
}

bool PreviewWindow::exportPdf()
{
    bool done = false;
    ui::guarded(this, [&] {
        const QString path = m_chooseFile(this, text(QStringLiteral("Export to PDF")), suggestedPath(QStringLiteral(".pdf")),
                                          QStringLiteral("PDF (*.pdf)"), true);
        if (path.isEmpty())
            return;
        Message error;
        if (!m_document.exportPdf(path, &error)) {
            ui::prompts().error(this, error.text(m_lookup));
            return;
        }
        done = true;
    });
    return done;
}

bool PreviewWindow::exportJpeg()
{
    bool done = false;
    ui::guarded(this, [&] {
        const QString path = m_chooseFile(this, text(QStringLiteral("Export pages to JPEG")),
                                          suggestedPath(QStringLiteral(".jpg")), QStringLiteral("JPEG (*.jpg)"), true);
        if (path.isEmpty())
            return;
        Message error;
        if (!m_document.exportJpeg(path, JpegDpi, nullptr, &error)) {
            ui::prompts().error(this, error.text(m_lookup));
            return;
        }
        done = true;
    });
    return done;
}

int PreviewWindow::findText(const QString& text)
{
    const int pages = m_document.pageCount();
    if (text.isEmpty() || pages == 0)
        return -1;
    for (int step = 1; step <= pages; ++step) {
        // Starts one after the current page and wraps, so the current page is searched last: with
        // 5 pages and page 3 current, the order is 4, 0, 1, 2, 3.
        const int page = (m_view->currentPage() + step) % pages;
        for (const PageItem& item : m_document.items(page)) {
            // The first item whose shown text matches ends the search; only its page is shown, not
            // the item itself.
            if (shownText(item).contains(text, Qt::CaseInsensitive)) {
                m_view->showPage(page);
                return page;
            }
        }
    }
    return -1;
}

bool PreviewWindow::find()
{
    bool found = false;
    ui::guarded(this, [&] {
        const QString wanted = m_askText(this, text(QStringLiteral("Find")), m_lastFind);
        // Empty means cancelled; the last search text stays as it was.
        if (wanted.isEmpty())
            return;
        // Remembered to pre-fill the next prompt.
        m_lastFind = wanted;
        found = findText(wanted) >= 0;
        if (!found)
            ui::prompts().message(this, windowTitle(), text(QStringLiteral("\"%1\" is not in the report.")).arg(wanted),
                                  ui::Icon::Information);
    });
    return found;
}

bool PreviewWindow::openTemplate()
{
    bool done = false;
    ui::guarded(this, [&] {
        const QString path = m_chooseFile(this, text(QStringLiteral("Open template")), suggestedPath(QStringLiteral(".frf")),
                                          templateFilter(m_lookup), false);
        if (path.isEmpty())
            return;
        try {
            // On a load error this assignment never happens, so the old template and document stay
            // shown.
            m_template = Template::load(path);
        } catch (const TemplateError& e) {
            ui::prompts().error(this, e.text(m_lookup));
            return;
        }
        // The new template is prepared with the same data sets and options.
        prepareDocument();
        emit templateChanged(m_template);
        done = true;
    });
    return done;
}

bool PreviewWindow::saveTemplate()
{
    bool done = false;
    ui::guarded(this, [&] {
        // A saved template is offered under its own path; one without a file name gets report.frf
        // in the current folder.
        const QString suggested = m_template.fileName().isEmpty() ? suggestedPath(QStringLiteral(".frf")) : m_template.fileName();
        const QString path = m_chooseFile(this, text(QStringLiteral("Save template")), suggested, templateFilter(m_lookup), true);
        if (path.isEmpty())
            return;
        try {
            m_template.save(path);
        } catch (const TemplateError& e) {
            ui::prompts().error(this, e.text(m_lookup));
            return;
        }
        // The title is rebuilt from the template's file name after saving.
        updateTitle();
        done = true;
    });
    return done;
}

} // namespace report
