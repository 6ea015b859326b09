#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "app/DeleteCommand.h"
#include "app/WipeStop.h"
#include "platform/system/NotedSignals.h"

class TDirectoryWatch;
class TExtFileListBox;
class TFileProbe;
class TFileServices;
class TForm;
class TProgress;

// What a run of the Delete command needs of the main window.
struct TWipeWindow {
    TForm* Form = nullptr; // made busy while the files are written; closed when the run ends the program
    TExtFileListBox* List = nullptr;
    TProgress* Gauge = nullptr;
    TDirectoryWatch* Watch = nullptr; // paused while the files are written
    // Rebuilds the file list from its folder, with nothing selected.
    std::function<void()> RereadFileList;
};

// One run of the Delete command at a time, from the click to what is said
// of it. The run holds the listed folder by a descriptor that every file
// call of the command resolves against; runs the command beside the loop,
// which reaches the window through an adapter on the loop's thread; keeps
// the stop request (Escape, a close request, the signals, a lost display);
// notes the signals and pauses the directory watch while files are written;
// and at the end shows the stop's or the failure's report, or prints the
// line after a signal and ends the program. Only the loop's thread calls it,
// but for Stop.
class TWipeRun {
public:
    TWipeRun(TWipeWindow window, TFileServices& files, TFileProbe& probe);
    ~TWipeRun();
    TWipeRun(const TWipeRun&) = delete;
    TWipeRun& operator=(const TWipeRun&) = delete;

    // Runs the command on the selected files of the folder the list read,
    // wherever its path leads now; returns once its reports are made. A
    // failure the command ended with goes on to the caller. Nothing happens
    // while a run is under way (a question or a report of it is up).
    void Run();
    // Asks a running command to stop at its next write; from any thread.
    void Stop(TStopReason reason) { FStop.Request(reason); }

    const TDeleteCommand& Command() const { return FCommand; }
    TDeleteCommand& Command() { return FCommand; }

    // For the end of the program outside the loop (exit() called from inside
    // it, as Qt does when the display is lost): a command running then is
    // stopped at its next write (the file flushed, closed and kept), waited
    // for, and one line on standard error says what was done.
    static void EndWithoutTheLoop();

private:
    class TWindowOnLoopThread;

    // While the command writes files (from when it makes the window busy
    // until it enables it again): the signals stop it instead of ending the
    // process, and the watch does not wake for its own renames and deletes.
    void BeginWriting();
    void EndWriting();
    // What the run says once the command has ended.
    void End(const std::exception_ptr& failure);

    TWipeWindow FWindow;
    TFileServices& FFiles;
    TFileProbe& FProbe;
    std::unique_ptr<TWindowOnLoopThread> FOnLoop;
    TDeleteCommand FCommand;
    TStopRequest FStop;
    std::optional<TNotedSignals> FNotedSignals;
    bool FRunning = false;
};

// The run's end in one line, for standard error: the stop, the failure with
// what it left, or the files wiped.
QString RunEndText(const TWipeAccount& account, const std::exception_ptr& failure);
