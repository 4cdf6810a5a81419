#pragma once

#include <QString>

class QWidget;

namespace ui {

enum class Icon { Information, Warning, Error, Question };
enum class Answer { Ok, Yes, No, Closed };

// Every message box and question of the program goes through here, so that tests can answer
// them and nothing modal ever blocks a test.
class PromptService {
public:
    virtual ~PromptService() = default;
    // A message with only an OK button.
    virtual void message(QWidget* parent, const QString& title, const QString& text, Icon icon) = 0;
    // A Yes/No question; only an explicit Yes answers Yes (closing the box or Escape is Closed).
    virtual Answer question(QWidget* parent, const QString& title, const QString& text) = 0;

    // The standard error box of a failed action.
    void error(QWidget* parent, const QString& text);
};

// The prompt service in force: the real message boxes unless a scope installed another.
PromptService& prompts();

// Installs a prompt service for as long as it lives (tests install a scripted one).
class ScopedPrompts {
public:
    explicit ScopedPrompts(PromptService& service);
    ~ScopedPrompts();
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

private:
    PromptService* m_previous;
};

// Texts of the standard buttons and of the error box title, set once the translation is known.
struct PromptTexts {
    QString ok = QStringLiteral("OK");
    QString yes = QStringLiteral("Yes");
    QString no = QStringLiteral("No");
    QString errorTitle = QStringLiteral("MOTAVEK");
};
void setPromptTexts(const PromptTexts& texts);
const PromptTexts& promptTexts();

} // namespace ui
