#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

// Long work that blocks in the kernel (writing and flushing a file on a slow
// or frozen volume) must not stop the event loop: the window would no longer
// be painted nor answer the window manager's pings. So such work runs on a
// thread of its own, beside the loop, and reaches back to the loop's thread
// for what only that thread may do (the widgets), waiting for each call.

// Thrown in the work's thread by CallOnLoopThread once the loop's thread has
// stopped taking calls (the program is ending).
class ELoopGone : public std::runtime_error {
public:
    ELoopGone() : std::runtime_error("The window's thread has stopped") {}
};

// Runs work on a thread of its own while the calling thread, which must run
// Qt's event loop, goes on handling events in a nested loop; returns when
// the work has ended, rethrowing what it threw. One such work at a time.
void RunBesideLoop(const std::function<void()>& work);

// From the work's thread: runs call on the loop's thread, between two events,
// waits for it and passes back what it threw. From the loop's thread itself
// it simply calls. No other thread may hand calls over; while no work runs,
// one that tries gets std::logic_error.
// Not Qt's invokeMethod with Qt::BlockingQueuedConnection: that deadlocks when
// called from the receiver's own thread, aborts the program when the slot
// throws, and leaves a worker blocked in it for ever once the loop is gone.
void CallOnLoopThread(const std::function<void()>& call);

// From the work's thread: hands call to the loop's thread without waiting for
// it. It runs before any call handed over after it; of the posted calls not
// run yet only the latest does, for what only its last value counts in (a
// gauge's position). What it throws goes to the exception boundary. From the
// loop's thread itself it simply calls; ELoopGone once the loop is gone.
void PostToLoopThread(std::function<void()> call);

template <class Result> Result CallOnLoopThreadFor(const std::function<Result()>& call)
{
    Result result{};
    CallOnLoopThread([&result, &call] { result = call(); });
    return result;
}

// For the end of the program outside the loop (exit() called from inside it,
// as Qt does when the display is lost): calls waiting for the loop's thread
// and all later ones throw ELoopGone, and the work is waited for. Returns
// what it threw, or nothing when no work ran.
std::exception_ptr EndWorkBesideLoop();
