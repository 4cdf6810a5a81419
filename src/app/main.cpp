#include "app/ExitWhenShown.h"
#include "app/FontWarmUp.h"
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    app::startFontWarmUp();
    auto opening = Startup::beginOpening(Startup::runningProgramFile());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MOTAVEK"));
    // The desktop entry's name, so the window is grouped under its menu item and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("motavek"));
    QApplication::setWindowIcon(Startup::programIcon());
    Startup startup(QCoreApplication::applicationFilePath(), std::move(opening));
    startup.askForCompanyDetailsWhenShown();
    startup.mainWindow().show();
    app::exitWhenShownIfAsked(startup.mainWindow());
    return QApplication::exec();
}
