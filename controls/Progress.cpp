/*
 * Shows where a position lies in a range as a row of blocks inside optional frames. The value
 * setters all go through SetValues, which checks the range, clamps, stores and asks for a repaint.
 * Paint then works inwards on one rectangle: DrawFrameRings shrinks it frame by frame, and
 * LayoutBlocks divides what remains. The border style belongs to the window instead and takes
 * effect through CreateParams.
 */
#include "controls/Progress.h"

#include <cstddef>

#include <QAccessible>

#include "platform/paint/Frame3D.h"
#include "platform/paint/WindowsApi.h"
#include "platform/system/Exception.h"
#include "platform/widgets/SystemMetrics.h"

namespace {

// Space between neighbouring blocks, and between the frame and the blocks.
constexpr int BlockGap = 2;
// The smallest height a new gauge gets, whatever the scroll bars measure.
constexpr int MinimumHeight = 4;

} // namespace

void DrawFrameRings(TCanvas& canvas, TRect& rect, TColor top, TColor bottom, int width)
{
    canvas.Pen().Width = 1;
    // Right and Bottom name the last column and row while the rings are drawn.
    rect.Right -= 1;
    rect.Bottom -= 1;
    // With 0, 0, 100, 20 and a width of 2, the rings run to 99, 19 and 98, 18, and the caller gets
    // back 2, 2, 98, 18.
    for (; width > 0; --width) {
        Frame3DRing(canvas, rect.Left, rect.Top, rect.Right, rect.Bottom, top, bottom);
        InflateRect(rect, -1, -1);
    }
    rect.Right += 1;
    rect.Bottom += 1;
}

std::vector<TRect> LayoutBlocks(const TRect& inner, std::int16_t min, std::int16_t max, std::int16_t position)
{
    std::vector<TRect> blocks;
    // An empty range would give MulDiv a zero denominator.
    if (max == min)
        return blocks;
    int blockWidth = inner.Height() * 2 / 3;
    // Keeps the divisor below positive: a height of -3 would give a block width of -2, which
    // cancels the gap.
    if (blockWidth <= 0)
        blockWidth = 1;
    const int filled = MulDiv(inner.Width(), int(position) - min, int(max) - min);
    // Rounds up to whole steps of block plus gap. For an area 98 wide and 12 high, blocks are 8
    // wide; halfway, 49 pixels are filled and (49 + 9) / 10 gives 5 blocks.
    const int count = (filled + blockWidth + 1) / (blockWidth + BlockGap);
    // A negative count must not reach reserve, where the cast would make it huge.
    if (count <= 0)
        return blocks;
    blocks.reserve(std::size_t(count));
    int x = inner.Left;
    for (int i = 0; i < count; ++i) {
        const int right = x + blockWidth;
        // A block that just touches the edge is dropped too: in a width of 98 the tenth block
        // would end at 98, so a full gauge shows nine.
        if (right >= inner.Right)
            break; // every later block starts further right
        blocks.push_back(TRect{x, inner.Top, right, inner.Bottom});
        x = right + BlockGap;
    }
    return blocks;
}

TProgress::TProgress(QWidget* owner) : TCustomControl(owner)
{
    const int height = GetSystemMetrics(SM_CYHSCROLL) * 4 / 3;
    SetHeight(height < MinimumHeight ? MinimumHeight : height);
    // Needs the height set above; a scroll bar of 16 gives 21 by 126.
    SetWidth(6 * Height());
    SetBevelOuter(bvLowered);
    SetBevelWidth(2);
    FBorderStyle = bsNone;
    FProgressColor = clNavy;
    FBorderWidth = 0;
    SetColor(clBtnFace);
    SetTabStop(true);
    // Stored directly, without SetValues, so nothing is announced during construction; the three
    // values must themselves satisfy the range rule.
    FMin = 0;
    FMax = 100;
    FPosition = 50;
}

void TProgress::SetMin(std::int16_t min)
{
    SetValues(FPosition, min, FMax);
}

void TProgress::SetMax(std::int16_t max)
{
    SetValues(FPosition, FMin, max);
}

void TProgress::SetPosition(std::int16_t position)
{
    SetValues(position, FMin, FMax);
}

void TProgress::SetValues(std::int16_t position, std::int16_t min, std::int16_t max)
{
    // Thrown before anything is stored, so a refused call leaves the gauge as it was. Moving 0 to
    // 100 up to 200 to 300 therefore needs SetMax first, or one SetValues call.
    if (max < min)
        throw EInvalidOperation(QStringLiteral("Max less than Min."));
    if (position < min)
        position = min;
    if (position > max)
        position = max;
    // The range is stored before the position is announced, so a listener that reads back sees
    // matching values.
    if (min != FMin || max != FMax) {
        FMin = min;
        FMax = max;
        Invalidate();
    }
    if (position != FPosition) {
        FPosition = position;
        Invalidate();
        AnnouncePosition();
    }
}

void TProgress::AnnouncePosition()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, int(FPosition));
    QAccessible::updateAccessibility(&event);
}

void TProgress::SetProgressColor(TColor color)
{
    if (color == FProgressColor)
        return;
    FProgressColor = color;
    Invalidate();
}

// The frame properties repaint even for the value they already hold.
template <class T> void TProgress::StoreAndRepaint(T& field, T value)
{
    field = value;
    Invalidate();
}

void TProgress::SetBevelInner(TPanelBevel bevel)
{
    StoreAndRepaint(FBevelInner, bevel);
}

void TProgress::SetBevelOuter(TPanelBevel bevel)
{
    StoreAndRepaint(FBevelOuter, bevel);
}

void TProgress::SetBevelWidth(TBevelWidth width)
{
    StoreAndRepaint(FBevelWidth, width);
}

void TProgress::SetBorderWidth(TBorderWidth width)
{
    StoreAndRepaint(FBorderWidth, width);
}

void TProgress::SetBorderStyle(TBorderStyle style)
{
    if (style == FBorderStyle)
        return;
    // Must be stored before the window is built again, because CreateParams reads it.
    FBorderStyle = style;
    RecreateWnd();
}

void TProgress::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // The block width follows the height and the frames follow the edges, so any resize has to
    // repaint the whole gauge.
    params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
    params.Style |= FBorderStyle == bsSingle ? WS_BORDER : 0;
}

void TProgress::Paint()
{
    TCanvas& canvas = *Canvas();
    TRect rect = ClientRect();
    // The order fixes the nesting: outer bevel, border in the face colour, inner bevel. Both
    // bevels share one width.
    if (FBevelOuter != bvNone) {
        const TBevelColors colors = PickBevelColors(FBevelOuter);
        DrawFrameRings(canvas, rect, colors.Top, colors.Bottom, FBevelWidth);
    }
    DrawFrameRings(canvas, rect, Color(), Color(), FBorderWidth);
    if (FBevelInner != bvNone) {
        const TBevelColors colors = PickBevelColors(FBevelInner);
        DrawFrameRings(canvas, rect, colors.Top, colors.Bottom, FBevelWidth);
    }
    canvas.Brush().Color = Color();
    canvas.FillRect(rect);
    InflateRect(rect, -BlockGap, -BlockGap);

    // One background colour for all blocks; a system colour is resolved by
    // the device like every other colour of the paint.
    HDC device = canvas.Handle();
    // ETO_OPAQUE fills each rectangle with the background colour, so it has to be set before the
    // loop.
    SetBkColor(device, FProgressColor);
    for (const TRect& block : LayoutBlocks(rect, FMin, FMax, FPosition))
        ExtTextOut(device, 0, 0, ETO_OPAQUE, &block, QString());
}
