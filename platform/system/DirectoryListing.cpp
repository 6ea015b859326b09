/*
 * Lists directories, looks up single entries and moves the process's current directory, with names
 * kept as raw bytes. ListDirectory takes an entry through a kind test, an attribute test and the
 * mask, then sorts the survivors by EntryTextLess; a stat made for the kind is handed on, so an
 * entry costs one stat at most. EnterDirectory runs its change and its read inside
 * UndoDirectoryChangeOnFailure, which goes back through a TSavedDirectory. The current directory
 * belongs to the whole process, so other threads see these changes too.
 */
#include "platform/system/DirectoryListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/system/Exception.h"
#include "platform/system/PrivateName.h"

namespace {

// Bytes above 0x7F, as in UTF-8 letters beyond ASCII, pass unchanged, so the order does not depend
// on the locale.
unsigned char FoldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The entry's text as the list shows it, one byte at a time, without building it.
class TEntryText {
public:
    explicit TEntryText(const TListedEntry& entry) : FEntry(entry) {}
    // The two extra bytes are the brackets: directory "src" has size 5, with '[' at 0, 's' at 1
    // and ']' at 4.
    int Size() const { return FEntry.Name.size() + (FEntry.Directory ? 2 : 0); }
    unsigned char At(int i) const
    {
        if (!FEntry.Directory)
            return static_cast<unsigned char>(FEntry.Name.at(i));
        if (i == 0)
            return '[';
        if (i == Size() - 1)
            return ']';
        return static_cast<unsigned char>(FEntry.Name.at(i - 1));
    }

private:
    const TListedEntry& FEntry;
};

enum class TKind { Other, File, Directory };

// Trusts d_type where the file system fills it in and stats only for DT_UNKNOWN. Only then are
// status and haveStatus set, for OwnerMayNotWrite to reuse.
TKind KindOf(int directoryFd, const dirent& entry, struct stat& status, bool& haveStatus)
{
    switch (entry.d_type) {
    case DT_REG:
        return TKind::File;
    case DT_DIR:
        return TKind::Directory;
    case DT_UNKNOWN:
        break;
    default:
        return TKind::Other;
    }
    // Without AT_SYMLINK_NOFOLLOW a link would pass as the file it leads to. An entry that has
    // vanished since readdir counts as Other and so is not listed.
    if (fstatat(directoryFd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return TKind::Other;
    haveStatus = true;
    if (S_ISREG(status.st_mode))
        return TKind::File;
    return S_ISDIR(status.st_mode) ? TKind::Directory : TKind::Other;
}

// Tests the owner's mode bit, not whether this process could write: 0444 is read-only even for
// root. A failed stat answers false.
bool OwnerMayNotWrite(int directoryFd, const char* name, struct stat& status, bool haveStatus)
{
    if (!haveStatus && fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return (status.st_mode & S_IWUSR) == 0;
}

// readOnly is asked only when the answer matters, as it may cost a stat.
template <class ReadOnly> bool FileWanted(TFileType fileType, bool hidden, ReadOnly readOnly)
{
    if (hidden && !(fileType & ftHidden))
        return false;
    if (fileType & ftNormal)
        return true;
    // A hidden name that gets here had ftHidden set, so it is wanted without more. With ftReadOnly
    // and ftHidden, ".a" is taken without calling readOnly, while "b" depends on its answer.
    return hidden || (fileType & ftArchive) || ((fileType & ftReadOnly) && readOnly());
}

} // namespace

TFileMask::TFileMask(const QString& mask)
{
    for (const QString& part : mask.split(QLatin1Char(';'))) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        // As a shell pattern "*.*" would miss "README", which has no dot; the flag makes it match
        // every name.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
            FEverything = true;
        FPatterns.push_back(QFile::encodeName(pattern));
    }
}

bool TFileMask::Matches(const QByteArray& name) const
{
    if (FEverything)
        return true;
    return std::any_of(FPatterns.begin(), FPatterns.end(), [&name](const QByteArray& pattern) {
        // FNM_PERIOD is not given, so "*rc" matches ".bashrc" too; whether dot names show is
        // settled before the mask is asked.
        return fnmatch(pattern.constData(), name.constData(), FNM_CASEFOLD) == 0;
    });
}

bool EntryTextLess(const TListedEntry& a, const TListedEntry& b)
{
    const TEntryText left(a);
    const TEntryText right(b);
    const int common = std::min(left.Size(), right.Size());
    // Remembers the first difference in case alone, used only if the folded texts turn out equal.
    // "abc" against "ABD" sets it to 1, yet c before d decides; "Readme" against "readme" ends
    // with -1, so "Readme" comes first.
    int exact = 0;
    for (int i = 0; i < common; ++i) {
        const unsigned char x = left.At(i);
        const unsigned char y = right.At(i);
        if (FoldAscii(x) != FoldAscii(y))
            return FoldAscii(x) < FoldAscii(y);
        if (exact == 0 && x != y)
            exact = x < y ? -1 : 1;
    }
    if (left.Size() != right.Size())
        return left.Size() < right.Size();
    return exact < 0;
}

std::vector<TListedEntry> ListDirectory(const QByteArray& directory, TFileType fileType, const TFileMask& mask)
{
    DIR* stream = opendir(directory.constData());
    if (!stream)
        RaiseSystemError(errno);
    // The descriptor belongs to the stream: closedir closes it, and it must not be closed
    // separately.
    const int fd = dirfd(stream);
    std::vector<TListedEntry> entries;
    while (const dirent* entry = readdir(stream)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        struct stat status {};
        bool haveStatus = false;
        const TKind kind = KindOf(fd, *entry, status, haveStatus);
        const bool hidden = name[0] == '.';
        bool wanted = false;
        if (kind == TKind::Directory)
            wanted = (fileType & ftDirectory) && (!hidden || (fileType & ftHidden));
        else if (kind == TKind::File)
            // A wiped file left under its private name by a failure or a
            // crash shows even among hidden names, to be seen and wiped.
            wanted = FileWanted(fileType, hidden && !IsPrivateName(QByteArray::fromRawData(name, int(strlen(name)))),
                                [&] { return OwnerMayNotWrite(fd, name, status, haveStatus); });
        if (!wanted)
            continue;
        // The name lies in readdir's buffer, which the next call may overwrite, so the entry keeps
        // a copy.
        QByteArray bytes(name);
        if (mask.Matches(bytes))
            entries.push_back(TListedEntry{std::move(bytes), kind == TKind::Directory});
    }
    closedir(stream);
    // The brackets take part in the order: '[' sorts after digits and before letters, so "[zoo]"
    // stands between "9.txt" and "apple".
    std::sort(entries.begin(), entries.end(), EntryTextLess);
    return entries;
}

void SetModificationTime(std::int64_t secondsSinceEpoch, TFileDetails& details)
{
    const time_t seconds = time_t(secondsSinceEpoch);
    tm local{};
    // Cleared first, so that an early return leaves no earlier date in a reused details.
    details.StampValid = false;
    details.Modified.reset();
    if (!localtime_r(&seconds, &local))
        return;
    // tm_year may be as large as an int goes: the year is formed wider.
    const std::int64_t fullYear = std::int64_t(local.tm_year) + 1900;
    if (fullYear < 1 || fullYear > 9999)
        return;
    const int year = int(fullYear);
    // A leap second is reported as 60, which is brought down to 59 for both the stamp and the
    // date-time.
    const int second = std::min(local.tm_sec, 59);
    if (const auto stamp = PackFileDate(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, second)) {
        details.Stamp = *stamp;
        details.StampValid = true;
    }
    TDateTime date = ZeroDateTime;
    TDateTime time = ZeroDateTime;
    if (TryEncodeDate(year, local.tm_mon + 1, local.tm_mday, date) &&
        TryEncodeTime(local.tm_hour, local.tm_min, second, 0, time))
        details.Modified = date + time;
}

bool LookupFile(const QByteArray& path, TFileDetails& details)
{
    struct stat status {};
    // AT_FDCWD makes a relative path start from the current directory. Details are written only
    // after this call succeeds.
    if (fstatat(AT_FDCWD, path.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    details.Size = status.st_size;
    SetModificationTime(status.st_mtim.tv_sec, details);
    return true;
}

QByteArray CurrentDirectory()
{
    QByteArray buffer(4096, Qt::Uninitialized);
    while (!getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            RaiseSystemError(errno);
        // ERANGE means the path did not fit: 4096 bytes become 8192, and so on until it does.
        buffer.resize(buffer.size() * 2);
    }
    buffer.truncate(int(qstrlen(buffer.constData())));
    return buffer;
}

void ChangeDirectory(const QByteArray& directory)
{
    if (chdir(directory.constData()) != 0)
        RaiseSystemError(errno);
}

// O_RDONLY needs read permission on the directory, so one that may only be searched cannot be
// held. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
TSavedDirectory::TSavedDirectory() : FDescriptor(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (FDescriptor < 0)
        RaiseSystemError(errno);
}

TSavedDirectory::~TSavedDirectory()
{
    close(FDescriptor);
}

bool TSavedDirectory::Restore() const
{
    return fchdir(FDescriptor) == 0;
}

void UndoDirectoryChangeOnFailure(const std::function<void()>& step)
{
    const TSavedDirectory old;
    try {
        step();
    } catch (...) {
        old.Restore(); // when even that fails, the first failure is the one worth reporting
        throw;
    }
}

void EnterDirectory(const QByteArray& directory, const std::function<void(const QByteArray& current)>& read)
{
    // Both calls share one guarded step, so a failure of read after a successful change is undone
    // as well.
    UndoDirectoryChangeOnFailure([&] {
        ChangeDirectory(directory);
        read(CurrentDirectory());
    });
}

QByteArray JoinPath(const QByteArray& directory, const QByteArray& name)
{
    // Keeps the root from giving "//usr". An empty directory yields "/name", an absolute path.
    if (directory.endsWith('/'))
        return directory + name;
    return directory + '/' + name;
}

QByteArray ResolvePath(const QByteArray& directory, const QByteArray& path)
{
    return path.startsWith('/') ? path : JoinPath(directory, path);
}
