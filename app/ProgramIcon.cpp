#include "app/ProgramIcon.h"

#include <QImage>
#include <QPixmap>
#include <QString>

namespace {

constexpr int SmallIconSize = 16;

} // namespace

QIcon ProgramIcon()
{
    // The image of 256 colours serves wherever the window system shows the
    // icon; the one of 16 colours only stands in for it.
    QImage picture(QStringLiteral(":/pictures/program-icon-256.xpm"));
    if (picture.isNull())
        picture = QImage(QStringLiteral(":/pictures/program-icon-16.xpm"));
    if (picture.isNull())
        return QIcon();
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(picture));
    icon.addPixmap(QPixmap::fromImage(
        picture.scaled(SmallIconSize, SmallIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return icon;
}
