/*
 * Builds the shared context around the data module and forwards translation calls to a translator
 * built on the module's language query; prompts come from the program-wide service.
 */
#include "AppContext.h"

#include "controls/FormTranslation.h"
#include "controls/Prompt.h"
#include "data/DataModule.h"

namespace ctx {

AppContext::AppContext(TDataModule1& dataModule)
    : DataModule1(dataModule), m_translator(dataModule.ADOQueryLanguage) { }

QString AppContext::Ceviri_Bul(const QString& key) { return m_translator.Ceviri_Bul(key); }

void AppContext::Form_Cevir(QWidget* window) { ui::Form_Cevir(m_translator, window); }

ui::PromptService& AppContext::prompts() const { return ui::prompts(); }

} // namespace ctx
