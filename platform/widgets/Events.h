#pragma once

#include <functional>

class QObject;

// A handler that is told which control or window raised the event.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// What a window or button reports when a modal run ends.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
