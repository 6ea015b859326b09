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

namespace {

constexpr char kFillByte = 'X';
constexpr std::uint16_t kClearedAttributes = faReadOnly | faHidden | faSysFile;
constexpr int kGaugeMaximum = 100;

// Thrown where a stop request is noted; the command's end replaces it with
// the EWipeStopped that says what was done.
struct TStopNoted {};

// A stop keeps the file with what was written to it: all of it, flushed
// (the stop came after the close), part of it, or nothing.
void SettleStopped(TFileRecord& record)
{
    if (record.Written > 0)
        record.State = record.Written >= record.Size ? TFileState::NotDeleted : TFileState::PartlyOverwritten;
}

// A failure is the reason of the file it came at; what was written stays written.
void SettleFailed(TFileRecord& record, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& reason) {
        record.Reason = MessageOf(reason);
    } catch (...) {
        record.Reason = QStringLiteral("Unknown failure");
    }
    if (record.State != TFileState::NotDeleted)
        record.State = record.Written > 0 ? TFileState::PartlyOverwritten : TFileState::FailedBeforeWriting;
}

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
    Normalise(name);
}

bool TDeleteCommand::Normalise(const QByteArray& name)
{
    const std::optional<std::uint16_t> old = FFiles.ReadAttributes(name);
    if (!old)
        return false;
    const std::uint16_t normal = (*old & ~kClearedAttributes) | faArchive;
    // A file that stays read-only fails to open later; that failure is the one reported.
    return normal != *old && FFiles.WriteAttributes(name, normal);
}

void TDeleteCommand::gettotal()
{
    total = 0;
    std::vector<QByteArray> names;
    const auto accounted = qScopeGuard([this, &names] { FAccount.Begin(names); });
    const int count = FWindow.EntryCount();
    for (int index = 0; index < count; ++index) {
        if (!FWindow.EntrySelected(index))
            continue;
        // The entry counts even when reading its name fails.
        try {
            names.push_back(FWindow.EntryName(index));
        } catch (...) {
            ++total;
            throw;
        }
        ++total;
    }
}

void TDeleteCommand::deletebuttonClick()
{
    FTold = 0;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        gettotal();
        // The question comes before anything is changed: a Cancel leaves
        // every file, and the list with its selection, as they were.
        cancelled = !OverwriteReachesOrUserGoesAhead();
        if (!cancelled)
            WipeSelection();
    } catch (...) {
        failure = std::current_exception();
    }
    FReach.reset();
    failure = Accounted(failure);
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
    FProbe.ForgetVolumes();
    FChecked.clear();
    std::vector<TOverwriteMiss> misses;
    int linked = 0;
    for (TFileRecord& record : FAccount.Records()) {
        FChecked.push_back(FProbe.Facts(record.Name));
        const TFileFacts& facts = FChecked.back();
        if (facts.Regular)
            record.Size = facts.Size;
        if (TOverwriteMiss miss = FReach->MissOf(facts))
            misses.push_back(std::move(miss));
        if (facts.Regular && facts.Links > 1)
            ++linked;
    }
    return (misses.empty() && linked == 0) || FWindow.AskDeleteAnyway(OverwriteQuestion(misses, total, linked));
}

// Normalises, overwrites and deletes every selected entry, in list order,
// with the window busy.
void TDeleteCommand::WipeSelection()
{
    FWindow.SetScreenCursorBusy(true);
    FWindow.SetMainWindowEnabled(false);
    done = 0;
    const int count = FWindow.EntryCount();
    std::vector<TFileRecord>& records = FAccount.Records();
    std::size_t selected = 0;
    for (int index = 0; index < count; ++index) {
        if (!FWindow.EntrySelected(index))
            continue;
        if (StopRequested())
            throw TStopNoted{};
        // An entry selected beyond those read (the list cannot change
        // meanwhile) is taken for one that nothing is known of.
        if (selected == records.size())
            records.push_back(TFileRecord{FWindow.EntryName(index)});
        WipeEntryAccounted(index, records[selected], selected < FChecked.size() ? FChecked[selected] : TFileFacts{});
        Tell(records[selected]);
        ++selected;
    }
}

bool TDeleteCommand::StopRequested() const
{
    return FStop && FStop->Requested();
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

// Normalises, overwrites, closes and deletes the file of one entry. A failure
// up to the close leaves the file in place (closed) with the "X" bytes written
// so far; it is not counted. A failed deletion leaves it overwritten, counted,
// and in place, and ends the command as well.
void TDeleteCommand::WipeEntry(int index, TFileRecord& record, const TFileFacts& checked)
{
    const QByteArray name = FWindow.EntryName(index);
    if (Normalise(name))
        record.State = TFileState::Normalised;
    const TFileHandle file = FFiles.OpenForUpdate(name);
    try {
        OverwriteOpened(file, record, checked);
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
        throw TStopNoted{};
    }

    ++done;
    // The entries selected cannot change while the window is disabled; the
    // guard only keeps an inconsistent list from dividing by zero.
    const std::int64_t position = total > 0 ? std::int64_t(done) * kGaugeMaximum / total : kGaugeMaximum;
    FWindow.SetGaugePosition(static_cast<int>(position));
    FWindow.UpdateGauge();
    record.State = TFileState::NotDeleted;
    FFiles.Delete(file, FWindow.EntryName(index));
    record.State = TFileState::Wiped;
}

// Checks the opened file and writes one pass of "X" over its whole length;
// every write is a boundary the stop is looked at.
void TDeleteCommand::OverwriteOpened(TFileHandle file, TFileRecord& record, const TFileFacts& checked)
{
    StopUnlessChecked(file, checked);
    const std::int64_t size = FFiles.FileSize(file);
    record.Size = size;
    std::int64_t remaining = size;
    std::array<char, kWipeBlockSize> block;
    block.fill(kFillByte);
    while (remaining > kWipeBlockSize && !StopRequested()) {
        FFiles.Write(file, block.data(), kWipeBlockSize);
        remaining -= kWipeBlockSize;
        record.Written += kWipeBlockSize;
    }
    if (!StopRequested()) {
        const int last = static_cast<int>(std::max<std::int64_t>(remaining, 0));
        FFiles.Write(file, block.data(), last);
        record.Written += last;
    }
}

void TDeleteCommand::WipeEntryAccounted(int index, TFileRecord& record, const TFileFacts& checked)
{
    try {
        WipeEntry(index, record, checked);
    } catch (const TStopNoted&) {
        SettleStopped(record);
        throw;
    } catch (...) {
        SettleFailed(record, std::current_exception());
        throw;
    }
}

std::exception_ptr TDeleteCommand::Accounted(std::exception_ptr failure)
{
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const TStopNoted&) {
            FAccount.SetStopped(true);
            failure = std::make_exception_ptr(EWipeStopped(FStop->Reason(), StoppedText(FAccount)));
        } catch (Exception& reported) {
            reported.SetDetails(FailureDetails(FAccount));
        } catch (...) {
        }
    }
    while (FTold < FAccount.Records().size())
        Tell(FAccount.Records()[FTold]);
    if (FObserver)
        FObserver->CommandEnded(FAccount);
    return failure;
}

void TDeleteCommand::Tell(const TFileRecord& record)
{
    if (FObserver)
        FObserver->FileDone(record);
    ++FTold;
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
