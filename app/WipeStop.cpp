/*
 * Holds a stop request in one atomic int and words the message for a wipe that was stopped. Zero
 * means no request, 1 to 3 are the reasons taken by Request, and kSignalBase or more is a signal
 * stored through SignalTarget. Reason and Signal decode that int, and EWipeStopped carries the
 * sentence StoppedText builds.
 */
#include "app/WipeStop.h"

#include "platform/system/SysUtils.h"

namespace {

constexpr int kEscape = 1;
constexpr int kCloseRequest = 2;
constexpr int kDisplayLost = 3;

static_assert(TStopRequest::kSignalBase > kDisplayLost, "signals are told apart from the other reasons");

QString Bytes(std::int64_t count)
{
    return FormatThousands(count, FormatSettings());
}

} // namespace

QString FilesWereText(int count)
{
    return count == 1 ? QStringLiteral("1 file was") : QStringLiteral("%1 files were").arg(count);
}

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

QString StoppedText(const TStopReport& report)
{
    if (report.Written < 0) {
        if (report.Name.isEmpty())
            return QStringLiteral("Stopped. %1 wiped.").arg(FilesWereText(report.Wiped));
        return QStringLiteral("Stopped. %1 wiped; %2 and the files after it were not touched.")
            .arg(FilesWereText(report.Wiped), report.Name);
    }
    // Zero is tested before the comparison with Size, so an empty file reads "was not overwritten"
    // rather than "was overwritten (0 bytes)".
    const QString how =
        report.Written == 0 ? QStringLiteral("was not overwritten")
        : report.Written < report.Size
            ? QStringLiteral("was partly overwritten (%1 of %2 bytes)").arg(Bytes(report.Written), Bytes(report.Size))
            : QStringLiteral("was overwritten (%1 bytes)").arg(Bytes(report.Size));
    // The name goes in together with the other texts, so a "%2" inside it is left alone.
    return QStringLiteral("Stopped. %1 %2 and kept; %3 wiped before it.")
        .arg(report.Name, how, FilesWereText(report.Wiped));
}

EWipeStopped::EWipeStopped(TStopReason reason, const TStopReport& report)
    : Exception(StoppedText(report)), FReason(reason)
{
}
