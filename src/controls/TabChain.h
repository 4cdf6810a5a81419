#pragma once

#include <QList>
#include <initializer_list>

class QWidget;

namespace ui {

// Sets the Tab order of `window` to `chain` and closes it: Tab from the last control goes to the
// first (disabled or hidden ones are passed by). Every other control of the window loses its Tab
// stop (it can still be clicked), and so do the parts of composite controls.
void setTabChain(QWidget* window, const QList<QWidget*>& chain);
void setTabChain(QWidget* window, std::initializer_list<QWidget*> chain);

} // namespace ui
