#pragma once

#include "i18n/Translator.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;
class TDataModule1;

namespace ui {
class PromptService;
}

namespace ctx {

// What every window of the program is given, by the start-up that owns it: the data module,
// the language, the clock and the prompt service. Windows take this, never another window, so
// each can be built and tested on its own.
class AppContext {
public:
    explicit AppContext(TDataModule1& dataModule);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The folder, the connection and the company and language queries.
    TDataModule1& DataModule1;

    // Language lookups and the translation of a window.
    i18n::Translator& translator() { return m_translator; }
    const i18n::MessageTexts& texts() const { return m_translator.texts(); }
    QString Ceviri_Bul(const QString& key);
    void Form_Cevir(QWidget* window);

    // Now, for new contracts' dates, searches from today and the day's backup; tests set a
    // fixed moment.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Message boxes and questions: the service in force (tests install a scripted one).
    ui::PromptService& prompts() const;

private:
    i18n::Translator m_translator;
};

} // namespace ctx
