#include "app/ProgramIcon.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include "platform/paint/Pictures.h"

namespace {

constexpr int SmallIconSize = 16;

} // namespace

QIcon ProgramIcon()
{
    // Both images are 32 x 32; the one of 256 colours serves wherever the
    // window system shows the icon, the one of 16 colours only in its place.
    // The window gets it in its own size and averaged down to 16 pixels.
    QImage picture = LoadPicture(QStringLiteral("program-icon-256.xpm"));
    if (picture.isNull())
        picture = LoadPicture(QStringLiteral("program-icon-16.xpm"));
    if (picture.isNull())
        return QIcon();
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(picture));
    icon.addPixmap(QPixmap::fromImage(
        picture.scaled(SmallIconSize, SmallIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return icon;
}
