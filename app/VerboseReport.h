#pragma once

#include <cstdio>

#include "app/WipeObserver.h"

// The record that --verbose prints: one line per selected file once its
// state is final, its name as the file list shows it, its size and what
// became of it (OutcomeText), separated by tabs; then one line with the
// counts (TallyText). Writes straight to the stream, one whole line per call
// and flushed, from whichever thread the command runs on. A stream that
// fails (a pipe whose reader has gone) is written no more; the command goes on.
class TVerboseReport : public TWipeObserver {
public:
    explicit TVerboseReport(std::FILE* stream = stdout) : FStream(stream) {}

    void FileDone(const TFileRecord& record) override;
    void CommandEnded(const TWipeAccount& account) override;

private:
    void Write(const QString& line);

    std::FILE* FStream;
    bool FFailedStream = false;
};
