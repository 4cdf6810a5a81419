/*
 * Sets up a prefix-searchable list of identity numbers and full names of the first drivers on past
 * contracts, with one search box over each grid column and the name column tinted.
 */
#include "Kefil_Ara.h"

#include "controls/DbGrid.h"
#include "controls/Guard.h"

#include <QLineEdit>
#include <QPushButton>

TFormKefil_Ara::TFormKefil_Ara(ctx::AppContext& context, QWidget* parent)
    : PrefixSearchForm(context, parent, "FormKefil_Ara", "Sur_Bilgisi_Ara", "ADOQueryKefil",
                       {QStringLiteral("Surucu_TC_Kimlik"), QStringLiteral("Surucu_Ad_Soyad")},
                       {QStringLiteral("Surucu_Ad_Soyad"), QStringLiteral("Surucu_TC_Kimlik")})
{
    buildPrefixSearch({{"Edit1", "Surucu_TC_Kimlik", 150}, {"Edit2", "Surucu_Ad_Soyad", 300}},
                      {ui::GridColumn::shown(QStringLiteral("Surucu_TC_Kimlik"), QStringLiteral("TC_Kimlik_No"), 150),
                       ui::GridColumn::shown(QStringLiteral("Surucu_Ad_Soyad"), QStringLiteral("Ad_Soyad"), 300).tinted()});
    cancelButton()->setText(QStringLiteral("İptal"));
    // FormCreate runs through the guard only once the boxes and grid exist.
    ui::guarded(this, [this] { FormCreate(); });
    fitToList(540, 480);
    // Focus starts in the first box, the identity number.
    m_boxes.first()->setFocus(Qt::OtherFocusReason);
}
