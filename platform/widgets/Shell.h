#pragma once

#include <QByteArray>

// The desktop's way of opening a file with the application associated with it.
// Behind an interface so that tests can see what would be opened.
class TShell {
public:
    virtual ~TShell() = default;
    // Hands the file's path to the desktop byte for byte, also when it is not
    // valid in any encoding, and returns at once; nothing is reported when it
    // cannot be opened. An empty path opens nothing.
    virtual void OpenFile(const QByteArray& path) = 0;
};

// Opens through the desktop's file associations: runs xdg-open, found on
// PATH, with the path as its one argument.
class TDesktopShell : public TShell {
public:
    void OpenFile(const QByteArray& path) override;
};
