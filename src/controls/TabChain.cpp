/*
 * Makes a window's Tab key cycle only through a given list of controls, from the last back to the
 * first. Every other focusable widget of that window loses its Tab focus but keeps any click
 * focus.
 */
#include "TabChain.h"

#include <QWidget>

namespace ui {

namespace {

// The chain's controls, and the widgets that take the focus for them, keep their Tab stop.
bool inChain(const QWidget* widget, const QList<QWidget*>& chain)
{
    for (const QWidget* control : chain) {
        // Each control's focus-proxy chain is followed, so the inner widget a composite control
        // delegates focus to keeps its Tab stop.
        for (const QWidget* w = control; w; w = w->focusProxy()) {
            if (w == widget)
                return true;
        }
    }
    return false;
}

} // namespace

void setTabChain(QWidget* window, const QList<QWidget*>& chain)
{
    if (!window || chain.isEmpty())
        return;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    // Linking the last control to the first closes the ring. A single control has no pair to link.
    if (chain.size() > 1)
        QWidget::setTabOrder(chain.last(), chain.first());
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Widgets belonging to a nested top-level window are left alone.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->window() != window || inChain(w, chain))
            continue;
        w->setFocusPolicy((w->focusPolicy() & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus);
    }
}

void setTabChain(QWidget* window, std::initializer_list<QWidget*> chain)
{
    setTabChain(window, QList<QWidget*>(chain));
}

} // namespace ui
