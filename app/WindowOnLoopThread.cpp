/*
 * Carries a command's window operations over to the loop's thread, nearly all through Call, which
 * first delivers a gauge position still waiting. SetGaugePosition only stores a value, and the
 * list is answered from a copy that Entries fills on first use. Reset and RereadFileList drop that
 * copy; Reset also forgets the gauge, so it has to come before each command.
 */
#include "app/WindowOnLoopThread.h"

#include "platform/system/BesideLoop.h"

void TWindowOnLoopThread::Reset()
{
    FEntries.reset();
    FPendingPosition.reset();
    FPosition.reset();
}

void TWindowOnLoopThread::Call(const std::function<void()>& call)
{
    const std::optional<int> position = FPendingPosition;
    // Cleared before the hand-over, so a position is delivered at most once, even when the loop is
    // gone.
    FPendingPosition.reset();
    try {
        CallOnLoopThread([this, &position, &call] {
            if (position)
                FWindow.SetGaugePosition(*position);
            call();
        });
    } catch (const ELoopGone&) {
        // No window left to show anything in.
    }
}

const TWindowOnLoopThread::TListEntries& TWindowOnLoopThread::Entries()
{
    if (!FEntries) {
        TListEntries entries;
        Call([this, &entries] {
            const int count = FWindow.EntryCount();
            // Sized for the whole list so that list indexes fit both vectors; unselected entries
            // stay false with an empty name.
            entries.Selected.resize(size_t(count));
            entries.Names.resize(size_t(count));
            for (int index = 0; index < count; ++index)
                if (FWindow.EntrySelected(index)) {
                    entries.Selected[size_t(index)] = true;
                    entries.Names[size_t(index)] = FWindow.EntryName(index);
                }
        });
        // If the loop was gone, this stores an empty list, and EntryCount then gives 0 without
        // another attempt.
        FEntries = std::move(entries);
    }
    return *FEntries;
}

int TWindowOnLoopThread::EntryCount()
{
    return int(Entries().Selected.size());
}

bool TWindowOnLoopThread::EntrySelected(int index)
{
    const TListEntries& entries = Entries();
    if (index >= 0 && size_t(index) < entries.Selected.size())
        return entries.Selected[size_t(index)];
    bool selected = false;
    Call([&] { selected = FWindow.EntrySelected(index); }); // raises the list's own error
    return selected;
}

QByteArray TWindowOnLoopThread::EntryName(int index)
{
    const TListEntries& entries = Entries();
    // An unselected entry has no stored name, so asking for one costs a trip to the window.
    if (index >= 0 && size_t(index) < entries.Selected.size() && entries.Selected[size_t(index)])
        return entries.Names[size_t(index)];
    QByteArray name;
    Call([&] { name = FWindow.EntryName(index); });
    return name;
}

void TWindowOnLoopThread::SetGaugePosition(int position)
{
    // After Reset, FPosition is empty and equals no number, so the first position is always taken.
    // Setting 40 and then 41 with no Call between them delivers only 41.
    if (position == FPosition)
        return;
    FPendingPosition = position;
    FPosition = position;
}

void TWindowOnLoopThread::UpdateGauge()
{
    // Nothing is pending when the position did not change.
    if (FPendingPosition)
        Call([this] { FWindow.UpdateGauge(); });
}

void TWindowOnLoopThread::SetScreenCursorBusy(bool busy)
{
    Call([this, busy] { FWindow.SetScreenCursorBusy(busy); });
}

void TWindowOnLoopThread::SetMainWindowEnabled(bool enabled)
{
    Call([this, enabled] { FWindow.SetMainWindowEnabled(enabled); });
}

void TWindowOnLoopThread::RereadFileList()
{
    FEntries.reset();
    Call([this] { FWindow.RereadFileList(); });
}

bool TWindowOnLoopThread::AskDeleteAnyway(const QString& question)
{
    // Stays false when the loop is gone, which counts as Cancel.
    bool goAhead = false;
    Call([&] { goAhead = FWindow.AskDeleteAnyway(question); });
    return goAhead;
}
