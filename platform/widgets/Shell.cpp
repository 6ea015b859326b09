#include "platform/widgets/Shell.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QList>
#include <QSocketNotifier>

#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"
#include "platform/system/VisibleName.h"
#include "platform/widgets/Application.h"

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

[[noreturn]] void CannotStartOpener(int error)
{
    CannotStartOpener(QStringLiteral("cannot be started: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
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

// Reads the wait status that the watcher of the opener writes when the opener
// ends, and hands on what it means; owns the pipe's read end.
class TOpenerWatch : public QSocketNotifier {
public:
    TOpenerWatch(int readEnd, QByteArray path, TOpenerRefusal refused, QObject* parent)
        : QSocketNotifier(readEnd, QSocketNotifier::Read, parent), FPath(std::move(path)), FRefused(std::move(refused))
    {
        connect(this, &QSocketNotifier::activated, this, &TOpenerWatch::Ended);
    }
    ~TOpenerWatch() override { close(int(socket())); }

private:
    void Ended()
    {
        setEnabled(false);
        int status = 0;
        ssize_t got;
        while ((got = read(int(socket()), &status, sizeof status)) < 0 && errno == EINTR) {
        }
        // A watcher that died without a word has nothing to say.
        const QString message = got == ssize_t(sizeof status) ? OpenerRefusalMessage(FPath, status) : QString();
        const TOpenerRefusal refused = FRefused;
        deleteLater();
        if (!message.isEmpty())
            refused(message);
    }

    QByteArray FPath;
    TOpenerRefusal FRefused;
};

void WriteError(int fd)
{
    const int error = errno;
    (void)!write(fd, &error, sizeof error);
}

void CloseBoth(const int (&ends)[2])
{
    close(ends[0]);
    close(ends[1]);
}

} // namespace

QString OpenerRefusalMessage(const QByteArray& path, int waitStatus)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QString name = QStringLiteral("'%1'").arg(VisibleName(slash < 0 ? path : path.mid(slash + 1)));
    if (WIFSIGNALED(waitStatus))
        return QStringLiteral("Cannot open %1: the desktop's opener xdg-open was ended by signal %2")
            .arg(name)
            .arg(WTERMSIG(waitStatus));
    if (!WIFEXITED(waitStatus))
        return QString();
    switch (const int code = WEXITSTATUS(waitStatus)) {
    case 0:
        return QString();
    case 2:
        return QStringLiteral("Cannot open %1: the desktop did not find the file").arg(name);
    case 3:
        return QStringLiteral("Cannot open %1: no application on this desktop opens files of its kind").arg(name);
    default:
        return QStringLiteral("Cannot open %1: the desktop's opener xdg-open failed (exit status %2)")
            .arg(name)
            .arg(code);
    }
}

TDesktopShell::TDesktopShell(TOpenerRefusal refused) : FRefused(std::move(refused))
{
    if (!FRefused)
        FRefused = [](const QString& message) {
            if (Application)
                Application->HandleException(Exception(message));
        };
}

void TDesktopShell::OpenFile(const QByteArray& path)
{
    if (path.isEmpty())
        return;
    const QByteArray opener = FindOnPath("xdg-open");
    if (opener.isEmpty())
        CannotStartOpener(QStringLiteral("is not installed"));
    // started: closed on a successful execve, a failed one writes its errno
    // there; ended: the opener's wait status once it has ended. Neither
    // reaches the opener.
    int started[2];
    int ended[2];
    if (pipe2(started, O_CLOEXEC) != 0)
        CannotStartOpener(errno);
    if (pipe2(ended, O_CLOEXEC) != 0) {
        const int error = errno;
        CloseBoth(started);
        CannotStartOpener(error);
    }
    // The path goes as an argument of its own, never through a URL or a
    // decoded text that would replace bytes it cannot decode. An absolute
    // path is never read as an option or another scheme.
    char* const arguments[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.constData()), nullptr};
    // Forked three times: the child ends at once and is reaped here; the
    // watcher, which belongs to no one here and leaves no zombie, waits for
    // the opener and writes down how it ended.
    const pid_t child = fork();
    const int forkError = child < 0 ? errno : 0;
    if (child == 0) {
        close(started[0]);
        close(ended[0]);
        setsid();
        const pid_t watcher = fork();
        if (watcher != 0) {
            if (watcher < 0)
                WriteError(started[1]);
            _exit(watcher < 0 ? 127 : 0);
        }
        // Its waitpid needs the default disposition of SIGCHLD.
        std::signal(SIGCHLD, SIG_DFL);
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            WriteError(started[1]);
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
            WriteError(started[1]);
            _exit(127);
        }
        close(started[1]);
        int status = 0;
        while (waitpid(grandchild, &status, 0) < 0 && errno == EINTR) {
        }
        (void)!write(ended[1], &status, sizeof status);
        _exit(0);
    }
    close(started[1]);
    close(ended[1]);
    if (child > 0)
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    const int execError = child > 0 ? ExecFailure(started[0]) : forkError;
    close(started[0]);
    if (execError != 0) {
        close(ended[0]);
        CannotStartOpener(execError);
    }
    new TOpenerWatch(ended[0], path, FRefused, &FWatches);
}
