#pragma once

#include <QString>

// The cursor that the X server shows now, wherever the pointer is: its theme
// name (empty for an animated or unnamed one) and hot spot, enough to tell
// the arrow from a busy cursor. Empty when the display cannot be reached.
QString ServerCursor(const QString& display);
