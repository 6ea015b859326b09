/*
 * Draws nested one-pixel rings and stops early once the rectangle is empty.
 */
#include "platform/Frame3D.h"

void Frame3D(TCanvas& canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width)
{
    for (int ring = 0; ring < width && !rect.IsEmpty(); ++ring) {
        const int right = rect.Right - 1;
        const int bottom = rect.Bottom - 1;
        canvas.Pen().Color = topLeft;
        canvas.Polyline({{rect.Left, bottom}, {rect.Left, rect.Top}, {right, rect.Top}});
        canvas.Pen().Color = bottomRight;
        // Polyline leaves its last point unpainted, so the line runs one pixel past the left edge
        // to include the corner.
        canvas.Polyline({{right, rect.Top}, {right, bottom}, {rect.Left - 1, bottom}});
        rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    }
}
