/*
 * Plays the same drawing through TCanvas on a painter and through TImageCanvas, and requires the
 * two images to be equal. A Drawing is a stored function, so it can be run repeatedly, each time
 * on a new Blank image of the target's format. The painting canvas is the reference, and the main
 * table also counts its changed pixels, since two canvases that both drew nothing would agree as
 * well. The remaining tests cover text mixed with direct fills, images that share their data, and
 * a null image.
 */
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/paint/ImageCanvas.h"

namespace {

using Drawing = std::function<void(TCanvas&)>;

// How the image canvas reaches the pixels: written directly (three word
// layouts), through a painter it opens on an image of another format, or,
// without an image, on a painter it is given like any canvas.
struct Target {
    const char* name;
    QImage::Format format;
    // When false, the format still decides what image lies under the painter.
    bool withImage;
};

const Target Targets[] = {
    {"RGB32", QImage::Format_RGB32, true},
    {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied, true},
    {"RGBA8888", QImage::Format_RGBA8888, true},
    {"RGB16 through a painter", QImage::Format_RGB16, true},
    {"no image, on a painter", QImage::Format_RGB32, false},
};

// A background none of the drawings' colours matches, in any of the formats.
QImage Blank(QImage::Format format)
{
    // A new QImage holds undefined pixels until it is filled. Its size sets the limits the
    // clipping cases count with: columns 0 to 11 and rows 0 to 9.
    QImage image(12, 10, format);
    image.fill(QColor(40, 80, 120));
    return image;
}

// What the painting canvas draws: the pixels to match.
QImage PaintedByPainter(QImage::Format format, const Drawing& draw)
{
    QImage image = Blank(format);
    QPainter painter(&image);
    TCanvas canvas;
    canvas.SetPainter(&painter);
    draw(canvas);
    canvas.SetPainter(nullptr);
    return image;
}

QImage PaintedByImageCanvas(const Target& target, const Drawing& draw)
{
    QImage image = Blank(target.format);
    TImageCanvas canvas;
    if (target.withImage) {
        canvas.SetImage(&image);
        draw(canvas);
        // The canvas is detached before the image is handed back and compared, so that it keeps no
        // hold on a local variable.
        canvas.SetImage(nullptr);
    } else {
        QPainter painter(&image);
        canvas.SetPainter(&painter);
        draw(canvas);
        canvas.SetPainter(nullptr);
    }
    return image;
}

int ChangedPixels(const QImage& image)
{
    // The blank is made in the image's own format, so any rounding of the background colour, as in
    // RGB16, is the same on both sides and does not count as a change. The image must have the
    // size that Blank gives.
    const QImage blank = Blank(image.format());
    int changed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            changed += image.pixel(x, y) != blank.pixel(x, y);
    return changed;
}

std::string FirstDifference(const QImage& a, const QImage& b)
{
    // Both images must have the same size, because the loops take their limits from the first one
    // alone.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                std::ostringstream out;
                out << "first difference at " << x << "," << y << ": " << std::hex << a.pixel(x, y) << " against "
                    << b.pixel(x, y);
                return out.str();
            }
    return "no difference";
}

Drawing Lines(TColor color, std::initializer_list<std::initializer_list<TPoint>> lines)
{
    // The points are copied because the arrays behind the initializer lists end with the
    // expression that calls Lines, while the returned function runs later and more than once.
    std::vector<std::vector<TPoint>> copies;
    for (const auto& line : lines)
        copies.emplace_back(line);
    return [color, copies](TCanvas& canvas) {
        canvas.Pen().Color = color;
        for (const std::vector<TPoint>& line : copies) {
            // The canvas takes its points as a list written out in the call.
            switch (line.size()) {
            case 1:
                canvas.Polyline({line[0]});
                break;
            case 2:
                canvas.Polyline({line[0], line[1]});
                break;
            // Takes exactly three points: lines given to this helper must have one, two or three.
            default:
                canvas.Polyline({line[0], line[1], line[2]});
                break;
            }
        }
    };
}

Drawing Fills(TColor color, std::initializer_list<TRect> rects)
{
    // The vector keeps the rectangles alive for later runs, which the initializer list would not
    // do.
    return [color, rects = std::vector<TRect>(rects)](TCanvas& canvas) {
        canvas.Brush().Color = color;
        for (const TRect& rect : rects)
            canvas.FillRect(rect);
    };
}

Drawing OpaqueFills(unsigned options, std::initializer_list<TRect> rects)
{
    return [options, rects = std::vector<TRect>(rects)](TCanvas& canvas) {
        // The text is empty and the background navy, so whatever appears comes from the opaque
        // fill and not from glyphs.
        SetBkColor(canvas.Handle(), clNavy);
        for (const TRect& rect : rects)
            ExtTextOut(canvas.Handle(), 0, 0, options, &rect, QString());
    };
}

} // namespace

TEST(ImageCanvas, PaintsThePixelsThePaintingCanvasPaints)
{
    const struct {
        const char* name;
        Drawing draw;
        // Counts distinct pixels, not writes. Of the clipped lines, (-3, 2) to (4, 2) shows
        // columns 0 to 3, which is 4, and the upright one at column 10 shows all 10 rows. The line
        // from (15, 5) to (8, 5) shows columns 11, 10 and 9, but column 10 is already painted, so
        // it adds 2.
        int painted;
    } cases[] = {
        {"level lines both ways, end point excluded", Lines(clRed, {{{1, 1}, {5, 1}}, {{5, 3}, {1, 3}}}), 8},
        {"upright lines both ways, end point excluded", Lines(clRed, {{{2, 1}, {2, 4}}, {{3, 4}, {3, 1}}}), 6},
        {"a frame ring, the corner painted twice",
         [](TCanvas& canvas) {
             Lines(clBtnShadow, {{{1, 4}, {1, 1}, {4, 1}}})(canvas);
             // The first line paints 6 pixels and this one 7. Both include (1, 4), where the later
             // colour must win, which leaves 12.
             Lines(clBtnHighlight, {{{4, 1}, {4, 4}, {0, 4}}})(canvas);
         },
         12},
        {"a ring whose edges have crossed",
         [](TCanvas& canvas) {
             Lines(clBlue, {{{6, 3}, {6, 6}, {3, 6}}})(canvas);
             // The edges do not meet: 6 pixels in blue and 5 in lime, ending at (4, 3), give 11.
             Lines(clLime, {{{3, 6}, {3, 3}, {5, 3}}})(canvas);
         },
         11},
        {"slanted, then level on from it", Lines(clRed, {{{0, 0}, {3, 3}, {8, 3}}, {{9, 9}, {11, 4}}}), 13},
        {"zero length and a single point", Lines(clRed, {{{3, 3}, {3, 3}}, {{4, 4}}}), 0},
        {"lines partly outside, clipped", Lines(clRed, {{{-3, 2}, {4, 2}}, {{10, -2}, {10, 20}}, {{15, 5}, {8, 5}}}),
         4 + 10 + 2},
        {"lines wholly outside", Lines(clRed, {{{-5, -1}, {20, -1}}, {{12, 0}, {12, 9}}, {{0, 10}, {5, 10}}}), 0},
        {"fill, Right and Bottom excluded", Fills(clBtnFace, {{1, 1, 4, 3}}), 6},
        {"fills clipped to the image", Fills(clTeal, {{-3, -3, 2, 2}, {10, 8, 30, 30}, {-9, 5, 99, 6}}), 4 + 4 + 12},
        {"fills wholly outside", Fills(clTeal, {{12, 0, 15, 5}, {-4, -4, 0, 9}, {0, 10, 12, 20}}), 0},
        {"empty and inverted fills", Fills(clTeal, {{2, 2, 2, 5}, {4, 4, 1, 1}, {4, 4, 9, 0}, {8, 2, 3, 7}}), 0},
        {"opaque fills in the background colour, clipped", OpaqueFills(ETO_OPAQUE, {{1, 1, 3, 3}, {10, 8, 14, 12}}), 8},
        {"opaque fills of inverted rectangles", OpaqueFills(ETO_OPAQUE, {{5, 4, 6, 0}, {6, 1, 2, 3}}), 0},
        {"not opaque and no text", OpaqueFills(0, {{1, 1, 3, 3}}), 0},
    };
    for (const auto& c : cases)
        for (const Target& target : Targets) {
            // The reference uses the target's format too, so colours that RGB16 cannot hold
            // exactly are rounded on both sides.
            const QImage expected = PaintedByPainter(target.format, c.draw);
            const QImage painted = PaintedByImageCanvas(target, c.draw);
            // Checks the reference against the hand count before it is trusted as the measure for
            // the image canvas.
            EXPECT_EQ(ChangedPixels(expected), c.painted) << c.name << ", the painting canvas on " << target.name;
            EXPECT_TRUE(painted == expected)
                << c.name << ", on " << target.name << ": " << FirstDifference(painted, expected);
        }
}

TEST(ImageCanvas, TextGoesThroughAPainterBetweenDirectFills)
{
    const Drawing draw = [](TCanvas& canvas) {
        canvas.Brush().Color = clYellow;
        canvas.FillRect({0, 0, 12, 10});
        canvas.Font().Color = clNavy;
        canvas.TextOut(0, 0, QStringLiteral("Wy"));
        SetBkColor(canvas.Handle(), clWhite);
        // Opaque without a rectangle: both canvases have to treat the null pointer alike.
        ExtTextOut(canvas.Handle(), 6, 0, ETO_OPAQUE, nullptr, QStringLiteral("W"));
        // Over part of the text again: direct pixels after the painter's.
        canvas.Brush().Color = clRed;
        canvas.FillRect({0, 7, 3, 10});
    };
    for (const Target& target : Targets) {
        const QImage expected = PaintedByPainter(target.format, draw);
        const QImage painted = PaintedByImageCanvas(target, draw);
        int notYellow = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                notYellow += painted.pixelColor(x, y) != ToQColor(clYellow);
        // The last fill alone accounts for 3 x 3 = 9 pixels that are not yellow, so a tenth has to
        // come from the two text calls.
        EXPECT_GT(notYellow, 9) << target.name << ": some of the text shows besides the red corner";
        // This pixel lies in the last fill, so red here shows that a fill made after the text
        // ended up on top of it.
        EXPECT_EQ(painted.pixelColor(0, 9), ToQColor(clRed)) << target.name;
        EXPECT_TRUE(painted == expected) << target.name << ": " << FirstDifference(painted, expected);
    }
}

TEST(ImageCanvas, DrawingLeavesCopiesOfTheImageAlone)
{
    QImage image = Blank(QImage::Format_RGB32);
    // QImage shares its data between copies until one is written to. A canvas that wrote to the
    // shared pixels without detaching first would change this copy too.
    const QImage copy = image;
    TImageCanvas canvas;
    canvas.SetImage(&image);
    canvas.Brush().Color = clRed;
    canvas.FillRect({0, 0, 12, 10});
    canvas.TextOut(0, 0, QStringLiteral("W")); // opens a painter on the image
    canvas.FillRect({0, 0, 2, 2});
    canvas.SetImage(nullptr);
    // The corner lies outside the second, 2 x 2 fill, so its red comes from the fill made before
    // the text and must have survived the painter.
    EXPECT_EQ(image.pixelColor(11, 9), ToQColor(clRed));
    EXPECT_EQ(ChangedPixels(copy), 0);
}

TEST(ImageCanvas, NullImageDrawsNothingAndDoesNotFail)
{
    QImage null;
    TImageCanvas canvas;
    canvas.SetImage(&null);
    // A null image counts as no image at all, so the calls below run with neither an image nor a
    // painter behind the canvas.
    EXPECT_EQ(canvas.Image(), nullptr);
    canvas.FillRect({0, 0, 5, 5});
    canvas.Polyline({{0, 0}, {3, 3}});
    canvas.TextOut(0, 0, QStringLiteral("W"));
    ExtTextOut(canvas.Handle(), 0, 0, ETO_OPAQUE, nullptr, QStringLiteral("W"));
    EXPECT_TRUE(null.isNull());
}
