// Preloaded into the program by the end-to-end tests, without changing it:
// a flush takes VIVIVODOD_TEST_FLUSH_DELAY_MS milliseconds longer, as on a
// slow USB stick, and then flushes as it would. Only the flushes of the file
// named by VIVIVODOD_TEST_FLUSH_FILE (its name without the folder) when that
// is set, so that a test can slow the last file of a wipe alone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

bool IsSlowed(int fd)
{
    const char* wanted = std::getenv("VIVIVODOD_TEST_FLUSH_FILE");
    if (!wanted || !*wanted)
        return true;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length < 0)
        return false;
    target[length] = '\0';
    const char* slash = std::strrchr(target, '/');
    return std::strcmp(slash ? slash + 1 : target, wanted) == 0;
}

// A flush blocked in the kernel is not cut short by a signal: neither is
// the delay.
void Delay(int fd)
{
    const int saved = errno;
    const char* milliseconds = std::getenv("VIVIVODOD_TEST_FLUSH_DELAY_MS");
    if (milliseconds && IsSlowed(fd)) {
        const long delay = std::strtol(milliseconds, nullptr, 10);
        timespec rest{delay / 1000, (delay % 1000) * 1000000};
        while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        }
    }
    errno = saved;
}

template <class Function> Function* Next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fdatasync(int fd)
{
    static auto* const next = Next<int(int)>("fdatasync");
    Delay(fd);
    return next(fd);
}

extern "C" int fsync(int fd)
{
    static auto* const next = Next<int(int)>("fsync");
    Delay(fd);
    return next(fd);
}
