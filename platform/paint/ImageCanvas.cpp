#include "platform/paint/ImageCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QPainter>

void TImageDevice::ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text)
{
    if (FCanvas.Direct()) {
        if ((options & ETO_OPAQUE) && rect)
            FCanvas.Fill(*rect, BkColor());
        if (text.isEmpty())
            return;
        options &= ~ETO_OPAQUE;
    }
    if (FCanvas.Image())
        FCanvas.OpenPainter();
    // The canvas's painter may have been set or opened since the last call.
    SetPainter(FCanvas.Painter());
    TDeviceContext::ExtTextOut(x, y, options, rect, text);
}

TImageCanvas::TImageCanvas() = default;

TImageCanvas::~TImageCanvas()
{
    SetImage(nullptr);
}

bool TImageCanvas::WritesDirectly(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

void TImageCanvas::SetImage(QImage* image)
{
    if (FPainter) {
        SetPainter(nullptr);
        FDevice.SetPainter(nullptr);
        FPainter.reset();
    }
    FImage = image && !image->isNull() ? image : nullptr;
    FBits = nullptr;
    if (!FImage || !WritesDirectly(FImage->format()))
        return;
    const QImage::Format format = FImage->format();
    FBytesRgba = format == QImage::Format_RGBX8888 || format == QImage::Format_RGBA8888 ||
                 format == QImage::Format_RGBA8888_Premultiplied;
    FBits = FImage->bits();
    FStride = FImage->bytesPerLine();
}

void TImageCanvas::OpenPainter()
{
    if (FPainter || !FImage)
        return;
    FPainter = std::make_unique<QPainter>(FImage);
    SetPainter(FPainter.get());
    // Beginning to paint would detach an image shared since SetImage.
    if (FBits)
        FBits = FImage->bits();
}

// The word that an opaque pixel of this colour holds in the image.
std::uint32_t TImageCanvas::Pixel(TColor color) const
{
    const TColor rgb = ResolveColor(color);
    const std::uint32_t red = rgb & 0xFF;
    const std::uint32_t green = (rgb >> 8) & 0xFF;
    const std::uint32_t blue = (rgb >> 16) & 0xFF;
    if (!FBytesRgba)
        return 0xFF000000u | (red << 16) | (green << 8) | blue;
    const uchar bytes[4] = {uchar(red), uchar(green), uchar(blue), 0xFF};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Fills the part of the rectangle that lies inside the image; an empty or
// inverted rectangle fills nothing.
void TImageCanvas::Fill(const TRect& rect, TColor color)
{
    const int left = std::max(rect.Left, 0);
    const int top = std::max(rect.Top, 0);
    const int right = std::min(rect.Right, FImage->width());
    const int bottom = std::min(rect.Bottom, FImage->height());
    if (right <= left || bottom <= top)
        return;
    const std::uint32_t pixel = Pixel(color);
    uchar* first = FBits + top * FStride + left * qsizetype(sizeof pixel);
    uchar* const end = first + (bottom - top) * FStride;
    if (right - left == 1) {
        for (uchar* line = first; line < end; line += FStride)
            std::memcpy(line, &pixel, sizeof pixel);
        return;
    }
    // One scan line pixel by pixel, the others copied from it: the library's
    // copy moves many pixels a step where the plain loop stores one.
    auto* pixels = reinterpret_cast<std::uint32_t*>(first);
    std::fill(pixels, pixels + (right - left), pixel);
    const std::size_t bytes = std::size_t(right - left) * sizeof pixel;
    for (uchar* line = first + FStride; line < end; line += FStride)
        std::memcpy(line, first, bytes);
}

// The pixels from a towards b, b excluded. Level and upright segments are
// fills one pixel thick; a slanted one is left to the painter, whose steps
// are the painting canvas's own.
void TImageCanvas::Segment(TPoint a, TPoint b, TColor color)
{
    if (a.Y == b.Y && a.X != b.X) {
        const int first = a.X < b.X ? a.X : b.X + 1;
        Fill(TRect{first, a.Y, first + std::abs(b.X - a.X), a.Y + 1}, color);
    } else if (a.X == b.X && a.Y != b.Y) {
        const int first = a.Y < b.Y ? a.Y : b.Y + 1;
        Fill(TRect{a.X, first, a.X + 1, first + std::abs(b.Y - a.Y)}, color);
    } else if (a.X != b.X) {
        OpenPainter();
        TCanvas::Polyline({a, b});
    }
}

void TImageCanvas::Polyline(std::initializer_list<TPoint> points)
{
    if (!Direct()) {
        OpenPainter();
        TCanvas::Polyline(points);
        return;
    }
    if (points.size() < 2)
        return;
    const TPoint* previous = points.begin();
    for (const TPoint* point = previous + 1; point != points.end(); previous = point++)
        Segment(*previous, *point, Pen().Color);
}

void TImageCanvas::FillRect(const TRect& rect)
{
    if (Direct()) {
        Fill(rect, Brush().Color);
        return;
    }
    OpenPainter();
    TCanvas::FillRect(rect);
}

void TImageCanvas::TextOut(int x, int y, const QString& text)
{
    OpenPainter();
    TCanvas::TextOut(x, y, text);
}
