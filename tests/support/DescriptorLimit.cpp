#include "support/DescriptorLimit.h"

#include <unistd.h>

TDescriptorLimit::TDescriptorLimit(int spare)
{
    if (getrlimit(RLIMIT_NOFILE, &FSaved) != 0)
        return;
    // Descriptors are handed out lowest first, so the lowest free one plus the
    // spare ones is the number the process may hold.
    const int lowestFree = dup(0);
    if (lowestFree < 0)
        return;
    close(lowestFree);
    rlimit tight = FSaved;
    tight.rlim_cur = rlim_t(lowestFree + spare);
    FApplied = setrlimit(RLIMIT_NOFILE, &tight) == 0;
}

TDescriptorLimit::~TDescriptorLimit()
{
    if (FApplied)
        setrlimit(RLIMIT_NOFILE, &FSaved);
}
