#include "platform/system/FileServices.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/Exception.h"
#include "platform/system/SystemErrors.h"

namespace {

// Open for update needs both; a file the owner may not read cannot be wiped
// either, so it counts as read-only, and clearing read-only grants both.
constexpr mode_t kOwnerUpdate = S_IRUSR | S_IWUSR;

// Hints are only worth their system calls on files large enough for the
// page-cache state to show; small files are dominated by the flush.
constexpr std::int64_t kHintMinimumSize = 4 << 20;
constexpr std::int64_t kReadAheadChunk = 128 << 10;
constexpr std::int64_t kReadAheadDistance = 8 << 20;
constexpr std::int64_t kWriteBackStep = 16 << 20;
static_assert(kReadAheadDistance % kReadAheadChunk == 0, "the prefetch window holds whole chunks");

// A name with an embedded zero byte would name a different file to the system.
bool IsPassable(const QByteArray& name)
{
    return !name.contains('\0');
}

// Whether the last component of name (a bare name or a path) starts with ".".
bool IsHiddenName(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return name.size() > slash + 1 && name.at(slash + 1) == '.';
}

} // namespace

std::optional<std::uint16_t> TPosixFileServices::ReadAttributes(const QByteArray& name)
{
    struct stat status;
    if (!IsPassable(name) || lstat(name.constData(), &status) != 0)
        return std::nullopt;
    std::uint16_t attributes = faArchive;
    if ((status.st_mode & kOwnerUpdate) != kOwnerUpdate)
        attributes |= faReadOnly;
    if (IsHiddenName(name))
        attributes |= faHidden;
    if (S_ISDIR(status.st_mode))
        attributes |= faDirectory;
    return attributes;
}

bool TPosixFileServices::WriteAttributes(const QByteArray& name, std::uint16_t attributes)
{
    struct stat status;
    if (!IsPassable(name) || lstat(name.constData(), &status) != 0)
        return false;
    // A symbolic link's own mode means nothing, and changing it would change its target.
    if (S_ISLNK(status.st_mode))
        return false;
    const mode_t mode = status.st_mode & 07777;
    const mode_t wanted = (attributes & faReadOnly) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | kOwnerUpdate;
    if (wanted == mode)
        return true;
    return fchmodat(AT_FDCWD, name.constData(), wanted, AT_SYMLINK_NOFOLLOW) == 0;
}

TFileHandle TPosixFileServices::OpenForUpdate(const QByteArray& name)
{
    if (!IsPassable(name))
        throw EInOutError(kPathNotFound);
    // Refuse what is plainly not a regular file before opening it: opening a
    // device can have effects of its own.
    struct stat status;
    if (lstat(name.constData(), &status) != 0)
        RaiseSystemError(errno);
    if (!S_ISREG(status.st_mode))
        throw EInOutError(kAccessDenied);

    const int fd = open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        RaiseSystemError(errno);
    // The entry may have been replaced since it was looked at.
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        RaiseSystemError(error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw EInOutError(kAccessDenied);
    }
    // Non-blocking was only for the open; a file system that honours it for
    // writes would fail them with EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    TOpenFile& state = FOpen[fd];
    state = TOpenFile{};
    state.Size = status.st_size;
    AdviseAtOpen(fd, state);
    return fd;
}

std::int64_t TPosixFileServices::FileSize(TFileHandle file)
{
    TOpenFile& state = Opened(file);
    struct stat status;
    if (fstat(file, &status) != 0)
        RaiseSystemError(errno);
    state.Size = status.st_size;
    return status.st_size;
}

std::int64_t TPosixFileServices::Write(TFileHandle file, const char* data, int count)
{
    TOpenFile& state = Opened(file);
    std::int64_t written = 0;
    // A short write is finished here, so that a wipe never leaves bytes of a
    // block unwritten without a failure being raised.
    while (written < count) {
        const ssize_t result = ::write(file, data + written, count - written);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            RaiseSystemError(errno);
        }
        if (result == 0) // no progress and no error: never loop on it
            RaiseSystemError(EIO);
        written += result;
    }
    state.Written += written;
    if (state.Hinted)
        AdviseAfterWrite(file, state);
    return written;
}

void TPosixFileServices::Close(TFileHandle file)
{
    const TOpenFile state = Opened(file);
    FOpen.erase(file);
    // Without the flush, unlinking the file lets the kernel drop the
    // overwritten pages unwritten, and the old data stays on the disk.
    const int flushError = fdatasync(file) == 0 ? 0 : errno;
    // Bytes appended by another program once the size was read were never
    // written over: the file must not be deleted as wiped.
    struct stat status;
    const int sizeError = fstat(file, &status) != 0                              ? errno
                          : status.st_size > std::max(state.Size, state.Written) ? EBUSY
                                                                                 : 0;
    const int closeError = ::close(file) == 0 ? 0 : errno;
    if (flushError != 0)
        RaiseSystemError(flushError);
    if (sizeError != 0)
        RaiseSystemError(sizeError);
    if (closeError != 0 && closeError != EINTR)
        RaiseSystemError(closeError);
}

bool TPosixFileServices::Delete(const QByteArray& name)
{
    return IsPassable(name) && unlink(name.constData()) == 0;
}

TPosixFileServices::TOpenFile& TPosixFileServices::Opened(TFileHandle file)
{
    const auto found = FOpen.find(file);
    if (found == FOpen.end())
        RaiseSystemError(EBADF);
    return found->second;
}

void TPosixFileServices::AdviseAtOpen(int fd, TOpenFile& state)
{
    if (state.Size < kHintMinimumSize)
        return;
    state.Hinted = true;
    // Cached pages may sit in large folios, where every small write costs
    // several times more; pages read back by readahead(2) are plain ones.
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    AdviseAfterWrite(fd, state);
}

void TPosixFileServices::AdviseAfterWrite(int fd, TOpenFile& state)
{
    while (state.ReadAheadTo < state.Size && state.ReadAheadTo < state.Written + kReadAheadDistance) {
        readahead(fd, state.ReadAheadTo, kReadAheadChunk);
        state.ReadAheadTo += kReadAheadChunk;
    }
    if (state.Written - state.WriteBackTo >= kWriteBackStep) {
        sync_file_range(fd, state.WriteBackTo, state.Written - state.WriteBackTo, SYNC_FILE_RANGE_WRITE);
        state.WriteBackTo = state.Written;
    }
}

TFileServices& SystemFileServices()
{
    static TPosixFileServices services;
    return services;
}
