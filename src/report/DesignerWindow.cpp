/*
 * Runs the modal report designer: a field list, a page view and a property panel, all working on
 * one Template copy the window owns, with two tool bars of commands over them. Every change to the
 * template goes either through edit() or through the view's aboutToChange and changed signals.
 * Both push a whole-template snapshot onto an undo list capped at kMaxUndo, clear the redo list,
 * and then refresh the panel, title and status line. m_saved holds the template as last loaded or
 * written, and confirmClose falls back to it when changes are discarded. Captions are registered
 * as setter and English key pairs in m_captions, so translateCaptions can relabel every widget at
 * any later time.
 */
#include "DesignerWindow.h"

#include "DesignerFieldList.h"
#include "DesignerView.h"
#include "LayoutUnits.h"
#include "ViewCommon.h"
#include "RichText.h"
#include "PreviewWindow.h"
#include "TextFill.h"
#include "controls/Guard.h"
#include "controls/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Each undo step is a full Template copy, so the list is trimmed from its oldest end once it
// passes this count.
constexpr int kMaxUndo = 300;
// Clipboard format under which copied objects travel as the XML of a one-band template; paste
// prefers it over the window's own list.
const QString kObjectsMime = QStringLiteral("application/x-motavek-report-objects");


// English caption of a band type, used both as the shown text and as the key handed to the
// translation lookup; a value outside the enum gives an empty string.
QString bandKey(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return QStringLiteral("Report title");
    case BandType::PageHeader: return QStringLiteral("Page header");
    case BandType::Master: return QStringLiteral("Master");
    case BandType::Detail: return QStringLiteral("Detail");
    case BandType::DetailHeader: return QStringLiteral("Detail header");
    case BandType::Summary: return QStringLiteral("Summary");
    case BandType::PageFooter: return QStringLiteral("Page footer");
    }
    return QString();
}

// The caption an object is shown by when it has no name of its own.
QString objectKey(ObjectType type)
{
    switch (type) {
    case ObjectType::Text: return QStringLiteral("Text");
    case ObjectType::RichText: return QStringLiteral("Rich text");
    case ObjectType::Picture: return QStringLiteral("Picture");
    case ObjectType::Line: return QStringLiteral("Line");
    case ObjectType::Rectangle: return QStringLiteral("Rectangle");
    case ObjectType::TickBox: return QStringLiteral("Tick box");
    }
    return QString();
}

// Order of the band types in the Add band menu and in the caption tables given to the view.
const QList<BandType> kBandTypes{BandType::ReportTitle, BandType::PageHeader,   BandType::Master,
                                 BandType::DetailHeader, BandType::Detail,     BandType::Summary,
                                 BandType::PageFooter};

} // namespace

DesignerWindow::DesignerWindow(const Template& tmpl, const QList<const DataSet*>& dataSets, QWidget* parent)
    : QDialog(parent), m_template(tmpl), m_saved(tmpl), m_dataSets(dataSets), m_chooseFile(fileDialogs(&m_lookup))
{
    setObjectName(QStringLiteral("DesignerWindow"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* mainBar = new QToolBar(this);
    auto* insertBar = new QToolBar(this);
    mainBar->setObjectName(QStringLiteral("commands"));
    insertBar->setObjectName(QStringLiteral("insert"));
    layout->addWidget(mainBar);
    layout->addWidget(insertBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(8, 8, 4, 8);
    leftLayout->setSpacing(6);
    auto* fieldsTitle = new QLabel(QStringLiteral("Fields"), left);
    QFont titleFont = fieldsTitle->font();
    titleFont.setBold(true);
    fieldsTitle->setFont(titleFont);
    // Each caption entry pairs a setter with its English key; translateCaptions calls the setter
    // with the translated key.
    m_captions.append({[fieldsTitle](const QString& t) { fieldsTitle->setText(t); }, QStringLiteral("Fields")});
    m_fields = new DesignerFieldList(left);
    m_fields->setObjectName(QStringLiteral("fields"));
    m_fields->setDataSets(dataSets);
    auto* fieldsHint = new QLabel(QStringLiteral("Double-click, press Enter or drag a field onto the page."), left);
    fieldsHint->setWordWrap(true);
    fieldsHint->setStyleSheet(QStringLiteral("color: palette(dark);"));
    m_captions.append({[fieldsHint](const QString& t) { fieldsHint->setText(t); },
                       QStringLiteral("Double-click, press Enter or drag a field onto the page.")});
    fieldsTitle->setBuddy(m_fields);
    leftLayout->addWidget(fieldsTitle);
    leftLayout->addWidget(m_fields, 1);
    leftLayout->addWidget(fieldsHint);
    left->setMinimumWidth(190);

    m_view = new DesignerView(splitter);
    m_view->setObjectName(QStringLiteral("page"));
    m_view->setDataSets(dataSets);
    m_view->setTemplate(&m_template);
    m_view->setMinimumWidth(300);

    m_properties = new DesignerProperties(splitter);
    m_properties->setObjectName(QStringLiteral("properties"));
    // Placeholders are built as "[set.field]" for every field of every data set; null entries in
    // the list are skipped here and in the other loops.
    QStringList refs, setNames;
    for (const DataSet* ds : dataSets) {
        if (!ds)
            continue;
        setNames << ds->name();
        for (const QString& f : ds->fieldNames())
            refs << QStringLiteral("[%1.%2]").arg(ds->name(), f);
    }
    m_properties->setFields(refs, setNames);
    m_captions.append(m_properties->captions());

    splitter->addWidget(left);
    splitter->addWidget(m_view);
    splitter->addWidget(m_properties);
    // Only the page pane takes extra width when the window is resized; the two side panes keep
    // their size.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setSizes({230, 800, 340});

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setContentsMargins(10, 4, 10, 5);
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);

    buildToolBars(mainBar, insertBar);

    // Drags and keyboard moves in the view are recorded by the view itself: aboutToChange
    // snapshots before the change and changed refreshes after it, so these edits share the undo
    // history with edit().
    connect(m_view, &DesignerView::aboutToChange, this, &DesignerWindow::record);
    connect(m_view, &DesignerView::changed, this, &DesignerWindow::afterChange);
    connect(m_view, &DesignerView::selectionChanged, this, [this] {
        refreshPanel();
        updateStatus();
    });
    connect(m_view, &DesignerView::zoomChanged, this, &DesignerWindow::updateZoomBox);
    connect(m_view, &DesignerView::editRequested, this, [this] { m_properties->focusObject(); });
    connect(m_view, &DesignerView::fieldDropped, this, &DesignerWindow::fieldDropped);
    // The pending property edit is committed first, so a half-typed value is applied before
    // insertField reads the selected object.
    connect(m_fields, &DesignerFieldList::fieldChosen, this, [this](const QString& ref) {
        m_properties->commitPending();
        insertField(ref);
    });
    connect(m_properties, &DesignerProperties::objectEdited, this,
            [this](const ReportObject& o) { edit([&] { m_template.updateObject(o); }); });
    connect(m_properties, &DesignerProperties::bandEdited, this, [this](const Band& b) {
        const Band* current = m_template.band(b.id);
        if (!current)
            return;
        // The band from the panel may hold an outdated object list, so only its type, height and
        // data set are copied onto the band as it is now.
        Band merged = *current; // the objects as they are now
        merged.type = b.type;
        merged.heightMm = b.heightMm;
        merged.dataSet = b.dataSet;
        edit([&] { m_template.updateBand(merged); });
    });
    connect(m_properties, &DesignerProperties::pageEdited, this,
            [this](const PageSetup& p) { edit([&] { m_template.page = p; }); });
    connect(m_properties, &DesignerProperties::pictureRequested, this, &DesignerWindow::loadPicture);
    connect(m_properties, &DesignerProperties::richTextRequested, this, &DesignerWindow::loadRichText);

    // F6 goes round the three panes, as in other programs with panes.
    auto* nextPane = new QShortcut(QKeySequence(Qt::Key_F6), this);
    // F6 cycles view, properties, fields, view. When focusObject leaves focus outside the panel,
    // the cycle moves on to the field list instead.
    connect(nextPane, &QShortcut::activated, this, [this] {
        QWidget* f = focusWidget();
        if (f == m_view || m_view->isAncestorOf(f)) {
            m_properties->focusObject();
            if (!m_properties->isAncestorOf(focusWidget()))
                m_fields->setFocus();
        } else if (m_properties->isAncestorOf(f)) {
            m_fields->setFocus();
        } else {
            m_view->setFocus();
        }
    });
    QHash<int, QString> bandNames;
    for (BandType type : kBandTypes)
        bandNames.insert(int(type), bandKey(type));
    m_view->setBandCaptions(bandNames);

    // The window takes nine tenths of the screen's available height and width, with the width
    // capped at 1400. For example, an available area of 1920 by 1040 gives 1400 by 936.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        resize(std::min(1400, avail.width() * 9 / 10), avail.height() * 9 / 10);
    }
    // Refreshed once here so the panel, the undo buttons and the title show the template before
    // any change is made.
    refreshPanel();
    updateTitle();
    updateStatus();
    m_view->setFocus();
}

DesignerWindow::~DesignerWindow() = default;

// ---- tool bars --------------------------------------------------------------------------------

QAction* DesignerWindow::command(QToolBar* bar, const QString& key, const QList<QKeySequence>& keys,
                                 const std::function<void()>& run, const QString& iconText)
{
    // The action's object name is the untranslated key, which the context menu later uses to find
    // it with findChild after captions have been translated.
    QAction* a = bar->addAction(key);
    a->setObjectName(key);
    a->setShortcuts(keys);
    if (!iconText.isEmpty())
        a->setIconText(iconText);
    // Runs the command only after committing any pending property edit, so the command sees the
    // latest values.
    connect(a, &QAction::triggered, this, [this, run] {
        m_properties->commitPending();
        ui::guarded(this, run);
    });
    // The tooltip adds the first shortcut in its native form, for example "Save (Ctrl+S)"; actions
    // with no shortcut show the caption alone.
    auto tip = [a, keys](const QString& text) {
        const QString key = keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::NativeText);
        a->setText(text);
        a->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key));
    };
    tip(key);
    // On retranslation the tooltip is rebuilt, and the fixed icon text given for the zoom buttons
    // is applied again so the new caption does not replace the symbol.
    m_captions.append({[a, tip, iconText](const QString& t) {
                           tip(t);
                           if (!iconText.isEmpty())
                               a->setIconText(iconText);
                       },
                       key});
    return a;
}

void DesignerWindow::buildToolBars(QToolBar* bar, QToolBar* insert)
{
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    insert->setToolButtonStyle(Qt::ToolButtonTextOnly);
    command(bar, QStringLiteral("Save"), {QKeySequence::Save}, [this] { save(); });
    command(bar, QStringLiteral("Save as"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { saveAs(); });
    command(bar, QStringLiteral("Preview"), {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { preview(); });
    bar->addSeparator();
    m_undoAction = command(bar, QStringLiteral("Undo"), {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { undo(); });
    m_redoAction = command(bar, QStringLiteral("Redo"),
                           {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, [this] { redo(); });
    bar->addSeparator();
    command(bar, QStringLiteral("Cut"), {QKeySequence::Cut}, [this] { cutSelection(); });
    command(bar, QStringLiteral("Copy"), {QKeySequence::Copy}, [this] { copySelection(); });
    command(bar, QStringLiteral("Paste"), {QKeySequence::Paste}, [this] { paste(); });
    command(bar, QStringLiteral("Delete"), {QKeySequence(Qt::Key_Delete)}, [this] { deleteSelection(); });
    command(bar, QStringLiteral("Select all"), {QKeySequence::SelectAll}, [this] { selectAll(); });
    bar->addSeparator();

    // The run function is empty; the checked state reaches the view only through the toggled
    // connection below.
    QAction* snap = command(bar, QStringLiteral("Snap to grid"), {QKeySequence(Qt::CTRL | Qt::Key_G)}, [] {});
    snap->setObjectName(QStringLiteral("Snap to grid"));
    snap->setCheckable(true);
    snap->setChecked(m_view->snapToGrid());
    connect(snap, &QAction::toggled, m_view, &DesignerView::setSnapToGrid);
    m_gridBox = new QComboBox(this);
    m_gridBox->setObjectName(QStringLiteral("grid"));
    // Each item carries its step in mm as data, and the label uses the locale's decimal separator.
    for (double g : {0.5, 1.0, 2.5, 5.0})
        m_gridBox->addItem(QStringLiteral("%1 mm").arg(QLocale().toString(g)), g);
    m_captions.append({[box = m_gridBox](const QString& t) { box->setToolTip(t); }, QStringLiteral("Grid step")});
    // A view grid step that is not one of the four listed gives index -1, and the box then shows
    // no item.
    m_gridBox->setCurrentIndex(m_gridBox->findData(m_view->gridMm()));
    bar->addWidget(m_gridBox);
    connect(m_gridBox, &QComboBox::activated, this, [this] { m_view->setGridMm(m_gridBox->currentData().toDouble()); });
    bar->addSeparator();

    command(bar, QStringLiteral("Zoom out"), {QKeySequence::ZoomOut}, [this] { m_view->zoomOut(); }, QStringLiteral("\u2212"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    // Data -1 marks the page-width fit mode; every other item carries its percentage.
    m_zoomBox->addItem(QStringLiteral("Page width"), -1);
    m_captions.append({[box = m_zoomBox](const QString& t) { box->setItemText(0, t); }, QStringLiteral("Page width")});
    m_captions.append({[box = m_zoomBox](const QString& t) { box->setToolTip(t); }, QStringLiteral("Zoom")});
    for (int z : {50, 75, 100, 125, 150, 200, 300, 400})
        m_zoomBox->addItem(zoomText(z), z);
    m_zoomBox->setMinimumContentsLength(9);
    bar->addWidget(m_zoomBox);
    // Connected to activated, so choosing the same item again applies it again. The edit text is
    // then rewritten from the view, because page width yields a zoom that was computed rather than
    // listed.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const int v = m_zoomBox->itemData(index).toInt();
        if (v < 0)
            m_view->fitWidth();
        else
            m_view->setZoom(v / 100.0);
        updateZoomBox();
        m_view->setFocus();
    });
    // zoomFromText gives a value of zero or less for unreadable text, which leaves the zoom as it
    // was; the box text is reset to the real zoom either way.
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (const double z = zoomFromText(m_zoomBox->currentText()); z > 0)
            m_view->setZoom(z);
        updateZoomBox();
        m_view->setFocus();
    });
    command(bar, QStringLiteral("Zoom in"), {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            [this] { m_view->zoomIn(); }, QStringLiteral("+"));
    // The expanding spacer pushes the Close command to the far end of the bar.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    command(bar, QStringLiteral("Close"), {}, [this] { reject(); });

    auto* addLabel = new QLabel(QStringLiteral("Add:"), insert);
    addLabel->setContentsMargins(6, 0, 4, 0);
    m_captions.append({[addLabel](const QString& t) { addLabel->setText(t); }, QStringLiteral("Add:")});
    insert->addWidget(addLabel);
    const QList<QPair<QString, ObjectType>> types{{QStringLiteral("Text"), ObjectType::Text},
                                                  {QStringLiteral("Rich text"), ObjectType::RichText},
                                                  {QStringLiteral("Picture"), ObjectType::Picture},
                                                  {QStringLiteral("Line"), ObjectType::Line},
                                                  {QStringLiteral("Rectangle"), ObjectType::Rectangle},
                                                  {QStringLiteral("Tick box"), ObjectType::TickBox}};
    // The insert commands get Ctrl+1 to Ctrl+6 in list order, so Text is Ctrl+1 and Tick box is
    // Ctrl+6.
    for (int i = 0; i < types.size(); ++i) {
        const ObjectType type = types[i].second;
        command(insert, types[i].first, {QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i))}, [this, type] { addObject(type); });
    }
    insert->addSeparator();
    auto* bandMenu = new QMenu(this);
    for (BandType type : kBandTypes) {
        QAction* a = bandMenu->addAction(bandKey(type));
        a->setObjectName(QStringLiteral("Add band ") + bandKey(type));
        m_captions.append({[a](const QString& t) { a->setText(t); }, bandKey(type)});
        connect(a, &QAction::triggered, this, [this, type] { ui::guarded(this, [&] { addBand(type); }); });
    }
    // The command's own run does nothing; its shortcut only opens the band menu through the
    // showMenu connection below.
    QAction* addBandAction = command(insert, QStringLiteral("Add band"), {QKeySequence(Qt::CTRL | Qt::Key_B)}, [] {});
    addBandAction->setMenu(bandMenu);
    if (auto* bandButton = qobject_cast<QToolButton*>(insert->widgetForAction(addBandAction))) {
        bandButton->setPopupMode(QToolButton::InstantPopup);
        // The key opens the list of band types under the button.
        connect(addBandAction, &QAction::triggered, bandButton, &QToolButton::showMenu);
    }
    command(insert, QStringLiteral("Remove band"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)}, [this] { removeBand(); });

    // Right-click on the page offers the editing commands.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    // An empty name marks a separator. The other names are the English keys that command() set as
    // object names, so the lookup still finds them after translation.
    for (const char* name : {"Cut", "Copy", "Paste", "Delete", "", "Undo", "Redo", "", "Select all"}) {
        if (!*name) {
            auto* separator = new QAction(m_view);
            separator->setSeparator(true);
            m_view->addAction(separator);
        } else if (QAction* a = findChild<QAction*>(QString::fromLatin1(name))) {
            m_view->addAction(a);
        }
    }
}

// ---- history ----------------------------------------------------------------------------------

void DesignerWindow::record()
{
    // Called just before the view changes the template; the snapshot is the state to return to,
    // and any redo branch is dropped.
    m_undo.append(m_template);
    if (m_undo.size() > kMaxUndo)
        m_undo.removeFirst();
    m_redo.clear();
}

// Takes a snapshot, runs the change, and records nothing and refreshes nothing if the template
// came out equal to before. Otherwise the view is told to reload, since the template was changed
// underneath it. Helpers such as ensureBand and placeFor modify the template, so callers run them
// inside the change to keep them in the same undo step.
void DesignerWindow::edit(const std::function<void()>& change)
{
    const Template before = m_template;
    change();
    if (m_template == before)
        return;
    m_undo.append(before);
    if (m_undo.size() > kMaxUndo)
        m_undo.removeFirst();
    m_redo.clear();
    m_view->templateReset();
    afterChange();
}

void DesignerWindow::afterChange()
{
    refreshPanel();
    updateTitle();
    updateStatus();
}

void DesignerWindow::restore(const Template& snapshot)
{
    const QString file = m_template.fileName();
    m_template = snapshot;
    // The file name is kept so that undo does not move later saves back to an older path.
    m_template.setFileName(file); // undo does not forget where the template was saved
    m_view->templateReset();
    afterChange();
}

void DesignerWindow::undo()
{
    if (m_undo.isEmpty())
        return;
    // The current state goes onto the redo list before the snapshot replaces it, so redo can
    // return to it.
    m_redo.append(m_template);
    restore(m_undo.takeLast());
}

void DesignerWindow::redo()
{
    if (m_redo.isEmpty())
        return;
    m_undo.append(m_template);
    restore(m_redo.takeLast());
}

void DesignerWindow::refreshPanel()
{
    m_properties->showState(m_template, m_view->selection(), m_view->currentBand());
    // The undo and redo buttons are enabled exactly when their lists hold snapshots.
    m_undoAction->setEnabled(!m_undo.isEmpty());
    m_redoAction->setEnabled(!m_redo.isEmpty());
}

void DesignerWindow::updateTitle()
{
    // The title is built like "Report designer - sales.frf *", where the star appears while
    // isModified is true.
    const QString name = QFileInfo(m_template.fileName()).fileName();
    QString title = tr2(QStringLiteral("Report designer"));
    if (!name.isEmpty())
        title += QStringLiteral(" - ") + name;
    if (isModified())
        title += QStringLiteral(" *");
    setWindowTitle(title);
}

void DesignerWindow::updateStatus()
{
    const QList<int>& sel = m_view->selection();
    const QLocale l;
    QString text;
    // The status line shows position and size only for a single selection: the name, or the
    // translated kind when unnamed, with one decimal each, plus only the first line of any
    // placeholder problem.
    if (sel.size() == 1) {
        const ReportObject* o = m_template.object(sel.first());
        const QString problem = m_view->placeholderProblem(*o);
        text = QStringLiteral("%1   x %2  y %3   %4 × %5 mm")
                   .arg(o->name.isEmpty() ? tr2(objectKey(o->type)) : o->name, l.toString(o->rectMm.x(), 'f', 1),
                        l.toString(o->rectMm.y(), 'f', 1), l.toString(o->rectMm.width(), 'f', 1),
                        l.toString(o->rectMm.height(), 'f', 1));
        if (!problem.isEmpty())
            text += QStringLiteral("   \u26A0 ") + problem.section(QLatin1Char('\n'), 0, 0);
    }
    const QString hint = tr2(QStringLiteral("Arrows move by the grid step, Alt+arrows by 0.1 mm, Shift+arrows resize; Tab goes to the next object, Enter to its properties."));
    m_status->setText(text.isEmpty() ? hint : text + QStringLiteral("      ") + hint);
}

void DesignerWindow::updateZoomBox()
{
    // The zoom factor is shown as a rounded percentage; for example, 1.25 becomes zoomText(125).
    m_zoomBox->setEditText(zoomText(qRound(m_view->zoom() * 100)));
}

// ---- objects ----------------------------------------------------------------------------------

QString DesignerWindow::nameStem(ObjectType type) const
{
    // The kind in the office's language as one word: "Tick box" gives TickBox, "Onay kutusu"
    // OnayKutusu.
    const QLocale locale;
    // Each word of the translated kind gets its first letter upper-cased in the current locale,
    // and the words are joined; a kind that translates to nothing gives "Object".
    QString stem;
    for (const QString& word : tr2(objectKey(type)).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        stem += locale.toUpper(word.left(1)) + word.mid(1);
    return stem.isEmpty() ? QStringLiteral("Object") : stem;
}

QString DesignerWindow::uniqueName(const QString& stem) const
{
    // Names are compared case-insensitively across all bands. For example, with "Text1" and
    // "text2" taken, stem "Text" gives "Text3". The loop always ends because only finitely many
    // names exist.
    QSet<QString> names;
    for (const Band& b : m_template.bands())
        for (const ReportObject& o : b.objects)
            names.insert(o.name.toLower());
    for (int i = 1;; ++i) {
        QString n = stem + QString::number(i);
        if (!names.contains(n.toLower()))
            return n;
    }
}

// The band objects go into; a template without bands gets a master band first.
int DesignerWindow::ensureBand()
{
    // Tried in order: the current band, the first Master or Detail band, the first band of any
    // kind, and finally a new 60 mm master band.
    if (m_template.band(m_view->currentBand()))
        return m_view->currentBand();
    for (const Band& b : m_template.bands())
        if (b.type == BandType::Master || b.type == BandType::Detail)
            return b.id;
    if (!m_template.bands().isEmpty())
        return m_template.bands().first().id;
    Band b;
    b.type = BandType::Master;
    b.heightMm = 60;
    return m_template.addBand(b);
}

// Where an object of `size` goes in the band: at `at` when that is free, else the first free
// place after it, row by row on the grid; the band grows when the object would reach below it.
QPointF DesignerWindow::placeFor(int bandId, QPointF at, const QSizeF& size)
{
    const Band* band = m_template.band(bandId);
    if (!band)
        return at;
    const double width = m_template.page.printableRectMm().width();
    // The step is held to at least 0.5 mm so the scan below takes a finite number of steps even
    // with a zero grid.
    const double g = std::max(0.5, m_view->gridMm());
    // Gives lines and other flat rectangles a thickness of at least 0.5 mm so they still block
    // placement.
    auto solid = [](QRectF r) {
        r = r.normalized();
        return r.adjusted(0, 0, std::max(0.0, 0.5 - r.width()), std::max(0.0, 0.5 - r.height()));
    };
    auto free = [&](const QPointF& p) {
        // The candidate is shrunk by 0.01 mm on each side so objects that only touch edges do not
        // count as overlapping.
        const QRectF r = solid(QRectF(p, size)).adjusted(0.01, 0.01, -0.01, -0.01);
        for (const ReportObject& o : band->objects)
            if (solid(o.rectMm).intersects(r))
                return false;
        return true;
    };
    QPointF spot = at;
    if (!free(at)) {
        bool found = false;
        const double bottom = std::max(band->heightMm, at.y() + size.height());
        // Scans row by row in grid steps down to the band bottom, or to the requested spot's
        // bottom if that is lower. The first row starts at the requested x and later rows start at
        // 0, and a place counts only if the object fits across the printable width.
        for (double y = at.y(); !found && y + size.height() <= bottom + 1e-9; y += g)
            for (double x = (y == at.y() ? at.x() : 0); x + size.width() <= width + 1e-9; x += g)
                if (free(QPointF(x, y))) {
                    spot = QPointF(x, y);
                    found = true;
                    break;
                }
        if (!found) { // a full band: below everything in it
            double lowest = 0;
            for (const ReportObject& o : band->objects)
                lowest = std::max(lowest, o.rectMm.normalized().bottom());
            // The object goes below the lowest object, rounded up to the grid; for example, a
            // lowest bottom of 27.3 with a 2.5 grid gives y 27.5.
            spot = QPointF(0, std::ceil(lowest / g) * g);
        }
    }
    if (spot.y() + size.height() > band->heightMm) {
        Band grown = *band;
        // The band grows to the object's bottom rounded up to the grid; for example, y 27.5 with
        // height 6 and a 2.5 grid gives a height of 35.
        grown.heightMm = std::ceil((spot.y() + size.height()) / g) * g;
        m_template.updateBand(grown);
    }
    return spot;
}

int DesignerWindow::addObject(ObjectType type)
{
    // Each type gets its default size and a unique name; a line has zero height, and a rectangle
    // starts with all frame sides.
    int id = 0;
    edit([&] {
        const bool hadBand = m_template.band(m_view->currentBand()) != nullptr;
        const int band = ensureBand();
        ReportObject o;
        o.type = type;
        QSizeF size;
        switch (type) {
        case ObjectType::Text:
            size = QSizeF(50, 6);
            o.text = tr2(QStringLiteral("Text"));
            o.name = uniqueName(nameStem(type));
            break;
        case ObjectType::RichText:
            size = QSizeF(80, 30);
            o.name = uniqueName(nameStem(type));
            break;
        case ObjectType::Picture:
            size = QSizeF(40, 25);
            o.name = uniqueName(nameStem(type));
            break;
        case ObjectType::Line:
            size = QSizeF(50, 0);
            o.lineWidthMm = 0.3;
            o.name = uniqueName(nameStem(type));
            break;
        case ObjectType::Rectangle:
            size = QSizeF(50, 25);
            o.frame = FrameAll;
            o.name = uniqueName(nameStem(type));
            break;
        case ObjectType::TickBox:
            size = QSizeF(5, 5);
            o.name = uniqueName(nameStem(type));
            break;
        }
        // Without a current band, the object goes to the top left of the band that ensureBand
        // found or made.
        const QPointF at = hadBand ? m_view->insertPoint() : QPointF(0, 0);
        o.rectMm = QRectF(placeFor(band, at, size), size);
        id = m_template.addObject(band, o);
    });
    // Selection and focus are set after edit so the new object is shown selected once the view has
    // reloaded.
    m_view->setSelection({id});
    m_view->setFocus();
    return id;
}

int DesignerWindow::newTextWithField(int bandId, const QPointF& at, const QString& ref)
{
    ReportObject o;
    o.type = ObjectType::Text;
    o.text = ref;
    QString set, field;
    parseFieldRef(ref, &set, &field);
    // The name comes from the field part of the placeholder, so "[Orders.Total]" gives "Total1"
    // when that name is free.
    o.name = uniqueName(field.isEmpty() ? nameStem(ObjectType::Text) : field);
    // As wide as the placeholder itself: the value printed there is seldom longer.
    const QFontMetricsF metrics(makeFont(o.font), layoutDevice());
    // The width is the text advance plus one layout pixel, converted to mm at Document::LayoutDpi,
    // plus 1.5 mm. It is rounded up to the grid and clamped to 20 to 120 mm; for example, an
    // advance one inch wide gives 26.9, which becomes 27 on a 1 mm grid.
    const double textMm = (metrics.horizontalAdvance(ref) + 1) / Document::LayoutDpi * 25.4 + 1.5;
    const double g = std::max(0.5, m_view->gridMm());
    const QSizeF size(std::clamp(std::ceil(textMm / g) * g, 20.0, 120.0), 6);
    o.rectMm = QRectF(placeFor(bandId, at, size), size);
    // This changes the template, so callers run it inside edit.
    return m_template.addObject(bandId, o);
}

void DesignerWindow::insertField(const QString& ref)
{
    if (ref.isEmpty())
        return;
    const QList<int> sel = m_view->selection();
    const ReportObject* target = sel.size() == 1 ? m_template.object(sel.first()) : nullptr;
    int created = 0;
    edit([&] {
        // A single Text or TickBox target takes the placeholder as text. A tick box's text is
        // replaced, and a text has the placeholder appended with a space unless it already ends in
        // a space or newline, so "Total:" becomes "Total: [O.T]".
        if (target && (target->type == ObjectType::Text || target->type == ObjectType::TickBox)) {
            ReportObject o = *target;
            if (o.type == ObjectType::TickBox || o.text.isEmpty())
                o.text = ref;
            else
                o.text += (o.text.endsWith(QLatin1Char(' ')) || o.text.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral(" ")) + ref;
            m_template.updateObject(o);
        } else if (target && (target->type == ObjectType::Picture || target->type == ObjectType::RichText)) {
            ReportObject o = *target;
            o.field = ref;
            m_template.updateObject(o);
        } else {
            const bool hadBand = m_template.band(m_view->currentBand()) != nullptr;
            const int band = ensureBand();
            created = newTextWithField(band, hadBand ? m_view->insertPoint() : QPointF(0, 0), ref);
        }
    });
    if (created)
        m_view->setSelection({created});
}

void DesignerWindow::fieldDropped(const QString& ref, const QPointF& pageMm)
{
    const int onto = m_view->objectAt(pageMm);
    // A drop on an object selects it and inserts the field into it as if chosen from the list.
    if (onto) {
        m_view->setSelection({onto});
        insertField(ref);
        return;
    }
    const int band = m_view->bandAt(pageMm);
    if (!band)
        return;
    const QRectF br = m_view->bandRect(band);
    const double g = m_view->snapToGrid() ? m_view->gridMm() : 0.001;
    // The spot is made relative to the band and rounded to the grid, or to 0.001 mm when snapping
    // is off. For example, page x 37.3 with band left 10 and a 2.5 grid gives 27.5. A drop outside
    // every band does nothing.
    const QPointF at(std::round((pageMm.x() - br.left()) / g) * g, std::round((pageMm.y() - br.top()) / g) * g);
    int created = 0;
    edit([&] { created = newTextWithField(band, at, ref); });
    m_view->setSelection({created});
    m_view->setFocus();
}

void DesignerWindow::deleteSelection()
{
    const QList<int> sel = m_view->selection();
    if (sel.isEmpty())
        return;
    // All selected objects are removed inside one edit, so they come back with a single undo.
    edit([&] {
        for (int id : sel)
            m_template.removeObject(id);
    });
}

void DesignerWindow::copySelection()
{
    const QList<int> sel = m_view->selection();
    if (sel.isEmpty())
        return;
    // The window keeps its own copy as well, which paste uses when the system clipboard holds none
    // of its format.
    m_clipboard.clear();
    Template carrier;
    Band band;
    // Ids that no longer resolve to an object are skipped.
    for (int id : sel)
        if (const ReportObject* o = m_template.object(id)) {
            m_clipboard << *o;
            band.objects << *o;
        }
    carrier.addBand(band);
    // Also as a template on the system clipboard, so another designer window can take them.
    auto* mime = new QMimeData;
    mime->setData(kObjectsMime, carrier.toXml());
    // Other programs get the texts of the Text objects, one per line.
    QStringList texts;
    for (const ReportObject& o : std::as_const(m_clipboard))
        if (!o.text.isEmpty() && o.type == ObjectType::Text)
            texts << o.text;
    mime->setText(texts.join(QLatin1Char('\n')));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void DesignerWindow::cutSelection()
{
    // Copying changes no template, so the delete that follows is the only undo step of a cut.
    copySelection();
    deleteSelection();
}

void DesignerWindow::paste()
{
    QList<ReportObject> objects = m_clipboard;
    // Objects from the system clipboard take priority when it holds this format; a load that
    // throws TemplateError falls back to the local list.
    if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData(); mime && mime->hasFormat(kObjectsMime)) {
        try {
            const Template carrier = Template::loadFromData(mime->data(kObjectsMime), QStringLiteral("clipboard"));
            objects.clear();
            for (const Band& b : carrier.bands())
                objects << b.objects;
        } catch (const TemplateError&) {
            // Not ours after all: the objects copied here last are pasted.
        }
    }
    if (objects.isEmpty())
        return;
    QList<int> created;
    edit([&] {
        const int band = ensureBand();
        const Band* b = m_template.band(band);
        // Pasted beside the originals when they would cover them exactly.
        QPointF shift(0, 0);
        auto covers = [&](const QPointF& s) {
            for (const ReportObject& o : objects)
                for (const ReportObject& there : b->objects)
                    if (there.rectMm == o.rectMm.translated(s))
                        return true;
            return false;
        };
        // The group moves one grid step right and down at a time, up to 100 times, until no pasted
        // object lands exactly on an object already in the band.
        for (int guard = 0; guard < 100 && covers(shift); ++guard)
            shift += QPointF(m_view->gridMm(), m_view->gridMm());
        // Into a band they do not fit: to where the band was clicked, as far as they fit.
        QRectF group;
        for (const ReportObject& o : std::as_const(objects))
            group |= o.rectMm.normalized().translated(shift);
        // A group reaching below the band is moved to the insert point's height, kept at or above
        // 0 and clamped so it fits when it can. For example, in a 30 mm band a group of height 10
        // at top 25 with the insert point at y 28 moves to 20.
        if (group.bottom() > b->heightMm) {
            const double top = std::max(0.0, std::min(m_view->insertPoint().y(), b->heightMm - group.height()));
            shift.ry() += top - group.top();
        }
        for (ReportObject o : std::as_const(objects)) {
            o.rectMm.translate(shift);
            if (!o.name.isEmpty()) {
                QString stem = o.name;
                // Trailing digits are stripped before uniqueName, so "Total3" becomes "Total1" if
                // that is free. An all-digit name keeps the whole name as its stem.
                while (!stem.isEmpty() && stem.back().isDigit())
                    stem.chop(1);
                o.name = uniqueName(stem.isEmpty() ? o.name : stem);
            }
            created << m_template.addObject(band, o);
        }
    });
    m_view->setSelection(created);
}

void DesignerWindow::selectAll()
{
    // Selects only the current band's objects; with no current band the selection is cleared.
    const Band* b = m_template.band(m_view->currentBand());
    QList<int> ids;
    if (b)
        for (const ReportObject& o : b->objects)
            ids << o.id;
    m_view->setSelection(ids);
}

bool DesignerWindow::loadPicture()
{
    const QList<int> sel = m_view->selection();
    const ReportObject* target = sel.size() == 1 ? m_template.object(sel.first()) : nullptr;
    // Acts only on a single selected Picture; the return value tells whether the object was
    // changed.
    if (!target || target->type != ObjectType::Picture)
        return false;
    const QString path = m_chooseFile(this, tr2(QStringLiteral("Load picture")), QString(), pictureFilter(m_lookup), false);
    if (path.isEmpty())
        return false;
    QFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory.
    if (file.size() > MaxPictureBytes) {
        ui::prompts().error(this, tr2(QStringLiteral("%1: the picture is too large (more than 20 MB).")).arg(shown));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ui::prompts().error(this, tr2(QStringLiteral("%1: the file cannot be read.")).arg(shown));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Decoding the header in memory only checks that the bytes form a readable image; the raw
    // bytes are stored, and the data field is cleared so the stored picture is used.
    QImageReader reader(&buffer);
    if (!reader.canRead() || !reader.size().isValid()) {
        ui::prompts().error(this, tr2(QStringLiteral("%1: the file is not a picture.")).arg(shown));
        return false;
    }
    ReportObject o = *target;
    o.data = bytes;
    o.field.clear();
    edit([&] { m_template.updateObject(o); });
    return true;
}

bool DesignerWindow::loadRichText()
{
    const QList<int> sel = m_view->selection();
    const ReportObject* target = sel.size() == 1 ? m_template.object(sel.first()) : nullptr;
    if (!target || target->type != ObjectType::RichText)
        return false;
    const QString path = m_chooseFile(this, tr2(QStringLiteral("Load RTF file")), QString(), richTextFilter(m_lookup), false);
    if (path.isEmpty())
        return false;
    QFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (file.size() > MaxRichTextBytes) {
        ui::prompts().error(this, tr2(QStringLiteral("%1: the file is too large (more than 5 MB).")).arg(shown));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ui::prompts().error(this, tr2(QStringLiteral("%1: the file cannot be read.")).arg(shown));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QTextDocument check;
    // Blank files are rejected, and the rest are parsed into a throwaway document only to check
    // that they load as rich text.
    if (bytes.trimmed().isEmpty() || !report::loadRichText(bytes, &check)) {
        ui::prompts().error(this, tr2(QStringLiteral("%1: the file is not rich text.")).arg(shown));
        return false;
    }
    ReportObject o = *target;
    o.text = QString::fromUtf8(bytes); // RTF is 7-bit text: its own escapes carry the letters
    o.field.clear();
    edit([&] { m_template.updateObject(o); });
    return true;
}

// ---- bands ------------------------------------------------------------------------------------

int DesignerWindow::addBand(BandType type)
{
    int id = 0;
    edit([&] {
        Band b;
        b.type = type;
        // Default heights per type. Detail and detail header bands are bound to the first data set
        // when there is one, and every other type gets 30 mm.
        switch (type) {
        case BandType::ReportTitle: b.heightMm = 25; break;
        case BandType::PageHeader: b.heightMm = 15; break;
        case BandType::PageFooter: b.heightMm = 12; break;
        case BandType::Detail:
        case BandType::DetailHeader:
            b.heightMm = 8;
            if (!m_dataSets.isEmpty() && m_dataSets.first())
                b.dataSet = m_dataSets.first()->name();
            break;
        default: b.heightMm = 30; break;
        }
        const QList<Band>& bands = m_template.bands();
        // The new band goes just after the current one; with no current band, -1 is passed to
        // addBand.
        int index = -1;
        for (int i = 0; i < bands.size(); ++i)
            if (bands[i].id == m_view->currentBand())
                index = i + 1;
        if (type == BandType::DetailHeader) {
            // It heads a list: the current one, else the first; it stands just above it.
            int list = -1;
            // The header belongs to the current band if that is a Detail band, else to the first
            // Detail band. It takes that band's data set and is inserted at its index, which
            // places it above the list.
            for (int i = 0; i < bands.size(); ++i)
                if (bands[i].type == BandType::Detail && (list < 0 || bands[i].id == m_view->currentBand()))
                    list = i;
            if (list >= 0) {
                b.dataSet = bands[list].dataSet;
                index = list;
            }
        }
        id = m_template.addBand(b, index);
    });
    // The new band becomes current with nothing selected; the panel is refreshed again because
    // afterChange ran before the current band changed.
    m_view->setSelection({});
    m_view->setCurrentBand(id);
    refreshPanel();
    return id;
}

bool DesignerWindow::removeBand()
{
    // Without a current band nothing is removed and no undo step is recorded.
    const int id = m_view->currentBand();
    if (!m_template.band(id))
        return false;
    edit([&] { m_template.removeBand(id); });
    return true;
}

// ---- files ------------------------------------------------------------------------------------

bool DesignerWindow::writeTo(const QString& path)
{
    try {
        // save may throw TemplateError; its message is shown through the lookup, and m_saved is
        // moved to this state only on success.
        m_template.save(path);
    } catch (const TemplateError& e) {
        ui::prompts().error(this, e.text(m_lookup));
        return false;
    }
    m_saved = m_template;
    updateTitle();
    return true;
}

bool DesignerWindow::save()
{
    // A template never saved has no path, so it goes through the Save as dialog.
    if (m_template.fileName().isEmpty())
        return saveAs();
    return writeTo(m_template.fileName());
}

bool DesignerWindow::saveAs()
{
    // Suggests report.frf in the current directory for a new template, else the template's
    // existing path.
    const QString suggested = m_template.fileName().isEmpty() ? QDir::current().filePath(QStringLiteral("report.frf"))
                                                              : m_template.fileName();
    const QString path = m_chooseFile(this, tr2(QStringLiteral("Save template")), suggested, templateFilter(m_lookup), true);
    if (path.isEmpty())
        return false;
    return writeTo(path);
}

void DesignerWindow::preview()
{
    // The preview runs modally on the current, possibly unsaved template.
    PreviewWindow window(m_template, m_dataSets, this);
    if (m_lookup)
        window.translateCaptions(m_lookup);
    window.exec();
}

bool DesignerWindow::confirmClose()
{
    if (!isModified())
        return true;
    // Yes returns save's result, so cancelling its file dialog keeps the designer open. No reverts
    // to the last saved state while keeping the file name. Any other answer keeps the window open.
    switch (ui::prompts().question(this, windowTitle(), tr2(QStringLiteral("Save the changes to the template?")))) {
    case ui::Answer::Yes: return save();
    case ui::Answer::No: {
        // Discarded: the caller gets the template as it was last saved.
        const QString file = m_template.fileName();
        m_template = m_saved;
        m_template.setFileName(file);
        m_view->templateReset();
        return true;
    }
    default: return false;
    }
}

void DesignerWindow::reject()
{
    // Close and Escape both come here, so neither can close the window with unsaved changes unless
    // the user agrees.
    if (confirmClose())
        QDialog::reject();
}

void DesignerWindow::translateCaptions(const std::function<QString(const QString&)>& lookup)
{
    // The lookup is kept and each registered caption setter is given the translation of its key.
    // The view's band captions, the title and the status line are rebuilt as well.
    m_lookup = lookup;
    for (const DesignerCaption& c : std::as_const(m_captions))
        c.set(lookup(c.key));
    QHash<int, QString> bands;
    for (BandType type : kBandTypes)
        bands.insert(int(type), lookup(bandKey(type)));
    m_view->setBandCaptions(bands);
    m_view->setLookup(lookup);
    updateTitle();
    updateStatus();
}

} // namespace report
