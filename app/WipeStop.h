#pragma once

#include <atomic>
#include <cstdint>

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

// What a stopped wipe did, for the user.
struct TStopReport {
    QString Name;              // the file the stop came at, as the list shows it
    std::int64_t Written = -1; // its bytes written over, -1 when it was not opened
    std::int64_t Size = 0;     // its length
    int Wiped = 0;             // files wiped (overwritten and deleted) before it
};

// "1 file was" or "3 files were", for "... wiped".
QString FilesWereText(int count);

// "Stopped. report.doc was partly overwritten (300,000,000 of 1,073,741,824
// bytes) and kept; 2 files were wiped before it."
QString StoppedText(const TStopReport& report);

// The end of a wipe that was asked to stop; its message says what was done.
class EWipeStopped : public Exception {
public:
    EWipeStopped(TStopReason reason, const TStopReport& report);
    TStopReason Reason() const { return FReason; }

private:
    TStopReason FReason;
};
