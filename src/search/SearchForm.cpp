#include "SearchForm.h"

#include "PrefixList.h"
#include "contract/Sozlesme_Giris.h"
#include "data/DataModule.h"
#include "controls/DbGrid.h"
#include "controls/Guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

SearchForm::SearchForm(TFormSozlesme& contractWindow, const char* objectName, const char* captionKey,
                       const char* queryName)
    : QDialog(&contractWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_contract(contractWindow),
      m_list(contractWindow.DataModule1.ADOConnection1, QLatin1String(queryName)),
      m_source(&m_list, QStringLiteral("DS") + QLatin1String(queryName).mid(8))
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(QLatin1String(captionKey));
    m_source.setAutoEdit(false); // a list, not an editor
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(10, 10, 10, 10);
    m_box->setSpacing(6);
}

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
    connect(dxDBGrid1, &ui::DbGrid::doubleClicked, this, &QDialog::accept);
    connect(dxDBGrid1, &ui::DbGrid::activated, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BitBtnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Iptal"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtnCancel"));
    m_cancel->setAutoDefault(false);
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    m_box->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SearchForm::watchSearchBox(QWidget* box) { box->installEventFilter(this); }

bool SearchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && !(key->modifiers() & Qt::AltModifier) && dxDBGrid1) {
            dxDBGrid1->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

PrefixSearchForm::PrefixSearchForm(TFormSozlesme& contractWindow, const char* objectName, const char* captionKey,
                                   const char* queryName, const QStringList& columns)
    : SearchForm(contractWindow, objectName, captionKey, queryName), m_columns(columns)
{
}

void PrefixSearchForm::buildPrefixSearch(const QList<Box>& boxes, const QList<ui::GridColumn>& gridColumns)
{
    // The boxes stand over the list columns they search.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addSpacing(26); // the list's row indicator
    for (const Box& b : boxes) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(b.name));
        edit->setFixedWidth(b.width);
        edit->setClearButtonEnabled(true);
        row->addWidget(edit);
        m_boxes << edit;
        const QString column = QLatin1String(b.column);
        connect(edit, &QLineEdit::textChanged, this,
                [this, column](const QString& text) { ui::guarded(this, [&] { Listele(column, text); }); });
        watchSearchBox(edit);
    }
    row->addStretch(1);
    buildList(row, gridColumns, false);
    QList<QWidget*> chain(m_boxes.begin(), m_boxes.end());
    chain << dxDBGrid1 << okButton() << cancelButton();
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

void PrefixSearchForm::FormCreate()
{
    m_contract.Form_Cevir(this);
    search::openWholeList(m_list, m_columns);
}

void PrefixSearchForm::Listele(const QString& column, const QString& text)
{
    search::openPrefixList(m_list, m_columns, column, text);
}
