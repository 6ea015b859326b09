#pragma once

#include <functional>

// System measures that controls size themselves from.
constexpr int SM_CYHSCROLL = 3; // height of a horizontal scroll bar

// The measure in pixels; 0 for an index that is not known.
int GetSystemMetrics(int index);

// Where the measures come from: by default the running style (the scroll-bar
// height is its scroll-bar extent). Tests install a source of their own to
// pin the measures; null restores the style. Returns the previous source.
using TSystemMetricsSource = std::function<int(int index)>;
TSystemMetricsSource SetSystemMetricsSource(TSystemMetricsSource source);
