#pragma once

#include <functional>

#include <Qt>

class QKeyEvent;
class QObject;
class QWidget;
class TPushButton;

// Told once of every key pressed in the window, before the window and its
// controls act on it: Sender is the control with the focus (or the window),
// Key the Qt key code. Setting Key to 0 consumes the key.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

// A window's own keyboard, over its controls rather than through Qt's
// mnemonics: Tab order, accelerators offered in creation order, arrow keys
// between buttons, Enter for the focused or the default button, Escape
// ignored. arriving: the key has reached the control with the focus, and
// has not yet been passed on to that control's parents; the key-down
// handler is told of it only then. True when the key was used.
bool HandleWindowKey(QWidget& window, QKeyEvent& key, bool arriving, const TKeyEvent& onKeyDown);

// Moves the focus to the control that Tab reaches from current (in tab order,
// wrapping round); tabStop false also reaches controls that Tab skips.
void SelectNextControl(QWidget& window, QWidget* current, bool forward, bool tabStop);

// The button that Enter clicks while the focus is on no button.
TPushButton* DefaultButton(QWidget& window);
