/*
 * Changes the process's SIGXFSZ action; programs it executes inherit that.
 */
#include "platform/system/FileSizeLimit.h"

#include <csignal>

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
