#include "platform/Screen.h"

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
    // A busy command holds the message loop: the window system must see the
    // change now, not when the loop next runs.
    QGuiApplication::sync();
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
