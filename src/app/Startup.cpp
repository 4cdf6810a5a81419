#include "Startup.h"

#include "controls/Guard.h"
#include "data/Backup.h"
#include "i18n/Language.h"
#include "i18n/Translator.h"

#include <exception>

Startup::Startup(const QString& programFile, const std::function<void(TDataModule1&)>& prepare)
    : m_dataModule(programFile)
{
    if (prepare)
        prepare(m_dataModule);
    std::exception_ptr failure;
    try {
        m_dataModule.DataModuleCreate();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Said in the office's language when the file can be read at all (a read-only file).
        i18n::Translator early(m_dataModule.ADOQueryLanguage);
        bool english = false;
        try {
            english = i18n::writtenInEnglish(i18n::readRows(m_dataModule.ADOQueryLanguage));
        } catch (...) {
        }
        i18n::useLanguage(english);
        ui::setTextLookup([&early](const QString& key) { return early.text(key); });
        ui::guarded(nullptr, [&] { std::rethrow_exception(failure); });
        ui::setTextLookup(nullptr);
    }
    m_mainWindow = std::make_unique<TFormSozlesme>(m_dataModule);
    m_mainWindow->setWindowIcon(programIcon());
    // Once a day, at the first start: a copy of the office's memory. Silent when it works.
    if (m_dataModule.ADOConnection1.isOpen() && !m_dataModule.ADOConnection1.isReadOnly()) {
        ui::guarded(m_mainWindow.get(), [this] {
            data::Backup(m_dataModule.ADOConnection1, m_dataModule.Program_Yolu).daily(m_mainWindow->clock().date());
        });
    }
}

QIcon Startup::programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/install/icons/motavek-%1.png").arg(size), QSize(size, size));
    return icon;
}
