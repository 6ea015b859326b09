#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

// What became of one selected file in a Delete command.
enum class TWipeResult {
    Wiped,  // overwritten and deleted
    Failed, // the failure that stopped the command
    Kept,   // not reached: the command stopped or was cancelled before it
};

struct TWipeOutcome {
    // The entry's bare name, byte for byte as the file system holds it.
    QByteArray Name;
    // The length the command found when it opened the file; -1 when it did not.
    std::int64_t Size = -1;
    TWipeResult Result = TWipeResult::Kept;
    // For Failed: the message the failure is reported with.
    QString Reason;
};

// Told of every selected file's outcome, in list order, then of the
// command's end. The command may run on a thread other than the window's:
// an observer touches no widget and keeps no thread of its own.
class TWipeObserver {
public:
    virtual ~TWipeObserver() = default;
    virtual void FileDone(const TWipeOutcome& outcome) = 0;
    virtual void CommandEnded() = 0;
};
