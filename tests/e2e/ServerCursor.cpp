/*
 * Asks XFixes over a short-lived connection of its own and folds the cursor's name and hot spot
 * into one string that can be compared.
 */
#include "e2e/ServerCursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

QString ServerCursor(const QString& display)
{
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return QString();
    QString shape;
    if (XFixesCursorImage* image = XFixesGetCursorImage(connection)) {
        shape = QStringLiteral("%1 at %2,%3")
                    .arg(QString::fromLatin1(image->name ? image->name : ""))
                    .arg(image->xhot)
                    .arg(image->yhot);
        // The caller owns the returned image.
        XFree(image);
    }
    XCloseDisplay(connection);
    return shape;
}
