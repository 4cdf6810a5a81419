#include "Prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

class MessageBoxPrompts : public PromptService {
public:
    void message(QWidget* parent, const QString& title, const QString& text, Icon icon) override
    {
        QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parent ? parent : QApplication::activeWindow());
        box.addButton(promptTexts().ok, QMessageBox::AcceptRole);
        box.exec();
    }

    Answer question(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton,
                        parent ? parent : QApplication::activeWindow());
        QPushButton* yes = box.addButton(promptTexts().yes, QMessageBox::YesRole);
        QPushButton* no = box.addButton(promptTexts().no, QMessageBox::NoRole);
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        if (box.clickedButton() == yes)
            return Answer::Yes;
        if (box.clickedButton() == no)
            return Answer::No;
        return Answer::Closed;
    }

private:
    static QMessageBox::Icon toQt(Icon icon)
    {
        switch (icon) {
        case Icon::Information: return QMessageBox::Information;
        case Icon::Warning: return QMessageBox::Warning;
        case Icon::Error: return QMessageBox::Critical;
        case Icon::Question: return QMessageBox::Question;
        }
        return QMessageBox::NoIcon;
    }
};

MessageBoxPrompts g_real;
PromptService* g_current = &g_real;
PromptTexts g_texts;

} // namespace

void PromptService::error(QWidget* parent, const QString& text)
{
    message(parent, promptTexts().errorTitle, text, Icon::Error);
}

PromptService& prompts() { return *g_current; }

ScopedPrompts::ScopedPrompts(PromptService& service) : m_previous(g_current) { g_current = &service; }
ScopedPrompts::~ScopedPrompts() { g_current = m_previous; }

void setPromptTexts(const PromptTexts& texts) { g_texts = texts; }
const PromptTexts& promptTexts() { return g_texts; }

} // namespace ui
