#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// One line of /proc/self/mountinfo: where a file system is mounted, its type
// and what it was mounted from; the directory of that file system that the
// mount shows (not "/" for a bind mount of a subdirectory) and the options of
// the file system itself ("data=journal", an overlay's "lowerdir=...").
struct TMountEntry {
    QString MountPoint;
    QString FileSystem;
    QString Source;
    QString Root;
    QStringList Options;
    // The mount's own number and the device of its file system ("8:1"), by
    // which a file found through a descriptor is placed without its path.
    int MountId = -1;
    QString Device;
};

// The mount numbered mountId, else the first mount of device (a bind mount
// shows the same file system, with the same type and options); nullptr when
// neither is in the table.
const TMountEntry* MountById(const std::vector<TMountEntry>& mounts, std::optional<int> mountId, const QString& device);

// The mounts of a mountinfo text, in its order; malformed lines are skipped.
std::vector<TMountEntry> ParseMountInfo(const QString& text);

// The text of this process's mount table, /proc/self/mountinfo; empty when
// it cannot be read.
QString ReadMountInfo();

// The mount that holds path (absolute, symbolic links resolved): the one with
// the longest mount point that is path or one of its parent directories, the
// last mounted of those; nullptr when none is.
const TMountEntry* MountHolding(const std::vector<TMountEntry>& mounts, const QString& path);

// A volume the drive selector offers: its root directory and a short name.
struct TVolume {
    QString Root;
    QString Name;
    friend bool operator==(const TVolume& a, const TVolume& b) { return a.Root == b.Root && a.Name == b.Name; }
};

// The volumes a user would browse, from the mounts: the root, the home
// directory, and media mounted under /media, /mnt, /run/media or the home;
// never the kernel's and the container's own file systems. A mount point
// mounted over again counts once.
std::vector<TVolume> BrowsableVolumes(const std::vector<TMountEntry>& mounts, const QString& home);

// The volumes mounted now (this process's mount table and home directory).
std::vector<TVolume> MountedVolumes();

// The root of the volume that holds path: the longest root that is path or
// one of its parent directories; empty when none is.
QString VolumeOf(const std::vector<TVolume>& volumes, const QString& path);

// Each volume's own current directory while the program runs, as a disk
// system keeps one per drive.
class TDriveDirectories {
public:
    // The directory last current on the volume, or its root; byte for byte.
    QByteArray DirectoryOf(const QString& root) const;
    void Remember(const QString& root, const QByteArray& directory);
    // Makes the volume's directory the process's current directory (its root
    // when that directory has gone) and returns it. Raises EInOutError 15
    // ("Invalid drive") and changes nothing when neither can be made current.
    QByteArray ChangeDrive(const QString& root);

private:
    std::map<QString, QByteArray> FDirectories;
};

// The process's table, shared by every drive selector and directory list.
TDriveDirectories& DriveDirectories();
