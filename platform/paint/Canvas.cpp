/*
 * Paints lines, fills, text, pictures and focus rectangles through a QPainter, in whole pixels
 * without smoothing. Drawing calls do nothing while no painter is set, but text can still be
 * measured. Measuring and drawing share one cached font and its metrics, which QtFont rebuilds
 * when the face changes.
 */
#include "platform/paint/Canvas.h"

#include <cstdlib>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace {

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Pixels of the segment from a towards b, b excluded (Bresenham), filled as
// runs so that axis-aligned segments are one fill each.
void PaintSegment(QPainter& painter, const QColor& color, TPoint a, TPoint b)
{
    const int dx = std::abs(b.X - a.X);
    const int dy = std::abs(b.Y - a.Y);
    const int sx = Sign(b.X - a.X);
    const int sy = Sign(b.Y - a.Y);
    if (dy == 0 && dx > 0) {
        // Going left or up, the run starts one past b, which stays unpainted: from 5 to 2 it
        // covers 3, 4 and 5.
        const int first = sx > 0 ? a.X : b.X + 1;
        painter.fillRect(QRect(first, a.Y, dx, 1), color);
        return;
    }
    if (dx == 0 && dy > 0) {
        const int first = sy > 0 ? a.Y : b.Y + 1;
        painter.fillRect(QRect(a.X, first, 1, dy), color);
        return;
    }
    int x = a.X;
    int y = a.Y;
    // The error term decides which axis steps next. From (0, 0) to (3, 1) it paints (0, 0), (1, 0)
    // and (2, 1). Equal points paint nothing.
    int error = dx - dy;
    while (x != b.X || y != b.Y) {
        painter.fillRect(QRect(x, y, 1, 1), color);
        const int twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += sx;
        }
        if (twice < dx) {
            error += dx;
            y += sy;
        }
    }
}

} // namespace

QImage TransparentGlyph(const QImage& picture)
{
    if (picture.isNull())
        return picture;
    QImage glyph = picture.convertToFormat(QImage::Format_ARGB32);
    // The bottom left pixel names the transparent colour. It is copied before the loop, which
    // clears that pixel as well. The comparison includes alpha, so the same colour at another
    // opacity stays.
    const QRgb key = glyph.pixel(0, glyph.height() - 1);
    for (int y = 0; y < glyph.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
    return glyph;
}

TCanvas::TCanvas(QPainter* painter) : FDevice(painter) {}

void TCanvas::SetPainter(QPainter* painter)
{
    FDevice.SetPainter(painter);
    if (painter)
        painter->setRenderHint(QPainter::Antialiasing, false);
}

void TCanvas::Polyline(std::initializer_list<TPoint> points)
{
    QPainter* painter = Painter();
    if (!painter || points.size() < 2)
        return;
    const QColor color = ToQColor(FPen.Color);
    const TPoint* previous = points.begin();
    // Each segment leaves out its end, which the next one paints as its start; the last point of
    // the whole line stays unpainted.
    for (const TPoint* point = previous + 1; point != points.end(); previous = point++)
        PaintSegment(*painter, color, *previous, *point);
}

void TCanvas::FillRect(const TRect& rect)
{
    if (QPainter* painter = Painter(); painter && !rect.IsEmpty())
        painter->fillRect(ToQRect(rect), ToQColor(FBrush.Color));
}

const QFont& TCanvas::QtFont()
{
    // The colour is left out of the comparison because it does not affect measurements; TextOut
    // reads it afresh.
    const bool sameFace = FMeasuredFace && FMeasuredFace->Name == FFont.Name && FMeasuredFace->Height == FFont.Height &&
                          FMeasuredFace->Bold == FFont.Bold;
    if (!sameFace) {
        // The face, font and metrics must change together, or text would be measured in one font
        // and drawn in another.
        FMeasuredFace = FFont;
        FQtFont = FFont.ToQFont();
        FMetrics.emplace(FQtFont);
    }
    return FQtFont;
}

const QFontMetrics& TCanvas::Metrics()
{
    // Called for its effect: it fills FMetrics on first use and refreshes it after a change of
    // face.
    QtFont();
    return *FMetrics;
}

int TCanvas::TextWidth(const QString& text)
{
    return Metrics().horizontalAdvance(text);
}

QString TCanvas::ElidedText(const QString& text, int width)
{
    return Metrics().elidedText(text, Qt::ElideMiddle, width);
}

int TCanvas::TextHeight(const QString&)
{
    // The height of a line in this font, whatever the text holds.
    return Metrics().height();
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    QPainter* painter = Painter();
    if (!painter)
        return;
    const QFont& font = QtFont();
    const QFontMetrics& metrics = Metrics();
    const int width = metrics.horizontalAdvance(text);
    // With right alignment x is the right edge: at x 100, a text 30 wide starts at 70.
    const int left = (DeviceContext()->TextAlign() & TA_RIGHT) ? x - width : x;
    painter->fillRect(QRect(left, y, width, metrics.height()), ToQColor(FBrush.Color));
    painter->setFont(font);
    painter->setPen(ToQColor(FFont.Color));
    // y is the top of the line, while drawText expects the baseline, hence the ascent.
    painter->drawText(left, y + metrics.ascent(), text);
}

void TCanvas::DrawTransparent(int x, int y, const QPixmap& picture)
{
    QPainter* painter = Painter();
    if (!painter || picture.isNull())
        return;
    // Rows draw the same few pictures over and over: each is prepared once.
    const QString key = QStringLiteral("transparent:%1").arg(picture.cacheKey());
    QPixmap prepared;
    // The cache may drop entries at any time, so a miss simply prepares the picture again. A
    // changed pixmap has a new cacheKey and never finds the old entry.
    if (!QPixmapCache::find(key, &prepared)) {
        prepared = QPixmap::fromImage(TransparentGlyph(picture.toImage()));
        QPixmapCache::insert(key, prepared);
    }
    painter->drawPixmap(x, y, prepared);
}

void TCanvas::DrawFocusRect(const TRect& rect)
{
    QPainter* painter = Painter();
    if (!painter || rect.IsEmpty())
        return;
    painter->save();
    // Inverting with white means that drawing the same rectangle again restores what was there.
    // Each pixel must therefore be touched only once per call.
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    // Every other pixel around the edge, starting at the top left corner.
    const auto dot = [&](int px, int py) {
        if (((px + py) & 1) == 0)
            painter->fillRect(QRect(px, py, 1, 1), white);
    };
    for (int px = rect.Left; px < rect.Right; ++px) {
        dot(px, rect.Top);
        // In a rectangle one pixel high, top and bottom are the same row, and a second pass would
        // erase the dots.
        if (rect.Bottom - 1 > rect.Top)
            dot(px, rect.Bottom - 1);
    }
    // The corners belong to the rows above, so the columns skip them.
    for (int py = rect.Top + 1; py < rect.Bottom - 1; ++py) {
        dot(rect.Left, py);
        if (rect.Right - 1 > rect.Left)
            dot(rect.Right - 1, py);
    }
    painter->restore();
}
