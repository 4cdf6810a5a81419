// The yardstick for the program's start-up: an empty Qt window of the main window's size, which
// reports its first frame the same way the program does.
#include "app/ExitWhenShown.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("MOTAVEK"));
    w.setFixedSize(1002, 670);
    w.show();
    app::exitWhenShownIfAsked(w);
    return QApplication::exec();
}
