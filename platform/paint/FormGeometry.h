#pragma once

#include <QPoint>
#include <QRect>

#include "platform/paint/Font.h"
#include "platform/paint/Graphics.h"

// A control's bounds scaled by the ratio of the measured text height to the
// stored one: both edges scaled and rounded, the size their difference, so
// that controls that touch keep touching.
TRect ScaleBounds(const TRect& bounds, int measured, int stored);
// A value scaled by measured / stored, rounded to the nearest integer.
int ScaleValue(int value, int measured, int stored);
// The font with its height scaled likewise, never 0 (the default height).
TFont ScaleFont(const TFont& font, int measured, int stored);

// Which scroll bars a window needs when its controls reach to extent and its
// client area has the given size; a bar takes room from the other direction.
struct TScrollBarsNeeded {
    bool Horizontal = false;
    bool Vertical = false;
    // The client area left for the controls beside the bars.
    int ViewWidth = 0;
    int ViewHeight = 0;
};
TScrollBarsNeeded ScrollBarsNeeded(int extentWidth, int extentHeight, int clientWidth, int clientHeight,
                                   int verticalBarWidth, int horizontalBarHeight);

// How a layout made at layoutPixelsPerInch is shown on a screen of
// screenPixelsPerInch: the window font at the screen's resolution, and the
// text heights whose ratio scales the controls. The fonts here are not the
// ones the layout was measured with, so the reference is the same font's
// height at the layout's resolution, not the stored text height: only a
// different screen scales the layout.
struct TScreenScale {
    TFont Font;
    int Measured = 0;
    int Reference = 0;
    bool Scales() const { return Measured != Reference; }
};
TScreenScale ScaleForScreen(const TFont& font, int layoutPixelsPerInch, int screenPixelsPerInch);

// The desktop font size that leaves a layout as designed: what the common
// desktops (KDE, Xfce) ship with; Qt's own fallback is 9 points.
constexpr qreal StandardDesktopPointSize = 10;

// The pixels per inch that a layout's text height is scaled for. Qt's device
// pixel ratio already carries the screen's scale; what it leaves to the
// program is the logical resolution (96 unless the scale factor was rounded)
// and the desktop's font size. A desktop font larger than the standard counts
// as a screen of proportionally more pixels per inch ("large fonts"); a
// smaller one does not shrink the layout below its design. A point size of 0
// or less is unknown and counts as the standard.
int TextPixelsPerInch(qreal logicalDotsPerInch, qreal desktopPointSize);

// Where a window of the given rectangle goes so that it lies on the screen
// (its available area): moved left and up as far as it reaches past the
// right and bottom edges, and never above or left of the screen, so that a
// window larger than the screen shows its top-left corner.
QPoint KeepOnScreen(const QRect& window, const QRect& screen);
