// The hold a long command keeps on the loop: when it lets Qt handle events,
// and that what it handles acts on nothing.
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/widgets/LoopHold.h"
#include "support/WidgetTesting.h"

namespace {

// The fake clock of these tests.
std::int64_t now = 0;

// The hold and the pace take their clock as a plain function, which cannot carry state, so the
// time lives in the file-level variable that tests set or advance.
std::int64_t FakeNow()
{
    return now;
}

TEST(PumpPace, DueOnceTheIntervalHasPassedSinceTheLastRestart)
{
    now = 1000;
    // The interval counts from construction at 1000, so 1024 is too early and 1025 is due. Asking
    // does not restart it: 1030 is still due, and the restart there moves the next due time to
    // 1055. After the long gap to 5000 one restart is enough, so 5001 is not due again.
    TPumpPace pace(25, FakeNow);
    const struct {
        std::int64_t at;
        bool due;
        bool restart;
    } steps[] = {
        {1000, false, false}, {1024, false, false}, {1025, true, false}, {1030, true, true},
        {1054, false, false}, {1055, true, false},  {5000, true, true},  {5001, false, false},
    };
    for (const auto& step : steps) {
        now = step.at;
        EXPECT_EQ(pace.Due(), step.due) << "at " << step.at;
        if (step.restart)
            pace.Restart();
    }
}

TEST(PumpPace, CoarseClockIsSteady)
{
    const std::int64_t first = CoarseMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::int64_t second = CoarseMilliseconds();
    // The sleep lasts at least 30 ms; the lower bound leaves room for a clock that advances in
    // coarse steps, and the upper one for a busy machine.
    EXPECT_GE(second - first, 20);
    EXPECT_LT(second - first, 5000);
}

// A window with a button that counts its clicks and a line edit that holds
// the focus; the hold's clock is a fake one that the test moves on.
class LoopHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        now = 0;
        // The clock is set through a static function and outlives the fixture, so TearDown has to
        // take it out again.
        TLoopHold::SetClock(FakeNow);
        window.resize(200, 100);
        button = new QPushButton(QStringLiteral("Exit"), &window);
        button->setGeometry(10, 10, 80, 30);
        edit = new QLineEdit(&window);
        edit->setGeometry(100, 10, 80, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        // Qt reports a focus widget only while its window is active, so the focus checks in the
        // tests depend on this step.
        ASSERT_TRUE(ShowAndActivate(window));
        edit->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), edit);
    }
    void TearDown() override { TLoopHold::SetClock(nullptr); }

    // Lets the hold handle events at its next KeepAlive.
    void Elapse() { now += TLoopHold::kInterval; }

    void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The window owns the button and the edit as their parent, so the two raw pointers need no
    // delete.
    QWidget window;
    QPushButton* button;
    QLineEdit* edit;
    int clicks = 0;
};

TEST_F(LoopHoldTest, HandlesEventsOnlyUnderAHoldAndAtMostOncePerInterval)
{
    int ran = 0;
    const auto post = [&] {
        // A queued call is an event posted to the window, so the counter moves only when something
        // handles events.
        QMetaObject::invokeMethod(
            &window, [&] { ++ran; }, Qt::QueuedConnection);
    };
    post();
    Elapse();
    TLoopHold::KeepAlive();
    EXPECT_EQ(ran, 0) << "handled without a hold";
    {
        const TLoopHold hold;
        // The time that elapsed before the hold does not count: its interval starts when the hold
        // is created.
        TLoopHold::KeepAlive();
        EXPECT_EQ(ran, 0) << "handled before the interval had passed";
        Elapse();
        TLoopHold::KeepAlive();
        EXPECT_EQ(ran, 1);
        post();
        // One millisecond short of the interval nothing runs; the one added below reaches it
        // exactly, and that is enough.
        now += TLoopHold::kInterval - 1;
        TLoopHold::KeepAlive();
        EXPECT_EQ(ran, 1) << "handled again within the interval";
        now += 1;
        TLoopHold::KeepAlive();
        EXPECT_EQ(ran, 2);
    }
}

TEST_F(LoopHoldTest, WorkHandledUnderTheHoldCannotHandleEventsItself)
{
    bool nestedRan = false;
    bool nestedRanInside = false;
    QMetaObject::invokeMethod(
        &window,
        [&] {
            // Queued from within work that the outer KeepAlive is handling, so only a nested round
            // of event handling could run it before the flag is copied.
            QMetaObject::invokeMethod(
                &window, [&] { nestedRan = true; }, Qt::QueuedConnection);
            // The interval is made to pass here too, so that it cannot be what holds the nested
            // call back.
            Elapse();
            TLoopHold::KeepAlive();
            // Copied at this moment because the inner call may still run later, which is allowed.
            nestedRanInside = nestedRan;
        },
        Qt::QueuedConnection);
    const TLoopHold hold;
    Elapse();
    TLoopHold::KeepAlive();
    EXPECT_FALSE(nestedRanInside);
}

TEST_F(LoopHoldTest, InputAndCloseRequestsAreDiscardedNotKeptForLater)
{
    // The button is a direct child of the window, so its geometry is already in the window's
    // coordinates: the centre is (49, 24).
    const QPoint onButton = button->geometry().center();
    {
        const TLoopHold hold;
        // As the window system delivers them, to the QWindow...
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, onButton);
        // Tab would move the focus off the edit if it got through, which the focus checks would
        // show.
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        // ...and as queued for the widgets, handled when the hold lets events through.
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        // The close request goes to both the QWindow and the widget, since either could hide the
        // window. Qt owns posted events, hence the plain new.
        QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
        QCoreApplication::postEvent(&window, new QCloseEvent);
        Elapse();
        TLoopHold::KeepAlive();
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        // Shows a press that got through without its release, which the click count would miss.
        EXPECT_FALSE(button->isDown());
        EXPECT_TRUE(window.isVisible());
    }
    // With the hold gone, anything merely put off would arrive now, so the checks are repeated
    // after it.
    Settle();
    EXPECT_EQ(clicks, 0) << "a click given under the hold was delivered after it";
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(window.isVisible());

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, onButton);
    EXPECT_EQ(clicks, 1) << "input is taken again once the hold has ended";
}

TEST_F(LoopHoldTest, TimersAndPostedWorkWaitUntilTheHoldEnds)
{
    int fired = 0;
    int posted = 0;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    // Unlike the plain queued calls in the tests above, which run under a hold, work given to
    // PostToLoop has to wait for its end.
    PostToLoop(&window, [&] { ++posted; }); // comes due under the hold
    {
        const TLoopHold hold;
        timer.start(1);
        PostToLoop(&window, [&] { ++posted; });
        // Qt's timers follow real time, not the fake clock, so a real sleep is needed for the 1 ms
        // timer to expire under the hold.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Several rounds, so that work held back in one round and let through in the next would be
        // noticed.
        for (int round = 0; round < 3; ++round) {
            Elapse();
            TLoopHold::KeepAlive();
        }
        EXPECT_EQ(fired, 0);
        EXPECT_EQ(posted, 0);
    }
    EXPECT_EQ(posted, 0) << "work that waited runs from the loop, not at the hold's end";
    Settle();
    EXPECT_EQ(fired, 1);
    // Both calls ran, the one posted before the hold and the one posted during it.
    EXPECT_EQ(posted, 2);
}

TEST_F(LoopHoldTest, PostedWorkRunsAtOnceWithoutAHoldAndNotForAGoneContext)
{
    int posted = 0;
    PostToLoop(&window, [&] { ++posted; });
    auto* gone = new QObject;
    PostToLoop(gone, [&] { ++posted; });
    // The context dies before the loop runs, so its call is dropped and only the window's is
    // counted.
    delete gone;
    Settle();
    EXPECT_EQ(posted, 1);
}

} // namespace
