#pragma once

#include <QEvent>

// Whether an event is the user's input (mouse, wheel, keys, typed text,
// touch, tablet, drag and drop, the pointer entering and leaving): what a
// window that takes no input must never act on. Input reaches a top-level
// window's QWindow first and only then its widgets, and Qt moves the focus
// on a click between the two, so a filter must stop it at both.
bool IsUserInput(QEvent::Type type);
