/*
 * Shared frame for the search dialogs and its prefix-search variant. The constructor sets up only
 * the query, its data source and an empty vertical layout. A subclass then calls buildList,
 * directly or through buildPrefixSearch, which adds the grid, the row count and the buttons.
 * fitToList and alignBoxes use the grid, so they must run after buildList. Key presses in watched
 * boxes reach eventFilter: Down moves into the grid, and Enter runs the action registered for that
 * box. choose decides whether the dialog closes.
 */
#include "SearchForm.h"

#include "PrefixList.h"
#include "context/AppContext.h"
#include "controls/DateEdit.h"
#include "controls/DbGrid.h"
#include "controls/Guard.h"
#include "controls/StandardIcon.h"
#include "data/DataModule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

// The data source is named "DS" plus the query name after its first eight characters, so
// "ADOQuerySozlesme_Ara" gives "DSSozlesme_Ara".
SearchForm::SearchForm(ctx::AppContext& context, QWidget* parent, const char* objectName, const char* captionKey,
                       const char* queryName)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context),
      m_list(context.DataModule1.ADOConnection1, QLatin1String(queryName)),
      m_source(&m_list, QStringLiteral("DS") + QLatin1String(queryName).mid(8))
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(QLatin1String(captionKey));
    m_source.setAutoEdit(false); // a list, not an editor
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(10, 10, 10, 10);
    m_box->setSpacing(6);
}

// `top` may be null, and then only the grid and the buttons are laid out. The grid is added with
// stretch 1, so it takes all the extra height. Double-click, activation and OK all go through
// choose, so they behave the same way.
void SearchForm::buildList(QLayout* top, const QList<ui::GridColumn>& columns, bool groupPanel)
{
    if (top)
        m_box->addLayout(top);
    dxDBGrid1 = new ui::DbGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setGroupPanelVisible(groupPanel);
    dxDBGrid1->setColumns(columns);
    dxDBGrid1->setDataSource(&m_source);
    m_box->addWidget(dxDBGrid1, 1);
    connect(dxDBGrid1, &ui::DbGrid::doubleClicked, this, &SearchForm::choose);
    connect(dxDBGrid1, &ui::DbGrid::activated, this, &SearchForm::choose);

    auto* buttons = new QHBoxLayout;
    // How many rows the list holds, from its count: a long list is not read to say it.
    auto* count = new QLabel(this);
    count->setObjectName(QStringLiteral("LabelKayitSayisi"));
    buttons->addWidget(count);
    // Updated on every rowsReset of the list. An inactive list shows an empty count instead of a
    // stale number.
    connect(&m_list, &db::Query::rowsReset, count, [this, count] {
        count->setText(m_list.isActive() ? QLocale().toString(m_list.recordCount()) : QString());
    });
    buttons->addStretch(1);
    m_ok = new QPushButton(ui::standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BitBtnOK"));
    // As the dialog's default button, OK takes an Enter that no focused button or registered box
    // action has already consumed.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(ui::standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Iptal"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // Enter on Cancel cancels; it never falls through to OK.
    m_cancel->setAutoDefault(true);
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    m_box->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &SearchForm::choose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Example: header sections 800 + row header 20 + two frames of 1 + scroll bar 16 = 838, plus
// margins 10 + 10 = 858. With minimumWidth 960, the window is 960 wide. The scroll bar is counted
// so that a vertical bar never forces sideways scrolling.
void SearchForm::fitToList(int minimumWidth, int height)
{
    QTableView* table = dxDBGrid1->tableView();
    const int list = table->horizontalHeader()->length() + table->verticalHeader()->width() + 2 * table->frameWidth()
                     + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    const QMargins margins = m_box->contentsMargins();
    resize(std::max(minimumWidth, list + margins.left() + margins.right()), height);
}

// Only installs the filter. The Down handling in eventFilter applies to every watched object, with
// or without an Enter action.
void SearchForm::watchSearchBox(QWidget* box) { box->installEventFilter(this); }

void SearchForm::onEnter(QWidget* box, std::function<void()> action)
{
    box->installEventFilter(this);
    m_enterActions.emplace(box, std::move(action));
}

// Any exit without a selected row leaves hasChoice false, so callers read no row.
void SearchForm::choose()
{
    if (!m_list.isActive() || m_list.isEmpty()) {
        accept(); // nothing listed: OK closes, choosing nothing
        return;
    }
    switch (dxDBGrid1->selected()) {
    case ui::DbGrid::Selected::Row:
        accept();
        return;
    case ui::DbGrid::Selected::Group:
        dxDBGrid1->toggleSelectedGroup();
        break;
    case ui::DbGrid::Selected::Nothing:
        break;
    }
    // The window stays open; the clerk goes on in the list.
    dxDBGrid1->setFocus(Qt::OtherFocusReason);
}

// KeypadModifier is masked out so that Enter on the keypad counts as a plain Enter.
bool SearchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // Alt+Down, and Down while a date box's popup is open, are passed on so the box handles
        // them itself. The dxDBGrid1 check covers keys that arrive before buildList has run.
        if (key->key() == Qt::Key_Down && !(key->modifiers() & Qt::AltModifier) && dxDBGrid1
            && (!qobject_cast<ui::DateEdit*>(watched) || !static_cast<ui::DateEdit*>(watched)->isPopupVisible())) {
            dxDBGrid1->setFocus(Qt::TabFocusReason);
            return true;
        }
        const auto action = m_enterActions.constFind(watched);
        // Enter with another modifier, or in a box with no action, falls through to QDialog and
        // may press the default button.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier
            && action != m_enterActions.constEnd()) {
            // A date as typed counts; a text that is no date is said, and nothing runs.
            auto* date = qobject_cast<ui::DateEdit*>(watched);
            if (!date || date->commit())
                ui::guarded(this, [&] { action.value()(); });
            // The key is consumed even when the date fails to commit, so Enter in a box with an
            // action never reaches OK.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Only stores the columns. The concrete window builds the layout with buildPrefixSearch and opens
// the first list with FormCreate.
PrefixSearchForm::PrefixSearchForm(ctx::AppContext& context, QWidget* parent, const char* objectName,
                                   const char* captionKey, const char* queryName, const QStringList& columns,
                                   const QStringList& firstOrder)
    : SearchForm(context, parent, objectName, captionKey, queryName), m_columns(columns), m_firstOrder(firstOrder)
{
}

// The first loop only decides whether a caption row exists: it does when at least one box has a
// captionKey. The 26-pixel indents are corrected by alignBoxes.
void PrefixSearchForm::buildPrefixSearch(const QList<Box>& boxes, const QList<ui::GridColumn>& gridColumns)
{
    // The boxes stand over the list columns they search, their captions (if any) over them.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_indent = new QSpacerItem(26, 0, QSizePolicy::Fixed, QSizePolicy::Minimum); // the list's row indicator
    row->addSpacerItem(m_indent);
    QHBoxLayout* captions = nullptr;
    for (const Box& b : boxes) {
        if (b.captionKey && !captions) {
            captions = new QHBoxLayout;
            captions->setSpacing(0);
            m_captionIndent = new QSpacerItem(26, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            captions->addSpacerItem(m_captionIndent);
        }
    }
    for (const Box& b : boxes) {
        QLabel* caption = nullptr;
        if (captions) {
            // Once a caption row exists, every box gets a label, empty when it has no key, so
            // labels and boxes keep the same positions.
            caption = new QLabel(b.captionKey ? QLatin1String(b.captionKey) : QString(), this);
            caption->setObjectName(QStringLiteral("Label_") + QLatin1String(b.name));
            caption->setFixedWidth(b.width);
            caption->setContentsMargins(2, 0, 2, 0);
            captions->addWidget(caption);
        }
        // A null entry is stored when there is no caption row, so m_captions stays index-aligned
        // with m_boxes.
        m_captions << caption;
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(b.name));
        edit->setFixedWidth(b.width);
        edit->setClearButtonEnabled(true);
        row->addWidget(edit);
        m_boxes << edit;
        const QString column = QLatin1String(b.column);
        // Each keystroke reopens the list on this box's column with the box's whole text.
        connect(edit, &QLineEdit::textChanged, this,
                [this, column](const QString& text) { ui::guarded(this, [&] { Listele(column, text); }); });
        watchSearchBox(edit);
        if (caption)
            caption->setBuddy(edit);
    }
    row->addStretch(1);
    QLayout* top = row;
    if (captions) {
        captions->addStretch(1);
        auto* both = new QVBoxLayout;
        both->setSpacing(2);
        both->addLayout(captions);
        both->addLayout(row);
        top = both;
    }
    buildList(top, gridColumns, false);
    // Filled only after buildList, because it needs the grid. A negative index is skipped by
    // alignBoxes.
    for (const Box& b : boxes)
        m_boxColumns << dxDBGrid1->columnOf(QLatin1String(b.column));
    connect(dxDBGrid1->tableView()->horizontalHeader(), &QHeaderView::sectionResized, this, &PrefixSearchForm::alignBoxes);
    alignBoxes();
    QList<QWidget*> chain(m_boxes.begin(), m_boxes.end());
    chain << dxDBGrid1 << okButton() << cancelButton();
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

// The indent is the table frame plus the row header width, so the first box starts where the first
// column does. The widths replace each Box.width with the live column width.
void PrefixSearchForm::alignBoxes()
{
    // Each box stands over its column, whatever width the caption gave the column.
    QTableView* table = dxDBGrid1->tableView();
    const int indent = table->frameWidth() + table->verticalHeader()->width();
    m_indent->changeSize(indent, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    if (m_captionIndent)
        m_captionIndent->changeSize(indent, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    for (int i = 0; i < m_boxes.size() && i < m_boxColumns.size(); ++i) {
        if (m_boxColumns[i] < 0)
            continue;
        m_boxes[i]->setFixedWidth(table->columnWidth(m_boxColumns[i]));
        if (m_captions.value(i))
            m_captions[i]->setFixedWidth(table->columnWidth(m_boxColumns[i]));
    }
    // The layout is invalidated so the new fixed sizes and spacer sizes take effect.
    if (QLayout* l = m_boxes.isEmpty() ? nullptr : m_boxes.first()->parentWidget()->layout())
        l->invalidate();
}

void PrefixSearchForm::FormCreate()
{
    m_context.Form_Cevir(this);
    search::openWholeList(m_list, m_columns, m_firstOrder);
}

void PrefixSearchForm::Listele(const QString& column, const QString& text)
{
    search::openPrefixList(m_list, m_columns, column, text);
}
