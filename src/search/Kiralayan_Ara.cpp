#include "Kiralayan_Ara.h"

#include "controls/DbGrid.h"
#include "controls/Guard.h"

#include <QLineEdit>
#include <QPushButton>

TFormKiralayan::TFormKiralayan(ctx::AppContext& context, QWidget* parent)
    : PrefixSearchForm(context, parent, "FormKiralayan", "Kiralayan_Bilgisi_Ara", "ADOQueryKiralayan",
                       {QStringLiteral("TC_Kimlik_No"), QStringLiteral("Ad"), QStringLiteral("Soyad")},
                       {QStringLiteral("Ad"), QStringLiteral("Soyad"), QStringLiteral("TC_Kimlik_No")})
{
    buildPrefixSearch({{"Edit1", "TC_Kimlik_No", 150, "Ara_Kimlik_No"},
                       {"Edit2", "Ad", 180, "Ara_Ad"},
                       {"Edit3", "Soyad", 180, "Ara_Soyad"}},
                      {ui::GridColumn::shown(QStringLiteral("TC_Kimlik_No"), QString(), 150),
                       ui::GridColumn::shown(QStringLiteral("Ad"), QString(), 180).tinted(),
                       ui::GridColumn::shown(QStringLiteral("Soyad"), QString(), 180)});
    cancelButton()->setText(QStringLiteral("İptal"));
    ui::guarded(this, [this] { FormCreate(); });
    fitToList(600, 480);
    m_boxes.first()->setFocus(Qt::OtherFocusReason);
}
