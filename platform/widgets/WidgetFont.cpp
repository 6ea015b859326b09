/*
 * Applies a font in two steps, as a QFont carries no colour: the colour goes through a changed
 * copy of the palette.
 */
#include "platform/widgets/WidgetFont.h"

#include <QPalette>
#include <QWidget>

void ApplyFont(QWidget& widget, const TFont& font)
{
    widget.setFont(font.ToQFont());
    QPalette colours = widget.palette();
    colours.setColor(QPalette::WindowText, ToQColor(font.Color));
    colours.setColor(QPalette::ButtonText, ToQColor(font.Color));
    widget.setPalette(colours);
}
