/*
 * Paints a static frame whose colours follow the style and whose lines follow the shape. The
 * setters store a changed value and request a repaint; paintEvent then works the drawing out
 * afresh from the stored shape and style and the current size.
 */
#include "platform/widgets/Bevel.h"

#include <QPainter>

#include "platform/paint/BevelColors.h"
#include "platform/paint/Canvas.h"
#include "platform/paint/Frame3D.h"
#include "platform/system/ExceptionBoundary.h"

TBevel::TBevel(QWidget* parent) : QWidget(parent)
{
    // Mouse events pass through to what lies beneath, so a bevel does not block clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::SetShape(TBevelShape shape)
{
    if (shape == FShape)
        return;
    FShape = shape;
    update();
}

void TBevel::SetStyle(TBevelStyle style)
{
    if (style == FStyle)
        return;
    FStyle = style;
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    RunInPaintBoundary([this] {
        QPainter painter(this);
        TCanvas canvas(&painter);
        const TBevelColors colors = PickBevelColors(FStyle == bsLowered ? bvLowered : bvRaised);
        const TColor first = colors.Top;
        const TColor second = colors.Bottom;
        const int w = width();
        const int h = height();
        switch (FShape) {
        case bsBox: {
            TRect box{0, 0, w, h};
            Frame3D(canvas, box, first, second, 1);
            break;
        }
        case bsFrame: {
            // An etched groove: a ring of the first colour, and one of the
            // second colour one pixel down and to the right.
            TRect outer{0, 0, w - 1, h - 1};
            Frame3D(canvas, outer, first, first, 1);
            // Drawn after the outer ring, so the second colour wins where the two rings cross.
            TRect inner{1, 1, w, h};
            Frame3D(canvas, inner, second, second, 1);
            break;
        }
        }
    });
}
