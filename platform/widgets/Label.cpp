/*
 * Shows a static caption and fits the widget to it. Changes of caption, wrapping or font end in
 * AdjustBounds, which measures with the same TextFlags and DisplayCaption text that paintEvent
 * draws with, so the two must change together or the text no longer fits its box.
 */
#include "platform/widgets/Label.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/paint/FormGeometry.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/Accelerator.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/WidgetFont.h"

TLabel::TLabel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(const QString& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    AdjustBounds();
    update();
}

void TLabel::SetWordWrap(bool wordWrap)
{
    FWordWrap = wordWrap;
    AdjustBounds();
    update();
}

void TLabel::SetFont(const TFont& font)
{
    FFont = font;
    // From here on the label scales its own font in ChangeScale.
    FParentFont = false;
    // Must come before AdjustBounds, which measures with the widget's font() and not with FFont.
    ApplyFont(*this, font);
    AdjustBounds();
}

void TLabel::ChangeScale(int measured, int stored)
{
    if (!FParentFont)
        SetFont(ScaleFont(FFont, measured, stored));
}

int TLabel::TextFlags() const
{
    return Qt::AlignLeft | Qt::AlignTop | (FWordWrap ? Qt::TextWordWrap : 0);
}

void TLabel::AdjustBounds()
{
    // The stored box holds while the window is being built from its layout.
    const TForm* form = GetParentForm(this);
    if (form && form->Loading())
        return;
    const QFontMetrics metrics(font());
    const QString text = DisplayCaption(FCaption).Text;
    const QRect bounds = FWordWrap ? metrics.boundingRect(QRect(0, 0, width(), 10000), TextFlags(), text)
                                   : metrics.boundingRect(QRect(), TextFlags(), text);
    // The line height is the least height, so an empty caption still leaves a label one line tall.
    resize(FWordWrap ? width() : bounds.width(), std::max(bounds.height(), metrics.height()));
}

void TLabel::paintEvent(QPaintEvent*)
{
    RunInPaintBoundary([this] {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), TextFlags(), DisplayCaption(FCaption).Text);
    });
}
