#include "Startup.h"

#include "controls/Guard.h"

Startup::Startup(const QString& programFile) : m_dataModule(programFile)
{
    ui::guarded(nullptr, [this] { m_dataModule.DataModuleCreate(); });
    m_mainWindow = std::make_unique<TFormSozlesme>(m_dataModule);
}
