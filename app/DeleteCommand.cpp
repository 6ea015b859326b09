#include "app/DeleteCommand.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

#include <QScopeGuard>

#include "app/OverwriteQuestion.h"
#include "app/WindowOperations.h"
#include "app/WipeStop.h"
#include "platform/system/Exception.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/system/FileServices.h"
#include "platform/system/OverwriteReach.h"
#include "platform/system/VisibleName.h"

namespace {

constexpr char kFillByte = 'X';
constexpr std::uint16_t kClearedAttributes = faReadOnly | faHidden | faSysFile;
constexpr int kGaugeMaximum = 100;

} // namespace

TDeleteCommand::TDeleteCommand(TWindowOperations& window, TFileServices& files)
    : TDeleteCommand(window, files, SystemFileProbe())
{
}

TDeleteCommand::TDeleteCommand(TWindowOperations& window, TFileServices& files, TFileProbe& probe)
    : FWindow(window), FFiles(files), FProbe(probe)
{
}

void TDeleteCommand::changeattrib(QByteArray name)
{
    const std::optional<std::uint16_t> old = FFiles.ReadAttributes(name);
    if (!old)
        return;
    const std::uint16_t normal = (*old & ~kClearedAttributes) | faArchive;
    // A file that stays read-only fails to open later; that failure is the one reported.
    if (normal != *old)
        FFiles.WriteAttributes(name, normal);
}

void TDeleteCommand::gettotal()
{
    total = 0;
    FSelectedNames.clear();
    FTold = 0;
    const int count = FWindow.EntryCount();
    for (int index = 0; index < count; ++index) {
        if (!FWindow.EntrySelected(index))
            continue;
        // The entry counts even when reading its name or normalising it fails.
        try {
            FSelectedNames.push_back(FWindow.EntryName(index));
            changeattrib(FSelectedNames.back());
        } catch (...) {
            ++total;
            throw;
        }
        ++total;
    }
}

void TDeleteCommand::deletebuttonClick()
{
    std::exception_ptr failure;
    FRunning = true;
    const auto ended = qScopeGuard([this] { FRunning = false; });
    try {
        gettotal();
        if (OverwriteReachesOrUserGoesAhead())
            WipeSelection();
    } catch (...) {
        failure = std::current_exception();
    }
    TellRestKeptAndEnd();
    RestoreWindow(failure);
}

// A wipe that cannot reach a file's old contents must not pass for one: where
// the probe sees such files among the selected ones, the user is asked first.
// On every other volume nothing is asked. True when the wipe is to go on.
bool TDeleteCommand::OverwriteReachesOrUserGoesAhead()
{
    TOverwriteReach reach(FProbe);
    std::vector<TOverwriteMiss> misses;
    for (const QByteArray& name : FSelectedNames)
        if (TOverwriteMiss miss = reach.MissOf(name))
            misses.push_back(std::move(miss));
    return misses.empty() || FWindow.AskDeleteAnyway(OverwriteQuestion(misses, total));
}

// Overwrites and deletes every selected entry, in list order, with the window busy.
void TDeleteCommand::WipeSelection()
{
    FWindow.SetScreenCursorBusy(true);
    FWindow.SetMainWindowEnabled(false);
    done = 0;
    const int count = FWindow.EntryCount();
    for (int index = 0; index < count; ++index) {
        if (!FWindow.EntrySelected(index))
            continue;
        if (StopRequested())
            Stop(FWindow.EntryName(index), -1, 0);
        WipeEntryTold(index);
    }
}

bool TDeleteCommand::StopRequested() const
{
    return FStop && FStop->Requested();
}

// Ends the command where the stop came: at the file named, with written of
// its size bytes overwritten (-1: not opened).
void TDeleteCommand::Stop(const QByteArray& name, std::int64_t written, std::int64_t size) const
{
    TStopReport report;
    report.Name = VisibleName(name);
    report.Written = written;
    report.Size = size;
    report.Wiped = done;
    throw EWipeStopped(FStop->Reason(), report);
}

// Overwrites, closes and deletes the file of one entry. A failure up to the
// close leaves the file in place (closed) with the "X" bytes written so far;
// it is not counted. A failed deletion leaves it overwritten, counted, and in
// place, and ends the command as well.
void TDeleteCommand::WipeEntry(int index)
{
    const TFileHandle file = FFiles.OpenForUpdate(FWindow.EntryName(index));
    std::int64_t size = 0;
    std::int64_t written = 0;
    try {
        size = FFiles.FileSize(file);
        FEntrySize = size;
        std::int64_t remaining = size;
        std::array<char, kWipeBlockSize> block;
        block.fill(kFillByte);
        // Every write is a boundary the stop is looked at.
        while (remaining > kWipeBlockSize && !StopRequested()) {
            FFiles.Write(file, block.data(), kWipeBlockSize);
            remaining -= kWipeBlockSize;
            written += kWipeBlockSize;
        }
        if (!StopRequested()) {
            const int last = static_cast<int>(std::max<std::int64_t>(remaining, 0));
            FFiles.Write(file, block.data(), last);
            written += last;
        }
    } catch (...) {
        // Release the handle, and the hold kept for a delete that is not
        // coming, so that a failed file does not keep its volume busy.
        try {
            FFiles.Close(file);
        } catch (...) {
        }
        FFiles.ReleaseHeld();
        throw;
    }
    FFiles.Close(file);
    // A stop that came during the writes or the flush keeps the file: what
    // was written is on the disk, and nothing is deleted.
    if (StopRequested()) {
        FFiles.ReleaseHeld();
        Stop(FWindow.EntryName(index), written, size);
    }

    ++done;
    // The entries selected cannot change while the window is disabled; the
    // guard only keeps an inconsistent list from dividing by zero.
    const std::int64_t position = total > 0 ? std::int64_t(done) * kGaugeMaximum / total : kGaugeMaximum;
    FWindow.SetGaugePosition(static_cast<int>(position));
    FWindow.UpdateGauge();
    FFiles.Delete(file, FWindow.EntryName(index));
}

void TDeleteCommand::WipeEntryTold(int index)
{
    FEntrySize = -1;
    try {
        WipeEntry(index);
    } catch (const EWipeStopped&) {
        Tell(TWipeResult::Kept, QString());
        throw;
    } catch (const Exception& failure) {
        Tell(TWipeResult::Failed, failure.Message());
        throw;
    } catch (const std::exception& failure) {
        Tell(TWipeResult::Failed, QString::fromLocal8Bit(failure.what()));
        throw;
    } catch (...) {
        Tell(TWipeResult::Failed, QStringLiteral("Unknown failure"));
        throw;
    }
    Tell(TWipeResult::Wiped, QString());
}

// The entries selected cannot change while the command runs, so the n-th
// file wiped is the n-th name the selection pass read.
void TDeleteCommand::Tell(TWipeResult result, const QString& reason)
{
    if (!FObserver || FTold >= FSelectedNames.size())
        return;
    FObserver->FileDone({FSelectedNames[FTold++], FEntrySize, result, reason});
}

void TDeleteCommand::TellRestKeptAndEnd()
{
    if (!FObserver)
        return;
    FEntrySize = -1;
    while (FTold < FSelectedNames.size())
        Tell(TWipeResult::Kept, QString());
    FObserver->CommandEnded();
}

// The final steps of every command, whether it completed or failed; then the
// failure that ended it goes on. A failed re-read must not take its place:
// that failure is handed to the report first, and the re-read's goes on.
void TDeleteCommand::RestoreWindow(const std::exception_ptr& failure)
{
    FWindow.SetGaugePosition(0);
    FWindow.SetScreenCursorBusy(false);
    FWindow.SetMainWindowEnabled(true);
    try {
        FWindow.RereadFileList();
    } catch (...) {
        if (failure)
            RunInBoundary([&failure] { std::rethrow_exception(failure); });
        throw;
    }
    if (failure)
        std::rethrow_exception(failure);
}
