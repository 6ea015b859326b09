/*
 * Supplies rounding arithmetic, rectangle growth and system measures to the controls. Measures
 * pass through one replaceable function held by Source, which starts out as StyleMetrics.
 */
#include "platform/SystemApi.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include <QApplication>
#include <QStyle>

namespace {

// Scroll-bar extent of a style that cannot be asked (no application yet).
constexpr int DefaultScrollBarHeight = 16;

int StyleMetrics(int index)
{
    if (index != SM_CYHSCROLL)
        return 0;
    // A plain QCoreApplication has no widget style to ask.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return DefaultScrollBarHeight;
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

TSystemMetricsSource& Source()
{
    // Built on first use, so it is ready even when another static object asks for a measure.
    static TSystemMetricsSource source = StyleMetrics;
    return source;
}

} // namespace

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    // Adding half the divisor to the magnitude rounds halves away from zero: 5 × 1 ÷ 2 gives (5 +
    // 1) / 2 = 3, and -5 gives -3.
    const std::int64_t magnitude = (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return -1;
    return int(result);
}

void InflateRect(TRect& rect, int dx, int dy)
{
    rect.Left -= dx;
    rect.Top -= dy;
    rect.Right += dx;
    rect.Bottom += dy;
}

int GetSystemMetrics(int index)
{
    return Source()(index);
}

TSystemMetricsSource SetSystemMetricsSource(TSystemMetricsSource source)
{
    TSystemMetricsSource previous = std::move(Source());
    // Source was emptied by the move above and must be refilled before the next measure.
    Source() = source ? std::move(source) : TSystemMetricsSource(StyleMetrics);
    return previous;
}
