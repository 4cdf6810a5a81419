/*
 * Builds the extra-charges window over the contract window's data source: a grid of five charge
 * rows, each a mode list, a description and an amount bound to the Ek1 to Ek5 columns, then a
 * read-only total bound to Ek_Tutar. The constructor lays out the grid and chains Tab from the
 * close button through the rows. It then runs FormCreate, which translates the window and fills
 * the mode lists. Every close goes through done, which can keep the window open.
 */
#include "Sozlesme_Ek_Bedel.h"

#include "SideForm.h"
#include "Sozlesme_Giris.h"
#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/FieldLink.h"
#include "controls/Guard.h"
#include "controls/StandardIcon.h"
#include "controls/TabChain.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFormEk_Bedeller::TFormEk_Bedeller(TFormSozlesme& contractWindow)
    : QDialog(&contractWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_contract(contractWindow)
{
    setObjectName(QStringLiteral("FormEk_Bedeller"));
    setWindowTitle(QStringLiteral("Ucretler"));
    db::DataSource* ds = &contractWindow.DSSozlesme;

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 10, 12, 12);
    box->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Ucretler"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() + 2);
    title->setFont(tf);
    box->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnMinimumWidth(0, 120);
    grid->setColumnMinimumWidth(1, 260);
    grid->setColumnMinimumWidth(2, 120);
    grid->setColumnStretch(1, 1);
    int col = 0;
    for (const char* key : {"Hesaplama_T", "Aciklama", "Fiyat"}) {
        auto* heading = new QLabel(QLatin1String(key), this);
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        grid->addWidget(heading, 0, col++);
    }
    // Row holds references to the pointer members, so assigning row.mode, row.text and row.amount
    // in the loop sets DBComboBox1 to DBComboBox5 and their DBEdit pairs. Each table line joins
    // three members to their object names and columns, for example Ek1_Gun_Sec, Ek1_Aciklama and
    // Ek1.
    struct Row {
        ui::DbComboBox*& mode;
        ui::DbEdit*& text;
        ui::DbEdit*& amount;
        const char* modeName;
        const char* textName;
        const char* amountName;
        const char* modeField;
        const char* textField;
        const char* amountField;
    };
    const Row rows[] = {
        {DBComboBox1, DBEdit1, DBEdit2, "DBComboBox1", "DBEdit1", "DBEdit2", "Ek1_Gun_Sec", "Ek1_Aciklama", "Ek1"},
        {DBComboBox2, DBEdit3, DBEdit4, "DBComboBox2", "DBEdit3", "DBEdit4", "Ek2_Gun_Sec", "Ek2_Aciklama", "Ek2"},
        {DBComboBox3, DBEdit5, DBEdit6, "DBComboBox3", "DBEdit5", "DBEdit6", "Ek3_Gun_Sec", "Ek3_Aciklama", "Ek3"},
        {DBComboBox4, DBEdit7, DBEdit8, "DBComboBox4", "DBEdit7", "DBEdit8", "Ek4_Gun_Sec", "Ek4_Aciklama", "Ek4"},
        {DBComboBox5, DBEdit10, DBEdit11, "DBComboBox5", "DBEdit10", "DBEdit11", "Ek5_Gun_Sec", "Ek5_Aciklama", "Ek5"},
    };
    QList<QWidget*> chain;
    BitBtn1 = new QPushButton(ui::standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kapat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    // The close button heads the chain, so Shift+Tab from the first charge reaches it; the rows
    // follow as mode, text, amount, giving 16 entries in all.
    chain << BitBtn1;
    // Row 0 holds the headings, so the charges fill grid rows 1 to 5.
    int r = 1;
    for (const Row& row : rows) {
        row.mode = new ui::DbComboBox(this);
        row.mode->setObjectName(QLatin1String(row.modeName));
        row.mode->bind(ds, QLatin1String(row.modeField));
        row.text = new ui::DbEdit(this);
        row.text->setObjectName(QLatin1String(row.textName));
        row.text->bind(ds, QLatin1String(row.textField));
        row.amount = new ui::DbEdit(this);
        row.amount->setObjectName(QLatin1String(row.amountName));
        row.amount->bind(ds, QLatin1String(row.amountField));
        row.amount->setAlignment(Qt::AlignRight);
        grid->addWidget(row.mode, r, 0);
        grid->addWidget(row.text, r, 1);
        grid->addWidget(row.amount, r, 2);
        chain << row.mode << row.text << row.amount;
        ++r;
    }
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // After the loop r is 6: the separator spans all three columns in row 6 and the total takes
    // row 7.
    grid->addWidget(line, r++, 0, 1, 3);
    auto* totalLabel = new QLabel(QStringLiteral("Toplam"), this);
    QFont bf = totalLabel->font();
    bf.setBold(true);
    totalLabel->setFont(bf);
    totalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBEdit9 = new ui::DbEdit(this);
    DBEdit9->setObjectName(QStringLiteral("DBEdit9"));
    DBEdit9->bind(ds, QStringLiteral("Ek_Tutar"));
    // The total can't be typed in and is tinted as computed; nothing in this window calculates it.
    DBEdit9->setReadOnly(true);
    DBEdit9->setTint(ui::computedTint());
    DBEdit9->setAlignment(Qt::AlignRight);
    DBEdit9->setFont(bf);
    grid->addWidget(totalLabel, r, 0, 1, 2);
    grid->addWidget(DBEdit9, r, 2);
    box->addLayout(grid);
    box->addWidget(BitBtn1);
    // The close button accepts, which passes through done below like any other way of closing.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    ui::setTabChain(this, chain);
    keepTypingOnEscape(this);
    // The width is at least 560 pixels, and the height is fixed at what the layout asks for.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));

    // FormCreate runs under ui::guarded only once every control exists, because it translates the
    // whole window and refills all five mode lists.
    ui::guarded(this, [this] { FormCreate(); });
    // Typing starts in the first charge; the close button stays first in the chain (Shift+Tab).
    (chain.size() > 1 ? chain.at(1) : BitBtn1)->setFocus(Qt::OtherFocusReason);
}

void TFormEk_Bedeller::FormCreate()
{
    m_contract.Form_Cevir(this);
    const auto& t = m_contract.texts();
    // Each list is cleared first, so a repeated call doesn't add the entries twice; t.Gunluk then
    // t.Sabit are offered in that order.
    for (ui::DbComboBox* mode : {DBComboBox1, DBComboBox2, DBComboBox3, DBComboBox4, DBComboBox5}) {
        mode->clear();
        mode->addItem(t.Gunluk);
        mode->addItem(t.Sabit);
    }
}

void TFormEk_Bedeller::done(int result)
{
    // When the focused control refuses its text, the close is dropped and the window stays open.
    if (!ui::leaveFocusedControl(this))
        return;
    QDialog::done(result);
}
