/*
 * Checks how the text of the mount table becomes places a user can open. ParseMountInfo turns a
 * well-formed line into an entry, MountHolding finds the entry a path lies on, BrowsableVolumes
 * picks the volumes worth listing, and VolumeOf maps a path back to the root of its volume. These
 * work on tables and lists given as values, so the mounts of the machine running the tests play no
 * part. The last test changes the current directory of the process through TDriveDirectories, in
 * folders its fixture provides.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/system/Drives.h"
#include "platform/system/Exception.h"
#include "support/DriveFolders.h"

TEST(ParseMountInfo, FieldsOfEachLine)
{
    const struct {
        const char* name;
        const char* line;
        // False for a line that is empty, cut short or without the " - " separator: it gives no
        // entry at all, not a half-filled one.
        bool parsed;
        const char* mountPoint;
        const char* type;
        const char* source;
    } cases[] = {
        {"plain", "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw", true, "/", "ext4", "/dev/vda"},
        {"optional fields", "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 shared:7 - ext3 /dev/root rw", true,
         "/mnt/parent", "ext3", "/dev/root"},
        {"escaped space and backslash", "90 28 8:17 / /media/al/MY\\040DISK\\134x rw - vfat /dev/sdb1 rw", true,
         "/media/al/MY DISK\\x", "vfat", "/dev/sdb1"},
        {"escaped tab and newline", "90 28 8:17 / /mnt/a\\011b\\012c rw - vfat /dev/sdb1 rw", true, "/mnt/a\tb\nc",
         "vfat", "/dev/sdb1"},
        // Only a backslash and exactly three octal digits are an escape.
        {"a sign after the backslash", "90 28 8:17 / /mnt/a\\-12\\+12 rw - vfat /dev/sdb1 rw", true, "/mnt/a\\-12\\+12",
         "vfat", "/dev/sdb1"},
        {"a blank after the backslash", "90 28 8:17 / /mnt/a\\\t12 rw - vfat /dev/sdb1 rw", true, "/mnt/a\\\t12",
         "vfat", "/dev/sdb1"},
        {"not octal", "90 28 8:17 / /mnt/a\\089\\1a2\\0x1 rw - vfat /dev/sdb1 rw", true, "/mnt/a\\089\\1a2\\0x1",
         "vfat", "/dev/sdb1"},
        {"too few digits at the end", "90 28 8:17 / /mnt/a\\04 rw - vfat /dev/sdb1 rw", true, "/mnt/a\\04", "vfat",
         "/dev/sdb1"},
        {"more than a byte", "90 28 8:17 / /mnt/a\\400\\777 rw - vfat /dev/sdb1 rw", true, "/mnt/a\\400\\777", "vfat",
         "/dev/sdb1"},
        {"a backslash at the end", "90 28 8:17 / /mnt/a\\ rw - vfat /dev/sdb1 rw", true, "/mnt/a\\", "vfat",
         "/dev/sdb1"},
        {"escaped source", "90 28 0:44 / /mnt/x rw - fuse.sshfs al@h:/my\\040dir rw", true, "/mnt/x", "fuse.sshfs",
         "al@h:/my dir"},
        {"no separator", "28 1 254:0 / / rw,relatime ext4 /dev/vda rw", false, "", "", ""},
        {"cut short after the separator", "28 1 254:0 / / rw - ext4", false, "", "", ""},
        {"empty", "", false, "", "", ""},
    };
    // ASSERT_EQ returns from the function it stands in; within this lambda a failed row ends alone
    // and the rows after it still run.
    const auto checkRow = [&](const auto& c) {
        const std::vector<TMountEntry> mounts = ParseMountInfo(QString::fromUtf8(c.line));
        ASSERT_EQ(mounts.size(), c.parsed ? 1u : 0u) << c.name;
        if (!c.parsed)
            return;
        EXPECT_EQ(mounts[0].MountPoint.toStdString(), c.mountPoint) << c.name;
        EXPECT_EQ(mounts[0].FileSystem, c.type) << c.name;
        EXPECT_EQ(mounts[0].Source.toStdString(), c.source) << c.name;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

TEST(ParseMountInfo, RootAndFileSystemOptions)
{
    // The options are those after the source, not the ones of the mount itself: the first row
    // expects "data=journal" and not "relatime". Commas split them before escapes are decoded, so
    // "/a\054b" becomes "/a,b" within one option.
    const struct {
        const char* name;
        const char* line;
        const char* root;
        QStringList options;
    } cases[] = {
        {"plain", "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,data=journal", "/", {"rw", "data=journal"}},
        {"bind mount of a subdirectory", "40 28 254:0 /srv/data /mnt/data rw - ext4 /dev/vda rw", "/srv/data", {"rw"}},
        {"escaped comma and space in an option",
         "41 28 0:50 / /merged rw - overlay overlay rw,lowerdir=/a\\054b:/c\\040d,upperdir=/u",
         "/",
         {"rw", "lowerdir=/a,b:/c d", "upperdir=/u"}},
        {"no options", "42 28 0:51 / /x rw - tmpfs tmpfs", "/", {}},
    };
    const auto checkRow = [&](const auto& c) {
        const std::vector<TMountEntry> mounts = ParseMountInfo(QString::fromUtf8(c.line));
        ASSERT_EQ(mounts.size(), 1u);
        EXPECT_EQ(mounts[0].Root, c.root);
        // Joined into one string, so that a failure prints both lists whole.
        EXPECT_EQ(mounts[0].Options.join("|").toStdString(), c.options.join("|").toStdString());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

TEST(MountHolding, LongestMountPointLastMounted)
{
    // Two file systems share /mnt/usb; the later line, /dev/sdc1, hides the earlier one.
    const std::vector<TMountEntry> mounts = ParseMountInfo("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                           "2 1 8:2 / /mnt rw - xfs /dev/sda2 rw\n"
                                                           "3 2 8:3 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
                                                           "4 2 8:4 / /mnt/usb rw - exfat /dev/sdc1 rw\n");
    // A mount point holds a path only up to a whole name: /mnt/usbx/f begins with /mnt/usb but
    // lies on /mnt. A path that is not absolute lies on no mount, marked here by a null source.
    const struct {
        const char* path;
        const char* source;
    } cases[] = {
        {"/etc/passwd", "/dev/sda1"}, {"/mnt", "/dev/sda2"},         {"/mnt/file", "/dev/sda2"},
        {"/mnt/usbx/f", "/dev/sda2"}, {"/mnt/usb/a/b", "/dev/sdc1"}, {"relative/path", nullptr},
    };
    for (const auto& c : cases) {
        const TMountEntry* mount = MountHolding(mounts, QString::fromUtf8(c.path));
        EXPECT_EQ(mount ? mount->Source.toStdString() : std::string("none"), c.source ? c.source : "none") << c.path;
    }
}

TEST(BrowsableVolumes, RootHomeAndMediaOnly)
{
    // Kernel file systems, tmpfs, the snap image, the container's overlay and the gvfs mount are
    // left out, and so is /home, which only holds the home directory. At /mnt/nas the nfs4 mount
    // lies over its autofs trigger and is listed; at /mnt/usb the autofs entry comes last and
    // hides the vfat one, so neither is.
    const char* table = "1 0 0:1 / / rw - overlay overlay rw,lowerdir=/l\n"
                        "2 1 0:2 / /proc rw - proc proc rw\n"
                        "3 1 0:3 / /sys rw - sysfs sysfs rw\n"
                        "4 3 0:4 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                        "5 1 0:5 / /run rw - tmpfs tmpfs rw\n"
                        "6 1 8:1 / /home rw - ext4 /dev/sda2 rw\n"
                        "7 1 8:17 / /media/alice/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
                        "8 5 8:33 / /run/media/alice/DISK rw - exfat /dev/sdc1 rw\n"
                        "9 1 0:6 / /mnt/nas rw - autofs systemd-1 rw\n"
                        "10 9 0:7 / /mnt/nas rw - nfs4 nas:/share rw\n"
                        "11 1 0:8 / /mnt/scratch rw - tmpfs tmpfs rw\n"
                        "12 1 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
                        "13 1 0:9 / /var/lib/docker/overlay2/ab/merged rw - overlay overlay rw\n"
                        "14 6 0:10 / /home/alice/remote rw - fuse.sshfs host: rw\n"
                        "15 5 0:11 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                        "16 1 8:49 / /mnt rw - ext4 /dev/sdd1 rw\n"
                        "17 1 8:65 / /mnt/usb rw - vfat /dev/sde1 rw\n"
                        "18 1 0:12 / /mnt/usb rw - autofs systemd-2 rw\n";
    // The root and the home come first, then the others in the order of the table. Except for
    // these two, the name is the last part of the mount point, with escapes decoded.
    const std::vector<TVolume> expected = {
        {"/", "/"},
        {"/home/alice", "Home"},
        {"/media/alice/USB STICK", "USB STICK"},
        {"/run/media/alice/DISK", "DISK"},
        {"/mnt/nas", "nas"},
        {"/home/alice/remote", "remote"},
        {"/mnt", "mnt"},
    };
    const std::vector<TVolume> volumes = BrowsableVolumes(ParseMountInfo(table), "/home/alice");
    ASSERT_EQ(volumes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(volumes[i].Root, expected[i].Root) << i;
        EXPECT_EQ(volumes[i].Name, expected[i].Name) << i;
    }
    EXPECT_EQ(BrowsableVolumes({}, "/").size(), 1u) << "a home that is the root is not listed twice";
}

TEST(VolumeOf, LongestRootThatHoldsThePath)
{
    const std::vector<TVolume> volumes = {{"/", "/"}, {"/home/al", "Home"}, {"/media/al/USB", "USB"}};
    // /home/alfred and /media/al/USB2 share leading letters with a listed root but not a whole
    // name, so they fall to "/"; a relative path gives an empty root.
    const struct {
        const char* path;
        const char* root;
    } cases[] = {
        {"/", "/"},
        {"/etc", "/"},
        {"/home/al", "/home/al"},
        {"/home/al/docs", "/home/al"},
        {"/home/alfred", "/"},
        {"/media/al/USB/x/y", "/media/al/USB"},
        {"/media/al/USB2", "/"},
        {"relative", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeOf(volumes, c.path), c.root) << c.path;
}

namespace {

// Gives 0 when the action raises no EInOutError; an exception of another type passes through to
// the test.
int ErrorCodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EInOutError& error) {
        return error.ErrorCode();
    }
    return 0;
}

} // namespace

TEST_F(DriveFolders, EachVolumeKeepsItsOwnDirectory)
{
    TDriveDirectories directories;
    directories.Remember(first, QFile::encodeName(first + "/sub"));
    // Nothing was remembered for the second volume, so the change goes to its root.
    EXPECT_EQ(directories.ChangeDrive(second), QFile::encodeName(second));
    EXPECT_EQ(QDir::currentPath(), second);
    EXPECT_EQ(directories.ChangeDrive(first), QFile::encodeName(first + "/sub"));
    EXPECT_EQ(QDir::currentPath(), first + "/sub");

    // The folder removed is the current directory here, which Linux allows; changing to its volume
    // then has to move to a directory that exists.
    ASSERT_TRUE(QDir(first + "/sub").removeRecursively());
    EXPECT_EQ(directories.ChangeDrive(first), QFile::encodeName(first))
        << "a directory that has gone gives way to the root";

    // Code 15 reads "Invalid drive"; the failed change leaves the current directory where it was.
    EXPECT_EQ(ErrorCodeOf([&] { directories.ChangeDrive(gone); }), 15);
    EXPECT_EQ(QDir::currentPath(), first);
}
