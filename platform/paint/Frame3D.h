#pragma once

#include "platform/paint/Canvas.h"

// One ring of a 3-D frame whose last column is right and last row bottom:
// topLeft on column left (rows top to bottom - 1) and row top (columns left
// to right - 1), bottomRight on column right and row bottom. The points are
// used as they are, also when the edges have crossed.
void Frame3DRing(TCanvas& canvas, int left, int top, int right, int bottom, TColor topLeft, TColor bottomRight);

// Draws width rings of a 3-D frame just inside rect: topLeft on the top and
// left edges, bottomRight on the bottom and right edges. rect shrinks by the
// rings drawn, so that a caller can go on drawing inside them.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width);
