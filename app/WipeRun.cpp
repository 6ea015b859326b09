#include "app/WipeRun.h"

#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>

#include <QScopeGuard>

#include "app/CommandLine.h"
#include "app/WindowOperations.h"
#include "controls/ExtFile.h"
#include "controls/Progress.h"
#include "platform/system/BesideLoop.h"
#include "platform/system/DirectoryWatch.h"
#include "platform/system/Exception.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/system/FileServices.h"
#include "platform/system/Folder.h"
#include "platform/system/OverwriteReach.h"
#include "platform/widgets/Announcement.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/InputGate.h"
#include "platform/widgets/QuestionBox.h"
#include "platform/widgets/Screen.h"

namespace {

// The run under way, for the end of the program outside the loop; set and
// cleared on the loop's thread, read from wherever exit() was called.
std::atomic<TWipeRun*> GRunning{nullptr};

} // namespace

// The window operations of the command, which runs beside the loop: each one
// is carried out on the loop's thread, which owns the widgets, and waited
// for, so that they keep their order among the file operations. Two things
// spare the command a wait per file:
//  - the file list cannot change while the command runs (input is held back
//    and only the command re-reads it), so its entries are read at once on
//    the first count, and again after each re-read;
//  - setting the gauge to the position it has changes nothing, so an equal
//    position is not handed over; a new one goes with the gauge's update,
//    which is not waited for (the loop's thread paints the positions in
//    order, the latest one at least, and the file's delete need not wait for
//    the screen), or else before the next operation.
// Once the loop's thread has stopped (the program is ending), the operations
// do nothing and the question is answered with Cancel. Its state is the
// command's thread's alone: Reset comes before that thread starts.
class TWipeRun::TWindowOnLoopThread : public TWindowOperations {
public:
    explicit TWindowOnLoopThread(TWipeRun& run) : FRun(run) {}

    // Forgets what was read of the window, before a command.
    void Reset()
    {
        FEntries.reset();
        FPendingPosition.reset();
        FPosition.reset();
    }

    int EntryCount() override { return int(Entries().Selected.size()); }

    bool EntrySelected(int index) override
    {
        const TListEntries& entries = Entries();
        if (index >= 0 && size_t(index) < entries.Selected.size())
            return entries.Selected[size_t(index)];
        bool selected = false;
        Call([&] { selected = List().Selected(index); }); // raises the list's own error
        return selected;
    }

    QByteArray EntryName(int index) override
    {
        const TListEntries& entries = Entries();
        if (index >= 0 && size_t(index) < entries.Selected.size() && entries.Selected[size_t(index)])
            return entries.Names[size_t(index)];
        QByteArray name;
        Call([&] { name = List().ItemName(index); });
        return name;
    }

    void SetGaugePosition(int position) override
    {
        if (position == FPosition)
            return;
        FPendingPosition = position;
        FPosition = position;
    }

    void UpdateGauge() override
    {
        // Nothing is pending when the position did not change.
        if (!FPendingPosition)
            return;
        const int position = *std::exchange(FPendingPosition, std::nullopt);
        try {
            PostToLoopThread([this, position] {
                TProgress& gauge = *FRun.FWindow.Gauge;
                gauge.SetPosition(static_cast<std::int16_t>(position));
                gauge.Update();
            });
        } catch (const ELoopGone&) {
            // No window left to show anything in.
        }
    }

    void SetScreenCursorBusy(bool busy) override
    {
        Call([busy] { Screen->SetCursor(busy ? crHourGlass : crDefault); });
    }

    void SetMainWindowEnabled(bool enabled) override
    {
        Call([this, enabled] {
            if (!enabled)
                FRun.BeginWriting();
            FRun.FWindow.Form->SetEnabled(enabled);
            if (enabled)
                FRun.EndWriting();
        });
    }

    void RereadFileList() override
    {
        FEntries.reset();
        Call([this] { FRun.FWindow.RereadFileList(); });
    }

    bool AskDeleteAnyway(const QString& question) override
    {
        bool goAhead = false;
        Call([&] { goAhead = AskToGoAhead(Application->ReportTitle(), question, QStringLiteral("Delete anyway")); });
        return goAhead;
    }

private:
    struct TListEntries {
        std::vector<bool> Selected;
        std::vector<QByteArray> Names; // of the selected entries
    };

    TExtFileListBox& List() const { return *FRun.FWindow.List; }

    // Runs call on the loop's thread after the position still to be handed over.
    void Call(const std::function<void()>& call)
    {
        const std::optional<int> position = FPendingPosition;
        FPendingPosition.reset();
        try {
            CallOnLoopThread([this, &position, &call] {
                if (position)
                    FRun.FWindow.Gauge->SetPosition(static_cast<std::int16_t>(*position));
                call();
            });
        } catch (const ELoopGone&) {
            // No window left to show anything in.
        }
    }

    const TListEntries& Entries()
    {
        if (!FEntries) {
            TListEntries entries;
            Call([this, &entries] {
                const int count = List().Count();
                entries.Selected.resize(size_t(count));
                entries.Names.resize(size_t(count));
                for (int index = 0; index < count; ++index)
                    if (List().Selected(index)) {
                        entries.Selected[size_t(index)] = true;
                        entries.Names[size_t(index)] = List().ItemName(index);
                    }
            });
            FEntries = std::move(entries);
        }
        return *FEntries;
    }

    TWipeRun& FRun;
    std::optional<TListEntries> FEntries;
    std::optional<int> FPendingPosition;
    std::optional<int> FPosition; // the gauge's, as last handed over
};

TWipeRun::TWipeRun(TWipeWindow window, TFileServices& files, TFileProbe& probe)
    : FWindow(std::move(window)), FFiles(files), FProbe(probe), FOnLoop(std::make_unique<TWindowOnLoopThread>(*this)),
      FCommand(*FOnLoop, files, probe)
{
    FCommand.SetStopRequest(&FStop);
}

TWipeRun::~TWipeRun()
{
    if (GRunning.load() == this)
        GRunning.store(nullptr);
}

void TWipeRun::Run()
{
    // A question or a report of the running command leaves the window
    // enabled; a Delete clicked then must not start a second run inside it.
    if (FRunning)
        return;
    // The entries' bare names are those of the folder the list read, even if
    // it has been renamed or its path taken since: they are named relative to
    // it, never to the process's current directory. If it cannot be held,
    // nothing is touched.
    const TFolder folder = FWindow.List->OpenListedFolder();
    FStop.Clear();
    FOnLoop->Reset();
    FRunning = true;
    FFiles.SetFolder(folder.Descriptor());
    FProbe.SetFolder(folder.Descriptor());
    const auto ended = qScopeGuard([this] {
        FFiles.SetFolder(AT_FDCWD);
        FProbe.SetFolder(AT_FDCWD);
        FRunning = false;
    });
    std::exception_ptr failure;
    {
        // The files are worked on beside the loop, so that the windows stay
        // alive whatever the disk does; meanwhile they take no input, but
        // Escape and a close request stop the command.
        const TBusyWindow busy(FWindow.Form, [this](TBusyRequest request) {
            Stop(request == TBusyRequest::Close ? TStopReason::CloseRequest : TStopReason::Escape);
        });
        GRunning.store(this);
        try {
            RunBesideLoop([this] { FCommand.deletebuttonClick(); });
        } catch (...) {
            failure = std::current_exception();
        }
        GRunning.store(nullptr);
    }
    End(failure);
}

void TWipeRun::BeginWriting()
{
    // A logout, Ctrl+C or a closed terminal stops the wipe at its next write
    // instead of ending the program in the middle of a file.
    if (!FNotedSignals)
        FNotedSignals.emplace(FStop.SignalTarget(), TStopRequest::kSignalBase);
    // The wipe's own renames and deletes would wake the window for each
    // file; the list is read again right after the window is enabled.
    FWindow.Watch->Pause();
}

void TWipeRun::EndWriting()
{
    FNotedSignals.reset();
    FWindow.Watch->Resume();
}

void TWipeRun::End(const std::exception_ptr& failure)
{
    // A screen reader hears every end at once, in the words of the line after
    // a signal: after a complete wipe and a signal no box opens. After a stop
    // or a failure the box still follows: it is the report every user reads
    // and closes, and a screen reader reads it as it opens.
    const QString outcome = RunEndText(FCommand.Account(), failure);
    Announce(FWindow.Form, outcome);
    switch (FStop.Reason()) {
    case TStopReason::Signal: {
        // Nobody may be there to read a box: one line, and the program ends
        // as the signal asked.
        const int signal = FStop.Signal();
        const QString line = ErrorLine(QStringLiteral("%1: %2").arg(QLatin1String(SignalName(signal)), outcome));
        std::fputs(line.toLocal8Bit().constData(), stderr);
        Application->SetExitCode(128 + signal);
        FWindow.Form->Close();
        return;
    }
    case TStopReason::CloseRequest:
        // The report first, then the program ends as asked.
        if (failure)
            RunInBoundary([&failure] { std::rethrow_exception(failure); });
        FWindow.Form->Close();
        return;
    default:
        if (failure)
            std::rethrow_exception(failure);
    }
}

void TWipeRun::EndWithoutTheLoop()
{
    TWipeRun* run = GRunning.load();
    if (!run)
        return;
    run->Stop(TStopReason::DisplayLost);
    const std::exception_ptr failure = EndWorkBesideLoop();
    const QString line =
        ErrorLine(QStringLiteral("the display was lost: %1").arg(RunEndText(run->FCommand.Account(), failure)));
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

QString RunEndText(const TWipeAccount& account, const std::exception_ptr& failure)
{
    if (account.Stopped())
        return StoppedText(account);
    for (const TFileRecord& record : account.Records())
        if (!record.Reason.isEmpty())
            return ReportText(record.Reason) + QLatin1Char(' ') + FailureDetails(account);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& other) {
            return ReportText(MessageOf(other));
        } catch (...) {
        }
    }
    return WipedText(account);
}
