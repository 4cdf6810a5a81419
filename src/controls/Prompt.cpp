/*
 * Real message boxes behind the PromptService interface, a global pointer that ScopedPrompts can
 * swap for a scope, and the caption lookup every text goes through. prompts() returns whatever
 * g_current points at. ScopedPrompts saves the old pointer and puts it back on destruction, so
 * nested scopes unwind in reverse order. uiText asks the installed lookup and falls back to the
 * shipped words of the language in use, then to the given default. errorText builds the sentence a
 * user reads from a DbError's reason, using uiText.
 */
#include "Prompt.h"

#include "db/DbError.h"
#include "i18n/Language.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

class MessageBoxPrompts : public PromptService {
public:
    void message(QWidget* parent, const QString& title, const QString& text, Icon icon) override
    {
        // Built with no buttons and no text; with no parent given, the active window is used, so
        // the box opens over it.
        QMessageBox box(toQt(icon), title, QString(), QMessageBox::NoButton,
                        parent ? parent : QApplication::activeWindow());
        setPlainText(box, text);
        // A single accept button; the result of exec is not read.
        box.addButton(uiText(QStringLiteral("Tamam"), QStringLiteral("OK")), QMessageBox::AcceptRole);
        box.exec();
    }

    Answer question(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, title, QString(), QMessageBox::NoButton,
                        parent ? parent : QApplication::activeWindow());
        setPlainText(box, text);
        QPushButton* yes = box.addButton(uiText(QStringLiteral("Evet"), QStringLiteral("Yes")), QMessageBox::YesRole);
        QPushButton* no = box.addButton(uiText(QStringLiteral("Hayir"), QStringLiteral("No")), QMessageBox::NoRole);
        // No is both the default and the escape button, so Enter or Escape alone answers No.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        if (box.clickedButton() == yes)
            return Answer::Yes;
        if (box.clickedButton() == no)
            return Answer::No;
        // Reached only when neither button was recorded as clicked.
        return Answer::Closed;
    }

    Answer questionWithCancel(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, title, QString(), QMessageBox::NoButton,
                        parent ? parent : QApplication::activeWindow());
        setPlainText(box, text);
        QPushButton* yes = box.addButton(uiText(QStringLiteral("Evet"), QStringLiteral("Yes")), QMessageBox::YesRole);
        QPushButton* no = box.addButton(uiText(QStringLiteral("Hayir"), QStringLiteral("No")), QMessageBox::NoRole);
        QPushButton* cancel =
            box.addButton(uiText(QStringLiteral("Iptal"), QStringLiteral("Cancel")), QMessageBox::RejectRole);
        // Enter keeps what was typed by storing it; Escape changes nothing.
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == yes)
            return Answer::Yes;
        if (box.clickedButton() == no)
            return Answer::No;
        // Anything but Yes or No counts as Cancel.
        return Answer::Cancel;
    }

private:
    // Messages carry stored names and plates: a "<b>" or "<img src=...>" typed into one shows as
    // typed, never as markup.
    static void setPlainText(QMessageBox& box, const QString& text)
    {
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
    }

    static QMessageBox::Icon toQt(Icon icon)
    {
        switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        }
        // Reached only by a value outside the listed enumerators.
        return QMessageBox::NoIcon;
    }
};

// g_current starts at the real boxes; ScopedPrompts changes it for a scope.
MessageBoxPrompts g_real;
PromptService* g_current = &g_real;
// Empty until setTextLookup is called; uiText then returns the fallback.
std::function<QString(const QString&)> g_lookup;

} // namespace

void PromptService::error(QWidget* parent, const QString& text)
{
    message(parent, QStringLiteral("MOTAVEK"), text, Icon::Error);
}

PromptService& prompts() { return *g_current; }
PromptService& messageBoxPrompts() { return g_real; }

ScopedPrompts::ScopedPrompts(PromptService& service) : m_previous(g_current) { g_current = &service; }
// Puts back the pointer saved on construction, not the real service, so nested scopes unwind
// correctly.
ScopedPrompts::~ScopedPrompts() { g_current = m_previous; }

void setTextLookup(std::function<QString(const QString&)> lookup) { g_lookup = std::move(lookup); }

QString uiText(const QString& key, const QString& fallback)
{
    if (!g_lookup)
        return fallback;
    try {
        const QString text = g_lookup(key);
        // An empty answer counts as missing, so the fallback is used.
        return text.isEmpty() ? fallback : text;
    } catch (...) {
        // The file cannot be read now (busy, gone): the shipped words of its language.
        const QString shipped = i18n::shippedTextInUse(key);
        return shipped.isEmpty() ? fallback : shipped;
    }
}

QString errorText(const db::DbError& error)
{
    using R = db::DbError::Reason;
    // Filled only by the reasons that break; those that return build their own message and take no
    // subject prefix.
    QString text;
    switch (error.reason()) {
    case R::Engine:
        return error.message();
    case R::NotADate:
        text = uiText(QStringLiteral("Gecersiz_Tarih"), QStringLiteral("'%1' is not a valid date")).arg(error.value());
        break;
    case R::NotATime:
        text = uiText(QStringLiteral("Gecersiz_Saat"), QStringLiteral("'%1' is not a valid time")).arg(error.value());
        break;
    case R::NotANumber:
        text = uiText(QStringLiteral("Gecersiz_Sayi"), QStringLiteral("'%1' is not a valid number")).arg(error.value());
        break;
    case R::NotAnInteger:
        text = uiText(QStringLiteral("Gecersiz_Tam_Sayi"), QStringLiteral("'%1' is not a valid whole number"))
                   .arg(error.value());
        break;
    case R::TooLong:
        text = uiText(QStringLiteral("Metin_Cok_Uzun"), QStringLiteral("at most %1 characters")).arg(error.limit());
        break;
    case R::ReadOnly:
        // For these reasons the stored message is the fallback text, and its %1 takes the error's
        // value.
        return uiText(QStringLiteral("Veritabani_Salt_Okunur"), error.message()).arg(error.value());
    case R::ReadOnlyFolder:
        return uiText(QStringLiteral("Klasor_Salt_Okunur"), error.message()).arg(error.value());
    case R::NotOurs:
        return uiText(QStringLiteral("Motavek_Veritabani_Degil"), error.message()).arg(error.value());
    case R::Damaged:
        return uiText(QStringLiteral("Veritabani_Bozuk"), error.message()).arg(error.value());
    case R::Busy:
        // Busy and NoServerBackup have no %1 to fill.
        return uiText(QStringLiteral("Veritabani_Mesgul"), error.message());
    case R::ChangedElsewhere:
        return uiText(QStringLiteral("Kayit_Baska_Masada_Degisti"),
                      QStringLiteral("Record %1 was changed at another desk; reload to see it."))
            .arg(error.value());
    case R::DeletedElsewhere:
        return uiText(QStringLiteral("Kayit_Baska_Masada_Silindi"),
                      QStringLiteral("Record %1 was deleted at another desk and cannot be stored."))
            .arg(error.value());
    case R::ServerUnreachable: {
        const QString text =
            uiText(QStringLiteral("Sunucuya_Ulasilamadi"),
                   QStringLiteral("The database %1 cannot be reached. Check that the server is running, "
                                  "its address, and the password in ~/.pgpass."))
                .arg(error.value());
        // The engine's own message, trimmed, goes in parentheses after the text when there is one.
        return error.engineMessage().isEmpty()
                   ? text
                   : text + QStringLiteral(" (") + error.engineMessage().trimmed() + QLatin1Char(')');
    }
    case R::NoServerBackup:
        return uiText(QStringLiteral("Sunucu_Yedegi"), error.message());
    case R::TooLarge:
        text = uiText(QStringLiteral("Tutar_Cok_Buyuk"), QStringLiteral("the amount is too large to be stored"));
        break;
    }
    // E.g. subject "Price" with TooLong and a limit of 10 gives "Price: at most 10 characters".
    return error.subject().isEmpty() ? text : error.subject() + QStringLiteral(": ") + text;
}

} // namespace ui
