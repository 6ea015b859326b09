#pragma once

#include <QMessageBox>
#include <QString>

// A warning before a step that cannot be undone: the text, a button that goes
// ahead and Cancel, which is the default button and Escape's, so that a
// hurried Enter or Escape goes nowhere. Modal over every window of the program.
QMessageBox* CreateQuestionBox(const QString& title, const QString& text, const QString& goAhead);

// Shows the box; true when the user pressed the go-ahead button. Afterwards
// the window that was active before is active again. With no room for the
// box's descriptors it raises the system's error (too many open files).
bool AskToGoAhead(const QString& title, const QString& text, const QString& goAhead);
