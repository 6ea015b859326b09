#pragma once

#include <cstdint>

#include <QColor>
#include <QRect>

// A colour: 0 to 0x02FFFFFF is RGB with red in the lowest byte; -1 to -21 name
// the system colours, -(index + 1) for the system colour indexes 0 to 20.
using TColor = std::int32_t;

constexpr TColor RGB(int red, int green, int blue)
{
    return TColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clMaroon = RGB(128, 0, 0);
constexpr TColor clOlive = RGB(128, 128, 0);
constexpr TColor clNavy = RGB(0, 0, 128);
constexpr TColor clPurple = RGB(128, 0, 128);
constexpr TColor clTeal = RGB(0, 128, 128);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clLime = RGB(0, 255, 0);
constexpr TColor clYellow = RGB(255, 255, 0);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clWhite = RGB(255, 255, 255);

constexpr TColor clWindow = -6;
constexpr TColor clWindowFrame = -7;
constexpr TColor clWindowText = -9;
constexpr TColor clHighlight = -14;
constexpr TColor clHighlightText = -15;
constexpr TColor clBtnFace = -16;
constexpr TColor clBtnShadow = -17;
constexpr TColor clBtnHighlight = -21;

// A system colour becomes its current RGB value, taken from the running
// application's palette; any other value passes unchanged.
TColor ResolveColor(TColor color);

// The Qt colour that a pen, brush or fill of this colour paints.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

struct TPoint {
    int X = 0;
    int Y = 0;
};

// Pixels of a client area, Right and Bottom exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect& a, const TRect& b)
    {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    }
    friend bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }
};

// The same pixels as a Qt rectangle.
QRect ToQRect(const TRect& rect);
