#pragma once

#include <QString>

// The desktop's way of opening a file with the application associated with it.
// Behind an interface so that tests can see what would be opened.
class TShell {
public:
    virtual ~TShell() = default;
    // Hands the file to the desktop and returns at once; nothing is reported
    // when it cannot be opened. An empty name opens nothing.
    virtual void OpenFile(const QString& fileName) = 0;
};

// Opens through the desktop's file associations (xdg-open and the like).
class TDesktopShell : public TShell {
public:
    void OpenFile(const QString& fileName) override;
};
