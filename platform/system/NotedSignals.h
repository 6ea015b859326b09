#pragma once

#include <atomic>

// While one lives, SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed
// terminal) do not end the process at once: each one stores offset + its
// number in target, for long work to stop at its next boundary and end the
// process afterwards. When it goes, the signals end the process again.
// One at a time; the handler only stores, so it is safe in any thread.
class TNotedSignals {
public:
    TNotedSignals(std::atomic<int>& target, int offset);
    ~TNotedSignals();
    TNotedSignals(const TNotedSignals&) = delete;
    TNotedSignals& operator=(const TNotedSignals&) = delete;
};

// "SIGTERM" for 15, and so on.
const char* SignalName(int signal);
