/*
 * Turns the sizes of a stored layout into sizes and positions for a screen, as plain arithmetic
 * without shared state. ScaleForScreen yields two text heights whose ratio is of the kind
 * ScaleBounds and ScaleFont take, and all three round through ScaleValue. Measuring those heights
 * needs a running QGuiApplication.
 */
#include "platform/paint/FormGeometry.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>

int ScaleValue(int value, int measured, int stored)
{
    if (stored == 0)
        return value;
    // Computed in double, so the product cannot overflow int. Halves round away from zero: -11
    // scaled by 120 / 96 is -13.75 and gives -14.
    return int(std::lround(double(value) * measured / stored));
}

TFont ScaleFont(const TFont& font, int measured, int stored)
{
    TFont scaled = font;
    const int height = ScaleValue(font.Height, measured, stored);
    // A height that rounds to 0 becomes one pixel with its old sign, because the sign tells
    // character height from cell height.
    scaled.Height = height != 0 ? height : (font.Height < 0 ? -1 : 1);
    return scaled;
}

TRect ScaleBounds(const TRect& bounds, int measured, int stored)
{
    return {ScaleValue(bounds.Left, measured, stored), ScaleValue(bounds.Top, measured, stored),
            ScaleValue(bounds.Right, measured, stored), ScaleValue(bounds.Bottom, measured, stored)};
}

TScrollBarsNeeded ScrollBarsNeeded(int extentWidth, int extentHeight, int clientWidth, int clientHeight,
                                   int verticalBarWidth, int horizontalBarHeight)
{
    TScrollBarsNeeded needed;
    needed.ViewWidth = clientWidth;
    needed.ViewHeight = clientHeight;
    // Twice round: a bar that appears can make the other one necessary.
    for (int pass = 0; pass < 2; ++pass) {
        // With extent 95 x 120, client 100 x 100 and bars of 16, the first pass adds only the
        // vertical bar; that leaves 84 of width, so the second adds the horizontal one.
        if (!needed.Horizontal && extentWidth > needed.ViewWidth) {
            needed.Horizontal = true;
            needed.ViewHeight = clientHeight - horizontalBarHeight;
        }
        if (!needed.Vertical && extentHeight > needed.ViewHeight) {
            needed.Vertical = true;
            needed.ViewWidth = clientWidth - verticalBarWidth;
        }
    }
    return needed;
}

TScreenScale ScaleForScreen(const TFont& font, int layoutPixelsPerInch, int screenPixelsPerInch)
{
    TScreenScale scale;
    scale.Font = font;
    scale.Reference = QFontMetrics(font.ToQFont()).height();
    if (layoutPixelsPerInch > 0 && screenPixelsPerInch != layoutPixelsPerInch)
        scale.Font.Height = ScaleValue(font.Height, screenPixelsPerInch, layoutPixelsPerInch);
    scale.Measured = QFontMetrics(scale.Font.ToQFont()).height();
    return scale;
}

int TextPixelsPerInch(qreal logicalDotsPerInch, qreal desktopPointSize)
{
    // 12 points at 96 per inch give a factor of 1.2 and 115 after rounding.
    const qreal larger = std::max<qreal>(1, desktopPointSize / StandardDesktopPointSize);
    return int(std::lround(logicalDotsPerInch * larger));
}

QPoint KeepOnScreen(const QRect& window, const QRect& screen)
{
    const int left = std::min(window.left(), screen.left() + screen.width() - window.width());
    const int top = std::min(window.top(), screen.top() + screen.height() - window.height());
    return {std::max(screen.left(), left), std::max(screen.top(), top)};
}
