#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

// The state Qt reports for a widget, and disabled too while its window is:
// a window disabled for a long command keeps its look but takes no input.
QAccessible::State ControlState(const QAccessibleWidget& control);
