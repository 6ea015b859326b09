#include "platform/widgets/LoopHold.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <time.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>

#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/UserInput.h"

TPumpPace::TPumpPace(std::int64_t interval, TClock clock) : FInterval(interval), FClock(clock), FLast(FClock()) {}

std::int64_t CoarseMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

// Application-wide while a hold is on; installed last, so it sees each event
// before every other filter.
class THoldFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (IsUserInput(event->type()))
            return true;
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return false;
    }
};

struct TWaitingWork {
    QPointer<QObject> Context;
    std::function<void()> Work;
};

struct THoldState {
    int Depth = 0;
    bool Handling = false;
    TPumpPace::TClock Clock = nullptr;
    std::optional<TPumpPace> Pace;
    std::unique_ptr<THoldFilter> Filter;
    std::vector<TWaitingWork> Waiting;
};

// Plain static data, so that the check between writes needs no guard.
THoldState GState;

THoldState& State()
{
    return GState;
}

} // namespace

TLoopHold::TLoopHold()
{
    THoldState& state = State();
    if (state.Depth++ > 0)
        return;
    state.Pace.emplace(kInterval, state.Clock ? state.Clock : CoarseMilliseconds);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        state.Filter = std::make_unique<THoldFilter>();
        application->installEventFilter(state.Filter.get());
    }
}

TLoopHold::~TLoopHold()
{
    THoldState& state = State();
    if (--state.Depth > 0)
        return;
    state.Filter.reset();
    state.Pace.reset();
    // What waited goes to the back of the queue, after what the hold left
    // there; it runs once the loop runs again.
    std::vector<TWaitingWork> waiting = std::move(state.Waiting);
    state.Waiting.clear();
    for (TWaitingWork& work : waiting)
        if (work.Context)
            PostToLoop(work.Context, std::move(work.Work));
}

bool TLoopHold::Holding()
{
    return State().Depth > 0;
}

void TLoopHold::KeepAlive()
{
    THoldState& state = State();
    if (state.Depth == 0 || state.Handling || !state.Pace->Due())
        return;
    state.Handling = true;
    const auto handled = qScopeGuard([&state] {
        state.Handling = false;
        if (state.Pace)
            state.Pace->Restart();
    });
    // The window system's events are all taken, so that input is discarded
    // here rather than left queued for after the hold; timers are not.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
}

void TLoopHold::SetClock(TPumpPace::TClock clock)
{
    State().Clock = clock;
}

void PostToLoop(QObject* context, std::function<void()> work)
{
    QMetaObject::invokeMethod(
        context,
        [context = QPointer<QObject>(context), work = std::move(work)]() mutable {
            if (TLoopHold::Holding()) {
                State().Waiting.push_back({context, std::move(work)});
                return;
            }
            RunInBoundary(work);
        },
        Qt::QueuedConnection);
}
