/*
 * Computes where a button's picture and caption go, how many images a picture strip holds, and how
 * a disabled picture looks. The functions share no state.
 */
#include "platform/paint/ButtonLayout.h"

#include <QPainter>

TGlyphPlacement PlaceGlyphAndCaption(int width, int height, int glyphWidth, int glyphHeight, int captionWidth,
                                     int captionHeight, int margin, int spacing)
{
    TGlyphPlacement placed;
    placed.Glyph.Y = height / 2 - glyphHeight / 2;
    placed.Caption.Y = height / 2 - captionHeight / 2;
    // With only one part present there is no gap to choose, so a margin of -1 centres that part
    // alone.
    if (captionWidth == 0 || glyphWidth == 0)
        spacing = 0;
    if (margin == -1 && spacing == -1) {
        // Three equal gaps: a width of 100, a picture of 16 and a caption of 40 give 14 each, so
        // the caption starts at 44.
        margin = (width - glyphWidth - captionWidth) / 3;
        spacing = margin;
    } else if (margin == -1) {
        // Picture and caption centred together.
        margin = width / 2 - (glyphWidth + spacing + captionWidth) / 2;
    } else if (spacing == -1) {
        // Caption centred in the room right of the picture.
        spacing = (width - margin - glyphWidth) / 2 - captionWidth / 2;
    }
    placed.Glyph.X = margin;
    placed.Caption.X = margin + glyphWidth + spacing;
    return placed;
}

int NumGlyphsForShape(int width, int height)
{
    // Rejects a zero height before the remainder is taken.
    if (width <= 0 || height <= 0 || width % height != 0)
        return 0;
    const int count = width / height;
    return count <= 4 ? count : 1;
}

QImage DisabledGlyph(const QImage& glyph, QColor highlight, QColor shadow)
{
    const QImage source = glyph.convertToFormat(QImage::Format_ARGB32);
    // Light pixels read as the face: only the darker part of the figure is embossed.
    QImage figure(source.size(), QImage::Format_ARGB32);
    figure.fill(Qt::transparent);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = source.pixel(x, y);
            if (qAlpha(pixel) >= 128 && qGray(pixel) < 192)
                figure.setPixel(x, y, 0xFF000000u);
        }
    auto tinted = [&figure](QColor color) {
        QImage image = figure;
        QPainter painter(&image);
        // SourceIn keeps the figure's alpha and replaces its colour, so the fill tints only the
        // figure.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
        return image;
    };
    QImage result(source.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The highlight goes first so that the shadow covers it where they overlap, leaving a light
    // rim below and right.
    painter.drawImage(1, 1, tinted(highlight));
    painter.drawImage(0, 0, tinted(shadow));
    return result;
}
