#pragma once

#include <QFont>
#include <QString>

#include "platform/paint/Graphics.h"

// A window or control font as a layout stores it. A negative Height is the
// character height in pixels without internal leading (-11 is 8-point type at
// 96 pixels per inch); a positive one is the cell height.
struct TFont {
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = -11;
    TColor Color = clWindowText;
    bool Bold = false;

    // The Qt font that draws it, with names that Linux lacks mapped to free
    // families of the same role and metrics.
    QFont ToQFont() const;
};

// The installed family that stands for a font name of the stored layouts.
QString SubstituteFontFamily(const QString& name);
