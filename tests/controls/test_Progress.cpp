/*
 * Checks a progress gauge from construction to painting: default size and look, clamping of its
 * range and position, which setters ask for a repaint, and how it behaves before and after its
 * window exists. The value and look tests run tables of cases, each on a fresh gauge, and compare
 * the number of repaint requests as well as the stored state. The window tests put the gauge in a
 * shown window and compare counts of window creations and paints. Tests that depend on the gauge's
 * initial size first replace the system metrics source, which is global, and put it back when they
 * leave the scope.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "controls/Progress.h"
#include "platform/system/Exception.h"
#include "platform/widgets/SystemMetrics.h"
#include "support/CountingControl.h"
#include "support/WidgetTesting.h"

namespace {

// Pins the scroll-bar height that new gauges size themselves from.
class ScrollBarHeight {
public:
    // Installs the replacement and keeps the source it displaced in one step. The lambda holds its
    // own copy of the height and answers 0 for every other metric.
    explicit ScrollBarHeight(int height)
        : FPrevious(SetSystemMetricsSource([height](int index) { return index == SM_CYHSCROLL ? height : 0; }))
    {
    }
    // Objects of this class must end in reverse order of creation, as scopes ensure; otherwise an
    // older source would be put back over a newer one.
    ~ScrollBarHeight() { SetSystemMetricsSource(FPrevious); }

private:
    TSystemMetricsSource FPrevious;
};

using RecordingProgress = CountingControl<TProgress>;

} // namespace

TEST(ProgressConstruction, DefaultsOfANewGauge)
{
    // Must come before the gauge, which takes its size while it is constructed.
    const ScrollBarHeight scrollBars(17);
    TProgress gauge;
    EXPECT_EQ(gauge.Width(), 132);
    EXPECT_EQ(gauge.Height(), 22);
    EXPECT_EQ(gauge.Min(), 0);
    EXPECT_EQ(gauge.Max(), 100);
    EXPECT_EQ(gauge.Position(), 50);
    EXPECT_EQ(gauge.BevelOuter(), bvLowered);
    EXPECT_EQ(gauge.BevelInner(), bvNone);
    EXPECT_EQ(gauge.BevelWidth(), 2);
    EXPECT_EQ(gauge.BorderStyle(), bsNone);
    EXPECT_EQ(gauge.BorderWidth(), 0);
    EXPECT_EQ(gauge.ProgressColor(), clNavy);
    EXPECT_EQ(gauge.Color(), clBtnFace);
    EXPECT_FALSE(gauge.ParentColor());
    EXPECT_TRUE(gauge.TabStop());
    EXPECT_FALSE(gauge.HandleAllocated());
}

TEST(ProgressConstruction, SizeFollowsTheScrollBarHeight)
{
    // The sizes fit a height of four thirds of the scroll bar, rounded down and at least 4, and a
    // width of six times that height. For 17: 17 * 4 / 3 = 22 and 22 * 6 = 132; for 2 the result 2
    // is raised to 4, giving 24 by 4.
    const struct {
        int scrollBar, width, height;
    } cases[] = {{17, 132, 22}, {16, 126, 21}, {3, 24, 4}, {2, 24, 4}, {0, 24, 4}, {-9, 24, 4}, {30, 240, 40}};
    for (const auto& c : cases) {
        const ScrollBarHeight scrollBars(c.scrollBar);
        const TProgress gauge;
        EXPECT_EQ(gauge.Width(), c.width) << "scroll bar " << c.scrollBar;
        EXPECT_EQ(gauge.Height(), c.height) << "scroll bar " << c.scrollBar;
    }
}

TEST(ProgressConstruction, ParentColorIsOffEvenUnderAParentOfTheSameColour)
{
    TWinControl window;
    window.SetColor(clBtnFace);
    auto* gauge = new TProgress(&window);
    ShowAndSettle(window);
    EXPECT_FALSE(gauge->ParentColor());
    gauge->SetParentColor(false); // as the main window's layout loads it
    // Both colours were equal until now, so only this change can show whether the gauge keeps its
    // own colour or follows the parent.
    window.SetColor(clTeal);
    EXPECT_EQ(gauge->Color(), clBtnFace);
}

TEST(ProgressValues, SettersClampAndRequestRepaints)
{
    // A changed range costs one request and a changed position another. SetMin(60) on the default
    // 0 to 100 at 50 also pushes the position to 60, hence 2; SetMin(-10) leaves it at 50, hence
    // 1. SetValues counts both limits as one range change. Max equal to Min is allowed.
    const struct {
        const char* name;
        std::function<void(TProgress&)> change;
        int min, max, position, requests;
    } cases[] = {
        {"Position above Max", [](TProgress& g) { g.SetPosition(150); }, 0, 100, 100, 1},
        {"Position below Min", [](TProgress& g) { g.SetPosition(-5); }, 0, 100, 0, 1},
        {"Position unchanged", [](TProgress& g) { g.SetPosition(50); }, 0, 100, 50, 0},
        {"Position clamped to its own value",
         [](TProgress& g) {
             g.SetPosition(100);
             // 120 is clamped to 100 before it is compared with the current position, so this call
             // adds no request.
             g.SetPosition(120);
         },
         0, 100, 100, 1},
        {"Min above Position", [](TProgress& g) { g.SetMin(60); }, 60, 100, 60, 2},
        {"Min below Position", [](TProgress& g) { g.SetMin(-10); }, -10, 100, 50, 1},
        {"Max below Position", [](TProgress& g) { g.SetMax(40); }, 0, 40, 40, 2},
        {"Max equal to Min", [](TProgress& g) { g.SetMax(0); }, 0, 0, 0, 2},
        {"Min unchanged", [](TProgress& g) { g.SetMin(0); }, 0, 100, 50, 0},
        {"Max unchanged", [](TProgress& g) { g.SetMax(100); }, 0, 100, 50, 0},
        {"range and position at once", [](TProgress& g) { g.SetValues(70, 10, 90); }, 10, 90, 70, 2},
        {"range only", [](TProgress& g) { g.SetValues(50, 0, 200); }, 0, 200, 50, 1},
        {"nothing changes", [](TProgress& g) { g.SetValues(50, 0, 100); }, 0, 100, 50, 0},
        {"range moved upward, Max first",
         [](TProgress& g) {
             // The order matters: SetMin(200) while Max is still 100 would raise. The count is one
             // for Max, one for Min and one for the position moved from 50 to 200.
             g.SetMax(300);
             g.SetMin(200);
         },
         200, 300, 200, 3},
    };
    for (const auto& c : cases) {
        RecordingProgress gauge;
        c.change(gauge);
        EXPECT_EQ(gauge.Min(), c.min) << c.name;
        EXPECT_EQ(gauge.Max(), c.max) << c.name;
        EXPECT_EQ(gauge.Position(), c.position) << c.name;
        EXPECT_EQ(gauge.Requests, c.requests) << c.name;
    }
}

TEST(ProgressValues, MaxBelowMinRaisesAndChangesNothing)
{
    // Each case misses by the smallest step: 101 against a Max of 100, -1 against a Min of 0, and
    // 10 to 9.
    const struct {
        const char* name;
        std::function<void(TProgress&)> change;
    } cases[] = {
        {"Min above Max", [](TProgress& g) { g.SetMin(101); }},
        {"Max below Min", [](TProgress& g) { g.SetMax(-1); }},
        {"inverted range", [](TProgress& g) { g.SetValues(50, 10, 9); }},
    };
    for (const auto& c : cases) {
        RecordingProgress gauge;
        // Caught by hand so that the message can be compared. ADD_FAILURE does not end the test,
        // so the state is still checked below.
        try {
            c.change(gauge);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EInvalidOperation& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Max less than Min.")) << c.name;
        }
        // The range has to be tested before anything is stored: SetValues(50, 10, 9) must not
        // leave Min at 10.
        EXPECT_EQ(gauge.Min(), 0) << c.name;
        EXPECT_EQ(gauge.Max(), 100) << c.name;
        EXPECT_EQ(gauge.Position(), 50) << c.name;
        EXPECT_EQ(gauge.Requests, 0) << c.name;
    }
}

TEST(ProgressLook, FramePropertiesRepaintEvenWhenUnchangedColoursOnlyWhenChanged)
{
    // The bevel and border width setters request a repaint without comparing values, while the
    // colours and BorderStyle compare first.
    const struct {
        const char* name;
        std::function<void(TProgress&)> change;
        int requests;
    } cases[] = {
        {"BevelInner unchanged", [](TProgress& g) { g.SetBevelInner(bvNone); }, 1},
        {"BevelOuter unchanged", [](TProgress& g) { g.SetBevelOuter(bvLowered); }, 1},
        {"BevelWidth unchanged", [](TProgress& g) { g.SetBevelWidth(2); }, 1},
        {"BorderWidth unchanged", [](TProgress& g) { g.SetBorderWidth(0); }, 1},
        {"BevelInner raised", [](TProgress& g) { g.SetBevelInner(bvRaised); }, 1},
        {"ProgressColor unchanged", [](TProgress& g) { g.SetProgressColor(clNavy); }, 0},
        {"ProgressColor changed", [](TProgress& g) { g.SetProgressColor(clRed); }, 1},
        {"Color unchanged", [](TProgress& g) { g.SetColor(clBtnFace); }, 0},
        {"Color changed", [](TProgress& g) { g.SetColor(clRed); }, 1},
        {"BorderStyle unchanged", [](TProgress& g) { g.SetBorderStyle(bsNone); }, 0},
    };
    for (const auto& c : cases) {
        RecordingProgress gauge;
        c.change(gauge);
        EXPECT_EQ(gauge.Requests, c.requests) << c.name;
    }
    TProgress gauge; // widths outside their declared ranges are stored as given
    gauge.SetBevelWidth(-3);
    gauge.SetBorderWidth(-1);
    EXPECT_EQ(gauge.BevelWidth(), -3);
    EXPECT_EQ(gauge.BorderWidth(), -1);
}

TEST(ProgressWindow, CreationParametersAndBorderStyle)
{
    QWidget window;
    auto* gauge = new RecordingProgress(&window);
    gauge->SetBorderStyle(bsSingle);
    // Back to bsNone, so that the window is later created without a border and its style is
    // exactly WS_TABSTOP.
    gauge->SetBorderStyle(bsNone);
    EXPECT_EQ(gauge->Creations, 0) << "no window yet: stored only";

    ShowAndSettle(window);
    ASSERT_EQ(gauge->Creations, 1);
    EXPECT_EQ(gauge->Params.Style, WS_TABSTOP);
    EXPECT_EQ(gauge->Params.ClassStyle, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);

    gauge->SetBorderStyle(bsNone);
    EXPECT_EQ(gauge->Creations, 1) << "unchanged: no re-creation";
    // With a window present, a changed border style takes effect by creating the window again,
    // which raises the count to 2.
    gauge->SetBorderStyle(bsSingle);
    EXPECT_EQ(gauge->Creations, 2);
    EXPECT_EQ(gauge->Params.Style & WS_BORDER, WS_BORDER);
    // The border takes one pixel on each side, so the client area loses 2 in both directions. It
    // is compared with the gauge's own size because the scroll bar height is not pinned here.
    EXPECT_EQ(gauge->ClientRect(), (TRect{0, 0, gauge->Width() - 2, gauge->Height() - 2}));

    gauge->SetBorderStyle(bsNone);
    EXPECT_EQ(gauge->Params.Style & WS_BORDER, 0u);
    EXPECT_EQ(gauge->ClientRect(), (TRect{0, 0, gauge->Width(), gauge->Height()}));
}

TEST(ProgressWindow, BorderStyleChangeKeepsTheFocus)
{
    QWidget window;
    auto* gauge = new TProgress(&window);
    // A second widget that accepts focus, so the focus has somewhere else to go if the gauge loses
    // it.
    new QLineEdit(&window);
    // A widget has the keyboard focus only in an active window, so without activation the checks
    // below would mean nothing.
    ASSERT_TRUE(ShowAndActivate(window));
    gauge->setFocus();
    ASSERT_TRUE(gauge->hasFocus());
    gauge->SetBorderStyle(bsSingle);
    EXPECT_TRUE(gauge->hasFocus());
}

TEST(ProgressWindow, RequestsBeforeTheWindowExistsPaintNothing)
{
    QWidget window;
    auto* gauge = new RecordingProgress(&window);
    gauge->SetPosition(10);
    gauge->SetBevelWidth(3);
    // Even an explicit Update has nothing to paint on yet.
    gauge->Update();
    EXPECT_EQ(gauge->Paints, 0);

    ShowAndSettle(window);
    EXPECT_EQ(gauge->Paints, 1) << "the first paint shows the values of that time";
}

TEST(ProgressWindow, PositionThenImmediateUpdatePaintsBeforeReturning)
{
    QWidget window;
    auto* gauge = new RecordingProgress(&window);
    ShowAndSettle(window);
    // Showing the window paints too, so later counts are taken relative to this one.
    const int settled = gauge->Paints;

    // The gauge starts at 50, so each of 1, 2 and 3 is a real change and adds one paint, which
    // lets the position serve as the expected count.
    for (std::int16_t position = 1; position <= 3; ++position) {
        gauge->SetPosition(position);
        gauge->Update();
        EXPECT_EQ(gauge->Paints, settled + position) << "without the event loop";
    }
    gauge->SetPosition(3); // unchanged: nothing to paint
    gauge->Update();
    EXPECT_EQ(gauge->Paints, settled + 3);

    // The range changes and the position goes from 3 to 10, as 0 is clamped to the new Min. Update
    // paints both requests together, making the fourth paint since the window settled.
    gauge->SetValues(0, 10, 20); // two requests, one paint
    gauge->Update();
    EXPECT_EQ(gauge->Paints, settled + 4);
}
