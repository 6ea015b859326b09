#pragma once

#include <atomic>

#include <QString>

#include "platform/system/Exception.h"

// Why a running wipe is asked to stop.
enum class TStopReason {
    None,
    Escape,       // the user pressed Escape
    CloseRequest, // the main window's close button or Alt+F4: the program ends afterwards
    DisplayLost,  // the connection to the display is gone: the program ends afterwards
    Signal,       // SIGTERM, SIGINT or SIGHUP: the program ends afterwards
};

// A request to stop the wipe at its next write boundary, made from any
// thread (a signal handler too) and read between the writes.
class TStopRequest {
public:
    // The first request counts, but a signal, which always ends the program,
    // takes the place of an earlier one.
    void Request(TStopReason reason);
    // The flag a signal handler stores kSignalBase + the signal's number in.
    std::atomic<int>& SignalTarget() { return FState; }
    static constexpr int kSignalBase = 1000;

    bool Requested() const { return FState.load(std::memory_order_relaxed) != 0; }
    TStopReason Reason() const;
    // The signal's number for TStopReason::Signal, else 0.
    int Signal() const;
    void Clear() { FState.store(0); }

private:
    std::atomic<int> FState{0};
};

// The end of a wipe that was asked to stop: a notice, whose message says
// what was done.
class EWipeStopped : public Exception {
public:
    EWipeStopped(TStopReason reason, const QString& message);
    TStopReason Reason() const { return FReason; }

private:
    TStopReason FReason;
};
