#pragma once

#include <chrono>

#include <sys/types.h>

#include <QString>
#include <QTemporaryFile>

// A private X server (Xvfb) on a display number it picks itself, for as long
// as the object lives. Needs nothing but the Xvfb binary, so that both the
// end-to-end tests and the start-up benchmark can use it.
class XvfbSession {
public:
    XvfbSession() = default;
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;
    ~XvfbSession();

    // Starts the server with one 24-bit screen and waits until it accepts
    // connections. False, with Error() saying why, when it cannot start.
    bool Start(int width = 1280, int height = 1024, std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // ":N", for DISPLAY; empty before a successful Start.
    const QString& Display() const { return FDisplay; }
    const QString& Error() const { return FError; }

    // Ends the server now; its clients lose their display.
    void Stop();

private:
    QString ServerLog();

    pid_t FPid = -1;
    QString FDisplay;
    QString FError;
    QTemporaryFile FLog;
};
