#pragma once

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

// Start-up measurement (bench/bench_startup.cpp): with MOTAVEK_EXIT_WHEN_SHOWN set, the process
// writes "shown" once `window` is first exposed and painted, and ends there at once. Header-only,
// so the bench's bare window program does exactly the same. Without the variable nothing changes.
namespace app {

class ExitWhenShown : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // Queued, so the painting that answers the expose is done first.
            QTimer::singleShot(0, this, [] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                std::_Exit(0); // nothing after the first frame is measured or wanted
            });
        }
        return false;
    }
};

// Call right after `window.show()`.
inline void exitWhenShownIfAsked(QWidget& window)
{
    if (qEnvironmentVariableIsEmpty("MOTAVEK_EXIT_WHEN_SHOWN") || !window.windowHandle())
        return;
    window.windowHandle()->installEventFilter(new ExitWhenShown(window.windowHandle()));
}

} // namespace app
