/*
 * Turns the kernel's mount table into the volumes a user can browse, and remembers a current
 * directory for each. MountedVolumes passes the text from ReadMountInfo through ParseMountInfo to
 * BrowsableVolumes, while MountById, MountHolding and VolumeOf search lists the caller already
 * has. ChangeDrive moves the process's current directory and records where it arrived, in the one
 * TDriveDirectories that DriveDirectories shares across the program.
 */
#include "platform/system/Drives.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"
#include "platform/system/SystemErrors.h"

namespace {

bool IsOctalDigit(QChar c, char highest = '7')
{
    return c >= QLatin1Char('0') && c <= QLatin1Char(highest);
}

// Mount points escape space, tab, newline and backslash as \ooo: a backslash
// and exactly three octal digits of one byte's value. Anything else after a
// backslash, a sign or a blank among them, is no escape and stays as it is.
QString Unescape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 because \377 is 255, the largest byte. "\040" gives 4 << 3 =
        // 32, a space; the loop's own step then passes the last digit.
        if (field[i] == QLatin1Char('\\') && i + 3 < field.size() && IsOctalDigit(field[i + 1], '3') &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            out += QChar((field[i + 1].unicode() - '0') << 6 | (field[i + 2].unicode() - '0') << 3 |
                         (field[i + 3].unicode() - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool IsPseudoFileSystem(const QString& type)
{
    static const QSet<QString> pseudo = {
        "proc",     "sysfs",           "cgroup",      "cgroup2",       "devtmpfs",    "devpts",
        "mqueue",   "hugetlbfs",       "debugfs",     "tracefs",       "securityfs",  "pstore",
        "bpf",      "configfs",        "fusectl",     "autofs",        "binfmt_misc", "efivarfs",
        "nsfs",     "rpc_pipefs",      "selinuxfs",   "tmpfs",         "ramfs",       "overlay",
        "squashfs", "fuse.gvfsd-fuse", "fuse.portal", "fuse.snapfuse", "nfsd",        "shm"};
    return pseudo.contains(type);
}

// The slash is added so that "/mnt2" is not under "/mnt". The root is handled apart, since "/"
// plus "/" would match no ordinary path.
bool IsUnder(const QString& path, const QString& directory)
{
    if (directory == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == directory || path.startsWith(directory + QLatin1Char('/'));
}

bool IsMediaMount(const QString& mountPoint, const QString& home)
{
    for (const char* place : {"/media", "/mnt", "/run/media"})
        if (IsUnder(mountPoint, QLatin1String(place)))
            return true;
    // A home of "/" is left out, as every mount would lie under it. A mount at home itself is no
    // media mount either.
    return !home.isEmpty() && home != QLatin1String("/") && IsUnder(mountPoint, home) && mountPoint != home;
}

QString LastComponent(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // The root has no last component, so the whole path serves as the name.
    return name.isEmpty() ? path : name;
}

} // namespace

std::vector<TMountEntry> ParseMountInfo(const QString& text)
{
    std::vector<TMountEntry> mounts;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // id, parent, device, root, mount point, options, optional fields..., "-", type, source, options
        const int separator = fields.indexOf(QStringLiteral("-"), 6);
        // Optional fields vary in number, so the type and source are found from the "-". In "41 29
        // 8:17 / /media/My\040Disk rw shared:5 - ext4 /dev/sdb1 rw" it is field 7, making the type
        // field 8 and the source field 9. A line lacking either is skipped.
        if (fields.size() < 7 || separator < 0 || separator + 2 >= fields.size())
            continue;
        QStringList options;
        if (separator + 3 < fields.size())
            for (const QString& option : fields[separator + 3].split(QLatin1Char(','), Qt::SkipEmptyParts))
                options.push_back(Unescape(option));
        bool numbered = false;
        const int id = fields[0].toInt(&numbered);
        // Unescaping comes after the split, so an escaped blank in a mount point cannot break the
        // field in two. An id that is no number becomes -1.
        mounts.push_back({Unescape(fields[4]), fields[separator + 1], Unescape(fields[separator + 2]),
                          Unescape(fields[3]), options, numbered ? id : -1, fields[2]});
    }
    return mounts;
}

// An id that is not found falls back to the device, where the first mount in the table wins. The
// pointer leads into mounts and lasts only while that vector is unchanged.
const TMountEntry* MountById(const std::vector<TMountEntry>& mounts, std::optional<int> mountId, const QString& device)
{
    if (mountId)
        for (const TMountEntry& mount : mounts)
            if (mount.MountId == *mountId)
                return &mount;
    for (const TMountEntry& mount : mounts)
        if (mount.Device == device)
            return &mount;
    return nullptr;
}

const TMountEntry* MountHolding(const std::vector<TMountEntry>& mounts, const QString& path)
{
    const TMountEntry* holding = nullptr;
    // The longest mount point wins, and >= lets the later of two equal ones win, since it covers
    // the earlier: with "/media/usb" listed twice, "/media/usb/a" gives the second.
    for (const TMountEntry& mount : mounts)
        if (IsUnder(path, mount.MountPoint) && (!holding || mount.MountPoint.size() >= holding->MountPoint.size()))
            holding = &mount;
    return holding;
}

std::vector<TVolume> BrowsableVolumes(const std::vector<TMountEntry>& mounts, const QString& home)
{
    // What is mounted last at a place hides what was mounted there before.
    std::vector<TMountEntry> visible;
    for (const TMountEntry& mount : mounts) {
        const auto same = [&mount](const TMountEntry& other) { return other.MountPoint == mount.MountPoint; };
        if (const auto at = std::find_if(visible.begin(), visible.end(), same); at != visible.end())
            *at = mount;
        else
            visible.push_back(mount);
    }
    // The root, and home unless it is empty or "/", are offered whatever the table says, so an
    // unreadable table still leaves a usable list.
    std::vector<TVolume> volumes{{QStringLiteral("/"), QStringLiteral("/")}};
    if (!home.isEmpty() && home != QLatin1String("/"))
        volumes.push_back({home, QStringLiteral("Home")});
    // Filtering follows the hiding step, so a disk covered by a tmpfs at the same place is not
    // offered: the tmpfs replaced it and is then dropped.
    for (const TMountEntry& mount : visible)
        if (mount.MountPoint != home && IsMediaMount(mount.MountPoint, home) && !IsPseudoFileSystem(mount.FileSystem))
            volumes.push_back({mount.MountPoint, LastComponent(mount.MountPoint)});
    return volumes;
}

QString ReadMountInfo()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(table.readAll());
}

std::vector<TVolume> MountedVolumes()
{
    return BrowsableVolumes(ParseMountInfo(ReadMountInfo()), QDir::homePath());
}

QString VolumeOf(const std::vector<TVolume>& volumes, const QString& path)
{
    QString best;
    // The deepest root wins: with "/" and "/media/usb", "/media/usb/a" belongs to the latter. A
    // path under none, such as a relative one, gives an empty string.
    for (const TVolume& volume : volumes)
        if (IsUnder(path, volume.Root) && volume.Root.size() > best.size())
            best = volume.Root;
    return best;
}

QByteArray TDriveDirectories::DirectoryOf(const QString& root) const
{
    const auto found = FDirectories.find(root);
    // A root not yet remembered starts at its own top directory.
    return found == FDirectories.end() ? QFile::encodeName(root) : found->second;
}

void TDriveDirectories::Remember(const QString& root, const QByteArray& directory)
{
    FDirectories[root] = directory;
}

QByteArray TDriveDirectories::ChangeDrive(const QString& root)
{
    const QByteArray rootName = QFile::encodeName(root);
    const QByteArray remembered = DirectoryOf(root);
    try {
        try {
            ChangeDirectory(remembered);
        } catch (const EInOutError&) {
            // When the remembered directory is the root itself, a second attempt would only repeat
            // the failure.
            if (remembered == rootName)
                throw;
            ChangeDirectory(rootName);
        }
    } catch (const EInOutError&) {
        // Whatever the system's reason, the caller sees kInvalidDrive once the root cannot be
        // entered either.
        throw EInOutError(kInvalidDrive);
    }
    // Stores the path the system reports, with symbolic links resolved, which may differ from the
    // one asked for. After a fallback this replaces the directory that could not be entered.
    const QByteArray current = CurrentDirectory();
    Remember(root, current);
    return current;
}

TDriveDirectories& DriveDirectories()
{
    static TDriveDirectories directories;
    return directories;
}
