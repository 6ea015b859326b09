// The program's pictures as the build compiles them in: each one loads, has its size,
// its transparent colour and a real palette. The sheet test draws them all enlarged
// into one PNG so that a person can look at them (docs/pictures.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <set>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QVector>

#include "platform/paint/Pictures.h"

namespace {

enum class Transparency {
    Mask,       // XPM "None": a real alpha channel
    BottomLeft, // an ordinary colour, the one in the bottom-left pixel
};

struct PictureCase {
    const char* file;
    int width;
    int height;
    Transparency transparency;
    QRgb transparent; // BottomLeft only
    int maxColours;   // opaque colours, so a bottom-left transparent colour counts
    int images;       // images of equal width side by side; all but the first are disabled twins
};

const PictureCase pictures[] = {
    {"program-icon-16.xpm", 32, 32, Transparency::Mask, 0, 16, 1},
    {"program-icon-256.xpm", 32, 32, Transparency::Mask, 0, 256, 1},
    {"delete.xpm", 32, 33, Transparency::BottomLeft, qRgb(80, 48, 15), 1 << 24, 1},
    {"view.xpm", 20, 20, Transparency::BottomLeft, qRgb(192, 192, 192), 16, 1},
    {"about.xpm", 32, 16, Transparency::BottomLeft, qRgb(128, 128, 0), 16, 2},
    {"all.xpm", 20, 20, Transparency::BottomLeft, qRgb(192, 192, 192), 16, 1},
    {"exit.xpm", 32, 32, Transparency::BottomLeft, qRgb(255, 255, 255), 16, 1},
    {"ok.xpm", 36, 18, Transparency::BottomLeft, qRgb(128, 128, 0), 16, 2},
    {"executable.xpm", 16, 15, Transparency::BottomLeft, qRgb(255, 0, 255), 16, 1},
    {"closedfolder.xpm", 16, 15, Transparency::BottomLeft, qRgb(255, 0, 255), 16, 1},
    {"unknownfile.xpm", 16, 15, Transparency::BottomLeft, qRgb(255, 0, 255), 16, 1},
};

QImage load(const char* file)
{
    return LoadPicture(QLatin1String(file)).convertToFormat(QImage::Format_ARGB32);
}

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
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.file);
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
    }
}

// A disabled twin may only use greys and white (and the transparent colour), and must
// lie over the normal image's figure, so that the picture stays put when the state changes.
TEST(Pictures, DisabledTwinsAreGreyAndInPlace)
{
    for (const auto& c : pictures) {
        if (c.images < 2)
            continue;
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
    }
}

// Writes pictures-sheet.png into the working directory: every picture 8x, as stored
// (transparency on a checkerboard) and as a button or list shows it, on the face colour.
TEST(Pictures, Sheet)
{
    constexpr int scale = 8, pad = 16, label = 20, columns = 3;
    const QColor face = QApplication::palette().color(QPalette::Button);
    const int count = int(std::size(pictures));
    const int rows = (count + columns - 1) / columns;
    int cellWidth = 0;
    QVector<int> rowTop(rows + 1, 0);
    for (int i = 0; i < count; ++i) {
        cellWidth = std::max(cellWidth, 2 * pictures[i].width * scale + pad);
        rowTop[i / columns + 1] = std::max(rowTop[i / columns + 1], pictures[i].height * scale + label + pad);
    }
    rowTop[0] = pad;
    for (int r = 1; r <= rows; ++r)
        rowTop[r] += rowTop[r - 1];
    QImage sheet(pad + columns * (cellWidth + pad), rowTop[rows], QImage::Format_RGB32);
    sheet.fill(Qt::white);

    QPainter painter(&sheet);
    QFont font("Liberation Sans");
    font.setPixelSize(14);
    painter.setFont(font);
    for (int i = 0; i < count; ++i) {
        const PictureCase& c = pictures[i];
        const QImage image = load(c.file);
        ASSERT_FALSE(image.isNull()) << c.file;
        const int left = pad + (i % columns) * (cellWidth + pad), top = rowTop[i / columns];
        painter.setPen(Qt::black);
        painter.drawText(left, top + 14, QString("%1  %2x%3").arg(c.file).arg(image.width()).arg(image.height()));
        const QRect stored(left, top + label, image.width() * scale, image.height() * scale);
        const QRect shown = stored.translated(stored.width() + pad, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                const bool clear = c.transparency == Transparency::Mask ? qAlpha(p) == 0 : p == c.transparent;
                const QColor checker = (x + y) % 2 ? QColor(200, 200, 200) : QColor(150, 150, 150);
                const QRect pixel(x * scale, y * scale, scale, scale);
                painter.fillRect(pixel.translated(stored.topLeft()), qAlpha(p) == 0 ? checker : QColor(p));
                painter.fillRect(pixel.translated(shown.topLeft()), clear ? face : QColor(p));
            }
        }
    }
    painter.end();
    const QString path = qEnvironmentVariable("PICTURES_SHEET", "pictures-sheet.png");
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
    std::printf("sheet written to %s\n", qPrintable(path));
}

} // namespace
