#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

// Window-level keys of the data-entry windows, seen before the focused control: Enter moves on
// to the next control exactly as Tab would, Up and Down move to the previous and next control.
// The keys are swallowed, so Down in a list or a memo moves on instead of changing the item or
// line. An open drop-down (list, calendar) gets its keys as usual, and Alt+Up/Alt+Down are left
// to the control (they open drop-downs).
class KeyNavigator : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool enterMovesOn = true;
        bool arrowsMove = true;
    };

    // Installs the keys on `window` (owned by it; a second install only changes the options) and
    // returns the navigator.
    static KeyNavigator* install(QWidget* window, Options options);
    static KeyNavigator* install(QWidget* window) { return install(window, Options()); }

    QWidget* window() const { return m_window; }
    Options options() const { return m_options; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyNavigator(QWidget* window, Options options);

    QPointer<QWidget> m_window;
    Options m_options;
};

} // namespace ui
