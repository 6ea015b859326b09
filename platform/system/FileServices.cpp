#include "platform/system/FileServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdio> // renameat2

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QScopeGuard>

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

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Attempts at a free private name before giving up; a clash is already
// unlikely at the first.
constexpr int kAsideAttempts = 8;

// A name in the folder that no other program uses: a dot name with 16 random hexadecimal digits.
QByteArray PrivateName()
{
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        static unsigned counter = 0;
        const unsigned value = unsigned(getpid()) * 2654435761u + ++counter;
        std::copy_n(reinterpret_cast<const unsigned char*>(&value), sizeof value, random);
    }
    return ".vivivodod-" + QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
}

// Renames from to to, never replacing an entry that holds to. Returns 0 or an errno.
int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a look just before leaves a narrow race only.
    struct stat status;
    if (fstatat(AT_FDCWD, to.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData()) == 0 ? 0 : errno;
}

// Moves the entry name aside to a fresh private name in the entry's own
// folder (a rename never leaves its file system), which is returned;
// EInOutError when it cannot be moved.
QByteArray MoveAside(const QByteArray& name)
{
    const QByteArray folder = name.left(name.lastIndexOf('/') + 1);
    int error = EEXIST;
    for (int attempt = 0; attempt < kAsideAttempts && error == EEXIST; ++attempt) {
        const QByteArray aside = folder + PrivateName();
        error = RenameWithoutReplacing(name, aside);
        if (error == 0)
            return aside;
    }
    RaiseSystemError(error);
}

} // namespace

TPosixFileServices::~TPosixFileServices()
{
    ReleaseHeld();
    for (const auto& open : FOpen)
        ::close(open.first);
}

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
    // A symbolic link's own mode means nothing, and changing it would change
    // its target; a directory or a device swapped in for a listed file keeps
    // its mode.
    if (!S_ISREG(status.st_mode))
        return false;
    const mode_t mode = status.st_mode & 07777;
    const mode_t wanted = (attributes & faReadOnly) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | kOwnerUpdate;
    if (wanted == mode)
        return true;
    return fchmodat(AT_FDCWD, name.constData(), wanted, AT_SYMLINK_NOFOLLOW) == 0;
}

TFileHandle TPosixFileServices::OpenForUpdate(const QByteArray& name)
{
    // Its number may come back for this file: a delete then must not take it for the closed one.
    ReleaseHeld();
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
    ReleaseHeld();
    // Without the flush, unlinking the file lets the kernel drop the
    // overwritten pages unwritten, and the old data stays on the disk.
    const int flushError = fdatasync(file) == 0 ? 0 : errno;
    // Bytes appended by another program once the size was read were never
    // written over: the file must not be deleted as wiped.
    struct stat status;
    const int sizeError = fstat(file, &status) != 0                              ? errno
                          : status.st_size > std::max(state.Size, state.Written) ? EBUSY
                                                                                 : 0;
    // Held for the delete, which must find this very file: while it is open
    // its inode number cannot pass to a new file. Closing the handle itself
    // still reports what the file system reports at close.
    int pin = -1;
    int pinError = 0;
    if (flushError == 0 && sizeError == 0) {
        pin = fcntl(file, F_DUPFD_CLOEXEC, 0);
        pinError = pin < 0 ? errno : 0;
    }
    const int closeError = ::close(file) == 0 ? 0 : errno;
    const int error = flushError != 0       ? flushError
                      : sizeError != 0      ? sizeError
                      : pinError != 0       ? pinError
                      : closeError != EINTR ? closeError
                                            : 0;
    if (error != 0) {
        if (pin >= 0)
            ::close(pin);
        RaiseSystemError(error);
    }
    FClosed = file;
    FClosedPin = pin;
}

void TPosixFileServices::Delete(TFileHandle file, const QByteArray& name)
{
    if (file < 0 || file != FClosed)
        RaiseSystemError(EBADF);
    // The file stays held until the end, so that its inode number cannot pass
    // to a file made under the name while the entry is compared and unlinked.
    const auto release = qScopeGuard([this] { ReleaseHeld(); });
    struct stat wiped;
    if (fstat(FClosedPin, &wiped) != 0)
        RaiseSystemError(errno);
    if (!IsPassable(name))
        throw EInOutError(kPathNotFound);
    // Another file under the name already: it is not touched at all.
    struct stat entry;
    if (fstatat(AT_FDCWD, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        RaiseSystemError(errno);
    if (!SameFile(entry, wiped))
        throw EInOutError(kFileReplaced);
    // Under the private name the entry can no longer be swapped by a program
    // that knows the old one: what is found there is what gets unlinked.
    const QByteArray aside = MoveAside(name);
    int error = 0;
    if (fstatat(AT_FDCWD, aside.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        error = errno;
    else if (!SameFile(entry, wiped))
        error = -1;
    else if ((error = UnlinkAside(aside)) == 0)
        return;
    // What is not deleted goes back under its name, unless the name has been
    // taken meanwhile: then it stays hidden under the private one, and says so.
    if (RenameWithoutReplacing(aside, name) == EEXIST)
        throw EInOutError(kFileKeptAside, QFile::decodeName(aside));
    if (error < 0)
        throw EInOutError(kFileReplaced);
    RaiseSystemError(error);
}

int TPosixFileServices::UnlinkAside(const QByteArray& aside)
{
    return unlinkat(AT_FDCWD, aside.constData(), 0) == 0 ? 0 : errno;
}

void TPosixFileServices::ReleaseHeld()
{
    if (FClosedPin >= 0)
        ::close(FClosedPin);
    FClosed = -1;
    FClosedPin = -1;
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
