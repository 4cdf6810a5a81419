#include "KeyNavigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

KeyNavigator::KeyNavigator(QWidget* window, Options options)
    : QObject(window), m_window(window), m_options(options)
{
    // Keys go to the focused control first; only the application sees them before it.
    qApp->installEventFilter(this);
}

KeyNavigator* KeyNavigator::install(QWidget* window, Options options)
{
    // Installed twice, Enter would move twice.
    if (auto* existing = window->findChild<KeyNavigator*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->m_options = options;
        return existing;
    }
    return new KeyNavigator(window, options); // owned by the window
}

bool KeyNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_window)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // Popups (an open list, the calendar) are windows of their own and keep their keys.
    if (!target || (target != m_window && !m_window->isAncestorOf(target)) || QApplication::activePopupWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    bool forward = true;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_options.enterMovesOn)
            return false;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_options.arrowsMove || (key->modifiers() & Qt::AltModifier))
            return false;
        forward = key->key() == Qt::Key_Down;
        break;
    default:
        return false;
    }
    // The control handles the Tab itself, so the move is exactly the Tab key's.
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(target, &tab);
    return true;
}

} // namespace ui
