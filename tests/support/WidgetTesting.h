#pragma once

class QWidget;

// Shows a window and lets the platform deliver what showing it causes
// (window creation, the first paint).
void ShowAndSettle(QWidget& window);

// Shows a window and makes it the active one, so that its widgets can hold
// the keyboard focus. Returns false when the platform would not activate it.
bool ShowAndActivate(QWidget& window);
