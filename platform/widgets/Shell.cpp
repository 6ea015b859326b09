#include "platform/widgets/Shell.h"

#include <QDesktopServices>
#include <QUrl>

void TDesktopShell::OpenFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    // A local-file URL: the name is never read as options or another scheme.
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}
