#pragma once

#include "context/AppContext.h"
#include "contract/Sozlesme_Giris.h"
#include "data/DataModule.h"

#include <QIcon>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>

// The start-up sequence: the data module (folder, connection, upgrade) and the context every
// window is given, then the contract window, which becomes the main window. A failing step is shown and start-up goes
// on.
class Startup {
public:
    // The data module's creation steps begun on a thread of their own.
    class Opening;
    struct OpeningEnd {
        void operator()(Opening* opening) const; // waits for the thread
    };
    using OpeningPtr = std::unique_ptr<Opening, OpeningEnd>;

    // `prepare` runs on the data module before its creation steps (tests set seams there).
    explicit Startup(const QString& programFile, const std::function<void(TDataModule1&)>& prepare = {});
    // Goes on from an opening begun earlier for the same program file (else opens anew).
    Startup(const QString& programFile, OpeningPtr opening);
    ~Startup();

    // Begins opening the database (the folder, the connection, the upgrade steps) on a thread of
    // its own. May run before the application object exists: making that object waits on the
    // window system for most of its time, and the database opens meanwhile.
    static OpeningPtr beginOpening(const QString& programFile);
    // The running program's file, as QCoreApplication::applicationFilePath() will give it; empty
    // where the system does not say.
    static QString runningProgramFile();
    // The program's icon, in every size it is drawn in.
    static QIcon programIcon();
    static QString programIconFile(int size);

    TDataModule1& dataModule() { return m_dataModule; }
    ctx::AppContext& context() { return m_context; }
    // Runs the event loop until the checks after start-up (integrity, the day's backup) are done.
    void waitForStartChecks();
    // Once the main window has shown its first frame, asks for missing company details (below).
    // The program does; a test that starts the program does when it means to.
    void askForCompanyDetailsWhenShown();
    // A database whose company row has no name or no tax rate (a new one) would store contracts
    // without tax and print them without a name: the company window opens, saying why, with the
    // focus in its first box. Nothing on a file that may only be read, or without the database.
    void askForMissingCompanyDetails();
    TFormSozlesme& mainWindow() { return *m_mainWindow; }

private:
    struct Opened {
        std::unique_ptr<TDataModule1> module;
        std::exception_ptr failure;
    };
    static Opened openHere(const QString& programFile, const std::function<void(TDataModule1&)>& prepare);
    static Opened openedBy(const QString& programFile, OpeningPtr opening);
    explicit Startup(Opened opened);
    void startChecks();

    std::unique_ptr<TDataModule1> m_ownedModule;
    TDataModule1& m_dataModule;
    ctx::AppContext m_context {m_dataModule};
    std::unique_ptr<TFormSozlesme> m_mainWindow;
    std::unique_ptr<QThread> m_check; // the integrity check, then the day's backup
    bool m_checkStarted = false;
    bool m_checksDone = false;
};
