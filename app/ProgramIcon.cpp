#include "app/ProgramIcon.h"

#include <QPixmap>
#include <QString>

QIcon ProgramIcon()
{
    // Both images are 32 x 32; the one of 256 colours serves wherever the
    // window system shows the icon, the one of 16 colours only in its place.
    QPixmap picture(QStringLiteral(":/pictures/program-icon-256.xpm"));
    if (picture.isNull())
        picture = QPixmap(QStringLiteral(":/pictures/program-icon-16.xpm"));
    return picture.isNull() ? QIcon() : QIcon(picture);
}
