/*
 * Routes three signals to one handler that stores a number in the caller's atomic, and puts the
 * previous actions back on destruction. Target, offset and saved actions are shared by the whole
 * process, so a second live object would overwrite the first one's.
 */
#include "platform/system/NotedSignals.h"

#include <csignal>

namespace {

constexpr int kNotedSignals[] = {SIGHUP, SIGINT, SIGTERM};
constexpr int kNotedCount = int(sizeof kNotedSignals / sizeof kNotedSignals[0]);

std::atomic<std::atomic<int>*> GTarget{nullptr};
std::atomic<int> GOffset{0};
struct sigaction GPrevious[kNotedCount];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::atomic<int>*>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

void Note(int signal)
{
    if (std::atomic<int>* target = GTarget.load())
        target->store(GOffset.load() + signal);
}

} // namespace

TNotedSignals::TNotedSignals(std::atomic<int>& target, int offset)
{
    // Offset first, then target, then the handlers, so that even an early signal finds both
    // values. With offset 128, SIGTERM (15) stores 143.
    GOffset.store(offset);
    GTarget.store(&target);
    struct sigaction noted = {};
    noted.sa_handler = Note;
    sigemptyset(&noted.sa_mask);
    // Interrupted system calls go on: the work checks at its own boundaries.
    noted.sa_flags = SA_RESTART;
    for (int i = 0; i < kNotedCount; ++i)
        sigaction(kNotedSignals[i], &noted, &GPrevious[i]);
}

TNotedSignals::~TNotedSignals()
{
    for (int i = 0; i < kNotedCount; ++i)
        sigaction(kNotedSignals[i], &GPrevious[i], nullptr);
    // Cleared last: until the old actions are back, Note still needs its target.
    GTarget.store(nullptr);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "a signal";
    }
}
