#pragma once

#include "platform/paint/Font.h"

class QWidget;

// Gives a widget a font of its own: the Qt font that draws it, and its colour
// in the palette roles that texts are drawn in, window and button text. The
// widget's children without a font of their own inherit both.
void ApplyFont(QWidget& widget, const TFont& font);
