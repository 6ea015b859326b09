#pragma once

#include <QImage>

#include "platform/paint/Graphics.h"

// Where a button's picture and caption stand within the face's inner
// rectangle, picture left of caption. width and height are the rectangle's;
// glyph and caption sizes are of one image and of the caption on one line
// (0 x 0 when absent). margin and spacing of -1 mean "choose": see the .cpp.
struct TGlyphPlacement {
    TPoint Glyph;
    TPoint Caption;
};
TGlyphPlacement PlaceGlyphAndCaption(int width, int height, int glyphWidth, int glyphHeight, int captionWidth,
                                     int captionHeight, int margin, int spacing);

// How many side-by-side images a picture of this size holds: width / height
// when the width is an exact multiple of the height and the quotient is 1 to 4,
// 1 for a larger quotient; 0 when the shape says nothing (keep the old count).
int NumGlyphsForShape(int width, int height);

// The embossed grey figure of a disabled button: the picture's darker opaque
// pixels drawn in the highlight colour one pixel down and right, then in the
// shadow colour in place; everything else transparent.
QImage DisabledGlyph(const QImage& glyph, QColor highlight, QColor shadow);
