#pragma once

#include <chrono>
#include <optional>

#include <QImage>
#include <QRect>
#include <QString>

typedef struct _XDisplay Display;

// What a window manager asks of a client window, done through a connection of
// its own to the X server: the liveness ping, the close request, covering the
// window with another one, and quick pictures of the window's pixels.
class WindowManagerProbe {
public:
    // Connects to the display; Connected() says whether that worked.
    WindowManagerProbe(const QString& display, unsigned long window);
    WindowManagerProbe(const WindowManagerProbe&) = delete;
    WindowManagerProbe& operator=(const WindowManagerProbe&) = delete;
    ~WindowManagerProbe();

    bool Connected() const { return FDisplay != nullptr; }

    // Sends _NET_WM_PING and waits for the window's answer on the root
    // window; the time it took, or nothing when no answer came in time.
    std::optional<std::chrono::milliseconds> Ping(std::chrono::milliseconds timeout);
    // Sends WM_DELETE_WINDOW, as a window manager's close button does.
    void RequestClose();

    // Maps a window of one colour over the rectangle (client coordinates of
    // the probed window), above it; MoveCoverAway moves it off the probed
    // window, to the screen's bottom right corner.
    void Cover(QRect area, unsigned long pixel);
    void MoveCoverAway();

    // The probed window's pixels as the server holds them now.
    QImage Picture();

private:
    void DestroyCover();

    Display* FDisplay = nullptr;
    unsigned long FWindow;
    unsigned long FCover = 0;
    long FNextStamp = 1;
};
