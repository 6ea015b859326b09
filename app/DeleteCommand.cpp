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
#include "platform/system/SystemErrors.h"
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
        // The entry counts even when reading its name fails.
        try {
            FSelectedNames.push_back(FWindow.EntryName(index));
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
    const auto ended = qScopeGuard([this] {
        FRunning = false;
        FReach.reset();
    });
    bool cancelled = false;
    try {
        gettotal();
        // The question comes before anything is changed: a Cancel leaves
        // every file, and the list with its selection, as they were.
        cancelled = !OverwriteReachesOrUserGoesAhead();
        if (!cancelled) {
            NormaliseSelection();
            WipeSelection();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    TellRestKeptAndEnd();
    // Nothing was made busy, and a re-read would clear the selection.
    if (cancelled)
        return;
    RestoreWindow(failure);
}

// A wipe that cannot reach a file's old contents must not pass for one: where
// the check sees such files among the selected ones, cannot look at one, or
// finds one with other names that the overwrite reaches too, the user is
// asked first. On every other volume nothing is asked. True when the wipe is
// to go on.
bool TDeleteCommand::OverwriteReachesOrUserGoesAhead()
{
    FReach.emplace(FProbe);
    FChecked.clear();
    std::vector<TOverwriteMiss> misses;
    int linked = 0;
    for (const QByteArray& name : FSelectedNames) {
        FChecked.push_back(FProbe.Facts(name));
        if (TOverwriteMiss miss = FReach->MissOf(FChecked.back()))
            misses.push_back(std::move(miss));
        if (FChecked.back().Regular && FChecked.back().Links > 1)
            ++linked;
    }
    return (misses.empty() && linked == 0) || FWindow.AskDeleteAnyway(OverwriteQuestion(misses, total, linked));
}

// Normalises every selected file, before any file is opened and while the
// window is still enabled.
void TDeleteCommand::NormaliseSelection()
{
    for (const QByteArray& name : FSelectedNames)
        changeattrib(name);
}

// Overwrites and deletes every selected entry, in list order, with the window busy.
void TDeleteCommand::WipeSelection()
{
    FWindow.SetScreenCursorBusy(true);
    FWindow.SetMainWindowEnabled(false);
    done = 0;
    const int count = FWindow.EntryCount();
    std::size_t selected = 0;
    for (int index = 0; index < count; ++index) {
        if (!FWindow.EntrySelected(index))
            continue;
        if (StopRequested())
            Stop(FWindow.EntryName(index), -1, 0);
        // An entry selected beyond those checked (the list cannot change
        // meanwhile) is taken for one that nothing is known of.
        WipeEntryTold(index, selected < FChecked.size() ? FChecked[selected] : TFileFacts{});
        ++selected;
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

// The file opened for the wipe must be the file checked before the question,
// still without a reason that was not asked about, and without other names
// that were not: otherwise it is reported before anything is written to it.
void TDeleteCommand::StopUnlessChecked(TFileHandle file, const TFileFacts& checked)
{
    const TFileFacts now = FFiles.FactsOf(file, checked);
    const TMissReason asked = FReach->MissOf(checked).Reason;
    const TMissReason found = FReach->MissOf(now).Reason;
    const bool reasonNotAsked = found != TMissReason::None && found != asked && asked != TMissReason::CannotTell;
    const bool namesNotAsked = now.Links > 1 && checked.Links <= 1;
    if (!SameFile(now, checked) || reasonNotAsked || namesNotAsked)
        throw EInOutError(kFileChangedSinceChecked);
}

// Overwrites, closes and deletes the file of one entry. A failure up to the
// close leaves the file in place (closed) with the "X" bytes written so far;
// it is not counted. A failed deletion leaves it overwritten, counted, and in
// place, and ends the command as well.
void TDeleteCommand::WipeEntry(int index, const TFileFacts& checked)
{
    const TFileHandle file = FFiles.OpenForUpdate(FWindow.EntryName(index));
    std::int64_t size = 0;
    std::int64_t written = 0;
    try {
        StopUnlessChecked(file, checked);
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

void TDeleteCommand::WipeEntryTold(int index, const TFileFacts& checked)
{
    FEntrySize = -1;
    try {
        WipeEntry(index, checked);
    } catch (const EWipeStopped&) {
        Tell(TWipeResult::Kept, QString());
        throw;
    } catch (const std::exception& failure) {
        Tell(TWipeResult::Failed, MessageOf(failure));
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
