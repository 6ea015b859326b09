#pragma once

#include <QString>

// A program started from the desktop (a file manager's "Open With", a menu)
// has its standard error going to no terminal, where nobody reads it. True
// when standard error is not a terminal and a display is there to show a box.
bool ErrorGoesUnseen();

// Shows the text in the standard error report's box, titled as the program
// is, and returns once it is dismissed. The box lives in a child process: a
// display that cannot be reached ends only that child, and nothing of it
// changes this process's state or exit code.
void ShowErrorBox(const QString& title, const QString& text);
