#include "app/DeleteCommand.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/WindowOperations.h"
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
        RestoreWindow();
        throw;
    }
    RestoreWindow();
}

// Overwrites, closes and deletes the file of one entry. A failure leaves the
// file in place (closed) with the "X" bytes written so far; it is not counted.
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
    FFiles.Delete(FWindow.EntryName(index));
}

// The final steps of every command, whether it completed or failed.
void TDeleteCommand::RestoreWindow()
{
    FWindow.SetGaugePosition(0);
    FWindow.SetScreenCursorBusy(false);
    FWindow.SetMainWindowEnabled(true);
    FWindow.RereadFileList();
}
