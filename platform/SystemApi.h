#pragma once

#include <functional>

#include "platform/Graphics.h"

// number × numerator ÷ denominator from a product that cannot overflow,
// rounded to the nearest integer with halves away from zero. A zero
// denominator, or a result beyond the range of int, gives -1.
int MulDiv(int number, int numerator, int denominator);

// Moves every edge of the rectangle outward by dx and dy (inward when
// negative), without any limit: a rectangle may come out inverted.
void InflateRect(TRect& rect, int dx, int dy);

// System measures that controls size themselves from.
constexpr int SM_CYHSCROLL = 3; // height of a horizontal scroll bar

// The measure in pixels; 0 for an index that is not known.
int GetSystemMetrics(int index);

// Where the measures come from: by default the running style (the scroll-bar
// height is its scroll-bar extent). Tests install a source of their own to
// pin the measures; null restores the style. Returns the previous source.
using TSystemMetricsSource = std::function<int(int index)>;
TSystemMetricsSource SetSystemMetricsSource(TSystemMetricsSource source);
