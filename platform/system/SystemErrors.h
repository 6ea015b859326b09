#pragma once

#include <QString>

// The codes that EInOutError carries, each with its report text: DOS error
// codes below 100, the run time's own codes from 100. A system error number
// becomes the code of the table that fits it, else kSystemErrorBase + errno,
// which never collides with the table and is the same for the same error.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidDrive = 15;
constexpr int kReadBeyondEndOfFile = 100;
constexpr int kDiskFull = 101;
constexpr int kInvalidNumericInput = 106;
// A file whose name was taken by another file between its overwrite and its
// deletion: the other file is left alone.
constexpr int kFileReplaced = 110;
// A file moved aside for its deletion that could not go back under its name,
// taken meanwhile by another file: it stays under the private name, which its
// text names.
constexpr int kFileKeptAside = 111;
// A file whose length or allocated blocks another program changed while it
// was overwritten (appended to, truncated): it is kept, closed, not deleted.
constexpr int kFileChanged = 112;
// A file moved aside for its deletion that could not go back under its name
// for another reason (the system refused): its text names the private name.
constexpr int kFileKeptAsideFailed = 113;
// The file opened for the wipe is not the one checked before the question
// (replaced since), or has a reason now that the check did not see: nothing
// was written to it.
constexpr int kFileChangedSinceChecked = 114;
constexpr int kSystemErrorBase = 1000;

// The report text for a code: the table's, or "I/O error <code>" for any other.
// A text that names a file holds "%1" for its name.
QString ErrorMessage(int code);

// The code for a system error number.
int DosErrorCode(int errnoValue);
