#pragma once

#include <QByteArray>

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

// Opens through the desktop's file associations: runs xdg-open, found on
// PATH, with the path as its one argument. Missing, or failing to start, it
// is reported with the package it comes in.
class TDesktopShell : public TShell {
public:
    void OpenFile(const QByteArray& path) override;
};
