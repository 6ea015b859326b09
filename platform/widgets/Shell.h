#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QString>

// The desktop's way of opening a file with the application associated with it.
// Behind an interface so that tests can see what would be opened.
class TShell {
public:
    virtual ~TShell() = default;
    // Hands the file's path to the desktop byte for byte, also when it is not
    // valid in any encoding, and returns at once; what the opened application
    // makes of it is not reported. An empty path opens nothing. Fails with an
    // Exception saying so when the desktop's opener cannot be started.
    virtual void OpenFile(const QByteArray& path) = 0;
};

// Called on the loop's thread with what to tell the user when the opener
// ended without opening the file.
using TOpenerRefusal = std::function<void(const QString& message)>;

// The message for an opener that ended with this wait status on the path;
// empty when it opened the file. xdg-open's statuses: 1 a wrong command line,
// 2 no such file, 3 no application for the file's kind, 4 the action failed.
QString OpenerRefusalMessage(const QByteArray& path, int waitStatus);

// Opens through the desktop's file associations: runs xdg-open, found on
// PATH, with the path as its one argument. Missing, or failing to start, it
// is reported with the package it comes in. When it ends without opening the
// file (no application for it, say), refused is called with the message, by
// default the application's error report. The program never waits for it.
class TDesktopShell : public TShell {
public:
    explicit TDesktopShell(TOpenerRefusal refused = {});
    void OpenFile(const QByteArray& path) override;

private:
    TOpenerRefusal FRefused;
    // Parent of the watches on the openers still running: they go with the shell.
    QObject FWatches;
};
