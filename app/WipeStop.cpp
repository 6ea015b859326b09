#include "app/WipeStop.h"

namespace {

constexpr int kEscape = 1;
constexpr int kCloseRequest = 2;
constexpr int kDisplayLost = 3;

static_assert(TStopRequest::kSignalBase > kDisplayLost, "signals are told apart from the other reasons");

} // namespace

void TStopRequest::Request(TStopReason reason)
{
    int code = 0;
    switch (reason) {
    case TStopReason::Escape:
        code = kEscape;
        break;
    case TStopReason::CloseRequest:
        code = kCloseRequest;
        break;
    case TStopReason::DisplayLost:
        code = kDisplayLost;
        break;
    case TStopReason::Signal:
    case TStopReason::None:
        return; // signals come through SignalTarget()
    }
    int expected = 0;
    // Stores the code only while the state is still 0: a close request after Escape finds 1 and
    // changes nothing, and a stored signal is not overwritten either.
    FState.compare_exchange_strong(expected, code);
}

TStopReason TStopRequest::Reason() const
{
    const int state = FState.load();
    if (state >= kSignalBase)
        return TStopReason::Signal;
    switch (state) {
    case kEscape:
        return TStopReason::Escape;
    case kCloseRequest:
        return TStopReason::CloseRequest;
    case kDisplayLost:
        return TStopReason::DisplayLost;
    default:
        return TStopReason::None;
    }
}

int TStopRequest::Signal() const
{
    // Loaded once, so the test and the subtraction see the same value: 1015 gives 15.
    const int state = FState.load();
    return state >= kSignalBase ? state - kSignalBase : 0;
}

EWipeStopped::EWipeStopped(TStopReason reason, const QString& message) : Exception(message), FReason(reason)
{
    SetNotice(true);
}
