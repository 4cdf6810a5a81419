#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MOTAVEK"));
    Startup startup(QCoreApplication::applicationFilePath());
    startup.mainWindow().show();
    return QApplication::exec();
}
