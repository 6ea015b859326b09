/*
 * Ignores SIGPIPE for all threads, a setting that exec passes on.
 */
#include "platform/system/BrokenPipe.h"

#include <csignal>

void IgnoreBrokenPipeSignal()
{
    std::signal(SIGPIPE, SIG_IGN);
}
