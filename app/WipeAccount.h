#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

// What became of one selected file in a Delete command. Each file is in
// exactly one state at any time; the command moves it on as it works.
enum class TFileState {
    NotReached,          // nothing was done to it: its contents, mode and times are as they were
    Normalised,          // its mode was changed so that it could be opened; nothing was written
    PartlyOverwritten,   // Written of Size bytes overwritten (all of them when the close failed), kept
    NotDeleted,          // overwritten whole and flushed, then not deleted
    Wiped,               // overwritten whole, flushed and deleted
    FailedBeforeWriting, // refused or failed before its first byte was written
};

struct TFileRecord {
    // The entry's bare name, byte for byte as the file system holds it.
    QByteArray Name;
    // Its length when the command opened it, or else when it was checked;
    // -1 when neither look found it.
    std::int64_t Size = -1;
    // The bytes of "X" written to it from its start.
    std::int64_t Written = 0;
    TFileState State = TFileState::NotReached;
    // The failure that ended the command at this file, as it is reported;
    // empty for every other file.
    QString Reason;
};

// The one account of a Delete command: a record for every selected file, in
// list order. Every report of the command (the record on standard output,
// the boxes, the line after a signal, what assistive technology is told) is
// made from it. It is written by the command's thread only, and read by
// another once the command has ended.
class TWipeAccount {
public:
    // Starts the account of a command: every file not reached.
    void Begin(const std::vector<QByteArray>& names);
    std::vector<TFileRecord>& Records() { return FRecords; }
    const std::vector<TFileRecord>& Records() const { return FRecords; }

    int Count(TFileState state) const;
    // Files with a failure's reason: the one that ended the command.
    int Failed() const;
    // Whether the command ended at a stop request.
    bool Stopped() const { return FStopped; }
    void SetStopped(bool stopped) { FStopped = stopped; }
    // The file the command ended at: the one reached but not finished,
    // else the first one not reached; nothing when every file was wiped.
    const TFileRecord* EndedAt() const;

private:
    std::vector<TFileRecord> FRecords;
    bool FStopped = false;
};

// "1 file was" or "3 files were", for "... wiped".
QString FilesWereText(int count);

// What --verbose says of one file: "wiped", "not reached", "partly
// overwritten (12300 of 121996 bytes), kept", or a failure's reason.
QString OutcomeText(const TFileRecord& record);
// "3 files: 1 wiped, 1 failed, 0 kept, 1 not reached".
QString TallyText(const TWipeAccount& account);
// The stop's report: "Stopped. report.doc was partly overwritten
// (300,000,000 of 1,073,741,824 bytes) and kept; 2 files were wiped before
// it; the 3 files after it were not touched."
QString StoppedText(const TWipeAccount& account);
// What a failure's report says under the failure's own text: the file it
// came at, what it left of that file, the files wiped before it and those
// not touched. Empty when the failure came before any file was reached.
QString FailureDetails(const TWipeAccount& account);
// The end of a command that neither stopped nor failed: "3 files were wiped."
QString WipedText(const TWipeAccount& account);
