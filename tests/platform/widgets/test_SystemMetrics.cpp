/*
 * Checks that a metric comes from the application's style, from an installed function instead, and
 * from the style again after null.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include "platform/widgets/SystemMetrics.h"

TEST(GetSystemMetrics, ScrollBarHeightComesFromTheStyleUnlessASourceIsInstalled)
{
    const int styleHeight = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), styleHeight);
    // An unknown index yields zero.
    EXPECT_EQ(GetSystemMetrics(-1), 0);

    const TSystemMetricsSource previous =
        SetSystemMetricsSource([](int index) { return index == SM_CYHSCROLL ? 17 : 0; });
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 17);

    SetSystemMetricsSource(nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), styleHeight);
    // Puts back the source found at the start for later tests.
    SetSystemMetricsSource(previous);
}
