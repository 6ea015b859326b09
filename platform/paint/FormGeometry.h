#pragma once

#include "platform/paint/Font.h"
#include "platform/paint/Graphics.h"

// A control's bounds scaled by the ratio of the measured text height to the
// stored one: both edges scaled and rounded, the size their difference, so
// that controls that touch keep touching.
TRect ScaleBounds(const TRect& bounds, int measured, int stored);
// A value scaled by measured / stored, rounded to the nearest integer.
int ScaleValue(int value, int measured, int stored);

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
