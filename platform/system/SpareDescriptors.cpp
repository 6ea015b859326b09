#include "platform/system/SpareDescriptors.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/system/Exception.h"

namespace {

int TakeOne()
{
    const int descriptor = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    return descriptor < 0 && errno == EBADF ? open("/dev/null", O_RDONLY | O_CLOEXEC) : descriptor;
}

} // namespace

int SpareDescriptors(int atMost)
{
    // Taken and given back at once: what counts is whether the system hands
    // them out, as the limit, the open ones and the system-wide table decide.
    std::vector<int> taken;
    taken.reserve(std::size_t(atMost > 0 ? atMost : 0));
    while (int(taken.size()) < atMost) {
        const int descriptor = TakeOne();
        if (descriptor < 0)
            break;
        taken.push_back(descriptor);
    }
    for (const int descriptor : taken)
        close(descriptor);
    return int(taken.size());
}

void RequireSpareDescriptors(int count)
{
    if (SpareDescriptors(count) < count)
        RaiseSystemError(EMFILE);
}
