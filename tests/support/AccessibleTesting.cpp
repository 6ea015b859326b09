#include "support/AccessibleTesting.h"

#include <utility>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// Qt's update handler is a plain function without a context argument, so it finds its recorder
// here.
TAccessibleEventRecorder* Current = nullptr;

// Without a screen reader the platform reports accessibility off, and Qt
// then sends no event at all; a screen reader's arrival turns it on here.
void SetPlatformActive(bool active)
{
    // A platform plugin may offer no accessibility object; then there is nothing to switch.
    if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(active);
}

} // namespace

std::string StateNames(const QAccessible::State& state)
{
    const std::pair<bool, const char*> names[] = {
        {bool(state.invalid), "invalid"},
        {bool(state.disabled), "disabled"},
        {bool(state.invisible), "invisible"},
        {bool(state.offscreen), "offscreen"},
        {bool(state.focusable), "focusable"},
        {bool(state.focused), "focused"},
        {bool(state.selectable), "selectable"},
        {bool(state.selected), "selected"},
        {bool(state.multiSelectable), "multiSelectable"},
        {bool(state.defaultButton), "default"},
        {bool(state.pressed), "pressed"},
        {bool(state.expandable), "expandable"},
        {bool(state.expanded), "expanded"},
        {bool(state.collapsed), "collapsed"},
        {bool(state.busy), "busy"},
    };
    std::string text;
    for (const auto& [set, name] : names)
        if (set)
            text += (text.empty() ? "" : " ") + std::string(name);
    return text;
}

std::string Describe(QAccessibleInterface* accessible)
{
    if (!accessible)
        return "no interface";
    return "role " + std::to_string(int(accessible->role())) + " \"" +
           accessible->text(QAccessible::Name).toStdString() + "\" [" + StateNames(accessible->state()) + "]";
}

TAccessibleEventRecorder::TAccessibleEventRecorder()
{
    // Set before the handler is installed and activation begins, so that no event finds the
    // recorder missing.
    Current = this;
    FPrevious = QAccessible::installUpdateHandler(Record);
    SetPlatformActive(true);
}

TAccessibleEventRecorder::~TAccessibleEventRecorder()
{
    SetPlatformActive(false);
    QAccessible::installUpdateHandler(FPrevious);
    Current = nullptr;
}

std::vector<TAccessibleEventRecord> TAccessibleEventRecorder::Of(QAccessible::Event type, const QObject* object) const
{
    std::vector<TAccessibleEventRecord> found;
    // Recorded objects are guarded pointers that turn null on destruction, so events of an object
    // since deleted no longer match its address.
    for (const TAccessibleEventRecord& event : FEvents)
        if (event.Type == type && event.Object == object)
            found.push_back(event);
    return found;
}

void TAccessibleEventRecorder::Record(QAccessibleEvent* event)
{
    if (!Current)
        return;
    TAccessibleEventRecord record{event->type(), event->object(), event->child(), {}, {}};
    // The event type tells which subclass the event is, so it must be checked before each cast.
    if (event->type() == QAccessible::ValueChanged)
        record.Value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    if (event->type() == QAccessible::StateChanged)
        record.Changed = StateNames(static_cast<QAccessibleStateChangeEvent*>(event)->changedStates());
    // Stored before the callback runs, so the callback finds this event last in the list. It is
    // passed the local copy, which stays valid even if it clears the list.
    Current->FEvents.push_back(record);
    if (Current->FOnEvent)
        Current->FOnEvent(record);
}
