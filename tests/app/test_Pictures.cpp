// The program's pictures as the build compiles them in: each one loads, has its size,
// its transparent colour and a real palette. test_PicturesSheet draws them all
// enlarged into one PNG so that a person can look at them (docs/pictures.md).
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "PictureCases.h"

namespace {

// Distinct colours of the opaque pixels in columns [left, right).
std::set<QRgb> coloursOf(const QImage& image, int left, int right)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y));
    return colours;
}

std::string hex(QRgb c)
{
    return QColor(c).name().toStdString();
}

bool isGreyOrWhite(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

TEST(Pictures, EachHasItsSizeTransparencyAndPalette)
{
    const auto checkRow = [&](const auto& c) {
        const QImage image = load(c.file);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);

        const std::set<QRgb> colours = coloursOf(image, 0, image.width());
        int clear = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                clear += qAlpha(image.pixel(x, y)) != 255;
        EXPECT_GE(colours.size(), 4u);
        EXPECT_LE(colours.size(), size_t(c.maxColours));

        if (c.transparency == Transparency::Mask) {
            EXPECT_GT(clear, 0) << "no transparent pixel";
            EXPECT_LT(clear, image.width() * image.height() / 2) << "mostly transparent";
        } else {
            // The transparent colour is an ordinary colour here: the button leaves it out itself.
            EXPECT_EQ(clear, 0) << "pixels with alpha";
            EXPECT_EQ(hex(image.pixel(0, image.height() - 1)), hex(c.transparent));
            // The figure stands on the transparent colour, not merely one corner of it.
            EXPECT_EQ(hex(image.pixel(0, 0)), hex(c.transparent));
        }
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.file);
        checkRow(c);
    }
}

// A disabled twin may only use greys and white (and the transparent colour), and must
// lie over the normal image's figure, so that the picture stays put when the state changes.
TEST(Pictures, DisabledTwinsAreGreyAndInPlace)
{
    const auto checkRow = [&](const auto& c) {
        if (c.images < 2)
            return;
        SCOPED_TRACE(c.file);
        const QImage image = load(c.file);
        ASSERT_FALSE(image.isNull());
        const int w = image.width() / c.images;
        ASSERT_EQ(w * c.images, image.width());
        for (int i = 1; i < c.images; ++i) {
            int figure = 0, both = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < w; ++x) {
                    const QRgb twin = image.pixel(i * w + x, y);
                    if (twin == c.transparent)
                        continue;
                    EXPECT_TRUE(isGreyOrWhite(twin)) << hex(twin) << " at " << i * w + x << "," << y;
                    ++figure;
                    both += image.pixel(x, y) != c.transparent;
                }
            }
            EXPECT_GT(figure, 0);
            EXPECT_GT(both * 4, figure * 3) << "the twin is not over the normal image";
        }
    };
    for (const auto& c : pictures) {
        checkRow(c);
    }
}

} // namespace
