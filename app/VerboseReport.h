#pragma once

#include <cstdio>

#include "app/WipeObserver.h"

// The record that --verbose prints: one line per selected file as it is
// done, its name as the file list shows it, its size and "wiped", "kept" or
// the reason it failed, separated by tabs; then a line with the counts.
// Writes straight to the stream, one whole line per call and flushed, from
// whichever thread the command runs on. A stream that fails (a pipe whose
// reader has gone) is written no more; the command goes on.
class TVerboseReport : public TWipeObserver {
public:
    explicit TVerboseReport(std::FILE* stream = stdout) : FStream(stream) {}

    void FileDone(const TWipeOutcome& outcome) override;
    void CommandEnded() override;

private:
    void Write(const QString& line);

    std::FILE* FStream;
    bool FFailedStream = false;
    int FWiped = 0;
    int FFailed = 0;
    int FKept = 0;
};
