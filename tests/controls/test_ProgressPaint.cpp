/*
 * Checks the painting of the gauge in two ways: as a transcript of the drawing calls and as pixels
 * of the finished picture. For a transcript, RecordPaint lends the gauge a recording canvas,
 * forces one paint and returns the lines that the canvas and its device wrote into a shared log.
 * The pixel tests set properties and then look at a rendered image, or at the real screen where
 * the moment of painting matters. The transcript shows order and repetition, which pixels cannot;
 * the pixels show what the calls add up to.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>

#include "MainGaugeWindow.h"
#include "controls/Progress.h"
#include "support/WidgetTesting.h"

namespace {

std::string Text(const TRect& r)
{
    std::ostringstream out;
    out << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
    return out.str();
}

// Writes down what a paint asks of the canvas and its device, one line each.
class RecordingDevice : public TDeviceContext {
public:
    // Keeps a reference to the log, which therefore has to outlive the device.
    explicit RecordingDevice(std::vector<std::string>& log) : FLog(log) {}

    TColor SetBkColor(TColor color) override
    {
        FLog.push_back("bk " + std::to_string(color));
        // The colour still goes to the base class, so the returned value is the one the caller
        // would get without recording.
        return TDeviceContext::SetBkColor(color);
    }
    // Writes the call down without passing it on, so no block is drawn. Text and position are
    // added only if they are not empty or zero; a plain block fill thus stays one short "opaque"
    // line.
    void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text) override
    {
        std::ostringstream line;
        line << (options == ETO_OPAQUE ? "opaque " : "options " + std::to_string(options) + " ");
        line << (rect ? Text(*rect) : "no rectangle");
        if (x != 0 || y != 0 || !text.isEmpty())
            line << " text at " << x << "," << y << " '" << text.toStdString() << "'";
        FLog.push_back(line.str());
    }

private:
    std::vector<std::string>& FLog;
};

// Canvas calls and device calls go into the same log, which keeps their order relative to each
// other. The overrides record system colours as the unresolved negative numbers they receive.
class RecordingCanvas : public TCanvas {
public:
    std::vector<std::string> Log;

    void Polyline(std::initializer_list<TPoint> points) override
    {
        std::ostringstream line;
        line << "pen " << Pen().Color;
        for (const TPoint& point : points)
            line << " (" << point.X << "," << point.Y << ")";
        Log.push_back(line.str());
    }
    void FillRect(const TRect& rect) override
    {
        Log.push_back("fill " + std::to_string(Brush().Color) + " " + Text(rect));
    }

protected:
    HDC DeviceContext() override { return &FDevice; }

private:
    // Refers to Log, which is declared earlier and so is built before the device and destroyed
    // after it.
    RecordingDevice FDevice{Log};
};

class MainGauge : public MainGaugeWindow {
protected:
    // Runs one paint into a recording canvas and returns its transcript.
    std::vector<std::string> RecordPaint()
    {
        auto recording = std::make_unique<RecordingCanvas>();
        // Ownership moves to the gauge below, so this plain pointer is the way back to the log.
        RecordingCanvas* canvas = recording.get();
        gauge->SetCanvas(std::move(recording));
        // Invalidate asks for a paint and Update carries it out before returning, so the log is
        // complete on the next line.
        gauge->Invalidate();
        gauge->Update();
        // Copied before the gauge gives up the recording canvas, after which the pointer must not
        // be used.
        std::vector<std::string> log = canvas->Log;
        gauge->SetCanvas(nullptr);
        return log;
    }
};

const QColor Shadow()
{
    return ToQColor(clBtnShadow);
}
const QColor Highlight()
{
    return ToQColor(clBtnHighlight);
}
const QColor Face()
{
    return ToQColor(clBtnFace);
}
const QColor Navy()
{
    return ToQColor(clNavy);
}

} // namespace

TEST_F(MainGauge, PaintSetsTheBackgroundOnceAndFillsEachBlockOnce)
{
    gauge->SetPosition(50);
    // The last point of each line is not painted. The first line therefore stops at column 167 and
    // leaves the corner (168,0) to the second, which runs on to column -1 so that column 0 is
    // still covered. The number 8388608 is 0x800000, the value of clNavy.
    const std::vector<std::string> expected = {
        "pen -17 (0,21) (0,0) (168,0)", "pen -21 (168,0) (168,21) (-1,21)",
        "pen -17 (1,20) (1,1) (167,1)", "pen -21 (167,1) (167,20) (0,20)",
        "fill -16 (2,2,167,20)",        "bk 8388608",
        "opaque (4,4,13,18)",           "opaque (15,4,24,18)",
        "opaque (26,4,35,18)",          "opaque (37,4,46,18)",
        "opaque (48,4,57,18)",          "opaque (59,4,68,18)",
        "opaque (70,4,79,18)",          "opaque (81,4,90,18)",
    };
    EXPECT_EQ(RecordPaint(), expected);
}

TEST_F(MainGauge, FramesInPaintOrderOuterBevelBorderInnerBevel)
{
    gauge->SetBevelWidth(1);
    gauge->SetBorderWidth(1);
    gauge->SetBevelInner(bvRaised);
    gauge->SetBevelOuter(bvRaised);
    gauge->SetProgressColor(clHighlight);
    // Each frame takes one pixel per side, so they start at 0, 1 and 2 and the fill begins at 3.
    // The background colour is set even though no block follows.
    const std::vector<std::string> expected = {
        "pen -21 (0,21) (0,0) (168,0)", "pen -17 (168,0) (168,21) (-1,21)", // outer, raised
        "pen -16 (1,20) (1,1) (167,1)", "pen -16 (167,1) (167,20) (0,20)",  // border in Color
        "pen -21 (2,19) (2,2) (166,2)", "pen -17 (166,2) (166,19) (1,19)",  // inner, raised
        "fill -16 (3,3,166,19)",        "bk -14",
    };
    EXPECT_EQ(RecordPaint(), expected) << "position 0: no blocks";

    // A bevel of bvNone takes no room although BevelWidth is still 1, so the fill covers the whole
    // 169 x 22.
    gauge->SetBevelOuter(bvNone);
    gauge->SetBevelInner(bvNone);
    gauge->SetBorderWidth(0);
    const std::vector<std::string> bare = {"fill -16 (0,0,169,22)", "bk -14"};
    EXPECT_EQ(RecordPaint(), bare);
}

TEST_F(MainGauge, PixelsOfTheFramesAndTheBlocks)
{
    const struct {
        std::int16_t position;
        std::vector<int> navyColumns, faceColumns;
    } cases[] = {
        {0, {}, {4, 12, 81, 89, 147, 164}},
        {1, {4, 8, 12}, {13, 14, 15, 81}},
        {50, {4, 12, 81, 85, 89}, {13, 14, 90, 91, 92}},
        {100, {4, 12, 81, 89, 147, 155}, {156, 157, 158, 164}},
    };
    // A lambda, because a failed ASSERT_EQ returns from the function it stands in: only this
    // position is given up and the loop goes on.
    const auto checkRow = [&](const auto& c) {
        gauge->SetPosition(c.position);
        const QImage image = Render();
        ASSERT_EQ(image.size(), QSize(169, 22));
        // Rows 4 and 17 are the first and last of a block, whose Bottom of 18 is exclusive; rows 3
        // and 18 are the gap checked below.
        for (const int x : c.navyColumns)
            for (const int y : {4, 10, 17})
                EXPECT_EQ(image.pixelColor(x, y), Navy()) << "position " << c.position << " at " << x << "," << y;
        for (const int x : c.faceColumns)
            EXPECT_EQ(image.pixelColor(x, 10), Face()) << "position " << c.position << " column " << x;
        for (const int x : {4, 50, 150}) {
            EXPECT_EQ(image.pixelColor(x, 2), Face()) << "between frame and blocks";
            EXPECT_EQ(image.pixelColor(x, 3), Face());
            EXPECT_EQ(image.pixelColor(x, 18), Face());
        }

        // Stops at row 20, as the corner (0, 21) belongs to the highlight line. The inner ring
        // ends at row 19 for the same reason.
        for (int y = 0; y <= 20; ++y)
            EXPECT_EQ(image.pixelColor(0, y), Shadow()) << "column 0 row " << y;
        for (int y = 0; y <= 21; ++y)
            EXPECT_EQ(image.pixelColor(168, y), Highlight()) << "column 168 row " << y;
        for (int y = 1; y <= 19; ++y)
            EXPECT_EQ(image.pixelColor(1, y), Shadow()) << "column 1 row " << y;
        for (int y = 1; y <= 20; ++y)
            EXPECT_EQ(image.pixelColor(167, y), Highlight()) << "column 167 row " << y;
        for (int x = 0; x <= 167; ++x)
            EXPECT_EQ(image.pixelColor(x, 0), Shadow()) << "row 0 column " << x;
        for (int x = 0; x <= 168; ++x)
            EXPECT_EQ(image.pixelColor(x, 21), Highlight()) << "row 21 column " << x;
        for (int x = 1; x <= 166; ++x)
            EXPECT_EQ(image.pixelColor(x, 1), Shadow()) << "row 1 column " << x;
        for (int x = 1; x <= 167; ++x)
            EXPECT_EQ(image.pixelColor(x, 20), Highlight()) << "row 20 column " << x;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position));
        checkRow(c);
    }
}

TEST_F(MainGauge, SingleBorderAroundASmallerClientArea)
{
    gauge->SetPosition(50);
    gauge->SetBorderStyle(bsSingle);
    const QImage image = Render();
    ASSERT_EQ(image.size(), QSize(169, 22));
    const QColor frame = ToQColor(clWindowFrame);
    EXPECT_EQ(image.pixelColor(0, 0), frame);
    EXPECT_EQ(image.pixelColor(168, 21), frame);
    EXPECT_EQ(image.pixelColor(1, 1), Shadow()) << "the bevel starts inside the border";
    EXPECT_EQ(image.pixelColor(167, 20), Highlight());
    // Client (4, 4, 163, 16), 8 blocks of 8 on a pitch of 10: the 8th is client columns 74 to 81.
    EXPECT_EQ(image.pixelColor(1 + 74, 1 + 10), Navy());
    EXPECT_EQ(image.pixelColor(1 + 81, 1 + 10), Navy());
    EXPECT_EQ(image.pixelColor(1 + 82, 1 + 10), Face());
    // A 9th block would start at client column 4 + 8 * 10 = 84, but half of the 159 pixels is
    // 79.5, which does not reach past offset 80.
    EXPECT_EQ(image.pixelColor(1 + 84, 1 + 10), Face()) << "no 9th block";
}

TEST_F(MainGauge, SystemProgressColourIsResolved)
{
    gauge->SetPosition(100);
    gauge->SetProgressColor(clHighlight);
    EXPECT_EQ(Render().pixelColor(8, 10), ToQColor(clHighlight));
}

TEST_F(MainGauge, ImmediateUpdateReachesTheScreenWithoutTheEventLoop)
{
    QScreen* screen = window.screen();
    // Grabs the gauge's area of the window afresh on each call, so pixel coordinates are the
    // gauge's own.
    const auto onScreen = [&] { return screen->grabWindow(window.winId(), 16, 8, 169, 22).toImage(); };
    ASSERT_EQ(onScreen().pixelColor(8, 10), Face()) << "position 0 shown";

    gauge->SetPosition(100);
    // Holds only while no events are processed between SetPosition and this grab.
    EXPECT_EQ(onScreen().pixelColor(8, 10), Face()) << "not yet painted";
    gauge->Update();
    EXPECT_EQ(onScreen().pixelColor(8, 10), Navy());
    EXPECT_EQ(onScreen().pixelColor(150, 10), Navy());
}

TEST(ProgressPaint, TooSmallForBlocksPaintsNoneOfThem)
{
    QWidget window;
    // The window owns the gauge as its parent and deletes it.
    auto* gauge = new TProgress(&window);
    gauge->SetBounds(0, 0, 24, 4); // the smallest new gauge: inverted inner rectangle
    ShowAndSettle(window);
    const QImage image = gauge->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_NE(image.pixelColor(x, y), Navy()) << x << "," << y;
    EXPECT_EQ(image.pixelColor(0, 0), Shadow());
    EXPECT_EQ(image.pixelColor(23, 3), Highlight());
}
