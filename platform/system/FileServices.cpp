#include "platform/system/FileServices.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio> // renameat2
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QScopeGuard>

#include "platform/system/Exception.h"
#include "platform/system/PrivateName.h"
#include "platform/system/SpareDescriptors.h"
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

// Whether the entry looked at is the regular file known by its identity.
bool IsFile(const struct stat& entry, const TFileFacts& file)
{
    return S_ISREG(entry.st_mode) && entry.st_dev == file.Device && entry.st_ino == file.Inode;
}

// Attempts at a free private name before giving up; a clash is already
// unlikely at the first.
constexpr int kAsideAttempts = 8;

} // namespace

void TPosixFileServices::SetFolder(int folder)
{
    FFolder = folder;
    FReportRoomSeen = false;
}

TPosixFileServices::TPosixFileServices() : FFolder(AT_FDCWD)
{
    // A lease break is read at the close, never taken as a signal: SIGIO's
    // default action would end the process in the middle of a file.
    static const bool ignored = std::signal(SIGIO, SIG_IGN) != SIG_ERR;
    static_cast<void>(ignored);
}

TPosixFileServices::~TPosixFileServices()
{
    ReleaseHeld();
    for (const auto& open : FOpen) {
        ::close(open.first);
        if (open.second.Pin >= 0)
            ::close(open.second.Pin);
    }
}

std::optional<std::uint16_t> TPosixFileServices::ReadAttributes(const QByteArray& name)
{
    struct stat status;
    FLookedAt.reset();
    if (!IsPassable(name) || fstatat(FFolder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    FLookedAt = TLook{name, status.st_mode};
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
    if (!IsPassable(name) || fstatat(FFolder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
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
    return fchmodat(FFolder, name.constData(), wanted, AT_SYMLINK_NOFOLLOW) == 0;
}

TFileHandle TPosixFileServices::OpenForUpdate(const QByteArray& name)
{
    // Its number may come back for this file: a delete then must not take it for the closed one.
    ReleaseHeld();
    if (!IsPassable(name))
        throw EInOutError(kPathNotFound);
    // Refuse what is plainly not a regular file before opening it: opening a
    // device can have effects of its own. The look of the attributes just
    // before, at the same name, serves: a change of mode keeps the kind.
    const std::optional<TLook> looked = std::exchange(FLookedAt, std::nullopt);
    mode_t kind = 0;
    if (looked && looked->Name == name) {
        kind = looked->Mode;
    } else {
        struct stat status;
        if (fstatat(FFolder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            RaiseSystemError(errno);
        kind = status.st_mode;
    }
    if (!S_ISREG(kind))
        throw EInOutError(kAccessDenied);

    const int fd = openat(FFolder, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        RaiseSystemError(errno);
    // The entry may have been replaced since it was looked at. What this
    // look gives serves the check of the file and the comparisons after.
    struct statx opened {};
    if (statx(fd, "", AT_EMPTY_PATH, kIdentityMask | STATX_SIZE | STATX_BLOCKS, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        RaiseSystemError(error);
    }
    if (!S_ISREG(opened.stx_mode)) {
        ::close(fd);
        throw EInOutError(kAccessDenied);
    }
    // Every descriptor the wipe needs is had before its first write: the pin
    // for the delete (see Close), and room for the report of a failure.
    // The room is looked at once for the files of a folder: each of them
    // holds as many descriptors at this point as the first.
    const int pin = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const int pinError = pin < 0 ? errno : 0;
    const bool room = pin >= 0 && (FReportRoomSeen || SpareDescriptors(kReportDescriptors) >= kReportDescriptors);
    FReportRoomSeen = room;
    if (!room) {
        if (pin >= 0)
            ::close(pin);
        ::close(fd);
        RaiseSystemError(pin < 0 ? pinError : EMFILE);
    }
    TOpenFile& state = FOpen[fd];
    state = TOpenFile{};
    state.Pin = pin;
    // Any other open of the file for writing, and any truncation, breaks a
    // write lease (the other program waits for its release meanwhile): the
    // close reads whether one came. Not granted where another program has
    // the file open, on a file of another owner, or on network volumes.
    state.Leased = fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    TakeIdentity(opened, state.Identity);
    state.Size = std::int64_t(opened.stx_size);
    state.Blocks = std::int64_t(opened.stx_blocks);
    AdviseAtOpen(fd, state);
    return fd;
}

TFileFacts TPosixFileServices::FactsOf(TFileHandle file, const TFileFacts& checked)
{
    TFileFacts facts = Opened(file).Identity;
    // One device is one file system: its type cannot have changed.
    const bool sameVolume = checked.Regular && checked.Device == facts.Device && checked.CheckError == 0;
    ReadVolumeFacts(file, sameVolume ? checked.FileSystemType : std::nullopt, facts);
    return facts;
}

std::int64_t TPosixFileServices::FileSize(TFileHandle file)
{
    // As the look at the open found it: a change since shows at the close.
    return Opened(file).Size;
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
            // Non-blocking was only for the open; a file system that honours
            // it for writes fails them with EAGAIN, and then it goes. No
            // other status flag was asked for.
            if (errno == EAGAIN && !state.Blocking) {
                state.Blocking = fcntl(file, F_SETFL, 0) == 0;
                if (state.Blocking)
                    continue;
            }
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
    // Without a lease, a change made during the flush shows in the change time.
    struct stat beforeFlush {};
    const bool flushWatched = !state.Leased && fstat(file, &beforeFlush) == 0;
    // Without the flush, unlinking the file lets the kernel drop the
    // overwritten pages unwritten, and the old data stays on the disk.
    const int flushError = fdatasync(file) == 0 ? 0 : errno;
    // Bytes appended by another program once the size was read were never
    // written over, and blocks freed by a truncation keep their old contents
    // where no overwrite reaches them: either way the file must not be
    // deleted as wiped. A truncation followed by a regrowth to the old length
    // (another program's rewrite) shows only in the broken lease.
    struct stat status;
    int sizeError = 0;
    if (fstat(file, &status) != 0)
        sizeError = errno;
    else if (status.st_size > std::max(state.Size, state.Written) || status.st_size < state.Size ||
             std::int64_t(status.st_blocks) < state.Blocks || state.LeaseBroken ||
             (state.Leased && fcntl(file, F_GETLEASE) == F_UNLCK) ||
             (flushWatched && (status.st_ctim.tv_sec != beforeFlush.st_ctim.tv_sec ||
                               status.st_ctim.tv_nsec != beforeFlush.st_ctim.tv_nsec)))
        sizeError = -kFileChanged;
    // Held for the delete, which must find this very file: while it is open
    // its inode number cannot pass to a new file. Taken at the open. Closing
    // the handle itself still reports what the file system reports at close.
    const int pin = state.Pin;
    const int closeError = ::close(file) == 0 ? 0 : errno;
    const int error = flushError != 0 ? flushError : sizeError != 0 ? sizeError : closeError != EINTR ? closeError : 0;
    if (error != 0) {
        if (pin >= 0)
            ::close(pin);
        if (error < 0)
            throw EInOutError(-error);
        RaiseSystemError(error);
    }
    FClosed = file;
    FClosedPin = pin;
    FClosedIdentity = state.Identity;
}

void TPosixFileServices::Delete(TFileHandle file, const QByteArray& name)
{
    if (file < 0 || file != FClosed)
        RaiseSystemError(EBADF);
    // The file stays held until the end, so that its inode number cannot pass
    // to a file made under the name while the entry is compared and unlinked.
    const auto release = qScopeGuard([this] { ReleaseHeld(); });
    const TFileFacts wiped = FClosedIdentity;
    if (!IsPassable(name))
        throw EInOutError(kPathNotFound);
    // Under the private name the entry can no longer be swapped by a program
    // that knows the old one: what is found there is what gets unlinked. So it
    // is moved first and compared there, once; an entry that is not the file
    // held (another file took the name meanwhile) goes back under its name.
    const QByteArray folder = name.left(name.lastIndexOf('/') + 1);
    QByteArray aside;
    int error = EEXIST;
    for (int attempt = 0; attempt < kAsideAttempts && error == EEXIST; ++attempt) {
        const QByteArray fresh = PrivateName();
        if (fresh.isEmpty())
            RaiseSystemError(EIO);
        aside = folder + fresh;
        error = RenameWithoutReplacing(name, aside);
    }
    struct stat entry;
    if (error == ENOSPC || error == EMLINK) {
        // No room for one more entry, where a plain unlink needs none: the
        // name is compared right before it is unlinked.
        if (fstatat(FFolder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            RaiseSystemError(errno);
        if (!IsFile(entry, wiped))
            throw EInOutError(kFileReplaced);
        if (unlinkat(FFolder, name.constData(), 0) != 0)
            RaiseSystemError(errno);
        return;
    }
    if (error != 0)
        RaiseSystemError(error);
    if (fstatat(FFolder, aside.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        error = errno;
    else if (!IsFile(entry, wiped))
        error = -1;
    else if ((error = UnlinkAside(aside)) == 0)
        return;
    // What is not deleted goes back under its name; where it cannot, it
    // stays under the private one, and the failure names it.
    const int back = RenameWithoutReplacing(aside, name);
    if (back == EEXIST)
        throw EInOutError(kFileKeptAside, QFile::decodeName(aside));
    if (back != 0)
        throw EInOutError(kFileKeptAsideFailed, QFile::decodeName(aside));
    if (error < 0)
        throw EInOutError(kFileReplaced);
    RaiseSystemError(error);
}

// Renames from to to, never replacing an entry that holds to. Returns 0 or an errno.
int TPosixFileServices::RenameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (renameat2(FFolder, from.constData(), FFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a look just before leaves a narrow race only.
    struct stat status;
    if (fstatat(FFolder, to.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(FFolder, from.constData(), FFolder, to.constData()) == 0 ? 0 : errno;
}

int TPosixFileServices::UnlinkAside(const QByteArray& aside)
{
    return unlinkat(FFolder, aside.constData(), 0) == 0 ? 0 : errno;
}

void TPosixFileServices::ReleaseHeld()
{
    if (FClosedPin >= 0)
        ::close(FClosedPin);
    FClosed = -1;
    FClosedPin = -1;
    FClosedIdentity = TFileFacts{};
}

TPosixFileServices::TOpenFile& TPosixFileServices::Opened(TFileHandle file)
{
    const auto found = FOpen.find(file);
    if (found == FOpen.end())
        RaiseSystemError(EBADF);
    return found->second;
}

// The other program waits while the lease is held: a big file gives it up as
// soon as it is asked for, so that a reader (an indexer, a backup) or a writer
// waits for one step of the writes, not for the whole file. A writer's break
// is remembered; the rest of the file is watched as where no lease is had.
void TPosixFileServices::WatchLease(int fd, TOpenFile& state)
{
    if (!state.Leased)
        return;
    const int lease = fcntl(fd, F_GETLEASE);
    if (lease == F_WRLCK)
        return;
    state.LeaseBroken = state.LeaseBroken || lease == F_UNLCK;
    fcntl(fd, F_SETLEASE, F_UNLCK);
    state.Leased = false;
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
        WatchLease(fd, state);
    }
}

TFileServices& SystemFileServices()
{
    static TPosixFileServices services;
    return services;
}
