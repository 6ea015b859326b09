#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>

#include "app/WindowOperations.h"

// The window operations of a command that runs beside the loop: each one is
// carried out on the loop's thread, which owns the widgets, and waited for,
// so that they keep their order among the file operations. Two things spare
// the command a wait per file:
//  - the file list cannot change while the command runs (input is held back
//    and only the command re-reads it), so its entries are read at once on
//    the first count, and again after each re-read;
//  - setting the gauge to the position it has changes nothing, so an equal
//    position is not handed over; a new one goes with the gauge's update, or
//    before the next operation.
// Once the loop's thread has stopped (the program is ending), the operations
// do nothing and the question is answered with Cancel.
class TWindowOnLoopThread : public TWindowOperations {
public:
    explicit TWindowOnLoopThread(TWindowOperations& window) : FWindow(window) {}

    // Forgets what was read of the window, before a command.
    void Reset();

    int EntryCount() override;
    bool EntrySelected(int index) override;
    QByteArray EntryName(int index) override;
    void SetGaugePosition(int position) override;
    void UpdateGauge() override;
    void SetScreenCursorBusy(bool busy) override;
    void SetMainWindowEnabled(bool enabled) override;
    void RereadFileList() override;
    bool AskDeleteAnyway(const QString& question) override;

private:
    struct TListEntries {
        std::vector<bool> Selected;
        std::vector<QByteArray> Names; // of the selected entries
    };

    // Runs call on the loop's thread after the position still to be handed over.
    void Call(const std::function<void()>& call);
    const TListEntries& Entries();

    TWindowOperations& FWindow;
    std::optional<TListEntries> FEntries;
    std::optional<int> FPendingPosition;
    std::optional<int> FPosition; // the gauge's, as last handed over
};
