/*
 * Implements integer scaling, rectangle growth and a device context that paints through a QPainter
 * it does not own. Colour and alignment set on the device stay in force for later ExtTextOut
 * calls. The free functions forward to the device's virtual methods, so a derived device also
 * receives calls made through its handle, which must not be null.
 */
#include "platform/paint/WindowsApi.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include <QFontMetrics>
#include <QPainter>
#include <QString>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    // Adding half the divisor before dividing rounds to nearest; working on magnitudes sends
    // halves away from zero. For -7 × 1 ÷ 2, (7 + 1) / 2 is 4, giving -4.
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

TColor TDeviceContext::SetBkColor(TColor color)
{
    const TColor previous = FBkColor;
    FBkColor = color;
    return previous;
}

unsigned TDeviceContext::SetTextAlign(unsigned align)
{
    const unsigned previous = FTextAlign;
    FTextAlign = align;
    return previous;
}

void TDeviceContext::ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text)
{
    if (!FPainter)
        return;
    // The fill precedes the text so as not to cover it, and happens even when the text is empty.
    if ((options & ETO_OPAQUE) && rect && !rect->IsEmpty())
        FPainter->fillRect(ToQRect(*rect), ToQColor(FBkColor));
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(FPainter->font());
    const int left = (FTextAlign & TA_RIGHT) ? x - metrics.horizontalAdvance(text) : x;
    // QPainter places text by its baseline, so the ascent is added to turn y into the top of the
    // line.
    FPainter->drawText(left, y + metrics.ascent(), text);
}

TColor SetBkColor(HDC device, TColor color)
{
    return device->SetBkColor(color);
}

unsigned SetTextAlign(HDC device, unsigned align)
{
    return device->SetTextAlign(align);
}

void ExtTextOut(HDC device, int x, int y, unsigned options, const TRect* rect, const QString& text)
{
    device->ExtTextOut(x, y, options, rect, text);
}
