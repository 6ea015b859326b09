// How a call reaches the loop's thread and what comes back: from the work
// beside the loop, from the loop's own thread, when the call throws, and when
// the loop is gone. A fault here hangs the test (a deadlock) or aborts it.
#include <future>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include "platform/system/BesideLoop.h"

namespace {

enum class TFrom {
    Worker,               // the work beside the loop, the loop running
    LoopThread,           // the loop's thread, no work beside it
    LoopThreadBesideWork, // the loop's thread, between two events, while work runs beside it
};

// When the loop's thread ends the work's calls (EndWorkBesideLoop, as when
// the program ends from inside the loop: exit() on a lost display).
enum class TLoopGone {
    Never,
    AsTheWorkerCalls,  // from another event, once the worker is about to call
    WithTheCallQueued, // as the loop's thread is woken for the call
};

enum class TOutcome { Returned, ThrewTheCallsError, ThrewLoopGone, ThrewOther };

struct THandOverCase {
    const char* Name;
    TFrom From;
    bool CallThrows;
    TLoopGone LoopGone;
    int Calls;
    // What is seen:
    TOutcome Outcome; // of the last call
    int BodyRuns;
    bool ThroughTheQueue; // after an event posted just before the call
};

constexpr int kValue = 42;
const char* const kCallsError = "the call's own error";

struct TSeen {
    TOutcome Outcome = TOutcome::ThrewOther;
    int Value = 0;
    int BodyRuns = 0;
    bool BodyOnLoopThread = true;
    bool ThroughTheQueue = false;
};

bool OnTheLoopThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Counts the calls queued to it before each call; lives on the loop's
// thread, and only that thread counts and reads the count. Queued by name, so
// that Qt makes and frees the event (ThreadSanitizer sees nothing of Qt's
// queue).
class TPostedBefore : public QObject {
    Q_OBJECT
public:
    void Post() { QMetaObject::invokeMethod(this, "Count", Qt::QueuedConnection); }
    int Delivered() const { return FDelivered; }
    Q_INVOKABLE void Count() { ++FDelivered; }

private:
    int FDelivered = 0;
};

// Makes the row's calls from the calling thread. Before each, an event is
// posted to the loop's thread: a call through the queue comes after it, an
// inline call before it.
void MakeCalls(const THandOverCase& row, TPostedBefore& posted, TSeen& seen)
{
    for (int call = 0; call < row.Calls; ++call) {
        posted.Post();
        try {
            // Captures only what outlives the worker: a call refused after the
            // worker has gone must not run.
            CallOnLoopThread([&row, &posted, &seen, call] {
                ++seen.BodyRuns;
                seen.BodyOnLoopThread = seen.BodyOnLoopThread && OnTheLoopThread();
                seen.ThroughTheQueue = posted.Delivered() > call;
                if (row.CallThrows)
                    throw std::runtime_error(kCallsError);
                seen.Value = kValue;
            });
            seen.Outcome = TOutcome::Returned;
        } catch (const ELoopGone&) {
            seen.Outcome = TOutcome::ThrewLoopGone;
        } catch (const std::runtime_error& error) {
            seen.Outcome =
                error.what() == std::string(kCallsError) ? TOutcome::ThrewTheCallsError : TOutcome::ThrewOther;
        } catch (...) {
            seen.Outcome = TOutcome::ThrewOther;
        }
    }
}

// Ends the work's calls as the loop's thread is woken for the first of them
// (the only other queued call here), before it serves the call.
class TEndAtWakeUp : public QObject {
public:
    explicit TEndAtWakeUp(const TPostedBefore& posted) : FPosted(posted) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &FPosted && event->type() == QEvent::MetaCall && !FEnded) {
            FEnded = true;
            EXPECT_EQ(EndWorkBesideLoop(), nullptr) << "the work ended by itself";
        }
        return false;
    }

private:
    const TPostedBefore& FPosted;
    bool FEnded = false;
};

TSeen HandOver(const THandOverCase& row)
{
    TSeen seen;
    TPostedBefore posted;
    switch (row.From) {
    case TFrom::LoopThread:
        MakeCalls(row, posted, seen);
        break;
    case TFrom::LoopThreadBesideWork: {
        std::promise<void> called;
        std::future<void> calledSeen = called.get_future();
        QTimer::singleShot(0, [&] {
            MakeCalls(row, posted, seen);
            called.set_value();
        });
        RunBesideLoop([&calledSeen] { calledSeen.wait(); });
        break;
    }
    case TFrom::Worker: {
        std::promise<void> aboutToCall;
        std::future<void> aboutToCallSeen = aboutToCall.get_future();
        if (row.LoopGone == TLoopGone::AsTheWorkerCalls)
            QTimer::singleShot(0, [&aboutToCallSeen] {
                aboutToCallSeen.wait();
                EXPECT_EQ(EndWorkBesideLoop(), nullptr) << "the work ended by itself";
            });
        TEndAtWakeUp endAtWakeUp(posted);
        if (row.LoopGone == TLoopGone::WithTheCallQueued)
            QCoreApplication::instance()->installEventFilter(&endAtWakeUp);
        RunBesideLoop([&] {
            aboutToCall.set_value();
            MakeCalls(row, posted, seen);
        });
        break;
    }
    }
    // The events posted for the inline calls, and any call refused.
    QCoreApplication::sendPostedEvents();
    return seen;
}

const char* OutcomeName(TOutcome outcome)
{
    switch (outcome) {
    case TOutcome::Returned:
        return "returned";
    case TOutcome::ThrewTheCallsError:
        return "threw the call's error";
    case TOutcome::ThrewLoopGone:
        return "threw ELoopGone";
    case TOutcome::ThrewOther:
        return "threw something else";
    }
    return "?";
}

} // namespace

TEST(BesideLoop, CallOnLoopThreadHandsOverAndBack)
{
    using O = TOutcome;
    using G = TLoopGone;
    const THandOverCase cases[] = {
        {"from the worker with the loop running", TFrom::Worker, false, G::Never, 1, O::Returned, 1, true},
        {"from the worker, calls one after another", TFrom::Worker, false, G::Never, 3, O::Returned, 3, true},
        {"from the worker, the call throws", TFrom::Worker, true, G::Never, 1, O::ThrewTheCallsError, 1, true},
        {"from the loop's own thread: inline", TFrom::LoopThread, false, G::Never, 1, O::Returned, 1, false},
        {"from the loop's own thread, the call throws", TFrom::LoopThread, true, G::Never, 1, O::ThrewTheCallsError, 1,
         false},
        {"from the loop's own thread while work runs beside", TFrom::LoopThreadBesideWork, false, G::Never, 1,
         O::Returned, 1, false},
        {"from the worker as the loop goes", TFrom::Worker, false, G::AsTheWorkerCalls, 1, O::ThrewLoopGone, 0, false},
        {"from the worker, again after the loop is gone", TFrom::Worker, false, G::AsTheWorkerCalls, 2,
         O::ThrewLoopGone, 0, false},
        {"from the worker, its call queued when the loop goes", TFrom::Worker, false, G::WithTheCallQueued, 1,
         O::ThrewLoopGone, 0, false},
    };
    for (const THandOverCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TSeen seen = HandOver(row);
        EXPECT_STREQ(OutcomeName(seen.Outcome), OutcomeName(row.Outcome));
        EXPECT_EQ(seen.BodyRuns, row.BodyRuns);
        if (row.BodyRuns > 0) {
            EXPECT_TRUE(seen.BodyOnLoopThread);
            EXPECT_EQ(seen.ThroughTheQueue, row.ThroughTheQueue);
        }
        if (row.Outcome == O::Returned) {
            EXPECT_EQ(seen.Value, kValue);
        }
    }
}

// Work may run again once a work has ended, also after its loop was gone.
TEST(BesideLoop, WorkRunsAgainAfterTheLoopWasGone)
{
    HandOver({"loop gone", TFrom::Worker, false, TLoopGone::WithTheCallQueued, 1, TOutcome::ThrewLoopGone, 0, false});
    const TSeen seen = HandOver({"again", TFrom::Worker, false, TLoopGone::Never, 1, TOutcome::Returned, 1, true});
    EXPECT_STREQ(OutcomeName(seen.Outcome), OutcomeName(TOutcome::Returned));
    EXPECT_EQ(seen.Value, kValue);
}

// What the work throws reaches the caller of RunBesideLoop.
TEST(BesideLoop, WhatTheWorkThrowsReachesTheLoopsThread)
{
    try {
        RunBesideLoop([] { throw std::runtime_error("the work's own error"); });
        ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the work's own error");
    }
}

#include "test_BesideLoop.moc"
