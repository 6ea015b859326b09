// Why an overwrite in place misses a file's old blocks: first from what a
// substitute for the system calls reports, then on loop-mounted images.
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/system/OverwriteReach.h"
#include "support/DescriptorLimit.h"
#include "support/FakeFileProbe.h"
#include "support/LoopMount.h"
#include "support/ScratchDirectory.h"

namespace {

// Not in every system's linux/magic.h.
constexpr std::uint32_t kZfsMagic = 0x2FC12FC1;
constexpr std::uint32_t kBcachefsMagic = 0xCA451A4E;

// Names a reason in words, so that a failed EXPECT_STREQ shows two readable texts and not two
// numbers. Several tests below write these texts out, so a text changed here has to change there
// too. With no default in the switch, a compiler can warn when TMissReason gains a reason.
const char* ReasonName(TMissReason reason)
{
    switch (reason) {
    case TMissReason::None:
        return "none";
    case TMissReason::CopyOnWrite:
        return "copy-on-write";
    case TMissReason::LogStructured:
        return "log-structured";
    case TMissReason::Network:
        return "network";
    case TMissReason::UserSpace:
        return "user space";
    case TMissReason::OverlayLower:
        return "overlay lower layer";
    case TMissReason::SharedBlocks:
        return "shared blocks";
    case TMissReason::JournalledData:
        return "journalled data";
    case TMissReason::JournalledFile:
        return "journalled file";
    case TMissReason::InlineData:
        return "inline data";
    case TMissReason::CannotTell:
        return "cannot tell";
    }
    return "?";
}

// A regular file on the mount numbered mount of kMountTable, found at path.
TFileFacts On(std::uint32_t type, int mount, const char* path, std::uint32_t flags = 0, bool shared = false)
{
    // The facts without a parameter here, such as Device and InlineExtents, keep their starting
    // values until a helper below or a test sets them. Mount number 99, used by many rows, is not
    // in kMountTable, so those rows must be answered without a mount line.
    TFileFacts facts;
    facts.Regular = true;
    facts.MountId = mount;
    facts.FileSystemType = type;
    facts.InodeFlags = flags;
    facts.SharedExtents = shared;
    facts.RealPath = path;
    return facts;
}

// A file the system would not look at: the check failed with error.
TFileFacts Unlooked(int error)
{
    TFileFacts facts;
    facts.Regular = true;
    facts.CheckError = error;
    return facts;
}

// A file on the root's ext4 volume, on the device numbered 8:minor of kExt4Options.
TFileFacts OnExt4(unsigned minor, std::uint32_t flags = 0, int mount = 1)
{
    // Minor 0 is not in kExt4Options, so such a file is on a volume with ext4's defaults. Device
    // and mount are set independently: OnExt4(3, 0, 2) is on the device whose options cannot be
    // read, yet on mount 2, where the mount table itself says data=journal.
    TFileFacts facts = On(EXT4_SUPER_MAGIC, mount, "/home/f", flags);
    facts.Device = makedev(8, minor);
    return facts;
}

// A file some of whose data the file system keeps inside its metadata.
TFileFacts Inline(TFileFacts facts)
{
    facts.InlineExtents = true;
    return facts;
}

// What the kernel says of the ext4 volumes on devices 8:1 to 8:4; every other
// device has ext4's defaults.
const std::map<std::uint64_t, TVolumeOptions> kExt4Options = {
    {makedev(8, 1), {{"rw", "nodelalloc", "data=journal"}, 0}}, // tune2fs -o journal_data
    {makedev(8, 2), {{"rw", "nodelalloc", "data=ordered"}, 0}},
    {makedev(8, 3), {{}, EACCES}},
    {makedev(8, 4), {{"rw", "nodelalloc"}, 0}}, // ext2, or ext4 made without a journal
};

// A file on a mount whose number the kernel does not give, found by its device.
TFileFacts OnDevice(std::uint32_t type, unsigned major, unsigned minor)
{
    // Mount 0 and the empty path only fill On's parameters. With the number then taken away,
    // major:minor is what is left to find the line of kMountTable: 7:0 is the /journal volume,
    // mounted with data=journal.
    TFileFacts facts = On(type, 0, "");
    facts.MountId.reset();
    facts.Device = makedev(major, minor);
    return facts;
}

// A machine's mounts: the root, ext4 volumes in each data mode (one mounted
// over another), network and FUSE volumes, btrfs, and overlays in both
// notations, one whose layers this process cannot see.
const char* kMountTable =
    "1 0 254:0 / / rw - ext4 /dev/vda rw,discard\n"
    "2 1 7:0 / /journal rw - ext4 /dev/loop0 rw,data=journal\n"
    "3 2 7:1 / /journal/ordered rw - ext4 /dev/loop1 rw,data=ordered\n"
    "4 1 7:2 / /over rw - ext4 /dev/loop2 rw,data=journal\n"
    "5 1 7:3 / /over rw - ext4 /dev/loop3 rw\n"
    "6 1 0:40 / /net rw - nfs4 server:/export rw,vers=4.2\n"
    "7 1 0:41 / /remote rw - fuse.sshfs me@host: rw,user_id=0\n"
    "8 1 0:42 / /btrfs rw - btrfs /dev/loop4 rw,space_cache=v2\n"
    "9 1 0:43 / /merged rw - overlay overlay rw,lowerdir=/layers/l1:/layers/l\\:2,upperdir=/layers/up,"
    "workdir=/layers/work\n"
    "10 1 0:44 / /merged2 rw - overlay overlay rw,lowerdir+=/layers/new,upperdir=/btrfs/up,workdir=/btrfs/work\n"
    "11 1 0:45 / /container rw - overlay overlay rw,lowerdir=/var/lib/l,upperdir=/var/lib/u,workdir=/var/lib/w\n"
    "12 1 0:46 / /xfs rw - xfs /dev/loop5 rw\n"
    "13 1 0:47 / /bound rw - fuse /srv/shared rw,user_id=0\n";

// The rows also fix which reason wins when several apply. A btrfs file that is both inline and in
// a snapshot is reported as inline data, and so is an inline ext4 file on a volume that journals
// its data. On ext4 without a journal, neither the +j flag nor the inline flag gives a reason.
TEST(OverwriteReach, ReasonForEachKindOfVolumeAndFile)
{
    const struct {
        const char* name;
        TFileFacts facts;
        TMissReason reason;
        // The text expected beside the reason, empty when there is none. Usually it is a file
        // system type, as the mount table gives it where the mount is found there (nfs4,
        // fuse.sshfs). A check that failed with an error gives the error's text, and a volume
        // typed only fuse gives its source, /srv/shared.
        const char* fileSystem;
    } cases[] = {
        {"ext4", On(EXT4_SUPER_MAGIC, 1, "/home/f"), TMissReason::None, ""},
        {"XFS without shared extents", On(XFS_SUPER_MAGIC, 12, "/xfs/f"), TMissReason::None, ""},
        {"tmpfs", On(TMPFS_MAGIC, 1, "/tmp/f"), TMissReason::None, ""},
        {"btrfs", On(BTRFS_SUPER_MAGIC, 8, "/btrfs/f"), TMissReason::CopyOnWrite, "btrfs"},
        {"btrfs no-copy-on-write", On(BTRFS_SUPER_MAGIC, 8, "/btrfs/f", FS_NOCOW_FL), TMissReason::None, ""},
        {"btrfs no-copy-on-write in a snapshot", On(BTRFS_SUPER_MAGIC, 8, "/btrfs/f", FS_NOCOW_FL, true),
         TMissReason::SharedBlocks, "btrfs"},
        {"btrfs no-copy-on-write kept inline", Inline(On(BTRFS_SUPER_MAGIC, 8, "/btrfs/f", FS_NOCOW_FL)),
         TMissReason::InlineData, "btrfs"},
        {"btrfs no-copy-on-write kept inline in a snapshot",
         Inline(On(BTRFS_SUPER_MAGIC, 8, "/btrfs/f", FS_NOCOW_FL, true)), TMissReason::InlineData, "btrfs"},
        {"inline extent elsewhere", Inline(On(XFS_SUPER_MAGIC, 12, "/xfs/f")), TMissReason::InlineData, "xfs"},
        {"btrfs with other flags", On(BTRFS_SUPER_MAGIC, 8, "/btrfs/f", FS_NOATIME_FL), TMissReason::CopyOnWrite,
         "btrfs"},
        {"btrfs not in the mount table", On(BTRFS_SUPER_MAGIC, 99, "relative"), TMissReason::CopyOnWrite, "btrfs"},
        {"ZFS", On(kZfsMagic, 99, "nowhere"), TMissReason::CopyOnWrite, "zfs"},
        {"bcachefs", On(kBcachefsMagic, 99, "nowhere"), TMissReason::CopyOnWrite, "bcachefs"},
        {"NILFS2", On(NILFS_SUPER_MAGIC, 99, "nowhere"), TMissReason::LogStructured, "nilfs2"},
        {"F2FS", On(F2FS_SUPER_MAGIC, 99, "nowhere"), TMissReason::LogStructured, "f2fs"},
        {"NFS named as mounted", On(NFS_SUPER_MAGIC, 6, "/net/dir/f"), TMissReason::Network, "nfs4"},
        {"SMB", On(SMB_SUPER_MAGIC, 99, "nowhere"), TMissReason::Network, "smb"},
        {"CIFS", On(CIFS_SUPER_MAGIC, 99, "nowhere"), TMissReason::Network, "cifs"},
        {"SMB2", On(SMB2_SUPER_MAGIC, 99, "nowhere"), TMissReason::Network, "smb2"},
        {"CephFS", On(CEPH_SUPER_MAGIC, 99, "nowhere"), TMissReason::Network, "ceph"},
        {"9p", On(V9FS_MAGIC, 99, "nowhere"), TMissReason::Network, "9p"},
        {"AFS", On(AFS_FS_MAGIC, 99, "nowhere"), TMissReason::Network, "afs"},
        {"kAFS", On(AFS_SUPER_MAGIC, 99, "nowhere"), TMissReason::Network, "afs"},
        {"sshfs", On(FUSE_SUPER_MAGIC, 7, "/remote/f"), TMissReason::UserSpace, "fuse.sshfs"},
        {"XFS reflinked copy", On(XFS_SUPER_MAGIC, 12, "/xfs/f", 0, true), TMissReason::SharedBlocks, "xfs"},
        {"ext4 shared extents", On(EXT4_SUPER_MAGIC, 1, "/home/f", 0, true), TMissReason::SharedBlocks, "ext4"},
        {"ext4 data=journal", On(EXT4_SUPER_MAGIC, 2, "/journal/f"), TMissReason::JournalledData, "ext4"},
        {"ext4 data=ordered mounted inside it", On(EXT4_SUPER_MAGIC, 3, "/journal/ordered/f"), TMissReason::None, ""},
        {"ext4 data=journal mounted over", On(EXT4_SUPER_MAGIC, 5, "/over/f"), TMissReason::None, ""},
        {"ext4 name that only starts like the mount", On(EXT4_SUPER_MAGIC, 1, "/journalled/f"), TMissReason::None, ""},
        {"ext4 journalling data by its superblock's default", OnExt4(1), TMissReason::JournalledData, "ext4"},
        {"ext4 file marked +j, which delayed allocation overrides", OnExt4(0, FS_JOURNAL_DATA_FL), TMissReason::None,
         ""},
        {"ext4 file marked +j without delayed allocation", OnExt4(2, FS_JOURNAL_DATA_FL), TMissReason::JournalledFile,
         "ext4"},
        {"ext4 file without +j without delayed allocation", OnExt4(2), TMissReason::None, ""},
        {"ext4 file kept in its inode", OnExt4(0, FS_INLINE_DATA_FL), TMissReason::InlineData, "ext4"},
        {"ext4 file kept in its inode on a journalling volume", OnExt4(1, FS_INLINE_DATA_FL), TMissReason::InlineData,
         "ext4"},
        {"ext4 without a journal, a file marked +j or kept in its inode",
         OnExt4(4, FS_JOURNAL_DATA_FL | FS_INLINE_DATA_FL), TMissReason::None, ""},
        {"ext4 whose options cannot be read", OnExt4(3), TMissReason::CannotTell, "Permission denied"},
        {"ext4 whose options cannot be read, mounted data=journal", OnExt4(3, 0, 2), TMissReason::JournalledData,
         "ext4"},
        {"overlay file from a lower layer", On(OVERLAYFS_SUPER_MAGIC, 9, "/merged/dir/lower"),
         TMissReason::OverlayLower, "overlay"},
        {"overlay layer with a colon in its name", On(OVERLAYFS_SUPER_MAGIC, 9, "/merged/colon"),
         TMissReason::OverlayLower, "overlay"},
        {"overlay file copied up", On(OVERLAYFS_SUPER_MAGIC, 9, "/merged/both"), TMissReason::OverlayLower, "overlay"},
        {"overlay file made in the upper layer", On(OVERLAYFS_SUPER_MAGIC, 9, "/merged/upper"), TMissReason::None, ""},
        {"overlay file in neither layer", On(OVERLAYFS_SUPER_MAGIC, 9, "/merged/gone"), TMissReason::None, ""},
        {"overlay lower layer given one by one", On(OVERLAYFS_SUPER_MAGIC, 10, "/merged2/x"), TMissReason::OverlayLower,
         "overlay"},
        {"overlay upper layer on btrfs", On(OVERLAYFS_SUPER_MAGIC, 10, "/merged2/y"), TMissReason::CopyOnWrite,
         "btrfs"},
        {"overlay whose layers cannot be seen", On(OVERLAYFS_SUPER_MAGIC, 11, "/container/f"), TMissReason::None, ""},
        {"overlay not in the mount table", On(OVERLAYFS_SUPER_MAGIC, 99, "nowhere"), TMissReason::None, ""},
        {"no such file", TFileFacts{}, TMissReason::None, ""},
        {"the check's own open failed", Unlooked(EMFILE), TMissReason::CannotTell, "Too many open files"},
        {"fstatfs failed", Unlooked(EIO), TMissReason::CannotTell, "Input/output error"},
        {"mount number unknown, found by its device", OnDevice(EXT4_SUPER_MAGIC, 7, 0), TMissReason::JournalledData,
         "ext4"},
        {"overlay whose path the kernel cannot give", On(OVERLAYFS_SUPER_MAGIC, 9, ""), TMissReason::CannotTell,
         "overlay"},
        {"FUSE volume typed only fuse, named by its source", On(FUSE_SUPER_MAGIC, 13, "/bound/f"),
         TMissReason::UserSpace, "/srv/shared"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Probe and TOverwriteReach are made anew for each row, as a TOverwriteReach keeps what it
        // has read and one row's answer could otherwise rest on another's.
        FakeFileProbe probe;
        probe.Table = QString::fromLatin1(kMountTable);
        probe.Options = kExt4Options;
        probe.Files["f"] = c.facts;
        // Files in an overlay's upper layer need facts of their own, since the answer for an
        // overlay file goes on to the volume under that layer. /merged2/y loses its mount point
        // /merged2 and gains upperdir=/btrfs/up, which gives /btrfs/up/y, and the btrfs there
        // makes the expected reason copy-on-write.
        probe.Files["/layers/up/upper"] = On(EXT4_SUPER_MAGIC, 1, "/layers/up/upper");
        probe.Files["/btrfs/up/y"] = On(BTRFS_SUPER_MAGIC, 8, "/btrfs/up/y");
        // The paths that exist in the layers. /merged/dir/lower is looked for as /dir/lower below
        // the lower layers and is found in /layers/l:2, whose colon is escaped in the table so
        // that it does not split lowerdir. /merged/both is in l1 and in up: a lower copy is enough
        // for the overlay reason. /merged/gone is in no layer and gives no reason.
        probe.Present = {"/layers/l:2/dir/lower", "/layers/l1/both", "/layers/up/both", "/layers/l:2/colon",
                         "/layers/up/upper",      "/layers/new/x",   "/btrfs/up/y",     "/var/lib/u/f"};

        const TOverwriteMiss miss = TOverwriteReach(probe).MissOf("f");

        EXPECT_STREQ(ReasonName(miss.Reason), ReasonName(c.reason));
        EXPECT_EQ(miss.FileSystem.toStdString(), c.fileSystem);
        EXPECT_EQ(bool(miss), c.reason != TMissReason::None);
    }
}

// One TOverwriteReach answers for six files, and the probe counts how often the mount table is
// read. The order matters: the XFS files come first to show a count of 0, then the first ext4 file
// causes the one read that also serves the other two.
TEST(OverwriteReach, MountTableReadOnlyWhenNeededAndOnce)
{
    FakeFileProbe probe;
    probe.Table = QString::fromLatin1(kMountTable);
    for (const char* name : {"a", "b", "c"})
        probe.Files[name] = On(XFS_SUPER_MAGIC, 12, "/xfs/f");
    TOverwriteReach reach(probe);
    for (const char* name : {"a", "b", "c"})
        reach.MissOf(name);
    EXPECT_EQ(probe.MountInfoReads, 0) << "XFS files need no mount options";

    for (const char* name : {"d", "e", "f"})
        probe.Files[name] = On(EXT4_SUPER_MAGIC, 2, "/journal/f");
    for (const char* name : {"d", "e", "f"})
        EXPECT_EQ(reach.MissOf(name).Reason, TMissReason::JournalledData) << name;
    EXPECT_EQ(probe.MountInfoReads, 1);
}

// The kernel's options are read for ext4 files only, once for each device,
// and not where the mount table already tells.
TEST(OverwriteReach, Ext4OptionsReadOncePerDevice)
{
    FakeFileProbe probe;
    probe.Table = QString::fromLatin1(kMountTable);
    probe.Options = kExt4Options;
    probe.Files["xfs"] = On(XFS_SUPER_MAGIC, 12, "/xfs/f");
    probe.Files["btrfs"] = On(BTRFS_SUPER_MAGIC, 8, "/btrfs/f");
    probe.Files["mounted data=journal"] = OnExt4(3, 0, 2);
    // All three are put on device 8:3, which none of the files a to d use. Were its options read
    // for one of them, 8:3 would turn up in the counts compared at the end.
    for (const char* name : {"xfs", "btrfs", "mounted data=journal"})
        probe.Files[name].Device = makedev(8, 3);
    probe.Files["a"] = probe.Files["b"] = OnExt4(1);
    probe.Files["c"] = probe.Files["d"] = OnExt4(2);
    TOverwriteReach reach(probe);
    // The two devices alternate and a comes twice. Remembering only the last device would read 8:1
    // for a, again for b and a third time for the last a, so a count of 1 needs a memory of each
    // device.
    for (const char* name : {"xfs", "btrfs", "mounted data=journal", "a", "c", "b", "d", "a"})
        reach.MissOf(name);
    const std::map<std::uint64_t, int> once = {{makedev(8, 1), 1}, {makedev(8, 2), 1}};
    EXPECT_EQ(probe.Ext4OptionsReads, once);
}

// The system's own calls on files of the scratch directory, whatever volume it is on.
using SystemFileProbeTest = ScratchDirectoryTest;

TEST_F(SystemFileProbeTest, FactsOfRegularFilesOnly)
{
    WriteWhole("file", "contents");
    // The link leads to a regular file and is still expected to give no facts: what counts is the
    // entry at the name, not where it leads.
    ASSERT_EQ(symlink("file", "link"), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    ASSERT_TRUE(QDir().mkdir("dir"));

    const TFileFacts facts = SystemFileProbe().Facts("file");
    EXPECT_TRUE(facts.FileSystemType.has_value());
    struct stat status {};
    ASSERT_EQ(stat("file", &status), 0);
    EXPECT_TRUE(facts.Regular);
    EXPECT_EQ(facts.Inode, status.st_ino);
    EXPECT_EQ(facts.Device, status.st_dev);
    EXPECT_EQ(facts.Links, 1u);
    EXPECT_EQ(facts.CheckError, 0);
    for (const char* other : {"link", "fifo", "dir", "missing"})
        EXPECT_FALSE(SystemFileProbe().Facts(other).FileSystemType.has_value()) << other;
    EXPECT_TRUE(SystemFileProbe().Exists("link"));
    EXPECT_FALSE(SystemFileProbe().Exists("missing"));
}

// A folder deeper than a path can be long: the file is looked at through its
// bare name and its descriptor, never through its full path.
TEST_F(SystemFileProbeTest, FactsOfAFileBelowTheLongestPath)
{
    const QByteArray folder(240, 'd');
    int depth = 0;
    // Each level adds 241 bytes, the name and its slash. After 16 levels that is 3856, still
    // within 4096; after 17 it is 4097, so the loop ends with depth 17.
    for (; depth * (folder.size() + 1) <= 4096; ++depth) {
        // Making and entering one level at a time needs only the bare name; the system would
        // refuse the joined path as too long.
        ASSERT_EQ(mkdir(folder.constData(), 0755), 0);
        ASSERT_EQ(chdir(folder.constData()), 0);
    }
    WriteWhole("f", "contents");
    ASSERT_EQ(link("f", "g"), 0);

    const TFileFacts facts = SystemFileProbe().Facts("f");

    EXPECT_TRUE(facts.FileSystemType.has_value()) << "nothing learnt below " << depth * (folder.size() + 1) << " bytes";
    EXPECT_EQ(facts.CheckError, 0);
    EXPECT_EQ(facts.Links, 2u);
    ASSERT_TRUE(QDir::setCurrent(ScratchPath()));
}

// A check that fails is no answer: it says so, for the question to name it.
TEST_F(SystemFileProbeTest, AFailingLookCannotTell)
{
    WriteWhole("file", "contents");
    // Declared outside the block so that the facts outlive the limit and are judged after it.
    TFileFacts facts;
    {
        const TDescriptorLimit noneLeft(0);
        ASSERT_TRUE(noneLeft.Applied());
        facts = SystemFileProbe().Facts("file");
    }
    EXPECT_EQ(facts.CheckError, EMFILE);
    EXPECT_STREQ(ReasonName(TOverwriteReach().MissOf(facts).Reason), "cannot tell");
    EXPECT_EQ(SystemFileProbe().Facts("missing").CheckError, 0) << "a missing file is the wipe's to report";
}

// Opening a FIFO releases a writer blocked on it, and opening a device can
// have effects of its own: an entry that is not a regular file is never opened.
TEST_F(SystemFileProbeTest, OpensNoFifoPutAtTheName)
{
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    // Non-blocking, as the expected outcome is that nothing has happened: a blocking read would
    // then wait for ever.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch starts after mkfifo and before Facts and asks for opens alone, so an event in the
    // queue can only mean that the FIFO was opened in between.
    ASSERT_GE(inotify_add_watch(watch, "fifo", IN_OPEN), 0);

    EXPECT_FALSE(SystemFileProbe().Facts("fifo").FileSystemType.has_value());

    alignas(inotify_event) char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    // errno is kept at once, before the expectations and their output can change it.
    const int error = errno;
    EXPECT_EQ(got, -1) << "the FIFO was opened";
    EXPECT_EQ(error, EAGAIN);
    close(watch);
}

// Real file systems on loop-mounted images (root only), each file checked
// through the system's calls.
class LoopMountedVolumes : public ScratchDirectoryTest {
protected:
    std::string At(const char* name) const { return (ScratchPath() + "/" + name).toStdString(); }
    // Makes a new TOverwriteReach for each question, because one object reads the mount table
    // once. Some tests mount several volumes at the same point one after another, and a table kept
    // from an earlier volume would answer for the wrong one.
    static TMissReason ReasonOf(const std::string& path)
    {
        return TOverwriteReach().MissOf(QByteArray::fromStdString(path)).Reason;
    }
    // True only if the command ended with status 0. The shell splits the command, so names put
    // into it must hold no spaces or characters special to the shell. The redirection is added at
    // the end and, after &&, covers the last command alone.
    static bool Run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }
};

TEST_F(LoopMountedVolumes, Btrfs)
{
    TLoopMount volume(At("btrfs.img"), At("btrfs"), "btrfs");
    if (!volume.Mounted())
        GTEST_SKIP() << volume.Failure();
    const std::string root = volume.MountPoint();
    WriteWhole(QByteArray::fromStdString(root + "/plain"), std::string(100000, 'o'));
    // The attribute takes only while the file is empty.
    WriteWhole(QByteArray::fromStdString(root + "/nocow"), "");
    ASSERT_TRUE(Run("chattr +C " + root + "/nocow"));
    // Filled only now that it has the attribute. This relies on WriteWhole writing into the
    // existing file: a new file put in its place would not have the attribute, and the none
    // expected below would become copy-on-write.
    WriteWhole(QByteArray::fromStdString(root + "/nocow"), std::string(100000, 'o'));
    // btrfs places data when it is written back, so without the sync the extents looked at below
    // might not exist yet.
    ASSERT_TRUE(Run("sync"));

    const TOverwriteMiss plain = TOverwriteReach().MissOf(QByteArray::fromStdString(root + "/plain"));
    EXPECT_STREQ(ReasonName(plain.Reason), "copy-on-write");
    EXPECT_EQ(plain.FileSystem, "btrfs");
    EXPECT_STREQ(ReasonName(ReasonOf(root + "/nocow")), "none");

    // Files of up to 2 KiB are kept inline in the metadata, no-copy-on-write or not.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(root + "/nocow-folder")));
    // New files inherit the attribute from their folder, so small and big are no-copy-on-write
    // from the start. 2000 bytes stay inline and 100000 do not, which makes the size the
    // difference that decides.
    ASSERT_TRUE(Run("chattr +C " + root + "/nocow-folder"));
    WriteWhole(QByteArray::fromStdString(root + "/nocow-folder/small"), std::string(2000, 's'));
    WriteWhole(QByteArray::fromStdString(root + "/nocow-folder/big"), std::string(100000, 'b'));
    ASSERT_TRUE(Run("sync"));
    EXPECT_STREQ(ReasonName(ReasonOf(root + "/nocow-folder/small")), "inline data");
    EXPECT_STREQ(ReasonName(ReasonOf(root + "/nocow-folder/big")), "none");

    // Taken last because it changes the answer for nocow, which was none until here. After it the
    // old extents belong to the snapshot as well, so the next overwrite has to go elsewhere even
    // with the attribute set.
    ASSERT_TRUE(Run("btrfs subvolume snapshot " + root + " " + root + "/snapshot >/dev/null"));
    EXPECT_STREQ(ReasonName(ReasonOf(root + "/nocow")), "shared blocks") << "a snapshot shares its extents";
}

TEST_F(LoopMountedVolumes, Ext4InEachDataMode)
{
    const struct {
        const char* options;
        TMissReason reason;
    } cases[] = {
        {"", TMissReason::None},
        {"data=writeback", TMissReason::None},
        {"data=journal", TMissReason::JournalledData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        TLoopMount volume(At("ext4.img"), At("ext4"), "ext4", c.options);
        if (!volume.Mounted())
            GTEST_SKIP() << volume.Failure();
        const std::string file = volume.MountPoint() + "/f";
        WriteWhole(QByteArray::fromStdString(file), std::string(100000, 'o'));
        EXPECT_STREQ(ReasonName(ReasonOf(file)), ReasonName(c.reason));
        EXPECT_TRUE(volume.Unmount());
    }
}

// What the mount table does not show: the superblock's default data mode,
// the inline-data feature, a file's journalling flag. The flag is set with
// debugfs, as chattr +j needs CAP_SYS_RESOURCE; 0x84000 is it with extents.
TEST_F(LoopMountedVolumes, Ext4JournalledOrInlineAsTheVolumeOrFileSays)
{
    const struct {
        const char* name;
        const char* mountOptions;
        const char* makeOptions;
        const char* tune;
        // The size decides the inline rows: 60 bytes fit into the inode, 100000 do not and go to
        // blocks even with the feature on.
        std::size_t size;
        TMissReason reason;
    } cases[] = {
        {"journalled data by the superblock's default", "", "", "tune2fs -o journal_data", 100000,
         TMissReason::JournalledData},
        {"inline data, a small file", "", "-O inline_data", "", 60, TMissReason::InlineData},
        {"inline data, a file too big for the inode", "", "-O inline_data", "", 100000, TMissReason::None},
        {"inline data without a journal", "", "-O inline_data,^has_journal", "", 60, TMissReason::None},
        {"+j with delayed allocation, which the kernel ignores", "", "",
         "debugfs -w -R 'set_inode_field /f flags 0x84000'", 100000, TMissReason::None},
        {"+j without delayed allocation", "nodelalloc", "", "debugfs -w -R 'set_inode_field /f flags 0x84000'", 100000,
         TMissReason::JournalledFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLoopMount volume(At("ext4.img"), At("ext4"), "ext4", c.mountOptions, c.makeOptions);
        if (!volume.Mounted())
            GTEST_SKIP() << volume.Failure();
        // The name has to be f at the top of the volume, because the debugfs commands in the table
        // address the file as /f.
        const std::string file = volume.MountPoint() + "/f";
        // The flags value in the debugfs rows replaces the whole field, not one bit. That is why
        // it includes the extents flag that the file already had: without it ext4 would read the
        // file's extent tree as an old-style block map.
        ASSERT_TRUE(volume.PutFile(file, std::string(c.size, 'o'), c.tune));
        EXPECT_STREQ(ReasonName(ReasonOf(file)), ReasonName(c.reason));
        EXPECT_TRUE(volume.Unmount());
    }
}

TEST_F(LoopMountedVolumes, XfsWithAndWithoutReflinkedCopies)
{
    TLoopMount volume(At("xfs.img"), At("xfs"), "xfs");
    if (!volume.Mounted())
        GTEST_SKIP() << volume.Failure();
    const std::string root = volume.MountPoint();
    WriteWhole(QByteArray::fromStdString(root + "/original"), std::string(100000, 'o'));
    WriteWhole(QByteArray::fromStdString(root + "/alone"), std::string(100000, 'o'));
    // The sync puts the original's data in its blocks before they are shared. --reflink=always
    // makes cp fail where it cannot share, so the test stops here instead of going on with a plain
    // copy.
    ASSERT_TRUE(Run("sync && cp --reflink=always " + root + "/original " + root + "/copy"));

    EXPECT_STREQ(ReasonName(ReasonOf(root + "/alone")), "none");
    EXPECT_STREQ(ReasonName(ReasonOf(root + "/original")), "shared blocks");
    EXPECT_STREQ(ReasonName(ReasonOf(root + "/copy")), "shared blocks");
}

TEST_F(LoopMountedVolumes, OverlayLowerAndUpperFiles)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "overlay mounts need root";
    for (const char* dir : {"lower", "upper", "work", "merged"})
        ASSERT_TRUE(QDir().mkdir(dir));
    // Written before the mount, as overlay leaves the result undefined when a lower layer changes
    // underneath it.
    WriteWhole("lower/from-image", "old");
    const std::string options = "lowerdir=" + At("lower") + ",upperdir=" + At("upper") + ",workdir=" + At("work");
    if (!Run("mount -t overlay overlay -o " + options + " " + At("merged")))
        GTEST_SKIP() << "overlay mounts are not allowed here";
    // Unmounts however the test is left, also by a failed ASSERT. The lazy umount detaches the
    // overlay even while something still uses it. A local class has the access of the member
    // function around it, so it may call the protected Run.
    struct Unmount {
        std::string point;
        ~Unmount() { Run("umount -l " + point); }
    } unmount{At("merged")};
    WriteWhole(QByteArray::fromStdString(At("merged") + "/made-here"), "new");

    EXPECT_STREQ(ReasonName(ReasonOf(At("merged") + "/from-image")), "overlay lower layer");
    EXPECT_STREQ(ReasonName(ReasonOf(At("merged") + "/made-here")), "none");
    // The first write through the overlay copies the file up and changes that copy;
    // lower/from-image still holds old. The reason therefore stays the same although the merged
    // name now shows XXX.
    WriteWhole(QByteArray::fromStdString(At("merged") + "/from-image"), "XXX");
    EXPECT_STREQ(ReasonName(ReasonOf(At("merged") + "/from-image")), "overlay lower layer") << "after its copy up";
}

} // namespace
