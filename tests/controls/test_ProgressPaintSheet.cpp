// Only writes a picture for a person to look at: labelled artifacts, apart from
// the gauge's paint checks (test_ProgressPaint.cpp).
#include <cstdint>
#include <iterator>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "MainGaugeWindow.h"

using MainGauge = MainGaugeWindow;

// Leaves a picture of the main window's gauge at several positions in the
// build folder for a person to look at.
TEST_F(MainGauge, SavesAPictureAtSeveralPositions)
{
    const std::int16_t positions[] = {0, 1, 50, 90, 100};
    QImage sheet(169, 26 * int(std::size(positions)), QImage::Format_RGB32);
    sheet.fill(Qt::darkGray); // so that the white highlight edges show
    QPainter painter(&sheet);
    int y = 0;
    for (const std::int16_t position : positions) {
        gauge->SetPosition(position);
        painter.drawImage(0, y, Render());
        y += 26;
    }
    painter.end();
    const QString path = QDir::current().filePath("progress-gauge.png");
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
    EXPECT_EQ(QImage(path).size(), sheet.size());
}
