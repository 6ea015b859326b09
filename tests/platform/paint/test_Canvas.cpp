/*
 * Draws small shapes through a TCanvas and compares the set of pixels that changed with one
 * written out by hand. Draw does the work for all the tests: it paints on a fresh white image,
 * collects what is no longer white and checks its colour there. A drawing in white would therefore
 * count as nothing drawn, so the tests use other colours.
 */
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/paint/Canvas.h"

namespace {

using Pixels = std::set<std::pair<int, int>>; // (x, y)

// Draws on a white 12 x 12 image through a canvas and returns the pixels
// that changed, checking that they all took `color`.
Pixels Draw(const std::function<void(TCanvas&)>& draw, TColor color)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read, and the canvas lets go of
        // it before it is destroyed.
        QPainter painter(&image);
        TCanvas canvas;
        canvas.SetPainter(&painter);
        draw(canvas);
        canvas.SetPainter(nullptr);
    }
    Pixels changed;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                changed.insert({x, y});
                EXPECT_EQ(image.pixelColor(x, y), ToQColor(color)) << "pixel " << x << "," << y;
            }
    return changed;
}

Pixels PolylinePixels(std::initializer_list<TPoint> points)
{
    // The list of points can be captured by reference because Draw runs the callback before it
    // returns.
    return Draw(
        [&](TCanvas& canvas) {
            canvas.Pen().Color = clRed;
            canvas.Polyline(points);
        },
        clRed);
}

} // namespace

TEST(Polyline, EachSegmentCoversItsFirstPointButNotItsLast)
{
    EXPECT_EQ(PolylinePixels({{1, 1}, {5, 1}}), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}})) << "rightward";
    EXPECT_EQ(PolylinePixels({{5, 1}, {1, 1}}), (Pixels{{5, 1}, {4, 1}, {3, 1}, {2, 1}})) << "leftward";
    EXPECT_EQ(PolylinePixels({{2, 1}, {2, 4}}), (Pixels{{2, 1}, {2, 2}, {2, 3}})) << "downward";
    EXPECT_EQ(PolylinePixels({{2, 4}, {2, 1}}), (Pixels{{2, 4}, {2, 3}, {2, 2}})) << "upward";
    EXPECT_EQ(PolylinePixels({{0, 0}, {3, 3}}), (Pixels{{0, 0}, {1, 1}, {2, 2}})) << "diagonal";
    EXPECT_EQ(PolylinePixels({{3, 3}, {3, 3}}), Pixels{}) << "zero length";
    EXPECT_EQ(PolylinePixels({{3, 3}}), Pixels{}) << "a single point";
}

TEST(Polyline, JoinedSegmentsShareTheirCornerAndLeaveTheLastPointOut)
{
    // The left and top edges of a frame ring: (1, 4) up to (1, 1), on to (4, 1).
    EXPECT_EQ(PolylinePixels({{1, 4}, {1, 1}, {4, 1}}), (Pixels{{1, 4}, {1, 3}, {1, 2}, {1, 1}, {2, 1}, {3, 1}}));
    // Its right and bottom edges end one column left of the ring.
    EXPECT_EQ(PolylinePixels({{4, 1}, {4, 4}, {0, 4}}),
              (Pixels{{4, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {1, 4}}));
}

TEST(Polyline, PenColourIsResolved)
{
    const Pixels pixels = Draw(
        [](TCanvas& canvas) {
            canvas.Pen().Color = clBtnShadow;
            canvas.Polyline({{0, 0}, {2, 0}});
        },
        clBtnShadow);
    // Draw checks the colour of changed pixels alone, so a line that painted nothing would pass
    // there. The count rules that out: columns 0 and 1, without the end point at 2.
    EXPECT_EQ(pixels.size(), 2u);
}

TEST(FillRect, CoversLeftToRightMinusOneAndNothingWhenEmptyOrInverted)
{
    const auto fill = [](TRect rect) {
        return Draw(
            [rect](TCanvas& canvas) {
                canvas.Brush().Color = clBtnFace;
                canvas.FillRect(rect);
            },
            clBtnFace);
    };
    // The rectangle reads left, top, right, bottom: columns 1 to 3 and rows 1 to 2, six pixels.
    EXPECT_EQ(fill({1, 1, 4, 3}), (Pixels{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(fill({2, 2, 2, 5}), Pixels{}) << "no width";
    EXPECT_EQ(fill({4, 4, 1, 1}), Pixels{}) << "inverted";
    // The width of 5 is valid here; Bottom 0 above Top 4 alone must stop the fill.
    EXPECT_EQ(fill({4, 4, 9, 0}), Pixels{}) << "inverted vertically";
}

TEST(ExtTextOut, OpaqueFillUsesTheBackgroundColour)
{
    const auto opaque = [](unsigned options, TRect rect) {
        return Draw(
            [=](TCanvas& canvas) {
                // SetBkColor returns the colour it replaces: white on a new canvas, then navy on
                // the second call, which shows that the first one was kept.
                const TColor previous = SetBkColor(canvas.Handle(), clNavy);
                EXPECT_EQ(previous, clWhite);
                EXPECT_EQ(SetBkColor(canvas.Handle(), clNavy), clNavy);
                ExtTextOut(canvas.Handle(), 0, 0, options, &rect, QString());
            },
            clNavy);
    };
    EXPECT_EQ(opaque(ETO_OPAQUE, {1, 1, 3, 3}), (Pixels{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(opaque(ETO_OPAQUE, {5, 4, 6, 0}), Pixels{}) << "inverted";
    EXPECT_EQ(opaque(0, {1, 1, 3, 3}), Pixels{}) << "not opaque, no text";
}
