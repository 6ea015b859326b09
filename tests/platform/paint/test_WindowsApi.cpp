/*
 * Checks the arithmetic of MulDiv and InflateRect against tables and values worked out by hand.
 */
#include <limits>

#include <gtest/gtest.h>

#include "platform/paint/WindowsApi.h"

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    const struct {
        const char* name;
        // The product needs more than an int: 100000 x 100000 is 10,000,000,000 before the
        // division brings it back to 50000. A result of -1 stands for failure, both for a zero
        // denominator and for a quotient that does not fit.
        int number, numerator, denominator, expected;
    } cases[] = {
        {"exact", 161, 50, 50, 161},
        {"below a half rounds down", 161, 1, 100, 2}, // 1.61
        {"a half rounds up", 161, 50, 100, 81},       // 80.5
        {"above a half rounds up", 161, 90, 100, 145},
        {"negative half rounds down", -161, 50, 100, -81},
        {"negative denominator", 161, 50, -100, -81},
        {"both negative", -161, -50, 100, 81},
        {"small negative rounds to zero", -1, 1, 3, 0},
        {"zero numerator", 161, 0, 100, 0},
        {"product beyond 32 bits", 100000, 100000, 200000, 50000},
        {"zero denominator", 161, 50, 0, -1},
        {"result beyond int", std::numeric_limits<int>::max(), 2, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected) << c.name;
}

TEST(InflateRect, MovesEveryEdgeWithoutLimit)
{
    TRect rect{2, 2, 167, 20};
    InflateRect(rect, -2, -2);
    EXPECT_EQ(rect, (TRect{4, 4, 165, 18}));

    TRect flat{2, 2, 22, 2};
    // Top moves down to 4 and Bottom up to 0, so the edges cross.
    InflateRect(flat, -2, -2);
    EXPECT_EQ(flat, (TRect{4, 4, 20, 0})) << "inverted, not clamped";

    InflateRect(flat, 3, 1);
    EXPECT_EQ(flat, (TRect{1, 3, 23, 1}));
}
