#pragma once

#include <cstdint>
#include <functional>

class QObject;

// Says when work done between the steps of a long task is due again: once
// an interval has passed since it was last done (or since the start).
class TPumpPace {
public:
    // Milliseconds on a steady clock; a plain function, as it is asked
    // between small writes.
    using TClock = std::int64_t (*)();

    TPumpPace(std::int64_t interval, TClock clock);

    // True when the interval has passed since the last Restart().
    bool Due() const { return FClock() - FLast >= FInterval; }
    // Counts the interval from now.
    void Restart() { FLast = FClock(); }

private:
    std::int64_t FInterval;
    TClock FClock;
    std::int64_t FLast;
};

// A steady clock in milliseconds that costs next to nothing to read (a few
// milliseconds coarse), so that it can be asked between small writes.
std::int64_t CoarseMilliseconds();

// While a command holds the loop for a long task (the wipe), the program's
// windows stay alive on the desktop and nothing else is acted on. Between
// its steps the task calls KeepAlive(); every few tens of milliseconds that
// lets Qt handle what the window system has sent: the window manager's ping
// is answered, uncovered parts of windows are painted again. Meanwhile
//  - input of the user is discarded, for every window, and never delivered
//    later (see UserInput.h);
//  - close requests are refused;
//  - timers do not fire: they are left out of the handling and fire once
//    the loop runs again;
//  - work posted through PostToLoop waits until the hold has ended.
// Other queued calls and posted events are handled, a zero-delay
// QTimer::singleShot too (a queued call, not a timer): work that must not
// run meanwhile goes through PostToLoop or checks Holding() when it runs.
// Holds nest; the outermost one decides. One thread only.
class TLoopHold {
public:
    TLoopHold();
    ~TLoopHold();
    TLoopHold(const TLoopHold&) = delete;
    TLoopHold& operator=(const TLoopHold&) = delete;

    static bool Holding();
    // Cheap when the interval has not passed; does nothing without a hold,
    // and nothing when called from the handling itself.
    static void KeepAlive();

    // How often KeepAlive lets Qt handle events.
    static constexpr std::int64_t kInterval = 25;
    // Replaces the clock (milliseconds) for tests; null restores
    // CoarseMilliseconds. Takes effect from the next outermost hold.
    static void SetClock(TPumpPace::TClock clock);
};

// Queues work for the loop, as a queued call on context (dropped if context
// is gone). Work that comes due while a hold is on waits until it ends.
void PostToLoop(QObject* context, std::function<void()> work);
