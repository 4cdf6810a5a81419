#include "Startup.h"

#include "controls/Guard.h"

Startup::Startup(const QString& programFile, const std::function<void(TDataModule1&)>& prepare)
    : m_dataModule(programFile)
{
    if (prepare)
        prepare(m_dataModule);
    ui::guarded(nullptr, [this] { m_dataModule.DataModuleCreate(); });
    m_mainWindow = std::make_unique<TFormSozlesme>(m_dataModule);
}
