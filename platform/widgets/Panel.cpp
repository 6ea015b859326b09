/*
 * Paints a flat face with up to two nested bevels and a centred caption. The setters store a value
 * and ask for a repaint with update(), so several changes in a row can end in one painting.
 * paintEvent fills the face first and then passes one rectangle through both bevels: the outer one
 * shrinks it, and the inner one starts from what is left.
 */
#include "platform/widgets/Panel.h"

#include <algorithm>

#include <QPainter>

#include "platform/paint/Canvas.h"
#include "platform/paint/Frame3D.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/FocusOrder.h"

namespace {

void DrawBevel(TCanvas& canvas, TRect& rect, TPanelBevel bevel, int width)
{
    if (bevel == bvNone)
        return;
    const TBevelColors colors = PickBevelColors(bevel);
    Frame3D(canvas, rect, colors.Top, colors.Bottom, width);
}

} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent), TColorOwner(clBtnFace)
{
    MarkAsControlContainer(this);
    setFocusPolicy(Qt::NoFocus);
    SetColor(Color());
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    FBevelOuter = bevel;
    update();
}

void TPanel::SetBevelInner(TPanelBevel bevel)
{
    FBevelInner = bevel;
    update();
}

void TPanel::SetBevelWidth(int width)
{
    // A width of 0 or less becomes 1: a bevel is turned off with bvNone, not by its width.
    FBevelWidth = std::max(1, width);
    update();
}

void TPanel::SetCaption(const QString& caption)
{
    FCaption = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    RunInPaintBoundary([this] {
        QPainter painter(this);
        TCanvas canvas(&painter);
        TRect area{0, 0, width(), height()};
        canvas.Brush().Color = Color();
        canvas.FillRect(area);
        DrawBevel(canvas, area, FBevelOuter, FBevelWidth);
        DrawBevel(canvas, area, FBevelInner, FBevelWidth);
        if (!FCaption.isEmpty()) {
            painter.setPen(palette().color(QPalette::WindowText));
            // Centred on the whole widget, not on the area left inside the bevels.
            painter.drawText(rect(), Qt::AlignCenter, FCaption);
        }
    });
}
