#include "app/DeleteCommand.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

#include <QScopeGuard>

#include "app/OverwriteQuestion.h"
#include "app/WindowOperations.h"
#include "platform/system/Exception.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/system/SystemErrors.h"

namespace {

constexpr char kFillByte = 'X';
constexpr std::uint16_t kClearedAttributes = faReadOnly | faHidden | faSysFile;
constexpr int kGaugeMaximum = 100;
// Less than a page: at most one wait of the kernel's write throttling lies
// between two calls, and the call costs next to nothing per write.
constexpr int kWritesBetweenKeepAlive = 32;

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
    try {
        gettotal();
        // The question comes before anything is changed: a Cancel leaves
        // every file, and the list with its selection, as they were.
        if (!OverwriteReachesOrUserGoesAhead())
            return;
        NormaliseSelection();
        WipeSelection();
    } catch (...) {
        failure = std::current_exception();
    }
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
        if (FWindow.EntrySelected(index)) {
            // An entry selected beyond those checked (the list cannot change
            // meanwhile) is taken for one that nothing is known of.
            WipeEntry(index, selected < FChecked.size() ? FChecked[selected] : TFileFacts{});
            ++selected;
        }
    }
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
    FWindow.KeepAlive();
    const TFileHandle file = FFiles.OpenForUpdate(FWindow.EntryName(index));
    try {
        StopUnlessChecked(file, checked);
        std::int64_t remaining = FFiles.FileSize(file);
        std::array<char, kWipeBlockSize> block;
        block.fill(kFillByte);
        int writesSinceKeepAlive = 0;
        while (remaining > kWipeBlockSize) {
            FFiles.Write(file, block.data(), kWipeBlockSize);
            remaining -= kWipeBlockSize;
            if (++writesSinceKeepAlive == kWritesBetweenKeepAlive) {
                writesSinceKeepAlive = 0;
                FWindow.KeepAlive();
            }
        }
        FFiles.Write(file, block.data(), static_cast<int>(std::max<std::int64_t>(remaining, 0)));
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

    ++done;
    // The entries selected cannot change while the window is disabled; the
    // guard only keeps an inconsistent list from dividing by zero.
    const std::int64_t position = total > 0 ? std::int64_t(done) * kGaugeMaximum / total : kGaugeMaximum;
    FWindow.SetGaugePosition(static_cast<int>(position));
    FWindow.UpdateGauge();
    FFiles.Delete(file, FWindow.EntryName(index));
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
