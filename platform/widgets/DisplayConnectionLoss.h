#pragma once

#include <QString>

// Qt's Wayland plugin ends the process with _exit(1) as soon as its
// connection to the compositor breaks (the compositor gone, a logout), from
// inside the event loop and without running the exit handlers; the one word
// it gives first is a warning. True for the text of that warning.
bool SaysDisplayConnectionLost(const QString& message);

// Installs a message handler that hands every message on to the handler
// installed before and, on the warning that the connection broke, calls
// atLoss once, on the thread that gave the warning, before Qt ends the
// process. atLoss is meant not to return; another thread that gives the
// warning meanwhile waits for it.
void CallOnDisplayConnectionLoss(void (*atLoss)());
