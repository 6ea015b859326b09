// The program icon offers the two sizes a desktop asks for, its own size first
// so that the About box keeps drawing it at 32 x 32.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>

#include "app/ProgramIcon.h"

TEST(ProgramIcon, OffersItsOwnSizeFirstAndSixteenPixels)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes[0], QSize(32, 32));
    EXPECT_EQ(sizes[1], QSize(16, 16));
}

TEST(ProgramIcon, SmallImageKeepsTheTransparentCorners)
{
    // The drawing's top-left corner is transparent: averaging must not turn
    // it into a solid pixel, nor make the whole small image transparent.
    const QImage small = ProgramIcon().pixmap(QSize(16, 16)).toImage();
    ASSERT_EQ(small.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(small.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(small.pixel(8, 8)), 255);
}
