/*
 * Turns system error numbers into report codes and report codes into texts. DosErrorCode folds
 * related errno values into one table code or shifts the rest above the table; ErrorMessage looks
 * the code up and falls back to a numbered text. Neither keeps state.
 */
#include "platform/system/SystemErrors.h"

#include <cerrno>
#include <iterator>

namespace {

struct TErrorMessage {
    int Code;
    const char* Text;
};

constexpr TErrorMessage kErrorMessages[] = {
    {kFileNotFound, "File not found"},
    {kPathNotFound, "Invalid filename"},
    {kTooManyOpenFiles, "Too many open files"},
    {kAccessDenied, "File access denied"},
    {kInvalidDrive, "Invalid drive"},
    {kReadBeyondEndOfFile, "Read beyond end of file"},
    {kDiskFull, "Disk full"},
    {kInvalidNumericInput, "Invalid numeric input"},
    {kFileReplaced, "File replaced by another before it was deleted"},
    {kFileKeptAside, "File kept as %1: its name was taken"},
    {kFileChanged, "File changed while it was overwritten; it was kept"},
    {kFileKeptAsideFailed, "File kept as %1: it could not be given its name back"},
    {kFileChangedSinceChecked, "File changed after it was checked; nothing was written to it"},
};

// Evaluated at compile time, so an entry of 1000 or more stops the build.
constexpr bool BelowSystemErrors()
{
    for (const TErrorMessage& entry : kErrorMessages)
        if (entry.Code >= kSystemErrorBase)
            return false;
    return true;
}
static_assert(BelowSystemErrors(), "a system error number must never read as a code of the table");

} // namespace

QString ErrorMessage(int code)
{
    // The first match wins, so a duplicate code would hide the later text. A "%1" is returned
    // unfilled.
    for (const TErrorMessage& entry : kErrorMessages)
        if (entry.Code == code)
            return QString::fromLatin1(entry.Text);
    return QStringLiteral("I/O error %1").arg(code);
}

int DosErrorCode(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return kPathNotFound;
    // The process's own limit and the system-wide one give the same report.
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
    case ELOOP: // open with no-follow refusing a symbolic link
    case ENXIO: // open refusing a socket or a device without a driver
        return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // past the file-size limit (ulimit -f) or the file system's largest file
        return kDiskFull;
    default:
        // EIO, 5 on Linux, becomes 1005 and reads "I/O error 1005"; without the base it would pass
        // for kAccessDenied.
        return kSystemErrorBase + errnoValue;
    }
}
