#include "Startup.h"

#include "FontWarmUp.h"

#include "company/Firma_Bilgileri.h"
#include "controls/FileIcon.h"
#include "controls/Guard.h"
#include "controls/StandardIcon.h"
#include "data/Backup.h"
#include "data/Integrity.h"
#include "db/DbError.h"
#include "i18n/Language.h"
#include "i18n/Translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <exception>
#include <future>
#include <memory>
#include <thread>

namespace {

// Runs `then` once, after the first frame of the watched window has been painted.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> then) : QObject(window), m_then(std::move(then)) { }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_then;
    bool m_queued = false;
};

} // namespace

class Startup::Opening {
public:
    explicit Opening(const QString& programFile)
        : m_programFile(programFile), m_module(std::make_unique<TDataModule1>(programFile))
    {
        // Only SQL runs on the thread: nothing is connected to the data module's queries yet,
        // so no signal crosses to the GUI thread.
        m_thread = std::thread([this] {
            try {
                m_module->DataModuleCreate();
            } catch (...) {
                m_failure = std::current_exception();
            }
        });
    }
    ~Opening()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

    const QString& programFile() const { return m_programFile; }
    // Waits for the steps and hands their data module over.
    std::unique_ptr<TDataModule1> take(std::exception_ptr* failure)
    {
        if (m_thread.joinable())
            m_thread.join();
        *failure = m_failure;
        return std::move(m_module);
    }

private:
    QString m_programFile;
    std::unique_ptr<TDataModule1> m_module;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

Startup::OpeningPtr Startup::beginOpening(const QString& programFile)
{
    if (programFile.isEmpty())
        return nullptr; // no folder to open in: the start-up opens it once Qt knows the program
    return OpeningPtr(new Opening(programFile));
}

void Startup::OpeningEnd::operator()(Opening* opening) const
{
    delete opening;
}

QString Startup::runningProgramFile()
{
    // What Qt reads on Linux too; compared with Qt's answer before it is relied upon.
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return target.isEmpty() ? QString() : QFileInfo(target).canonicalFilePath();
}

Startup::Opened Startup::openHere(const QString& programFile, const std::function<void(TDataModule1&)>& prepare)
{
    Opened opened {std::make_unique<TDataModule1>(programFile), nullptr};
    if (prepare)
        prepare(*opened.module);
    try {
        opened.module->DataModuleCreate();
    } catch (...) {
        opened.failure = std::current_exception();
    }
    return opened;
}

Startup::Opened Startup::openedBy(const QString& programFile, OpeningPtr opening)
{
    if (!opening || opening->programFile() != programFile)
        return openHere(programFile, {}); // the folder guessed early was not the program's
    Opened opened;
    opened.module = opening->take(&opened.failure);
    return opened;
}

Startup::Startup(const QString& programFile, const std::function<void(TDataModule1&)>& prepare)
    : Startup(openHere(programFile, prepare))
{
}

Startup::Startup(const QString& programFile, OpeningPtr opening)
    : Startup(openedBy(programFile, std::move(opening)))
{
}

Startup::Startup(Opened opened) : m_ownedModule(std::move(opened.module)), m_dataModule(*m_ownedModule)
{
    const std::exception_ptr failure = opened.failure;
    // The first window's translation takes the table as the creation steps read it.
    if (auto reading = m_dataModule.takeLanguageReading())
        m_context.translator().seed(std::move(*reading));
    app::waitForFonts(); // every step below draws text
    if (failure) {
        // Said in the office's language when the file can be read at all (a read-only file).
        i18n::Translator early(m_dataModule.ADOQueryLanguage);
        i18n::useDatabaseLanguage(m_dataModule.ADOQueryLanguage);
        ui::setTextLookup([&early](const QString& key) { return early.text(key); });
        ui::guarded(nullptr, [&] { std::rethrow_exception(failure); });
        ui::setTextLookup(nullptr);
    }
    {
        // The pictures of the first frame are decoded meanwhile, on a thread of their own: the
        // window's icon in the sizes handed to the window system, the buttons' at 16 pixels.
        QStringList pictures;
        for (int size : {16, 32, 48, 64})
            pictures << programIconFile(size);
        pictures << ui::builtinStandardIconFiles(16);
        const auto decoded = std::async(std::launch::async, [pictures] { ui::readIconFilesAhead(pictures); });
        m_mainWindow = std::make_unique<TFormSozlesme>(m_context);
    } // the future waits for its thread
    m_mainWindow->setWindowIcon(programIcon());
    m_dataModule.ADOConnection1.setBusyTimeout(TDataModule1::BusyTimeoutMs);
    // Once the window shows: the file's integrity check, on a thread of its own (about half a
    // second on 200,000 contracts), then once a day a copy of the office's memory. A damaged
    // file is said plainly and never copied under a backup's name, so the good copies stay.
    if (m_dataModule.onServer() && m_dataModule.ADOConnection1.isOpen() && !m_dataModule.fileRefused()) {
        // A server checks its own files; its daily copy is pg_dump's, run on the thread since it
        // talks to the server for as long as the database takes.
        auto backup = std::make_shared<data::Backup>(m_dataModule.ADOConnection1, m_dataModule.Program_Yolu);
        const QDate today = m_context.clock().date();
        auto failure = std::make_shared<std::exception_ptr>();
        m_check.reset(QThread::create([backup, today, failure] {
            try {
                backup->daily(today);
            } catch (...) {
                *failure = std::current_exception();
            }
        }));
        QObject::connect(m_check.get(), &QThread::finished, m_mainWindow.get(), [this, backup, failure] {
            if (*failure) {
                try {
                    std::rethrow_exception(*failure);
                } catch (const db::DbError& e) {
                    // No pg_dump at this desk: said once, then left to the server's keepers.
                    const QString told = QDir(backup->folder()).filePath(QStringLiteral(".sunucu-yedegi-bildirildi"));
                    const bool tell = e.reason() != db::DbError::Reason::NoServerBackup || !QFileInfo::exists(told);
                    if (e.reason() == db::DbError::Reason::NoServerBackup && tell && QDir().mkpath(backup->folder())) {
                        QFile mark(told);
                        (void)mark.open(QIODevice::WriteOnly);
                    }
                    if (tell)
                        ui::guarded(m_mainWindow.get(), [&] { throw; });
                } catch (...) {
                    ui::guarded(m_mainWindow.get(), [&] { throw; });
                }
            }
            m_checksDone = true;
            emit m_mainWindow->startChecksDone();
        });
        m_mainWindow->installEventFilter(new AfterFirstPaint(m_mainWindow.get(), [this] { startChecks(); }));
    } else if (m_dataModule.ADOConnection1.isOpen() && !m_dataModule.ADOConnection1.isReadOnly()
               && !m_dataModule.fileRefused()) {
        const QString path = m_dataModule.ADOConnection1.databasePath();
        auto found = std::make_shared<QString>();
        m_check.reset(QThread::create([path, found] { *found = data::quickCheck(path); }));
        QObject::connect(m_check.get(), &QThread::finished, m_mainWindow.get(), [this, path, found] {
            if (!found->isEmpty()) {
                const QString shown = QDir::toNativeSeparators(path);
                ui::guarded(m_mainWindow.get(), [&] {
                    throw db::DbError(db::DbError::Reason::Damaged,
                                      QStringLiteral("The database file \"%1\" is damaged (%2). No backup was taken "
                                                     "today, so the earlier copies are kept. Close the program and "
                                                     "restore the last good copy (see the README).")
                                          .arg(shown, *found),
                                      shown);
                });
                m_checksDone = true;
                emit m_mainWindow->startChecksDone();
                return;
            }
            ui::guarded(m_mainWindow.get(), [this] {
                data::Backup(m_dataModule.ADOConnection1, m_dataModule.Program_Yolu).daily(m_context.clock().date());
            });
            m_checksDone = true;
            emit m_mainWindow->startChecksDone();
        });
        // Started once the first frame is painted, so the check does not compete with it.
        m_mainWindow->installEventFilter(new AfterFirstPaint(m_mainWindow.get(), [this] { startChecks(); }));
    }
}

void Startup::askForCompanyDetailsWhenShown()
{
    m_mainWindow->installEventFilter(new AfterFirstPaint(m_mainWindow.get(), [this] { askForMissingCompanyDetails(); }));
}

void Startup::askForMissingCompanyDetails()
{
    const db::Connection& c = m_dataModule.ADOConnection1;
    if (!c.isOpen() || c.isReadOnly() || m_dataModule.fileRefused() || m_dataModule.serverUnreachable())
        return;
    bool missing = false;
    if (!ui::guarded(m_mainWindow.get(), [&] { missing = TFormFirma_Bilgisi::detailsMissing(m_context); }) || !missing)
        return;
    TFormFirma_Bilgisi form(m_context, m_mainWindow.get());
    form.explainMissingDetails();
    form.exec();
}

void Startup::startChecks()
{
    if (m_check && !m_checkStarted) {
        m_checkStarted = true;
        m_check->start(QThread::LowPriority);
    }
}

void Startup::waitForStartChecks()
{
    startChecks();
    while (m_check && !m_checksDone)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

Startup::~Startup()
{
    if (m_check && m_check->isRunning())
        m_check->wait();
}

QString Startup::programIconFile(int size) { return QStringLiteral(":/install/icons/motavek-%1.png").arg(size); }

QIcon Startup::programIcon()
{
    // Each size is read when first drawn. Only sizes up to 64 pixels are listed: the window
    // system is handed every listed size, and a 256-pixel picture decoded at each start-up is
    // seen by nobody there (menus and docks take the desktop entry's icon).
    static const QIcon icon = [] {
        QList<ui::IconFile> files;
        for (int size : {16, 32, 48, 64, 128, 256})
            files.append({programIconFile(size), size});
        return ui::fileIcon(files, 64);
    }();
    return icon;
}
