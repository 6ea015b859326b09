#pragma once

#include "platform/paint/Graphics.h"

class QPainter;
class QString;
class TDeviceContext;

// The few words of the classic windowing interface that the controls draw
// and create their windows with.

// number × numerator ÷ denominator from a product that cannot overflow,
// rounded to the nearest integer with halves away from zero. A zero
// denominator, or a result beyond the range of int, gives -1.
int MulDiv(int number, int numerator, int denominator);

// Moves every edge of the rectangle outward by dx and dy (inward when
// negative), without any limit: a rectangle may come out inverted.
void InflateRect(TRect& rect, int dx, int dy);

// A device context: where a canvas draws (TDeviceContext below).
using HDC = TDeviceContext*;

// Text alignment of a device: the point given to a text drawing is its top
// left corner, or with TA_RIGHT its top right corner.
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_TOP = 0;

// ExtTextOut option: fill the rectangle with the background colour.
constexpr unsigned ETO_OPAQUE = 2;

// The drawing device behind a canvas: background colour, text alignment and
// the opaque fill. Virtual so that tests can record what is drawn.
class TDeviceContext {
public:
    explicit TDeviceContext(QPainter* painter = nullptr) : FPainter(painter) {}
    virtual ~TDeviceContext() = default;

    QPainter* Painter() const { return FPainter; }
    void SetPainter(QPainter* painter) { FPainter = painter; }

    TColor BkColor() const { return FBkColor; }
    unsigned TextAlign() const { return FTextAlign; }

    // Each returns the previous value.
    virtual TColor SetBkColor(TColor color);
    virtual unsigned SetTextAlign(unsigned align);

    // With ETO_OPAQUE the rectangle is filled with the background colour
    // (resolved like every other colour); the text, if any, is drawn at (x, y)
    // by the text alignment in the painter's current font and pen.
    virtual void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text);

private:
    QPainter* FPainter;
    TColor FBkColor = clWhite;
    unsigned FTextAlign = TA_LEFT | TA_TOP;
};

// Each returns the previous value.
TColor SetBkColor(HDC device, TColor color);
unsigned SetTextAlign(HDC device, unsigned align);
void ExtTextOut(HDC device, int x, int y, unsigned options, const TRect* rect, const QString& text);

// Window styles a control asks for when its window is created.
constexpr unsigned WS_TABSTOP = 1u << 2;
constexpr unsigned WS_BORDER = 1u << 3; // a 1-pixel frame outside the client area

// Class styles: repaint the whole window when its width (HREDRAW) or height
// (VREDRAW) changes; deliver double clicks.
constexpr unsigned CS_VREDRAW = 1u << 0;
constexpr unsigned CS_HREDRAW = 1u << 1;
constexpr unsigned CS_DBLCLKS = 1u << 2;
