#pragma once

#include <QPoint>

class QMimeData;
class QWidget;

// What became of a drag and drop delivered as the window system delivers it,
// through the window that holds the target: whether the drag was taken when
// it entered and moved over the point, and whether the drop was.
struct TDropResult {
    bool DragAccepted = false;
    bool DropAccepted = false;
};

// Drags the data over the point of the target (in its own coordinates) and
// drops it there, offering to copy.
TDropResult DragAndDrop(QWidget& target, QPoint at, const QMimeData& data);
