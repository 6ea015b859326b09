#include "platform/system/OverwriteReach.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>

const unsigned kIdentityMask = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_SIZE | STATX_MNT_ID;

namespace {

// statfs f_type values, as 32-bit words: f_type is a signed word of the
// machine's size, and not every value is in every system's headers.
constexpr std::uint32_t kBtrfsMagic = 0x9123683E;
constexpr std::uint32_t kOverlayMagic = 0x794C7630;
constexpr std::uint32_t kExtMagic = 0xEF53; // ext2, ext3 and ext4 alike
constexpr std::uint32_t kTmpfsMagic = 0x01021994;
constexpr std::uint32_t kRamfsMagic = 0x858458F6;

struct TUnreachableType {
    std::uint32_t Magic;
    TMissReason Reason;
    const char* Name;
};

constexpr TUnreachableType kUnreachableTypes[] = {
    {kBtrfsMagic, TMissReason::CopyOnWrite, "btrfs"},
    {0x2FC12FC1, TMissReason::CopyOnWrite, "zfs"},
    {0xCA451A4E, TMissReason::CopyOnWrite, "bcachefs"},
    {0x3434, TMissReason::LogStructured, "nilfs2"},
    {0xF2F52010, TMissReason::LogStructured, "f2fs"}, // writes out of place
    {0x6969, TMissReason::Network, "nfs"},
    {0x517B, TMissReason::Network, "smb"},
    {0xFF534D42, TMissReason::Network, "cifs"},
    {0xFE534D42, TMissReason::Network, "smb2"},
    {0x00C36400, TMissReason::Network, "ceph"},
    {0x01021997, TMissReason::Network, "9p"},
    {0x6B414653, TMissReason::Network, "afs"}, // OpenAFS
    {0x5346414F, TMissReason::Network, "afs"}, // the kernel's kAFS
    {0x65735546, TMissReason::UserSpace, "fuse"},
};

const TUnreachableType* UnreachableType(std::uint32_t magic)
{
    for (const TUnreachableType& type : kUnreachableTypes)
        if (type.Magic == magic)
            return &type;
    return nullptr;
}

// The value of the first "key=value" option, or nothing.
std::optional<QString> OptionValue(const TMountEntry& mount, const QString& key)
{
    for (const QString& option : mount.Options)
        if (option.startsWith(key + QLatin1Char('=')))
            return option.mid(key.size() + 1);
    return std::nullopt;
}

// An overlay's lower layers: "lowerdir=a:b" (a colon in a name escaped with
// a backslash, "::" before data-only layers) or, mounted through the newer
// interface, one "lowerdir+=a" per layer.
QStringList LowerLayers(const TMountEntry& mount)
{
    QStringList layers;
    if (const std::optional<QString> joined = OptionValue(mount, QStringLiteral("lowerdir"))) {
        static const QRegularExpression unescapedColon(QStringLiteral("(?<!\\\\):"));
        for (QString layer : joined->split(unescapedColon, Qt::SkipEmptyParts))
            layers.push_back(layer.replace(QStringLiteral("\\:"), QStringLiteral(":")));
    }
    for (const QString& option : mount.Options)
        if (option.startsWith(QLatin1String("lowerdir+=")))
            layers.push_back(option.mid(10));
    return layers;
}

// Where path lies inside the mounted file system, from its root ("/a/b").
QString PathInFileSystem(const TMountEntry& mount, const QString& path)
{
    const QString relative = mount.MountPoint == QLatin1String("/") ? path : path.mid(mount.MountPoint.size());
    return mount.Root == QLatin1String("/") ? relative : mount.Root + relative;
}

struct TExtentFlags {
    bool Shared = false;
    bool Inline = false;
};

// Whether any extent of the open file is shared with another file or a
// snapshot, and whether any keeps its data inside the metadata. A file
// system without FIEMAP shows neither.
TExtentFlags ReadExtentFlags(int fd)
{
    constexpr unsigned kBatch = 64;
    std::vector<std::uint64_t> buffer((sizeof(fiemap) + kBatch * sizeof(fiemap_extent)) / sizeof(std::uint64_t) + 1);
    auto* map = reinterpret_cast<fiemap*>(buffer.data());
    TExtentFlags found;
    std::uint64_t start = 0;
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_extent_count = kBatch;
        if (ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
            return found;
        const fiemap_extent* extents = map->fm_extents;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            found.Shared = found.Shared || (extents[i].fe_flags & FIEMAP_EXTENT_SHARED);
            found.Inline = found.Inline || (extents[i].fe_flags & FIEMAP_EXTENT_DATA_INLINE);
            if ((found.Shared && found.Inline) || (extents[i].fe_flags & FIEMAP_EXTENT_LAST))
                return found;
        }
        const fiemap_extent& last = extents[map->fm_mapped_extents - 1];
        if (last.fe_logical + last.fe_length <= start)
            return found; // no progress: never loop on a file system that misreports
        start = last.fe_logical + last.fe_length;
    }
}

// The open file's absolute path, for an overlay's layers; empty when the
// kernel cannot give it (a path longer than a page).
QByteArray PathOfDescriptor(int fd)
{
    char path[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = readlink(link.constData(), path, sizeof path);
    return length > 0 && length < ssize_t(sizeof path) && path[0] == '/' ? QByteArray(path, int(length)) : QByteArray();
}

// Which of the calls after fstatfs can change the answer on a volume type:
// btrfs's no-copy-on-write flag (and then its shared and inline extents),
// ext4's journalling and inline-data flags, and the extents wherever
// reflinks may exist: ext4 has none (it cannot clone extents, and its inline
// data shows in the flags), so its files cost one call the fewer. Types that
// have a reason of their own, overlays (decided by their layers) and memory
// file systems need none.
struct TFactsNeeded {
    bool Flags = false;
    bool Extents = false;
    bool ExtentsIfNoCopyOnWrite = false;
};

TFactsNeeded FactsNeededOn(std::uint32_t type)
{
    if (type == kBtrfsMagic)
        return {true, false, true};
    if (type == kExtMagic)
        return {true, false, false};
    if (UnreachableType(type) || type == kOverlayMagic || type == kTmpfsMagic || type == kRamfsMagic)
        return {};
    return {false, true, false};
}

// Whether a file on a volume of the type must be opened for its facts: for
// its inode flags, its extent map or (on an overlay) its path. Elsewhere the
// volume's type, read once, tells all.
bool NeedsDescriptor(std::uint32_t type)
{
    const TFactsNeeded needed = FactsNeededOn(type);
    return needed.Flags || needed.Extents || needed.ExtentsIfNoCopyOnWrite || type == kOverlayMagic;
}

class TSystemFileProbe : public TFileProbe {
public:
    void SetFolder(int folder) override { FFolder = folder; }
    void ForgetVolumes() override { FVolumeTypes.clear(); }

    TFileFacts Facts(const QByteArray& name) override
    {
        TFileFacts facts;
        // Refuse what is plainly not a regular file before opening it: opening
        // a FIFO releases a writer blocked on it, opening a device can have
        // effects of its own.
        struct statx status {};
        if (statx(FFolder, name.constData(), AT_SYMLINK_NOFOLLOW, kIdentityMask, &status) != 0) {
            facts.CheckError = errno == ENOENT || errno == ENOTDIR ? 0 : errno;
            return facts;
        }
        TakeIdentity(status, facts);
        if (!facts.Regular)
            return facts;
        const auto found = FVolumeTypes.find(VolumeKey(facts));
        const std::optional<std::uint32_t> known =
            found == FVolumeTypes.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
        if (known && !NeedsDescriptor(*known)) {
            facts.FileSystemType = known;
            return facts;
        }
        // Non-blocking, so that a FIFO swapped in since the look cannot hang
        // here. A file its owner may write but not read is looked at through
        // a descriptor for writing, through which nothing is written.
        int fd = openat(FFolder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == EACCES)
            fd = openat(FFolder, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            facts.CheckError = errno;
            return facts;
        }
        ReadVolumeFacts(fd, known, facts);
        close(fd);
        if (facts.FileSystemType)
            FVolumeTypes[VolumeKey(facts)] = *facts.FileSystemType;
        return facts;
    }

    QString MountInfo() override { return ReadMountInfo(); }

    bool Exists(const QByteArray& path) override
    {
        struct stat status {};
        return lstat(path.constData(), &status) == 0;
    }

    // /proc/fs/ext4 names a volume as the kernel names its device, which is
    // the last part of the device's link in /sys/dev/block ("sda1", "dm-0",
    // "cciss!c0d0"), one option per line.
    TVolumeOptions Ext4Options(std::uint64_t device) override
    {
        TVolumeOptions result;
        const QByteArray link = "/sys/dev/block/" + QByteArray::number(major(dev_t(device))) + ':' +
                                QByteArray::number(minor(dev_t(device)));
        char target[PATH_MAX];
        const ssize_t length = readlink(link.constData(), target, sizeof target - 1);
        if (length <= 0) {
            result.Error = length < 0 ? errno : ENOENT;
            return result;
        }
        const QByteArray path = QByteArray(target, int(length));
        const QByteArray options = "/proc/fs/ext4/" + path.mid(path.lastIndexOf('/') + 1) + "/options";
        const int fd = open(options.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            result.Error = errno;
            return result;
        }
        QByteArray text;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = read(fd, chunk, sizeof chunk)) > 0)
            text.append(chunk, int(got));
        result.Error = got < 0 ? errno : 0;
        close(fd);
        if (result.Error == 0)
            result.Options = QString::fromLatin1(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

private:
    // A volume by its device and its mount (-1 where the kernel gives no
    // mount number): a number freed by an unmount may come back for another.
    using TVolumeKey = std::pair<std::uint64_t, int>;
    struct TVolumeKeyHash {
        std::size_t operator()(const TVolumeKey& key) const
        {
            return std::hash<std::uint64_t>()(key.first) ^ key.second;
        }
    };
    static TVolumeKey VolumeKey(const TFileFacts& facts) { return {facts.Device, facts.MountId.value_or(-1)}; }

    int FFolder = AT_FDCWD;
    std::unordered_map<TVolumeKey, std::uint32_t, TVolumeKeyHash> FVolumeTypes; // statfs f_type
};

} // namespace

bool SameFile(const TFileFacts& a, const TFileFacts& b)
{
    return a.Regular == b.Regular && a.Device == b.Device && a.Inode == b.Inode;
}

void TakeIdentity(const struct statx& status, TFileFacts& facts)
{
    facts.Regular = S_ISREG(status.stx_mode);
    facts.Device = makedev(status.stx_dev_major, status.stx_dev_minor);
    facts.Inode = status.stx_ino;
    facts.Links = status.stx_nlink;
    if (status.stx_mask & STATX_SIZE)
        facts.Size = std::int64_t(status.stx_size);
    if (status.stx_mask & STATX_MNT_ID)
        facts.MountId = int(status.stx_mnt_id);
}

void ReadVolumeFacts(int fd, std::optional<std::uint32_t> knownType, TFileFacts& facts)
{
    if (knownType) {
        facts.FileSystemType = knownType;
    } else {
        struct statfs volume {};
        if (fstatfs(fd, &volume) != 0) {
            facts.CheckError = errno;
            return;
        }
        facts.FileSystemType = static_cast<std::uint32_t>(volume.f_type);
    }
    const TFactsNeeded needed = FactsNeededOn(*facts.FileSystemType);
    int flags = 0;
    if (needed.Flags && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        facts.InodeFlags = static_cast<std::uint32_t>(flags);
    const bool noCopyOnWrite = facts.InodeFlags && (*facts.InodeFlags & FS_NOCOW_FL);
    if (needed.Extents || (needed.ExtentsIfNoCopyOnWrite && noCopyOnWrite)) {
        const TExtentFlags extents = ReadExtentFlags(fd);
        facts.SharedExtents = extents.Shared;
        facts.InlineExtents = extents.Inline;
    }
    if (*facts.FileSystemType == kOverlayMagic)
        facts.RealPath = PathOfDescriptor(fd);
}

TFileProbe& SystemFileProbe()
{
    static TSystemFileProbe probe;
    return probe;
}

TOverwriteReach::TOverwriteReach(TFileProbe& probe) : FProbe(probe) {}

TOverwriteMiss TOverwriteReach::MissOf(const QByteArray& name)
{
    return MissOf(FProbe.Facts(name));
}

TOverwriteMiss TOverwriteReach::MissOf(const TFileFacts& facts)
{
    return MissFrom(facts, true);
}

TOverwriteMiss TOverwriteReach::MissFrom(const TFileFacts& facts, bool throughOverlay)
{
    if (facts.CheckError != 0)
        return {TMissReason::CannotTell, QString::fromLocal8Bit(std::strerror(facts.CheckError))};
    if (!facts.FileSystemType)
        return {};
    const std::uint32_t type = *facts.FileSystemType;
    // Named as mounted ("nfs4", "fuse.sshfs") where the mount table tells; a
    // FUSE volume whose type is only "fuse" (bindfs) by its source.
    const auto miss = [&](TMissReason reason, const char* kernelName) {
        const TMountEntry* mount = MountOf(facts);
        if (!mount)
            return TOverwriteMiss{reason, QString::fromLatin1(kernelName)};
        const bool bareFuse = mount->FileSystem == QLatin1String("fuse") && !mount->Source.isEmpty();
        return TOverwriteMiss{reason, bareFuse ? mount->Source : mount->FileSystem};
    };
    // btrfs writes a no-copy-on-write file in place, unless a snapshot or a
    // reflinked copy shares its extents: then the first write copies them.
    // A small file kept inline lives in the metadata, which is always copied.
    if (type == kBtrfsMagic && facts.InodeFlags && (*facts.InodeFlags & FS_NOCOW_FL)) {
        if (facts.InlineExtents)
            return miss(TMissReason::InlineData, "btrfs");
        return facts.SharedExtents ? miss(TMissReason::SharedBlocks, "btrfs") : TOverwriteMiss{};
    }
    if (const TUnreachableType* unreachable = UnreachableType(type))
        return miss(unreachable->Reason, unreachable->Name);
    if (type == kOverlayMagic)
        return throughOverlay ? MissOfOverlayFile(facts) : TOverwriteMiss{};
    if (facts.SharedExtents)
        return miss(TMissReason::SharedBlocks, "");
    if (type == kExtMagic)
        return MissOfExt4File(facts);
    if (facts.InlineExtents)
        return miss(TMissReason::InlineData, "");
    return {};
}

// ext4 with a journal (its effective options then name a data mode; ext2
// and ext4 made without one name none) journals every write to an inode, so
// a file kept inside its inode (inline_data) has copies in the journal. File
// data is journalled for the whole volume (data=journal, as mounted or as its
// superblock sets by default, which only the effective options show) or for
// one file (chattr +j), which the kernel honours only without delayed allocation.
TOverwriteMiss TOverwriteReach::MissOfExt4File(const TFileFacts& facts)
{
    const TMountEntry* mount = MountOf(facts);
    const QString name = mount ? mount->FileSystem : QStringLiteral("ext4");
    if (mount && OptionValue(*mount, QStringLiteral("data")) == QLatin1String("journal"))
        return {TMissReason::JournalledData, name};
    const TVolumeOptions& volume = Ext4OptionsOf(facts);
    if (volume.Error != 0)
        return {TMissReason::CannotTell, QString::fromLocal8Bit(std::strerror(volume.Error))};
    const bool journal = std::any_of(volume.Options.begin(), volume.Options.end(),
                                     [](const QString& option) { return option.startsWith(QLatin1String("data=")); });
    if (!journal)
        return {};
    const std::uint32_t flags = facts.InodeFlags.value_or(0);
    if (flags & FS_INLINE_DATA_FL)
        return {TMissReason::InlineData, name};
    if (volume.Options.contains(QStringLiteral("data=journal")))
        return {TMissReason::JournalledData, name};
    if ((flags & FS_JOURNAL_DATA_FL) && volume.Options.contains(QStringLiteral("nodelalloc")))
        return {TMissReason::JournalledFile, name};
    return {};
}

const TVolumeOptions& TOverwriteReach::Ext4OptionsOf(const TFileFacts& facts)
{
    auto found = FExt4Options.find(facts.Device);
    if (found == FExt4Options.end())
        found = FExt4Options.emplace(facts.Device, FProbe.Ext4Options(facts.Device)).first;
    return found->second;
}

// The first write to a file that comes from a lower layer copies it up; the
// lower layer keeps the original, even after the copy up. A file made in the
// upper layer is the upper layer's own file, written as its file system writes.
// Layers not visible from this process (a container's) tell nothing.
TOverwriteMiss TOverwriteReach::MissOfOverlayFile(const TFileFacts& facts)
{
    const TMountEntry* mount = MountOf(facts);
    if (!mount || mount->FileSystem != QLatin1String("overlay"))
        return {};
    // Its layers cannot be looked up without its path.
    if (facts.RealPath.isEmpty())
        return {TMissReason::CannotTell, mount->FileSystem};
    const QString inside = PathInFileSystem(*mount, QFile::decodeName(facts.RealPath));
    for (const QString& layer : LowerLayers(*mount))
        if (FProbe.Exists(QFile::encodeName(layer + inside)))
            return {TMissReason::OverlayLower, mount->FileSystem};
    const std::optional<QString> upper = OptionValue(*mount, QStringLiteral("upperdir"));
    if (!upper)
        return {};
    const QByteArray upperFile = QFile::encodeName(*upper + inside);
    if (!FProbe.Exists(upperFile))
        return {};
    return MissFrom(FProbe.Facts(upperFile), false);
}

const TMountEntry* TOverwriteReach::MountOf(const TFileFacts& facts)
{
    if (!FMounts)
        FMounts = ParseMountInfo(FProbe.MountInfo());
    return MountById(*FMounts, facts.MountId,
                     QStringLiteral("%1:%2").arg(major(dev_t(facts.Device))).arg(minor(dev_t(facts.Device))));
}
