#pragma once

#include <initializer_list>
#include <optional>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>

#include "platform/paint/Font.h"
#include "platform/paint/Graphics.h"
#include "platform/paint/WindowsApi.h"

class QPainter;
class QPixmap;

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
};

// The picture with every pixel of its bottom-left pixel's colour made
// transparent: the one rule by which buttons and lists draw their pictures.
QImage TransparentGlyph(const QImage& picture);

// A drawing surface with pen, brush and font, painting pixel-exact onto the
// painter of the paint in progress: no antialiasing of lines and fills.
// Virtual so that tests can substitute a recording or measuring canvas.
class TCanvas {
public:
    explicit TCanvas(QPainter* painter = nullptr);
    virtual ~TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Starts or ends drawing onto a painter (null ends it). The pen, brush and
    // font stay as they were set.
    void SetPainter(QPainter* painter);
    QPainter* Painter() const { return FDevice.Painter(); }

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return FFont; }
    HDC Handle() { return DeviceContext(); }

    // One-pixel lines in the pen colour through the points; each segment covers
    // its first point up to its second point, the second point excluded.
    virtual void Polyline(std::initializer_list<TPoint> points);
    // Fills the rectangle with the brush colour; an empty or inverted one paints nothing.
    virtual void FillRect(const TRect& rect);
    // Width in pixels of the text in the current font; 0 when it cannot be measured.
    virtual int TextWidth(const QString& text);
    // The text cut in its middle with an ellipsis to at most width pixels in
    // the current font, keeping its beginning and its end; the text itself
    // when it fits.
    virtual QString ElidedText(const QString& text, int width);
    // Height in pixels of a line of text in the current font.
    virtual int TextHeight(const QString& text);
    // Draws the text at (x, y) by the device's text alignment, opaque on the
    // brush colour, in the font's colour.
    virtual void TextOut(int x, int y, const QString& text);
    // Draws the picture with its top left corner at (x, y); every pixel of the
    // colour of its bottom-left pixel is left out. A null picture draws nothing.
    virtual void DrawTransparent(int x, int y, const QPixmap& picture);
    // A dotted one-pixel frame just inside the rectangle, drawn by inverting
    // the pixels, so that drawing it twice takes it away again.
    virtual void DrawFocusRect(const TRect& rect);

protected:
    virtual HDC DeviceContext() { return &FDevice; }

private:
    // The Qt font and metrics of FFont, made again only when its face changes:
    // a list measures several texts on every row it draws.
    const QFont& QtFont();
    const QFontMetrics& Metrics();

    TDeviceContext FDevice;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    std::optional<TFont> FMeasuredFace;
    QFont FQtFont;
    std::optional<QFontMetrics> FMetrics;
};
