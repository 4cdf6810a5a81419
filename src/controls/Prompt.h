#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace db {
class DbError;
}

namespace ui {

enum class Icon { Information, Warning, Error, Question };
enum class Answer { Ok, Yes, No, Closed, Cancel };

// Every message box and question of the program goes through here, so that tests can answer
// them and nothing modal ever blocks a test.
class PromptService {
public:
    virtual ~PromptService() = default;
    // A message with only an OK button.
    virtual void message(QWidget* parent, const QString& title, const QString& text, Icon icon) = 0;
    // A Yes/No question; only an explicit Yes answers Yes (closing the box or Escape is Closed).
    virtual Answer question(QWidget* parent, const QString& title, const QString& text) = 0;
    // A Yes/No/Cancel question ("Save the changes?" on closing): Yes and No as chosen; Cancel,
    // closing the box or Escape is Cancel, which leaves everything as it was.
    virtual Answer questionWithCancel(QWidget* parent, const QString& title, const QString& text) = 0;

    // The standard error box of a failed action.
    void error(QWidget* parent, const QString& text);
};

// The prompt service in force: the real message boxes unless a scope installed another.
PromptService& prompts();
// The real message boxes, whatever is in force.
PromptService& messageBoxPrompts();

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

// The texts the controls compose themselves (standard buttons, calendar buttons, refusals), in
// the office's language: `lookup` gives the text of a language key and may throw. Without a
// lookup, or when it fails, `fallback` is used (English).
void setTextLookup(std::function<QString(const QString&)> lookup);
QString uiText(const QString& key, const QString& fallback);

// What the user reads about a failure: a refused value in the office's language, prefixed with
// the caption of the box it was typed in; any other failure as the engine said it.
QString errorText(const db::DbError& error);

} // namespace ui
