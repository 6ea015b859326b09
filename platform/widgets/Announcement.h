#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;
class QWidget;

// Tells assistive technology a text once, as a screen reader speaks a
// notification, without showing anything on the screen. Qt 6.4's AT-SPI
// bridge has no announcement of its own (it comes with Qt 6.8) and drops
// Qt's Alert event, but it passes on the showing of an object, and Orca
// speaks a notification that shows, with the labels in it. So the window
// gets a notification of one label, the text, and the showing of it is
// sent; it stays in the window's tree, to be read again, until the next
// announcement replaces it. Nothing is done while no assistive tool listens.
void Announce(QWidget* window, const QString& text);

// The window's announcement, if it has one; a form lists it last among its
// children.
QObject* AnnouncementOf(const QWidget* window);

// The interface of an announcement or of its text; null for any other object.
QAccessibleInterface* AnnouncementInterface(QObject* object);
