#include "platform/system/BesideLoop.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace {

// One call handed to the loop's thread. Shared, so that a call the worker
// has stopped waiting for can still arrive safely.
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
    state.Worker = std::thread([&state, &work, &loop] {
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
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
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
    {
        const std::lock_guard lock(state.Mutex);
        if (state.LoopGone)
            throw ELoopGone();
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [handed, &state] {
            {
                const std::lock_guard lock(state.Mutex);
                if (state.LoopGone)
                    return;
            }
            std::exception_ptr failure;
            try {
                handed->Body();
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(state.Mutex);
                handed->Failure = failure;
                handed->Done = true;
            }
            state.Changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state.Mutex);
    state.Changed.wait(lock, [&] { return handed->Done || state.LoopGone; });
    if (!handed->Done)
        throw ELoopGone();
    if (handed->Failure)
        std::rethrow_exception(handed->Failure);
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
