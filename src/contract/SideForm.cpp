/*
 * A side dialog of the contract window with a bold, slightly larger title, a form of labelled rows
 * and a close button added last. Callers construct it, add rows or wide widgets, then call finish
 * once. finish sets the tab chain, stops Escape from reverting field-linked boxes, translates
 * through the contract window and fixes the size. Every close goes through done.
 */
#include "SideForm.h"

#include "Sozlesme_Giris.h"
#include "controls/FieldLink.h"
#include "controls/Guard.h"
#include "controls/StandardIcon.h"
#include "controls/TabChain.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

void keepTypingOnEscape(QWidget* window)
{
    // Covers each descendant present at the call, so boxes added after finish still revert on
    // Escape.
    for (QWidget* box : window->findChildren<QWidget*>()) {
        if (ui::FieldLink* link = ui::FieldLink::of(box))
            link->setEscapeReverts(false);
    }
}

SideForm::SideForm(TFormSozlesme& contractWindow, const char* objectName, const char* captionKey, const char* titleKey)
    : QDialog(&contractWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_contract(contractWindow)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(QLatin1String(captionKey));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(12, 10, 12, 12);
    m_box->setSpacing(8);
    auto* title = new QLabel(QLatin1String(titleKey), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    m_box->addWidget(title);
    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignLeft);
    m_form->setHorizontalSpacing(10);
    m_form->setVerticalSpacing(5);
    m_box->addLayout(m_form);
    BitBtn1 = new QPushButton(ui::standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kapat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    // accept runs through the overridden done, so the close button is held by the same focus
    // check.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void SideForm::addRow(const char* labelKey, std::initializer_list<QWidget*> controls)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    for (QWidget* c : controls)
        line->addWidget(c, 1);
    auto* label = new QLabel(QLatin1String(labelKey), this);
    // The label's buddy is the first control; with no controls it gets none.
    if (controls.size() > 0)
        label->setBuddy(*controls.begin());
    m_form->addRow(label, line);
}

void SideForm::addWide(QWidget* widget, int stretch) { m_box->addWidget(widget, stretch); }

void SideForm::finish(const QList<QWidget*>& tabChain, int width)
{
    m_box->addWidget(BitBtn1);
    QList<QWidget*> chain{BitBtn1};
    chain << tabChain;
    ui::setTabChain(this, chain);
    keepTypingOnEscape(this);
    // Translated before it shows; a failing lookup is reported and the window opens anyway.
    ui::guarded(this, [this] { m_contract.Form_Cevir(this); });
    // The width is fixed as given; the height is the larger of the hinted and minimum heights, so
    // 300 and 320 give 320.
    setFixedSize(QSize(width, sizeHint().height()).expandedTo(QSize(width, minimumSizeHint().height())));
    // Typing starts in the first data control; the close button stays first in the chain, a
    // Shift+Tab away.
    (tabChain.isEmpty() ? BitBtn1 : tabChain.first())->setFocus(Qt::OtherFocusReason);
}

void SideForm::done(int result)
{
    // While the focused control cannot be left, the dialog stays open.
    if (!ui::leaveFocusedControl(this))
        return;
    QDialog::done(result);
}
