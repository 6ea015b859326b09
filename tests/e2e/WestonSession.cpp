/*
 * Runs a headless weston as a child process and decides when it is ready by polling the folder it
 * writes to. Start clears what an earlier run left, launches the compositor and waits for its
 * socket and a line in its log. The same log is what callers read afterwards, so each start begins
 * it anew.
 */
#include "e2e/WestonSession.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "e2e/DesktopUser.h"

WestonSession::~WestonSession()
{
    Kill();
}

// The output size is given in physical pixels: scale 2 asks for 2048 x 1536, which is 1024 x 768
// to clients.
bool WestonSession::Start(int scale)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (program.isEmpty()) {
        FError = QStringLiteral("weston is not installed (package weston)");
        return false;
    }
    if (!FRuntime.isValid() ||
        !QFile::setPermissions(FRuntime.path(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        FError = QStringLiteral("no runtime folder for weston");
        return false;
    }
    // Nothing of a compositor started here before: its log, socket and lock.
    Kill();
    // SIGKILL gives weston no chance to remove these, and an old log already holds the line
    // awaited below, which would end the wait too early.
    for (const QString& left : {QStringLiteral("weston.log"), Socket(), Socket() + QStringLiteral(".lock")})
        QFile::remove(FRuntime.filePath(left));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    FWeston.setProcessEnvironment(environment);
    FWeston.setProcessChannelMode(QProcess::MergedChannels);
    FWeston.setStandardOutputFile(QProcess::nullDevice());
    // --debug offers the protocol scope to the log.
    FWeston.start(program, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--no-config"),
                            QStringLiteral("--idle-time=0"), QStringLiteral("--socket=") + Socket(),
                            QStringLiteral("--width=%1").arg(1024 * scale),
                            QStringLiteral("--height=%1").arg(768 * scale), QStringLiteral("--scale=%1").arg(scale),
                            QStringLiteral("--debug"), QStringLiteral("--logger-scopes=log,proto"),
                            QStringLiteral("--log=") + FRuntime.filePath(QStringLiteral("weston.log"))});
    if (!FWeston.waitForStarted(10000)) {
        FError = QStringLiteral("cannot start weston: %1").arg(FWeston.errorString());
        return false;
    }
    const QString socket = FRuntime.filePath(Socket());
    // The socket comes before the shell's client has bound the shell: both
    // are needed for a window to be shown.
    if (!WaitUntil([&] {
            return FWeston.state() != QProcess::NotRunning && QFileInfo(socket).exists() &&
                   Log().contains(QLatin1String("\"weston_desktop_shell\", 1, new id"));
        })) {
        // Takes in the log, which is empty if weston never wrote one.
        FError = QStringLiteral("weston did not come up: %1").arg(Log());
        Kill();
        return false;
    }
    return true;
}

QString WestonSession::Log() const
{
    // A log not yet created reads as empty, so polling can begin before weston opens it.
    QFile log(QDir(FRuntime.path()).filePath(QStringLiteral("weston.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void WestonSession::Kill()
{
    // Without a process the id is 0, and kill() with 0 signals the caller's whole process group.
    if (FWeston.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(FWeston.processId()), SIGKILL);
    // Reaps the child and brings the state to NotRunning, which a new start needs.
    FWeston.waitForFinished(10000);
}
