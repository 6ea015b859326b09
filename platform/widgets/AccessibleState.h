#pragma once

#include <functional>

#include <QAccessible>
#include <QAccessibleWidget>

class QWidget;

// True while the input gate admits nothing to the control: its window is
// disabled (for a long command it keeps its look) or busy, or another window
// is modal.
bool ControlHeldBack(const QWidget* control);

// The state Qt reports for a widget, disabled too while it is held back, and
// busy while it is the window a command works in.
QAccessible::State ControlState(const QAccessibleWidget& control);

// Carries out an assistive tool's request once it has been answered, as a
// click is: not at all if by then the control is gone, disabled or held back.
void DeferAction(QWidget* control, std::function<void()> work);
