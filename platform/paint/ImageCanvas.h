#pragma once

#include <cstdint>
#include <memory>

#include <QImage>

#include "platform/paint/Canvas.h"

class QPainter;
class TImageCanvas;

// The device of an image canvas: the opaque fill writes straight into the
// image; text goes through the canvas's painter.
class TImageDevice : public TDeviceContext {
public:
    explicit TImageDevice(TImageCanvas& canvas) : FCanvas(canvas) {}

    void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text) override;

private:
    TImageCanvas& FCanvas;
};

// A canvas that draws into an image by writing its pixels: axis-aligned
// lines, fills and opaque fills are plain loops over the scan lines, clipped
// to the image, with the same pixels as the painting canvas. What has no
// loop of its own (text, slanted lines, images of other pixel formats) is
// drawn through a QPainter opened on the image when first needed.
// Without an image it is a plain canvas drawing on its painter.
class TImageCanvas : public TCanvas {
public:
    TImageCanvas();
    ~TImageCanvas() override;

    // Starts drawing into an image, or ends it (null), closing the painter
    // opened for it. The image must outlive the drawing and keep its size.
    void SetImage(QImage* image);
    QImage* Image() const { return FImage; }

    // Whether pixels of this format are written directly.
    static bool WritesDirectly(QImage::Format format);

    void Polyline(std::initializer_list<TPoint> points) override;
    void FillRect(const TRect& rect) override;
    void TextOut(int x, int y, const QString& text) override;

protected:
    HDC DeviceContext() override { return &FDevice; }

private:
    friend class TImageDevice;

    bool Direct() const { return FBits != nullptr; }
    void OpenPainter();
    void Fill(const TRect& rect, TColor color);
    void Segment(TPoint a, TPoint b, TColor color);
    std::uint32_t Pixel(TColor color) const;

    TImageDevice FDevice{*this};
    QImage* FImage = nullptr;
    uchar* FBits = nullptr; // null when the format is not written directly
    qsizetype FStride = 0;
    bool FBytesRgba = false; // bytes R, G, B, A in memory rather than a 0xAARRGGBB word
    std::unique_ptr<QPainter> FPainter;
};
