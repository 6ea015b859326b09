#pragma once

#include <cstdint>

#include "platform/paint/Graphics.h"

// How a bevel of a panel or a gauge looks: none, sunk into the face, or
// standing out of it.
enum TPanelBevel : std::uint8_t { bvNone = 0, bvLowered = 1, bvRaised = 2 };

struct TBevelColors {
    TColor Top = clBtnHighlight;
    TColor Bottom = clBtnShadow;
};

// The colours of a bevel's top and left edges and of its bottom and right
// edges: shadow above and left of a lowered bevel, highlight there for any
// other. Panels, bevels and gauges all take their frame colours from here.
TBevelColors PickBevelColors(TPanelBevel bevel);
