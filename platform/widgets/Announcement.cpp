#include "platform/widgets/Announcement.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>

namespace {

// The notification: no name of its own, since Orca reads the labels in it
// and leaves out a label named as the notification is.
class TAnnouncement : public QObject {
public:
    using QObject::QObject;
};

class TAnnouncementText : public QObject {
public:
    TAnnouncementText(const QString& text, QObject* announcement) : QObject(announcement), FText(text) {}
    const QString& Text() const { return FText; }

private:
    const QString FText;
};

// An object that is only told, never drawn: no place on the screen and no
// state but the plain one (showing, enabled), so that it is read.
class TAccessibleTold : public QAccessibleObject {
public:
    TAccessibleTold(QObject* object, QAccessible::Role role) : QAccessibleObject(object), FRole(role) {}

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    int childCount() const override { return int(object()->children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QObjectList& children = object()->children();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(object()->children().indexOf(child->object())) : -1;
    }
    QString text(QAccessible::Text kind) const override
    {
        const auto* text = dynamic_cast<const TAnnouncementText*>(object());
        return kind == QAccessible::Name && text ? text->Text() : QString();
    }
    QAccessible::Role role() const override { return FRole; }
    QAccessible::State state() const override { return {}; }

private:
    const QAccessible::Role FRole;
};

void Tell(QObject* object, QAccessible::Event type)
{
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void Announce(QWidget* window, const QString& text)
{
    if (!window || !QAccessible::isActive())
        return;
    if (QObject* previous = AnnouncementOf(window)) {
        Tell(previous, QAccessible::ObjectDestroyed);
        delete previous;
    }
    auto* announcement = new TAnnouncement(window);
    new TAnnouncementText(text, announcement);
    // Created: the window's tree gains it; shown: a screen reader speaks it.
    Tell(announcement, QAccessible::ObjectCreated);
    Tell(announcement, QAccessible::ObjectShow);
}

QObject* AnnouncementOf(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (QObject* child : window->children())
        if (dynamic_cast<TAnnouncement*>(child))
            return child;
    return nullptr;
}

QAccessibleInterface* AnnouncementInterface(QObject* object)
{
    if (dynamic_cast<TAnnouncement*>(object))
        return new TAccessibleTold(object, QAccessible::Notification);
    if (dynamic_cast<TAnnouncementText*>(object))
        return new TAccessibleTold(object, QAccessible::StaticText);
    return nullptr;
}
