#include "platform/widgets/Shell.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QList>

#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"

extern char** environ;

namespace {

// Searched before forking, so that the child calls only what is safe after
// a fork in a process with threads.
QByteArray FindOnPath(const QByteArray& program)
{
    for (const QByteArray& directory : qgetenv("PATH").split(':')) {
        const QByteArray candidate = JoinPath(directory.isEmpty() ? QByteArray(".") : directory, program);
        if (access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return QByteArray();
}

[[noreturn]] void CannotStartOpener(const QString& why)
{
    throw Exception(
        QStringLiteral("Cannot open the file: the desktop's opener xdg-open %1 (it comes with xdg-utils)").arg(why));
}

// Reads the errno that a failed execve reports through the pipe; 0 when the
// pipe closed on a successful one.
int ExecFailure(int readEnd)
{
    int error = 0;
    ssize_t got;
    while ((got = read(readEnd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == ssize_t(sizeof error) ? error : 0;
}

} // namespace

void TDesktopShell::OpenFile(const QByteArray& path)
{
    if (path.isEmpty())
        return;
    const QByteArray opener = FindOnPath("xdg-open");
    if (opener.isEmpty())
        CannotStartOpener(QStringLiteral("is not installed"));
    // Closed on a successful execve; a failed one writes its errno there.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        CannotStartOpener(QStringLiteral("cannot be started: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // The path goes as an argument of its own, never through a URL or a
    // decoded text that would replace bytes it cannot decode. An absolute
    // path is never read as an option or another scheme.
    char* const arguments[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.constData()), nullptr};
    // Forked twice: the opener belongs to no one here and leaves no zombie.
    const pid_t child = fork();
    const int forkError = child < 0 ? errno : 0;
    if (child == 0) {
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (grandchild == 0) {
            // What this program ignores or blocks is not the opener's business.
            for (int signal = 1; signal < NSIG; ++signal)
                std::signal(signal, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execve(opener.constData(), arguments, environ);
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        _exit(0);
    }
    close(report[1]);
    if (child > 0)
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    const int execError = child > 0 ? ExecFailure(report[0]) : forkError;
    close(report[0]);
    if (execError != 0)
        CannotStartOpener(
            QStringLiteral("cannot be started: %1").arg(QString::fromLocal8Bit(std::strerror(execError))));
}
