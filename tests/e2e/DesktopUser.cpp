#include "e2e/DesktopUser.h"

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr int kPollMilliseconds = 20;

} // namespace

// Tests the condition before the deadline, so it runs at least once even with a timeout of zero.
// The deadline is looked at only between tests, so a slow condition can overrun it.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollMilliseconds);
    }
}

DesktopUser::DesktopUser(QString display) : FDisplay(std::move(display)) {}

DesktopUser::~DesktopUser()
{
    // Keeps a program that a test left running from outliving this object.
    if (FProgram.state() != QProcess::NotRunning) {
        FProgram.kill();
        FProgram.waitForFinished(5000);
    }
}

bool DesktopUser::Start(const QString& program, const QString& workingDirectory, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), FDisplay);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const auto& [name, value] : FEnvironment) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    FProgram.setProcessEnvironment(environment);
    FProgram.setWorkingDirectory(workingDirectory);
    FProgram.setProgram(program);
    FProgram.setArguments(arguments);
    if (FErrorFile.isEmpty()) {
        FProgram.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        FProgram.setProcessChannelMode(QProcess::SeparateChannels);
        FProgram.setStandardErrorFile(FErrorFile);
    }
    // In the child, between fork and exec, where only system calls are safe.
    FProgram.setChildProcessModifier([closed = FClosed, limit = FDescriptorLimit] {
        for (const int descriptor : closed)
            ::close(descriptor);
        if (limit > 0) {
            const rlimit descriptors{rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_NOFILE, &descriptors);
        }
    });
    FProgram.start();
    if (!FProgram.waitForStarted(10000)) {
        FLastError = QStringLiteral("cannot start %1: %2").arg(program, FProgram.errorString());
        return false;
    }
    return true;
}

bool DesktopUser::LoadResources(const QString& resources)
{
    QTemporaryDir scratch;
    QFile file(scratch.filePath(QStringLiteral("resources")));
    // The flush brings out write errors that buffering would otherwise hide until the file is
    // closed.
    if (!file.open(QIODevice::WriteOnly) || file.write(resources.toUtf8()) < 0 || !file.flush()) {
        FLastError = QStringLiteral("cannot write the X resources to %1").arg(file.fileName());
        return false;
    }
    file.close();
    // xrdb has finished when Tool returns, so the scratch directory may disappear with this scope.
    // With -nocpp the text is loaded without going through the C preprocessor.
    return Tool(QStringLiteral("xrdb"), {QStringLiteral("-nocpp"), QStringLiteral("-load"), file.fileName()});
}

int DesktopUser::VisibleWindows()
{
    return int(WindowIds().size());
}

QStringList DesktopUser::WindowIds()
{
    QString found;
    if (!Tool(QStringLiteral("xdotool"),
              {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
               QString::number(FProgram.processId())},
              &found))
        return {};
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool DesktopUser::WaitForWindow(std::chrono::milliseconds timeout)
{
    return WaitForWindowFound({QStringLiteral("--pid"), QString::number(FProgram.processId())}, timeout);
}

// xdotool reads the title as a regular expression, anchored here to match the whole name. The
// search is not tied to the program's process, unlike WaitForWindow.
bool DesktopUser::WaitForWindowTitled(const QString& title, std::chrono::milliseconds timeout)
{
    return WaitForWindowFound({QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)}, timeout);
}

bool DesktopUser::WaitForWindowFound(const QStringList& search, std::chrono::milliseconds timeout)
{
    const bool mapped = WaitUntil(
        [&] {
            QString found;
            // Ends the wait early for a program that has died; the check after the wait turns this
            // into a failure.
            if (HasEnded())
                return true;
            if (!Tool(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + search, &found))
                return false;
            // If several windows match, the first one listed is taken.
            FWindow = found.section(QLatin1Char('\n'), 0, 0).trimmed();
            return !FWindow.isEmpty();
        },
        timeout);
    if (HasEnded()) {
        FLastError =
            QStringLiteral("the program ended before it showed a window, exit code %1").arg(FProgram.exitCode());
        return false;
    }
    if (!mapped) {
        FLastError = QStringLiteral("no window of the program was mapped");
        return false;
    }
    // No window manager runs here to hand out the focus on mapping.
    return Tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), FWindow}) && WaitUntil([&] {
               // The focus change is not taken for granted: the display is asked until it names
               // this window, since keys sent earlier could go elsewhere.
               QString focused;
               return Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}, &focused) &&
                      focused.trimmed() == FWindow;
           });
}

// Reads the link that Linux keeps for the process, so it also follows a change of directory made
// by the program itself.
QString DesktopUser::CurrentDirectory() const
{
    return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(FProgram.processId())).symLinkTarget();
}

QRect DesktopUser::WindowGeometry()
{
    QString shell;
    if (!Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), FWindow},
              &shell))
        return {};
    // Each line has the form KEY=number, so "X=16" becomes values["X"] = 16. A key that is absent
    // reads as 0.
    std::map<QString, int> values;
    for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1).toInt();
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

QSize DesktopUser::ScreenSize()
{
    QString size;
    if (!Tool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}, &size))
        return {};
    // Output such as "1024 768" and a line end is reduced to exactly two parts; anything else
    // gives an invalid size.
    const QStringList parts = size.simplified().split(QLatin1Char(' '));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

bool DesktopUser::SendSignal(int signal)
{
    // The state is checked first because the process id is 0 once the program has ended, and kill
    // with 0 would signal the caller's own process group.
    if (FProgram.state() == QProcess::NotRunning || ::kill(pid_t(FProgram.processId()), signal) != 0) {
        FLastError = QStringLiteral("cannot send signal %1 to the program").arg(signal);
        return false;
    }
    return true;
}

// Makes the X server cut the client that owns the window, without sending the process a signal.
bool DesktopUser::KillConnection()
{
    return Tool(QStringLiteral("xdotool"), {QStringLiteral("windowkill"), FWindow});
}

bool DesktopUser::Click(QPoint point, const QString& modifier)
{
    // One xdotool call carries the whole chain, for example mousemove, keydown ctrl, click 1,
    // keyup ctrl, so the modifier is held exactly around the click. The point is relative to the
    // window.
    QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--window"), FWindow, QString::number(point.x()),
                          QString::number(point.y())};
    if (!modifier.isEmpty())
        arguments << QStringLiteral("keydown") << modifier;
    arguments << QStringLiteral("click") << QStringLiteral("1");
    if (!modifier.isEmpty())
        arguments << QStringLiteral("keyup") << modifier;
    return Tool(QStringLiteral("xdotool"), arguments);
}

// Names no window, so the keys go to whichever one has the focus.
bool DesktopUser::Press(const QStringList& keys)
{
    return Tool(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

QImage DesktopUser::Screenshot(const QString& path)
{
    return ScreenshotOf(FWindow, path);
}

QImage DesktopUser::ScreenshotOf(const QString& window, const QString& path)
{
    QTemporaryDir scratch;
    const QString target = path.isEmpty() ? scratch.filePath(QStringLiteral("window.png")) : path;
    if (!Tool(QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("png:") + target}))
        return {};
    QImage image(target);
    if (image.isNull())
        FLastError = QStringLiteral("the screenshot %1 cannot be read").arg(target);
    return image;
}

bool DesktopUser::WaitForExit(int& exitCode, std::chrono::milliseconds timeout)
{
    // waitForFinished also returns false for a program that had already ended, so the state
    // decides whether this is a timeout. On a timeout exitCode is left untouched.
    if (!FProgram.waitForFinished(int(timeout.count())) && FProgram.state() != QProcess::NotRunning) {
        FLastError = QStringLiteral("the program did not end");
        return false;
    }
    exitCode = FProgram.exitStatus() == QProcess::NormalExit ? FProgram.exitCode() : -1;
    return true;
}

int DesktopUser::KilledBy() const
{
    // For a crash, QProcess keeps the signal's number as the exit code.
    return FProgram.state() == QProcess::NotRunning && FProgram.exitStatus() == QProcess::CrashExit
               ? FProgram.exitCode()
               : 0;
}

QByteArray DesktopUser::Output()
{
    // Reading empties the process's buffer, so the pieces are collected and each call returns
    // everything read so far.
    FProgramOutput += FProgram.readAll();
    return FProgramOutput;
}

QString DesktopUser::Diagnostics()
{
    return FLastError + QStringLiteral("\nthe program's output:\n") + QString::fromLocal8Bit(Output());
}

bool DesktopUser::HasEnded()
{
    // Without an event loop here, QProcess learns of the child's end only in a wait.
    return FProgram.state() == QProcess::NotRunning || FProgram.waitForFinished(0);
}

bool DesktopUser::Tool(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), FDisplay);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    // A tool that cannot start, takes over 10 seconds, crashes or returns a nonzero code counts as
    // failed, and output then stays unchanged.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        FLastError = QStringLiteral("%1 %2 failed: %3 %4")
                         .arg(program, arguments.join(QLatin1Char(' ')), tool.errorString(),
                              QString::fromLocal8Bit(tool.readAllStandardError()));
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return true;
}
