#pragma once

// The program's pictures, each with what it must look like: the table that the
// picture checks and the picture sheet share.
#include <iterator>

#include <QImage>
#include <QRgb>
#include <QString>

#include "platform/paint/Pictures.h"

enum class Transparency {
    Mask,       // XPM "None": a real alpha channel
    BottomLeft, // an ordinary colour, the one in the bottom-left pixel
};

struct PictureCase {
    const char* file;
    int width;
    int height;
    Transparency transparency;
    QRgb transparent; // BottomLeft only
    int maxColours;   // opaque colours, so a bottom-left transparent colour counts
    int images;       // images of equal width side by side; all but the first are disabled twins
};

inline const PictureCase pictures[] = {
    {"program-icon-16.xpm", 32, 32, Transparency::Mask, 0, 16, 1},
    {"program-icon-256.xpm", 32, 32, Transparency::Mask, 0, 256, 1},
    {"delete.xpm", 32, 33, Transparency::BottomLeft, qRgb(80, 48, 15), 1 << 24, 1},
    {"view.xpm", 20, 20, Transparency::BottomLeft, qRgb(192, 192, 192), 16, 1},
    {"about.xpm", 32, 16, Transparency::BottomLeft, qRgb(128, 128, 0), 16, 2},
    {"all.xpm", 20, 20, Transparency::BottomLeft, qRgb(192, 192, 192), 16, 1},
    {"exit.xpm", 32, 32, Transparency::BottomLeft, qRgb(255, 255, 255), 16, 1},
    {"ok.xpm", 36, 18, Transparency::BottomLeft, qRgb(128, 128, 0), 16, 2},
    {"executable.xpm", 16, 15, Transparency::BottomLeft, qRgb(255, 0, 255), 16, 1},
    {"closedfolder.xpm", 16, 15, Transparency::BottomLeft, qRgb(255, 0, 255), 16, 1},
    {"unknownfile.xpm", 16, 15, Transparency::BottomLeft, qRgb(255, 0, 255), 16, 1},
};

inline QImage load(const char* file)
{
    return LoadPicture(QLatin1String(file)).convertToFormat(QImage::Format_ARGB32);
}
