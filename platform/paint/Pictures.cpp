#include "platform/paint/Pictures.h"

#include <QFile>

QImage LoadPicture(const QString& fileName)
{
    const QString path = QStringLiteral(":/pictures/") + fileName;
    // Asked first so that an absent picture is quietly null.
    if (!QFile::exists(path))
        return QImage();
    return QImage(path);
}
