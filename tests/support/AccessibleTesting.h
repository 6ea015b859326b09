#pragma once

// What assistive technology is told, seen through Qt's accessibility
// interfaces: readable state names and a recorder of the events sent.
#include <functional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QVariant>

// The states that the controls report, by name, in a fixed order
// ("disabled focusable selected"), for comparing a whole state at once.
std::string StateNames(const QAccessible::State& state);

// The interface's role, name and states on one line, for failure messages.
std::string Describe(QAccessibleInterface* accessible);

// One event as assistive technology got it.
struct TAccessibleEventRecord {
    QAccessible::Event Type;
    QPointer<QObject> Object;
    int Child = -1;
    QVariant Value;      // ValueChanged
    std::string Changed; // StateChanged: the names of the states that changed
};

// Turns accessibility on (as a screen reader's arrival does) and records
// every event sent while it lives; the events then reach no platform.
class TAccessibleEventRecorder {
public:
    TAccessibleEventRecorder();
    ~TAccessibleEventRecorder();
    TAccessibleEventRecorder(const TAccessibleEventRecorder&) = delete;
    TAccessibleEventRecorder& operator=(const TAccessibleEventRecorder&) = delete;

    const std::vector<TAccessibleEventRecord>& Events() const { return FEvents; }
    void Clear() { FEvents.clear(); }
    // Called with every event as it is sent, to look at the tree at that moment.
    void SetOnEvent(std::function<void(const TAccessibleEventRecord&)> handler) { FOnEvent = std::move(handler); }
    // The events of one type about one object, in order.
    std::vector<TAccessibleEventRecord> Of(QAccessible::Event type, const QObject* object) const;

private:
    static void Record(QAccessibleEvent* event);

    std::vector<TAccessibleEventRecord> FEvents;
    std::function<void(const TAccessibleEventRecord&)> FOnEvent;
    QAccessible::UpdateHandler FPrevious = nullptr;
};
