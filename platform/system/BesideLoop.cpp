#include "platform/system/BesideLoop.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "platform/system/ExceptionBoundary.h"

namespace {

// One call handed to the loop's thread. Shared, so that a call the worker
// has stopped waiting for can still be dropped safely.
struct TLoopCall {
    std::function<void()> Body;
    std::exception_ptr Failure;
    bool Done = false;
};

struct TBesideState {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Running = false;
    bool Finished = false;
    bool LoopGone = false;
    std::shared_ptr<TLoopCall> Pending; // the worker waits for one call at a time
    std::function<void()> Posted;       // the latest call handed over without waiting
    QObject* Receiver = nullptr;        // lives on the loop's thread while work runs
    std::thread Worker;
    std::exception_ptr Failure;
};

// Never destroyed: exit() may come while the work runs, and a joinable
// thread must not be destroyed.
TBesideState& State()
{
    static auto* state = new TBesideState;
    return *state;
}

bool OnLoopThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

// Qt's queue carries only a wake-up, a queued call by name that Qt's own
// library makes and frees; what is handed over (the call, its result, the
// end of the work) goes through TBesideState under its mutex. So every
// hand-over is ordered by that mutex, as ThreadSanitizer can see (it does not
// see Qt's own locks), and a call left over when the work has ended goes with
// its state, not with a functor in Qt's queue.
class TLoopReceiver : public QObject {
    Q_OBJECT
public:
    TLoopReceiver(TBesideState& state, QEventLoop& loop) : FState(state), FLoop(loop) {}

    // Each call comes with a wake-up of its own, so it is served in turn
    // with the events posted before it.
    Q_INVOKABLE void Serve()
    {
        std::shared_ptr<TLoopCall> handed;
        std::function<void()> posted;
        {
            const std::lock_guard lock(FState.Mutex);
            // A call that came before the loop was gone has been refused.
            if (FState.LoopGone) {
                FState.Pending.reset();
                FState.Posted = nullptr;
            }
            // A call posted before the one waited for runs first.
            posted = std::exchange(FState.Posted, nullptr);
            handed = std::move(FState.Pending);
            if (!handed && !posted) {
                if (FState.Finished)
                    FLoop.quit();
                return;
            }
        }
        if (posted)
            RunInBoundary(posted);
        // The loop ends only at the wake-up of the work's end, which comes
        // after everything the work posted to this thread (a report too).
        if (handed)
            Run(std::move(handed));
    }

private:
    void Run(std::shared_ptr<TLoopCall> handed)
    {
        std::exception_ptr failure;
        try {
            handed->Body();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            // The worker keeps the last reference: what the call threw is let
            // go on its thread only.
            const std::lock_guard lock(FState.Mutex);
            handed->Failure = std::move(failure);
            handed->Done = true;
            handed.reset();
        }
        FState.Changed.notify_all();
    }

    TBesideState& FState;
    QEventLoop& FLoop;
};

void WakeLoopThread(const TBesideState& state)
{
    QMetaObject::invokeMethod(state.Receiver, "Serve", Qt::QueuedConnection);
}

} // namespace

void RunBesideLoop(const std::function<void()>& work)
{
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    TBesideState& state = State();
    {
        const std::lock_guard lock(state.Mutex);
        if (state.Running)
            throw std::logic_error("RunBesideLoop: work is already running");
        state.Running = true;
        state.Finished = false;
        state.LoopGone = false;
        state.Failure = nullptr;
    }
    QEventLoop loop;
    TLoopReceiver receiver(state, loop);
    state.Receiver = &receiver;
    state.Worker = std::thread([&state, &work] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(state.Mutex);
            state.Failure = failure;
            state.Finished = true;
        }
        state.Changed.notify_all();
        WakeLoopThread(state);
    });
    // The loop ends early only when the whole program is asked to end: the
    // work's calls are then refused, so that it ends without the window.
    loop.exec();
    {
        std::unique_lock lock(state.Mutex);
        if (!state.Finished) {
            state.LoopGone = true;
            state.Changed.notify_all();
        }
    }
    // EndWorkBesideLoop, called from an event of this loop, may have joined it.
    if (state.Worker.joinable())
        state.Worker.join();
    std::exception_ptr failure;
    {
        const std::lock_guard lock(state.Mutex);
        failure = state.Failure;
        state.Failure = nullptr;
        state.Pending.reset();
        state.Posted = nullptr;
        state.Receiver = nullptr;
        state.Running = false;
        state.LoopGone = false;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CallOnLoopThread(const std::function<void()>& call)
{
    if (OnLoopThread()) {
        call();
        return;
    }
    TBesideState& state = State();
    auto handed = std::make_shared<TLoopCall>();
    handed->Body = call;
    std::unique_lock lock(state.Mutex);
    if (state.LoopGone)
        throw ELoopGone();
    if (!state.Receiver)
        throw std::logic_error("CallOnLoopThread: no work runs beside the loop");
    state.Pending = handed;
    WakeLoopThread(state);
    state.Changed.wait(lock, [&] { return handed->Done || state.LoopGone; });
    if (!handed->Done)
        throw ELoopGone();
    if (handed->Failure)
        std::rethrow_exception(handed->Failure);
}

void PostToLoopThread(std::function<void()> call)
{
    if (OnLoopThread()) {
        RunInBoundary(call);
        return;
    }
    TBesideState& state = State();
    const std::lock_guard lock(state.Mutex);
    if (state.LoopGone)
        throw ELoopGone();
    if (!state.Receiver)
        throw std::logic_error("PostToLoopThread: no work runs beside the loop");
    // One wake-up serves the latest call posted until then.
    const bool wake = !state.Posted;
    state.Posted = std::move(call);
    if (wake)
        WakeLoopThread(state);
}

std::exception_ptr EndWorkBesideLoop()
{
    TBesideState& state = State();
    {
        const std::lock_guard lock(state.Mutex);
        if (!state.Running)
            return nullptr;
        state.LoopGone = true;
    }
    state.Changed.notify_all();
    if (state.Worker.joinable() && state.Worker.get_id() != std::this_thread::get_id())
        state.Worker.join();
    const std::lock_guard lock(state.Mutex);
    return state.Failure;
}

#include "BesideLoop.moc"
