#pragma once

#include <functional>

#include <QAccessible>
#include <QAccessibleWidget>

class QWidget;

// True while the control's window takes no input: it is disabled (for a long
// command it keeps its look), or another window is modal.
bool ControlHeldBack(const QWidget* control);

// The state Qt reports for a widget, and disabled too while it is held back.
QAccessible::State ControlState(const QAccessibleWidget& control);

// Carries out an assistive tool's request once it has been answered, as a
// click is: not at all if by then the control is gone, disabled or held
// back, or a command holds the loop (whose handling runs queued calls).
void DeferAction(QWidget* control, std::function<void()> work);
