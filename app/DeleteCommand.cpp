#include "app/DeleteCommand.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

#include <QScopeGuard>

#include "app/WindowOperations.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/system/FileServices.h"

namespace {

constexpr char kFillByte = 'X';
constexpr std::uint16_t kClearedAttributes = faReadOnly | faHidden | faSysFile;
constexpr int kGaugeMaximum = 100;

} // namespace

TDeleteCommand::TDeleteCommand(TWindowOperations& window, TFileServices& files) : FWindow(window), FFiles(files) {}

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
    const int count = FWindow.EntryCount();
    for (int index = 0; index < count; ++index) {
        if (!FWindow.EntrySelected(index))
            continue;
        // The entry counts even when reading its name or normalising it fails.
        try {
            changeattrib(FWindow.EntryName(index));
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
        FWindow.SetScreenCursorBusy(true);
        FWindow.SetMainWindowEnabled(false);
        done = 0;
        const int count = FWindow.EntryCount();
        for (int index = 0; index < count; ++index) {
            if (FWindow.EntrySelected(index))
                WipeEntry(index);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    RestoreWindow(failure);
}

// Overwrites, closes and deletes the file of one entry. A failure up to the
// close leaves the file in place (closed) with the "X" bytes written so far;
// it is not counted. A failed deletion leaves it overwritten, counted, and in
// place, and ends the command as well.
void TDeleteCommand::WipeEntry(int index)
{
    const TFileHandle file = FFiles.OpenForUpdate(FWindow.EntryName(index));
    try {
        std::int64_t remaining = FFiles.FileSize(file);
        std::array<char, kWipeBlockSize> block;
        block.fill(kFillByte);
        while (remaining > kWipeBlockSize) {
            FFiles.Write(file, block.data(), kWipeBlockSize);
            remaining -= kWipeBlockSize;
        }
        FFiles.Write(file, block.data(), static_cast<int>(std::max<std::int64_t>(remaining, 0)));
    } catch (...) {
        // Release the handle so that a failed file does not keep its volume busy.
        try {
            FFiles.Close(file);
        } catch (...) {
        }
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
