#pragma once

#include "context/AppContext.h"
#include "contract/Sozlesme_Giris.h"
#include "data/DataModule.h"

#include <QIcon>
#include <QThread>
#include <functional>
#include <memory>

// The start-up sequence: the data module (folder, connection, upgrade) and the context every
// window is given, then the contract window, which becomes the main window. A failing step is shown and start-up goes
// on.
class Startup {
public:
    // `prepare` runs on the data module before its creation steps (tests set seams there).
    explicit Startup(const QString& programFile, const std::function<void(TDataModule1&)>& prepare = {});
    ~Startup();
    // The program's icon, in every size it is drawn in.
    static QIcon programIcon();

    TDataModule1& dataModule() { return m_dataModule; }
    ctx::AppContext& context() { return m_context; }
    // Runs the event loop until the checks after start-up (integrity, the day's backup) are done.
    void waitForStartChecks();
    TFormSozlesme& mainWindow() { return *m_mainWindow; }

private:
    void startChecks();

    TDataModule1 m_dataModule;
    ctx::AppContext m_context {m_dataModule};
    std::unique_ptr<TFormSozlesme> m_mainWindow;
    std::unique_ptr<QThread> m_check; // the integrity check, then the day's backup
    bool m_checkStarted = false;
    bool m_checksDone = false;
};
