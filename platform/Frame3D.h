#pragma once

#include "platform/Canvas.h"

// Draws width rings of a 3-D frame just inside rect: topLeft on the top and
// left edges, bottomRight on the bottom and right edges. rect shrinks by the
// rings drawn, so that a caller can go on drawing inside them.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width);
