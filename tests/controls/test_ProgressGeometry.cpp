/*
 * Checks the geometry behind the gauge's painting: the colours a bevel gets, the nested rings that
 * DrawFrameRings paints while shrinking the rectangle passed to it, and the rectangles
 * LayoutBlocks returns for a position. The ring tests share a fixture whose Draw paints into a
 * fresh image, which ExpectLine and CountOf then read back. The layout tests need no image and
 * compare rectangles directly. Right and bottom edges of a rectangle are exclusive, whereas
 * ExpectLine includes both end points.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "controls/Progress.h"

namespace {

// The gauge less 4 pixels on each side: 169 - 4 = 165 and 22 - 4 = 18, which leaves 161 x 14 for
// the blocks.
const TRect MainInner{4, 4, 165, 18}; // the main window's 169 x 22 gauge

// Frame rings drawn for real into an image, away from any window.
class FrameRings : public ::testing::Test {
protected:
    static constexpr TColor Top = clRed;
    static constexpr TColor Bottom = clBlue;
    static constexpr TColor Background = clWhite;

    // rect comes back shrunk by the rings, so a test that draws again has to start from a new
    // rectangle. The painter ends with this scope, before a test reads any pixel.
    void Draw(int width, int height, TRect& rect, int rings)
    {
        image = QImage(width, height, QImage::Format_RGB32);
        image.fill(ToQColor(Background));
        QPainter painter(&image);
        TCanvas canvas(&painter);
        DrawFrameRings(canvas, rect, Top, Bottom, rings);
    }

    // Pixels (x0, y0) to (x1, y1), both included, along one row or column.
    void ExpectLine(int x0, int y0, int x1, int y1, TColor color) const
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                EXPECT_EQ(image.pixelColor(x, y), ToQColor(color)) << "pixel " << x << "," << y;
    }

    int CountOf(TColor color) const
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == ToQColor(color);
        return count;
    }

    QImage image;
};

} // namespace

TEST(PickBevelColors, ShadowAboveOnlyForALoweredBevel)
{
    EXPECT_EQ(PickBevelColors(bvLowered).Top, clBtnShadow);
    EXPECT_EQ(PickBevelColors(bvLowered).Bottom, clBtnHighlight);
    // The cast value 7 has to get the same colours as bvRaised.
    for (const TPanelBevel bevel : {bvRaised, TPanelBevel(7)}) {
        EXPECT_EQ(PickBevelColors(bevel).Top, clBtnHighlight) << int(bevel);
        EXPECT_EQ(PickBevelColors(bevel).Bottom, clBtnShadow) << int(bevel);
    }
}

TEST_F(FrameRings, LoweredOuterBevelOfTheMainGauge)
{
    TRect rect{0, 0, 169, 22};
    Draw(169, 22, rect, 2);
    EXPECT_EQ(rect, (TRect{2, 2, 167, 20}));

    // Ring 1: L 0, T 0, R 168, B 21.
    ExpectLine(0, 0, 0, 20, Top);
    ExpectLine(0, 0, 167, 0, Top);
    ExpectLine(168, 0, 168, 21, Bottom);
    ExpectLine(0, 21, 168, 21, Bottom);
    // Ring 2: L 1, T 1, R 167, B 20.
    ExpectLine(1, 1, 1, 19, Top);
    ExpectLine(1, 1, 166, 1, Top);
    ExpectLine(167, 1, 167, 20, Bottom);
    ExpectLine(1, 20, 167, 20, Bottom);

    // Two rings take 2 pixels from each side, leaving 165 x 18. Counting the untouched pixels also
    // catches stray drawing that the line checks would miss.
    EXPECT_EQ(CountOf(Background), 165 * 18) << "nothing drawn inside";
}

TEST_F(FrameRings, RingOnePixelWideOrHighIsWhollyInTheBottomColour)
{
    // The left and right edges share column 3, where the bottom colour is drawn second and covers
    // the top colour. The rectangle still shrinks on both sides, so Left 4 ends up greater than
    // Right 3.
    TRect column{3, 1, 4, 6};
    Draw(8, 8, column, 1);
    ExpectLine(3, 1, 3, 5, Bottom);
    EXPECT_EQ(CountOf(Bottom), 5);
    EXPECT_EQ(column, (TRect{4, 2, 3, 5}));

    TRect row{1, 2, 7, 3};
    Draw(8, 8, row, 1);
    ExpectLine(1, 2, 6, 2, Bottom);
    EXPECT_EQ(CountOf(Bottom), 6);
}

TEST_F(FrameRings, WidthOfZeroOrLessDrawsNothingAndTakesNoRoom)
{
    for (const int rings : {0, -1, -32768}) {
        TRect rect{0, 0, 169, 22};
        Draw(169, 22, rect, rings);
        EXPECT_EQ(rect, (TRect{0, 0, 169, 22})) << rings;
        EXPECT_EQ(CountOf(Background), 169 * 22) << rings;
    }
}

TEST_F(FrameRings, RingsPastTheMiddleCrossAndOverpaint)
{
    TRect rect{0, 0, 169, 22};
    // Ring n has its top edge on row n - 1 and its bottom edge on row 22 - n. The rectangle is not
    // clamped when they cross: Bottom becomes 22 - 20 = 2, above Top at 20.
    Draw(169, 22, rect, 20);
    EXPECT_EQ(rect, (TRect{20, 20, 149, 2}));
    // Row 2 is the top edge of ring 3 and, drawn later, the bottom edge of
    // ring 20; row 19 the other way round.
    EXPECT_EQ(image.pixelColor(80, 2), ToQColor(Bottom));
    EXPECT_EQ(image.pixelColor(80, 19), ToQColor(Top));
    // The outer rings stay as drawn.
    ExpectLine(0, 0, 167, 0, Top);
    ExpectLine(0, 21, 168, 21, Bottom);
}

TEST(LayoutBlocks, WorkedExamples)
{
    // The expected counts follow from a filled length rounded to whole pixels: a block shows if
    // its offset is below that length and its right edge stays short of the inner edge. At 89,
    // 143.29 becomes 143, so the block at offset 143 is missing; at 90, 144.9 becomes 145 and it
    // appears. At 96 the block at offset 154 would end at 167, past 165.
    const struct {
        const char* name;
        TRect inner;
        // The widest span, 32767 - (-32768) = 65535, does not fit these 16-bit types, so the
        // layout has to calculate in a wider one.
        std::int16_t min, max, position;
        int count;
        TRect last;
    } cases[] = {
        {"main gauge at 0", MainInner, 0, 100, 0, 0, {}},
        {"main gauge at 1: 1.61 pixels", MainInner, 0, 100, 1, 1, {4, 4, 13, 18}},
        {"main gauge at 50: 80.5 pixels", MainInner, 0, 100, 50, 8, {81, 4, 90, 18}},
        {"main gauge at 89", MainInner, 0, 100, 89, 13, {136, 4, 145, 18}},
        {"main gauge at 90", MainInner, 0, 100, 90, 14, {147, 4, 156, 18}},
        {"main gauge at 96: the 15th block would pass the edge", MainInner, 0, 100, 96, 14, {147, 4, 156, 18}},
        {"main gauge at 100", MainInner, 0, 100, 100, 14, {147, 4, 156, 18}},
        {"new 132 x 22 gauge at 50", {4, 4, 128, 18}, 0, 100, 50, 6, {59, 4, 68, 18}},
        {"138 x 22 at Max: a block ending on the edge is left out",
         {4, 4, 134, 18},
         0,
         100,
         100,
         11,
         {114, 4, 123, 18}},
        {"raised inner bevel at 100", {6, 6, 163, 16}, 0, 100, 100, 19, {150, 6, 156, 16}},
        {"single border at 50", {4, 4, 163, 16}, 0, 100, 50, 8, {74, 4, 82, 16}},
        {"4 pixels high: inverted, one pixel wide", {4, 4, 20, 0}, 0, 100, 50, 3, {10, 4, 11, 0}},
        {"Min equal to Max", MainInner, 0, 0, 0, 0, {}},
        {"Min equal to Max, away from zero", MainInner, 7, 7, 7, 0, {}},
        {"inverted width", {10, 4, 5, 18}, 0, 100, 100, 0, {}},
        {"negative range", MainInner, -100, 100, 0, 8, {81, 4, 90, 18}},
        {"span over 16 bits, middle", MainInner, -30000, 30000, 0, 8, {81, 4, 90, 18}},
        {"span over 16 bits, at Min", MainInner, -30000, 30000, -30000, 0, {}},
        {"widest span at Max", MainInner, -32768, 32767, 32767, 14, {147, 4, 156, 18}},
        {"widest span, half a pixel short of the first block", MainInner, -32768, 32767, -32565, 0, {}},
        {"widest span, first pixel filled", MainInner, -32768, 32767, -32564, 1, {4, 4, 13, 18}},
    };
    for (const auto& c : cases) {
        const std::vector<TRect> blocks = LayoutBlocks(c.inner, c.min, c.max, c.position);
        EXPECT_EQ(int(blocks.size()), c.count) << c.name;
        // Calling back() on an empty vector is undefined, so a wrongly empty result is left to the
        // size check above.
        if (c.count > 0 && !blocks.empty()) {
            EXPECT_EQ(blocks.back(), c.last) << c.name;
        }
    }
}

TEST(LayoutBlocks, BlocksOfTheMainGaugeStandOnAPitchOfEleven)
{
    const std::vector<TRect> blocks = LayoutBlocks(MainInner, 0, 100, 100);
    ASSERT_EQ(blocks.size(), 14u);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i], (TRect{4 + 11 * int(i), 4, 13 + 11 * int(i), 18})) << "block " << i;
}

TEST(LayoutBlocks, EveryStartedStepShowsABlockAndNoneAtMin)
{
    std::size_t previous = 0;
    for (std::int16_t position = 0; position <= 100; ++position) {
        const std::size_t count = LayoutBlocks(MainInner, 0, 100, position).size();
        if (position == 0)
            EXPECT_EQ(count, 0u);
        else
            EXPECT_GE(count, 1u) << position;
        // One step is 1.61 pixels against a pitch of 11, so neighbouring positions often show the
        // same number of blocks.
        EXPECT_GE(count, previous) << "blocks never go back as the position grows, " << position;
        previous = count;
    }
}
