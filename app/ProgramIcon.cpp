#include "app/ProgramIcon.h"

#include <QPixmap>
#include <QString>

#include "platform/paint/Pictures.h"

QIcon ProgramIcon()
{
    // Both images are 32 x 32; the one of 256 colours serves wherever the
    // window system shows the icon, the one of 16 colours only in its place.
    QImage picture = LoadPicture(QStringLiteral("program-icon-256.xpm"));
    if (picture.isNull())
        picture = LoadPicture(QStringLiteral("program-icon-16.xpm"));
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}
