#pragma once

#include <QByteArrayList>

// The program block in its steps, so that each can be run and timed alone:
// InitializePlatform, CreateForms, SelectFiles, then Application->Run();
// RunProject1 reads the command line, runs them all in that order and
// returns the process's exit code.

// Creates the QApplication (unless one exists already), Qt's scaling left on
// for the screen's scale, then the application object with the program's title and icon, and
// reads the locale formats; a file-size limit no longer ends the process.
// argc must outlive the platform.
void InitializePlatform(int& argc, char** argv);

// Creates the program's windows, hidden: the main window Form1 first, then
// the About box AboutBox.
void CreateForms();

// Selects the named files in Form1's file list, the first of them current;
// names the list does not show are passed over.
void SelectFiles(const QByteArrayList& names);

// Destroys the application object with the windows it still holds, and the
// QApplication if InitializePlatform created it.
void FinalizePlatform();

// With --help or --version: the text on standard output and exit code 0. With
// a wrong option or path: one line on standard error and exit code 2. Either
// way no window. Otherwise the window on the directory that the command line
// names (the current one by default), and exit code 0 once it has closed; 1,
// after the standard error report, when the windows cannot be created.
int RunProject1(int argc, char** argv);
