#include "platform/paint/Font.h"

#include <algorithm>
#include <cstdlib>

QString SubstituteFontFamily(const QString& name)
{
    // Liberation Sans is metric-compatible with Arial, the nearest free match
    // to the bitmap sans serif faces the layouts were designed with.
    if (name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    return name;
}

QFont TFont::ToQFont() const
{
    QFont font(SubstituteFontFamily(Name));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, std::abs(Height)));
    font.setBold(Bold);
    return font;
}
