#include "platform/widgets/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

Qt::CursorShape ShapeOf(TCursor cursor)
{
    switch (cursor) {
    case crHourGlass:
        return Qt::WaitCursor;
    default:
        return Qt::ArrowCursor;
    }
}

TScreen TheScreen;

} // namespace

TScreen* const Screen = &TheScreen;

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == FCursor)
        return;
    // At most one override of ours is on Qt's stack at any time.
    if (FCursor != crDefault)
        QGuiApplication::restoreOverrideCursor();
    if (cursor != crDefault)
        QGuiApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
    FCursor = cursor;
    // No events are handled here: a busy command sets the cursor between two
    // reads of its window's state, and input handled in between would change
    // what the second read sees. The override reaches every window at once
    // without the loop (on X11 each window sends and flushes its new cursor).
}

int TScreen::Width() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int TScreen::Height() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}
