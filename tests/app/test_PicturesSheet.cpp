// Only writes a picture for a person to look at: labelled artifacts, apart from
// the checks of the pictures (test_Pictures.cpp).
#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QVector>

#include "PictureCases.h"

namespace {

// Writes pictures-sheet.png into the working directory: every picture 8x, as stored
// (transparency on a checkerboard) and as a button or list shows it, on the face colour.
TEST(Pictures, Sheet)
{
    constexpr int scale = 8, pad = 16, label = 20, columns = 3;
    const QColor face = QApplication::palette().color(QPalette::Button);
    const int count = int(std::size(pictures));
    // Rounds up, so that a last row that is not full still counts: 7 pictures in 3 columns give (7
    // + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    int cellWidth = 0;
    // One entry more than there are rows. Slot r + 1 first collects the height of row r, and the
    // sum below turns the slots into tops, with the sheet's height in the last one.
    QVector<int> rowTop(rows + 1, 0);
    for (int i = 0; i < count; ++i) {
        cellWidth = std::max(cellWidth, 2 * pictures[i].width * scale + pad);
        rowTop[i / columns + 1] = std::max(rowTop[i / columns + 1], pictures[i].height * scale + label + pad);
    }
    rowTop[0] = pad;
    // A running sum: row heights 100 and 120 after a pad of 16 become the tops 16 and 116 and the
    // sheet height 236.
    for (int r = 1; r <= rows; ++r)
        rowTop[r] += rowTop[r - 1];
    QImage sheet(pad + columns * (cellWidth + pad), rowTop[rows], QImage::Format_RGB32);
    sheet.fill(Qt::white);

    QPainter painter(&sheet);
    QFont font("Liberation Sans");
    font.setPixelSize(14);
    painter.setFont(font);
    // A lambda returning nothing, since ASSERT_FALSE returns from the function it stands in: a
    // picture that fails to load is passed over and the rest are still drawn.
    const auto drawPicture = [&](int i) {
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
                // A masked picture is clear where its alpha is 0. The others are opaque
                // throughout, so there the pixel is compared with the picture's transparent
                // colour.
                const bool clear = c.transparency == Transparency::Mask ? qAlpha(p) == 0 : p == c.transparent;
                const QColor checker = (x + y) % 2 ? QColor(200, 200, 200) : QColor(150, 150, 150);
                const QRect pixel(x * scale, y * scale, scale, scale);
                painter.fillRect(pixel.translated(stored.topLeft()), qAlpha(p) == 0 ? checker : QColor(p));
                painter.fillRect(pixel.translated(shown.topLeft()), clear ? face : QColor(p));
            }
        }
    };
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(pictures[i].file);
        drawPicture(i);
    }
    // The painter lets go of the image before it is saved.
    painter.end();
    const QString path = qEnvironmentVariable("PICTURES_SHEET", "pictures-sheet.png");
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
    std::printf("sheet written to %s\n", qPrintable(path));
}

} // namespace
