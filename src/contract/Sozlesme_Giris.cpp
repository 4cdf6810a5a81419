#include "Sozlesme_Giris.h"

#include "controls/Guard.h"
#include "data/DataModule.h"
#include "data/Schema.h"

TFormSozlesme::TFormSozlesme(TDataModule1& dataModule, QWidget* parent)
    : QWidget(parent),
      DataModule1(dataModule),
      ADOQuerySozlesme(dataModule.ADOConnection1, QStringLiteral("ADOQuerySozlesme")),
      DSSozlesme(&ADOQuerySozlesme, QStringLiteral("DSSozlesme")),
      m_translator(dataModule.ADOQueryLanguage)
{
    setObjectName(QStringLiteral("FormSozlesme"));
    setWindowTitle(QStringLiteral("MOTAVEK"));
    setFixedSize(1002, 670);

    ADOQuerySozlesme.setUpdateTable(QStringLiteral("Sozlesme"), QStringLiteral("Kimlik"));
    ADOQuerySozlesme.declareFields(data::sozlesmeColumns());
    ADOQuerySozlesme.setSql(QStringLiteral("Select Top 1 * From Sozlesme Where Kimlik=0"));

    // A failing step ends creation there; the window still opens.
    ui::guarded(this, [this] { FormCreate(); });
}

TFormSozlesme::~TFormSozlesme() = default;

QString TFormSozlesme::Ceviri_Bul(const QString& key) { return m_translator.Ceviri_Bul(key); }
void TFormSozlesme::Form_Cevir(QWidget* window) { m_translator.Form_Cevir(window); }

void TFormSozlesme::FormCreate()
{
    Form_Cevir(this);
    ADOQuerySozlesme.close();
    ADOQuerySozlesme.open();
    DataModule1.ADOQueryFirma_.open();
}
