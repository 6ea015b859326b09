/*
 * Plays a drag and then a drop into Qt's window-system interface, as a desktop would, and reports
 * whether each was accepted.
 */
#include "support/DragAndDrop.h"

#include <QMimeData>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

TDropResult DragAndDrop(QWidget& target, QPoint at, const QMimeData& data)
{
    QWindow* window = target.window()->windowHandle();
    // There is no handle before the native window exists.
    if (!window)
        return {};
    // Qt expects the position within the top-level window.
    const QPoint point = target.mapTo(target.window(), at);
    TDropResult result;
    result.DragAccepted =
        QWindowSystemInterface::handleDrag(window, &data, point, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier)
            .isAccepted();
    result.DropAccepted =
        QWindowSystemInterface::handleDrop(window, &data, point, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier)
            .isAccepted();
    return result;
}
