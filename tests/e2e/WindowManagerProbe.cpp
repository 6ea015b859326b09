/*
 * Plays the window manager's part towards one client window over a separate X connection. Protocol
 * messages go out through one helper; a ping's answer comes back as an event on the root window,
 * which the constructor subscribes to. Apart from the destructor, the public operations use the
 * connection unchecked, so Connected() must hold before they are called. At most one cover exists
 * at a time, tracked by a non-zero FCover.
 */
#include "e2e/WindowManagerProbe.h"

#include <algorithm>

#include <poll.h>

// Qt's headers come first: Xlib's macros (Bool, Status) break them.
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

WindowManagerProbe::WindowManagerProbe(const QString& display, unsigned long window)
    : FDisplay(XOpenDisplay(display.toLocal8Bit().constData())), FWindow(window)
{
    if (FDisplay)
        // Answers to a ping go to the root window, to whoever listens there for
        // its structure (Qt) or redirects it (a window manager).
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), StructureNotifyMask);
}

WindowManagerProbe::~WindowManagerProbe()
{
    if (!FDisplay)
        return;
    DestroyCover();
    XCloseDisplay(FDisplay);
}

namespace {

void SendProtocolMessage(Display* display, Window window, Atom protocol, long stamp)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(protocol);
    message.xclient.data.l[1] = stamp;
    message.xclient.data.l[2] = long(window);
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(display, window, False, NoEventMask, &message);
    XFlush(display);
}

} // namespace

std::optional<std::chrono::milliseconds> WindowManagerProbe::Ping(std::chrono::milliseconds timeout)
{
    const Atom ping = XInternAtom(FDisplay, "_NET_WM_PING", False);
    // A fresh stamp for each ping keeps a late answer to an earlier, timed-out one from being
    // taken for this one's.
    const long stamp = FNextStamp++;
    QElapsedTimer clock;
    clock.start();
    SendProtocolMessage(FDisplay, FWindow, ping, stamp);
    QDeadlineTimer deadline(timeout);
    for (;;) {
        // Xlib may already have read events into its own queue, where poll on the socket would not
        // notice them, so the queue is emptied before waiting.
        while (XPending(FDisplay) > 0) {
            XEvent event;
            XNextEvent(FDisplay, &event);
            if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == ping &&
                event.xclient.data.l[1] == stamp)
                return std::chrono::milliseconds(clock.elapsed());
        }
        if (deadline.hasExpired())
            return std::nullopt;
        pollfd ready{ConnectionNumber(FDisplay), POLLIN, 0};
        // At least 1 ms, so that the wait neither spins at zero nor blocks for good on a negative
        // value.
        poll(&ready, 1, int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

void WindowManagerProbe::RequestClose()
{
    SendProtocolMessage(FDisplay, FWindow, XInternAtom(FDisplay, "WM_DELETE_WINDOW", False), CurrentTime);
}

void WindowManagerProbe::Cover(QRect area, unsigned long pixel)
{
    DestroyCover();
    const Window root = DefaultRootWindow(FDisplay);
    int x = 0;
    int y = 0;
    Window child = 0;
    // The cover is a child of the root window, so its place has to be in root coordinates.
    XTranslateCoordinates(FDisplay, FWindow, root, area.x(), area.y(), &x, &y, &child);
    FCover =
        XCreateSimpleWindow(FDisplay, root, x, y, unsigned(area.width()), unsigned(area.height()), 0, pixel, pixel);
    XMapRaised(FDisplay, FCover);
    // Returns only once the server has handled the requests, so a ping or picture that follows
    // comes after the cover is mapped.
    XSync(FDisplay, False);
}

void WindowManagerProbe::MoveCoverAway()
{
    if (!FCover)
        return;
    XWindowAttributes cover;
    XGetWindowAttributes(FDisplay, FCover, &cover);
    const Screen* screen = DefaultScreenOfDisplay(FDisplay);
    // On a 1280 x 1024 screen a 400 x 300 cover goes to 880,724.
    XMoveWindow(FDisplay, FCover, WidthOfScreen(screen) - cover.width, HeightOfScreen(screen) - cover.height);
    XSync(FDisplay, False);
}

void WindowManagerProbe::DestroyCover()
{
    if (!FCover)
        return;
    XDestroyWindow(FDisplay, FCover);
    XSync(FDisplay, False);
    FCover = 0;
}

QImage WindowManagerProbe::Picture()
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(FDisplay, FWindow, &attributes))
        return {};
    XImage* pixels =
        XGetImage(FDisplay, FWindow, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!pixels)
        return {};
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    // The top byte is made opaque to match qRgb: a navy pixel 0x000080 becomes 0xff000080, the
    // value GaugeFill looks for.
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            picture.setPixel(x, y, QRgb(XGetPixel(pixels, x, y)) | 0xff000000u);
    XDestroyImage(pixels);
    return picture;
}
