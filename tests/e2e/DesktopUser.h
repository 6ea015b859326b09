#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

// Asks the condition again every few milliseconds until it holds or the time
// is up; true when it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// One program on an X display, driven as a user drives it: real pointer and
// key events through the server (xdotool, XTEST), pictures of its window
// (ImageMagick's import). The program is ended when the object goes.
class DesktopUser {
public:
    explicit DesktopUser(QString display);
    DesktopUser(const DesktopUser&) = delete;
    DesktopUser& operator=(const DesktopUser&) = delete;
    ~DesktopUser();

    // A variable for the program's environment, set before Start; an empty
    // value removes it from the environment this process passes on.
    void SetEnvironment(const QString& name, const QString& value) { FEnvironment[name] = value; }
    // Standard error into this file instead of the output; set before Start.
    void SetStandardErrorFile(const QString& path) { FErrorFile = path; }
    // Descriptors closed in the program before it runs (1 for `>&-`), and the
    // limit of its open descriptors (`ulimit -n`, 0 for none); set before Start.
    void CloseInProgram(int descriptor) { FClosed.push_back(descriptor); }
    void LimitDescriptors(int limit) { FDescriptorLimit = limit; }
    // Loads X resources ("Xft.dpi: 192") into the server with xrdb, as a
    // desktop session does before it starts programs.
    bool LoadResources(const QString& resources);

    // Starts the program with the arguments in the directory, on the display,
    // with Qt's X11 platform whatever this process uses.
    bool Start(const QString& program, const QString& workingDirectory, const QStringList& arguments = {});
    // Waits for the program's top-level window to be mapped and gives it the
    // keyboard focus.
    bool WaitForWindow(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for a window of exactly that title, whichever process of the
    // program shows it, and gives it the keyboard focus.
    bool WaitForWindowTitled(const QString& title, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    const QString& WindowId() const { return FWindow; }
    qint64 ProcessId() const { return FProgram.processId(); }
    // The number of the program's windows on the screen now (a box adds one).
    int VisibleWindows();
    // The X ids of those windows.
    QStringList WindowIds();
    // The directory the running program has made its current one.
    QString CurrentDirectory() const;
    // The window's rectangle on the screen, in the server's pixels; null
    // when it cannot be asked.
    QRect WindowGeometry();
    // The size of the screen, in the server's pixels.
    QSize ScreenSize();

    // Sends the signal to the program; true when it could be sent.
    bool SendSignal(int signal);
    // Has the X server close the program's connection (xdotool windowkill),
    // as when the display goes away under a running program.
    bool KillConnection();

    // A left click at a point of the window's client area, with a modifier
    // key ("ctrl", "shift") held down when one is given.
    bool Click(QPoint point, const QString& modifier = {});
    // Key strokes, named as xdotool names them ("alt+d", "shift+Down").
    bool Press(const QStringList& keys);
    // The window as it is on the screen now; a null image when it cannot be
    // taken. Kept at path too when one is given.
    QImage Screenshot(const QString& path = {});
    // Another window of the program as it is on the screen now, by its id.
    QImage ScreenshotOf(const QString& window, const QString& path = {});

    // True when the program ended within the time; its exit code then, or -1
    // when it crashed.
    bool WaitForExit(int& exitCode, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Once it has ended: the signal that killed it, 0 when it exited itself.
    int KilledBy() const;

    // Everything the program has written so far, both channels in one.
    QByteArray Output();
    // What went wrong last, with everything the program has written so far.
    QString Diagnostics();

private:
    bool HasEnded();
    // Waits for the first visible window that xdotool's search finds so.
    bool WaitForWindowFound(const QStringList& search, std::chrono::milliseconds timeout);
    bool Tool(const QString& program, const QStringList& arguments, QString* output = nullptr);

    QString FDisplay;
    QProcess FProgram;
    QString FWindow;
    QString FErrorFile;
    std::vector<int> FClosed;
    int FDescriptorLimit = 0;
    std::map<QString, QString> FEnvironment;
    QString FLastError;
    QByteArray FProgramOutput;
};
