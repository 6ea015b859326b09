#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include <QByteArray>

#include "app/WipeAccount.h"
#include "app/WipeObserver.h"
#include "platform/system/FileServices.h"
#include "platform/system/OverwriteReach.h"

class TStopRequest;
class TWindowOperations;

// The bytes of one write of the wipe: one pass of a single byte value, no
// buffering of our own, so the file system sees exactly the writes that
// overwrite the file.
constexpr int kWipeBlockSize = 100;

// The Delete command of the main window: checks every selected file, asks
// where the check shows that an overwrite would not reach a file's old
// contents, cannot tell, or finds other names of the file (hard links), then
// for each selected file in turn normalises its attributes, overwrites it in
// place with "X" in a single pass, flushes and closes it, advances the gauge
// and deletes it. A file is normalised only just before it is opened, so that
// the files the command does not reach keep their modes and times. Cancel
// changes nothing: no mode, no time, no selection. Each file is checked again
// on the descriptor opened for its wipe: one that is not the file checked, or
// has a reason now, is closed unwritten. The first failure of open, size,
// write, close or delete ends the command after the window has been restored,
// and goes on to the caller as EInOutError, its details told from the
// account. When the re-read of the list fails as well, that first failure is
// handed to the exception boundary's report at once and the re-read's failure
// goes on, so that both are reported in the order they came.
//
// A stop request is looked at before each file and after each write: the
// file being overwritten is then flushed, closed and kept under its name,
// those after it are left alone, the window is restored and EWipeStopped
// says what was done.
//
// Everything the command did to each file is kept in one account
// (TWipeAccount), from which the observer, the stop's message and the
// failure's details are made.
class TDeleteCommand {
public:
    TDeleteCommand(TWindowOperations& window, TFileServices& files);
    TDeleteCommand(TWindowOperations& window, TFileServices& files, TFileProbe& probe);

    // Clears read-only, hidden and system and sets archive on one file; writes
    // only when that changes the word. Never reports a failure.
    void changeattrib(QByteArray name);
    // Reads the names of the selected entries and counts them into total.
    void gettotal();
    // Runs the command.
    void deletebuttonClick();
    // The request the command stops at; none by default.
    void SetStopRequest(const TStopRequest* stop) { FStop = stop; }

    // Told of each selected file's outcome from then on; none by default.
    // The observer must outlive the command's runs.
    void SetObserver(TWipeObserver* observer) { FObserver = observer; }

    // What the last command did to each selected file; read it only while
    // no command runs.
    const TWipeAccount& Account() const { return FAccount; }

    // Counters of the last command: the entries selected and the files finished.
    int total = 0;
    int done = 0;

private:
    // changeattrib; true when it changed the file's mode.
    bool Normalise(const QByteArray& name);
    bool OverwriteReachesOrUserGoesAhead();
    void WipeSelection();
    void WipeEntry(int index, TFileRecord& record, const TFileFacts& checked);
    // WipeEntry, its record brought to the state a failure or a stop left it in.
    void WipeEntryAccounted(int index, TFileRecord& record, const TFileFacts& checked);
    void OverwriteOpened(TFileHandle file, TFileRecord& record, const TFileFacts& checked);
    void StopUnlessChecked(TFileHandle file, const TFileFacts& checked);
    bool StopRequested() const;
    // The end of the command as the account tells it: the stop's message,
    // the failure's details, and every file not told yet told to the observer.
    std::exception_ptr Accounted(std::exception_ptr failure);
    void Tell(const TFileRecord& record);
    void RestoreWindow(const std::exception_ptr& failure);

    TWindowOperations& FWindow;
    TFileServices& FFiles;
    TFileProbe& FProbe;
    const TStopRequest* FStop = nullptr;
    TWipeObserver* FObserver = nullptr;
    TWipeAccount FAccount;
    std::size_t FTold = 0;                 // of the account's records, told to the observer
    std::vector<TFileFacts> FChecked;      // one per selected name, before the question
    std::optional<TOverwriteReach> FReach; // for the whole command: the mount table is read once
};
