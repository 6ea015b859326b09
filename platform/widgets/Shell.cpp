#include "platform/widgets/Shell.h"

#include <cerrno>
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include <QList>

#include "platform/system/DirectoryListing.h"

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

} // namespace

void TDesktopShell::OpenFile(const QByteArray& path)
{
    if (path.isEmpty())
        return;
    const QByteArray opener = FindOnPath("xdg-open");
    if (opener.isEmpty())
        return;
    // The path goes as an argument of its own, never through a URL or a
    // decoded text that would replace bytes it cannot decode. An absolute
    // path is never read as an option or another scheme.
    char* const arguments[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.constData()), nullptr};
    // Forked twice: the opener belongs to no one here and leaves no zombie.
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            // What this program ignores or blocks is not the opener's business.
            for (int signal = 1; signal < NSIG; ++signal)
                std::signal(signal, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execve(opener.constData(), arguments, environ);
        }
        _exit(0);
    }
    if (child > 0)
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
}
