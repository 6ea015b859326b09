#include "platform/paint/Graphics.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Which palette entry stands for each system colour index (0 to 20).
QColor SystemColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 0: // scroll bar
        return palette.color(QPalette::Active, QPalette::Mid);
    case 1:  // desktop
    case 12: // application work space
        return palette.color(QPalette::Active, QPalette::Dark);
    case 2: // active caption
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 3:  // inactive caption
    case 10: // active border
    case 11: // inactive border
        return palette.color(QPalette::Active, QPalette::Button);
    case 4: // menu
    case 5: // window
        return palette.color(QPalette::Active, QPalette::Base);
    case 6: // window frame
        return palette.color(QPalette::Active, QPalette::Shadow);
    case 7: // menu text
    case 8: // window text
        return palette.color(QPalette::Active, QPalette::Text);
    case 9: // caption text
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 13:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 14:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 15: // button face
        return palette.color(QPalette::Active, QPalette::Button);
    case 16: // button shadow
        return palette.color(QPalette::Active, QPalette::Dark);
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case 19: // inactive caption text
        return palette.color(QPalette::Inactive, QPalette::WindowText);
    case 20: // button highlight
        return palette.color(QPalette::Active, QPalette::Light);
    default:
        return Qt::black;
    }
}

} // namespace

TColor FromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

TColor ResolveColor(TColor color)
{
    if (color >= 0)
        return color;
    const int index = -color - 1;
    return FromQColor(SystemColor(index));
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ResolveColor(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QRect ToQRect(const TRect& rect)
{
    return QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}
