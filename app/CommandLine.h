#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include "platform/system/PathProbe.h"

// What the command line asks of the program: a text to print and an exit
// code, or a window on a directory with some of its files selected.
struct TCommandLine {
    bool OpensWindow = true;
    // The exit code when no window opens.
    int ExitCode = 0;
    // For standard output (the help and version texts) and standard error
    // (one line naming what was wrong).
    QString Output;
    QString Error;
    // What was wrong with the files or folders given, in the window's words
    // (no option names, no --help): for a box.
    QString Message;
    // The directory to list and make current; empty for the current one.
    QByteArray Directory;
    // Bare names of the files in it to select.
    QByteArrayList Selected;
    // A name to select begins with ".": the lists show such names.
    bool ShowHidden = false;
    // -v, --verbose: each file of a Delete printed as it is done, then the counts.
    bool Verbose = false;
    // The program's name and the options meant for Qt, in their order.
    QByteArrayList QtArguments;
};

// Exit code of a command line that names a wrong option or path.
constexpr int UsageExitCode = 2;

// Reads the arguments (the program's name first): --help and --version, Qt's
// own options, which are kept for Qt, and then either one directory or files
// that all lie in one directory. "--" ends the options. Paths are looked up
// through probe only.
TCommandLine ParseCommandLine(const QByteArrayList& arguments,
                              const std::function<TPathFacts(const QByteArray&)>& probe = ProbePath);

// No window, exit code 2 and one line naming the path and why: for a path that
// fails after the command line was read.
TCommandLine RefusedPath(const QByteArray& path, const QString& reason);

// The text of --help and of --version.
// One line of the program's own on standard error: "vivivodod: message".
QString ErrorLine(const QString& message);

QString HelpText();
QString VersionText();
