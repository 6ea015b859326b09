#pragma once

// The program block in its steps, so that each can be run and timed alone:
// InitializePlatform, CreateForms, then Application->Run(); RunProject1 runs
// them all in that order and returns the process's exit code.

// Creates the QApplication (unless one exists already) with high-dpi scaling
// off, then the application object with the program's title and icon, and
// reads the locale formats; a file-size limit no longer ends the process.
// argc must outlive the platform.
void InitializePlatform(int& argc, char** argv);

// Creates the program's windows, hidden: the main window Form1 first, then
// the About box AboutBox.
void CreateForms();

// Destroys the application object with the windows it still holds, and the
// QApplication if InitializePlatform created it.
void FinalizePlatform();

// Exit code 0 once the main window has closed; 1, after the standard error
// report, when the windows cannot be created.
int RunProject1(int argc, char** argv);
