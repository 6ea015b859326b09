#include "support/AnotherProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t ChangeInAnotherProgram(int fd, const std::function<void()>& change)
{
    const pid_t child = fork();
    if (child == 0) {
        // A copy of the holder's descriptors (the file's, and any other
        // that shares its open file, as a pin for its delete does) would
        // keep its lease alive.
        close_range(3, ~0U, 0);
        change();
        _exit(0);
    }
    constexpr int kPatience = 10000; // polls of 1 ms
    for (int poll = 0; poll < kPatience && fcntl(fd, F_GETLEASE) != F_UNLCK; ++poll) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return -1;
        usleep(1000);
    }
    return child;
}
