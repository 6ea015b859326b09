/*
 * Runs an X server as a child process and learns its display number through a pipe. Start forks
 * and executes Xvfb, then blocks until a whole line has arrived, the pipe closes or the time is
 * up; if that fails, Stop ends the child. FPid is above zero only while there is a child to signal
 * and reap.
 */
#include "support/XvfbSession.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace {

// Reads the display number that Xvfb writes to the -displayfd pipe once it is
// ready; false when the pipe closes first (the server died) or time runs out.
bool ReadDisplayNumber(int fd, std::chrono::milliseconds timeout, std::string& number)
{
    QDeadlineTimer deadline(timeout);
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // The remaining time is worked out anew on each pass, so interrupted calls and single
        // bytes all share one deadline. It is kept from going below 0 because poll waits without
        // limit on a negative timeout.
        const int polled = poll(&ready, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        char byte = 0;
        const ssize_t got = read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        // The newline completes the number: the bytes 9, 9, newline give "99", while a newline
        // alone counts as failure.
        if (byte == '\n')
            return !number.empty();
        number += byte;
    }
}

} // namespace

XvfbSession::~XvfbSession()
{
    Stop();
}

bool XvfbSession::Start(int width, int height, std::chrono::milliseconds timeout)
{
    // Ends a server left from an earlier Start, whose process id would otherwise be overwritten.
    Stop();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        FError = QStringLiteral("Xvfb is not installed (package xvfb)");
        return false;
    }
    if (!FLog.open()) {
        FError = QStringLiteral("cannot create a log file for Xvfb");
        return false;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        FError = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }

    // Everything the child needs is prepared before fork: between fork and
    // exec only async-signal-safe calls are allowed.
    const std::string path = program.toStdString();
    const std::string fd = std::to_string(pipeFds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<const char*> argv{path.c_str(),   "-displayfd", fd.c_str(), "-screen",  "0",
                                  screen.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    const int logFd = FLog.handle();

    const pid_t pid = fork();
    if (pid < 0) {
        FError = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (pid == 0) {
        // Clears close-on-exec on the write end alone, so that Xvfb inherits the descriptor named
        // in its arguments.
        fcntl(pipeFds[1], F_SETFD, 0);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // Its own process group, so a signal to the test's group does not stop it halfway.
        setpgid(0, 0);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        // Leaves without running the exit handlers copied from the parent. It also closes the
        // write end, so the parent sees end of file at once instead of waiting out the timeout.
        _exit(127);
    }
    FPid = pid;
    // While the parent held its own write end, the death of the server would not show as end of
    // file.
    close(pipeFds[1]);
    std::string number;
    const bool ready = ReadDisplayNumber(pipeFds[0], timeout, number);
    close(pipeFds[0]);
    if (!ready) {
        FError = QStringLiteral("Xvfb did not become ready: %1").arg(ServerLog());
        Stop();
        return false;
    }
    FDisplay = QStringLiteral(":") + QString::fromStdString(number);
    FError.clear();
    return true;
}

void XvfbSession::Stop()
{
    FDisplay.clear();
    if (FPid <= 0)
        return;
    kill(FPid, SIGTERM);
    int status = 0;
    // Waiting reaps the child, so no zombie remains; a signal that interrupts the wait only
    // repeats it.
    while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    FPid = -1;
}

QString XvfbSession::ServerLog()
{
    // The server writes through a duplicate of this descriptor and so moves the same file offset,
    // hence the rewind.
    FLog.seek(0);
    const QString log = QString::fromLocal8Bit(FLog.readAll()).trimmed();
    return log.isEmpty() ? QStringLiteral("(no output)") : log.right(2000);
}
