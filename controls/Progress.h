#pragma once

#include <cstdint>
#include <vector>

#include "platform/paint/BevelColors.h"
#include "platform/paint/Canvas.h"
#include "platform/paint/Graphics.h"
#include "platform/widgets/Controls.h"

// Declared 1 to 32767 and 0 to 32767, stored without checking: zero or a
// negative width draws no rings and takes no room.
using TBevelWidth = std::int16_t;
using TBorderWidth = std::int16_t;

// Draws `width` rings one pixel wide inside `rect`, the outermost first: the
// top and left edges in the top colour, the right and bottom edges and three
// corners in the bottom colour. Shrinks `rect` by `width` on every side
// (nothing for a width of 0 or less). Rings whose edges have crossed are
// drawn from the same points, neither clamped nor normalised.
void DrawFrameRings(TCanvas& canvas, TRect& rect, TColor top, TColor bottom, int width);

// The blocks showing `position` between `min` and `max` inside the inner
// rectangle: (height × 2 div 3) pixels wide, 2 pixels apart, from the left
// edge; every started step of the filled length gets a block, and a block
// that would reach the right edge is left out. None when min equals max.
// Spans wider than 16 bits are measured whole, so the blocks keep following
// the position. Rectangles come out as computed, empty or inverted included.
std::vector<TRect> LayoutBlocks(const TRect& inner, std::int16_t min, std::int16_t max, std::int16_t position);

// A horizontal gauge: where Position lies between Min and Max, as a row of
// blocks inside optional bevels. Min <= Position <= Max always holds.
class TProgress : public TCustomControl {
public:
    explicit TProgress(QWidget* owner = nullptr);

    std::int16_t Min() const { return FMin; }
    std::int16_t Max() const { return FMax; }
    std::int16_t Position() const { return FPosition; }
    TColor ProgressColor() const { return FProgressColor; }
    TPanelBevel BevelInner() const { return FBevelInner; }
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    TBevelWidth BevelWidth() const { return FBevelWidth; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    TBorderWidth BorderWidth() const { return FBorderWidth; }

    // Raise EInvalidOperation "Max less than Min." when the range would invert.
    void SetMin(std::int16_t min);
    void SetMax(std::int16_t max);
    // Clamped into Min to Max; never raises.
    void SetPosition(std::int16_t position);
    // Validates the range, clamps the position, stores and repaints: once
    // for a changed range, once for a moved position, never when nothing changed.
    void SetValues(std::int16_t position, std::int16_t min, std::int16_t max);

    void SetProgressColor(TColor color);
    // The bevels and the border width repaint even when the value is unchanged.
    void SetBevelInner(TPanelBevel bevel);
    void SetBevelOuter(TPanelBevel bevel);
    void SetBevelWidth(TBevelWidth width);
    void SetBorderWidth(TBorderWidth width);
    // A new border style re-creates the window.
    void SetBorderStyle(TBorderStyle style);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;

private:
    template <class T> void StoreAndRepaint(T& field, T value);
    // Tells assistive technology of a new position, as QProgressBar does;
    // nothing while none listens.
    void AnnouncePosition();

    std::int16_t FMin = 0;
    std::int16_t FMax = 0;
    std::int16_t FPosition = 0;
    TColor FProgressColor = clNavy;
    TPanelBevel FBevelInner = bvNone;
    TPanelBevel FBevelOuter = bvNone;
    TBevelWidth FBevelWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
    TBorderWidth FBorderWidth = 0;
};
