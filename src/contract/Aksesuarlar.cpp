/*
 * Builds the accessories dialog over the contract window: a bold title, a grid on the contract
 * window's accessories source and a close button. The grid hides the row and contract numbers and
 * shows the item name with two 56-wide tick columns. A pending row is committed when the grid is
 * left and again in done, which every way of closing passes through, so a row the grid refuses
 * keeps the dialog open.
 */
#include "Aksesuarlar.h"

#include "Sozlesme_Giris.h"
#include "controls/DbGrid.h"
#include "controls/Guard.h"
#include "controls/StandardIcon.h"
#include "controls/TabChain.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFormAksesuarlar::TFormAksesuarlar(TFormSozlesme& contractWindow)
    : QDialog(&contractWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_contract(contractWindow)
{
    setObjectName(QStringLiteral("FormAksesuarlar"));
    setWindowTitle(QStringLiteral("Ekipmanlar"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 10, 12, 12);
    box->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Ekipmanlar"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    box->addWidget(title);

    dxDBGrid1 = new ui::DbGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    // Kayit_no and Islem_no stay in the grid's columns though hidden, so each row still carries
    // its own key and its contract's number.
    dxDBGrid1->setColumns({ui::GridColumn::hidden(QStringLiteral("Kayit_no")),
                           ui::GridColumn::hidden(QStringLiteral("Islem_no")),
                           ui::GridColumn::shown(QStringLiteral("Aksesuar_Adi"), QStringLiteral("Ekipmanlar"), 270),
                           ui::GridColumn::ticks(QStringLiteral("Oncesi"), QStringLiteral("Cikis"), 56),
                           ui::GridColumn::ticks(QStringLiteral("Sonrasi"), QStringLiteral("Donus"), 56)});
    dxDBGrid1->setDataSource(&contractWindow.DSAksesuarlar);
    // Without a stored contract there is nothing the rows could belong to.
    const db::Query& contract = contractWindow.ADOQuerySozlesme;
    dxDBGrid1->setReadOnly(!contract.isActive() || contract.isEmpty());
    dxDBGrid1->setMinimumHeight(260);
    box->addWidget(dxDBGrid1, 1);

    BitBtn1 = new QPushButton(ui::standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kapat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Not auto-default, so Enter pressed inside the grid does not trigger Close.
    BitBtn1->setAutoDefault(false);
    box->addWidget(BitBtn1);
    // Accept ends in done, as Escape and the title bar's close do through reject, so each path
    // commits first.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // Escape closes the window, which stores the row as it was left, a tick just removed too.
    dxDBGrid1->setEscapeKeeps(true);
    // Leaving the list stores the row being edited.
    connect(dxDBGrid1, &ui::DbGrid::exited, this, [this] { dxDBGrid1->commitPending(); });
    ui::setTabChain(this, {dxDBGrid1, BitBtn1});

    // The delete question is set after the window is translated, with its title and text taken
    // from the language lookup.
    ui::guarded(this, [this] {
        m_contract.Form_Cevir(this);
        dxDBGrid1->setDeleteQuestion(m_contract.Ceviri_Bul(QStringLiteral("Satir_Sil_Baslik")),
                                     m_contract.Ceviri_Bul(QStringLiteral("Satir_Sil_Soru")));
    });
    setFixedSize(440, 420);
    // Focus starts in the grid so the keys act on the rows at once.
    dxDBGrid1->setFocus(Qt::OtherFocusReason);
}

void TFormAksesuarlar::done(int result)
{
    // Closing by any way stores a pending row first; a refused row keeps the window open.
    if (!dxDBGrid1->commitPending())
        return;
    QDialog::done(result);
}
