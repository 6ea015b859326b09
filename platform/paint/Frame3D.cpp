/*
 * Draws bevelled frames as nested one-pixel rings, each made of two polylines in the canvas's pen
 * colour, which stays at bottomRight afterwards.
 */
#include "platform/paint/Frame3D.h"

void Frame3DRing(TCanvas& canvas, int left, int top, int right, int bottom, TColor topLeft, TColor bottomRight)
{
    canvas.Pen().Color = topLeft;
    canvas.Polyline({{left, bottom}, {left, top}, {right, top}});
    canvas.Pen().Color = bottomRight;
    // Ends at left - 1 because a segment omits its last point; the corner pixel (left, bottom)
    // would otherwise stay unpainted.
    canvas.Polyline({{right, top}, {right, bottom}, {left - 1, bottom}});
}

void Frame3D(TCanvas& canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width)
{
    for (int ring = 0; ring < width && !rect.IsEmpty(); ++ring) {
        Frame3DRing(canvas, rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1, topLeft, bottomRight);
        rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    }
}
