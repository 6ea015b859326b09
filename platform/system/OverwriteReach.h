#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/system/Drives.h"

// Writing over a file in place destroys its old contents only where the file
// system writes the new bytes over the same blocks. These are the reasons it
// may not, as far as the system lets them be seen from the file itself.
enum class TMissReason {
    None,
    CopyOnWrite,    // btrfs, ZFS, bcachefs write elsewhere and keep the old blocks
    LogStructured,  // NILFS2 appends every write to its log
    Network,        // NFS, SMB: the bytes go to a server
    UserSpace,      // FUSE (sshfs...): a program decides where the bytes go
    OverlayLower,   // an overlay file from a lower layer: the lower one keeps the original
    SharedBlocks,   // extents shared with reflinked copies or snapshots stay
    JournalledData, // ext4 data=journal: the journal holds copies of the data
    JournalledFile, // ext4 chattr +j on a volume without delayed allocation: the same, for this file
    InlineData,     // a small file kept in the metadata: copied on btrfs, journalled on ext4 (inline_data)
    CannotTell,     // the file is there, but the system would not tell (a failing call)
};

struct TOverwriteMiss {
    TMissReason Reason = TMissReason::None;
    // The volume's type as the mount table or the kernel names it ("btrfs", "nfs4").
    QString FileSystem;

    explicit operator bool() const { return Reason != TMissReason::None; }
};

// What the system tells about one file, read through an open descriptor.
struct TFileFacts {
    // A regular file was found; false for no entry or another kind of entry,
    // which the wipe refuses by itself.
    bool Regular = false;
    // The errno of a look that failed on an entry that is there; 0: none did.
    int CheckError = 0;
    // Which file it is, and how many names it has.
    std::uint64_t Device = 0; // st_dev
    std::uint64_t Inode = 0;
    std::uint64_t Links = 1;
    std::int64_t Size = -1;                      // its length when looked at; -1: not looked at
    std::optional<int> MountId;                  // statx STATX_MNT_ID, where the kernel gives it
    std::optional<std::uint32_t> FileSystemType; // statfs f_type
    std::optional<std::uint32_t> InodeFlags;
    bool SharedExtents = false;
    // An extent whose data lives inside the file system's metadata (FIEMAP_EXTENT_DATA_INLINE).
    bool InlineExtents = false;
    // Absolute, links resolved; read only on an overlay, whose layers are
    // looked up by path. Empty when the system cannot give it.
    QByteArray RealPath;
};

bool SameFile(const TFileFacts& a, const TFileFacts& b);

// Takes the identity of a regular file from statx, asked for at least kIdentityMask.
struct statx;
extern const unsigned kIdentityMask;
void TakeIdentity(const struct statx& status, TFileFacts& facts);

// Reads fstatfs, FS_IOC_GETFLAGS and FS_IOC_FIEMAP on fd into facts, each only
// where the volume's type makes its answer count (tmpfs needs none of them).
// A type already known for the device (knownType) is taken over instead of
// asked again. A failing fstatfs is left in facts.CheckError.
void ReadVolumeFacts(int fd, std::optional<std::uint32_t> knownType, TFileFacts& facts);

// The options the kernel has in force for a mounted ext4 volume, those set
// by default in its superblock included; Error is the errno of a failed read.
struct TVolumeOptions {
    QStringList Options;
    int Error = 0;
};

// The system calls behind TOverwriteReach; tests pass a substitute.
class TFileProbe {
public:
    virtual ~TFileProbe() = default;
    // Names given to Facts from now on resolve against the folder of this
    // descriptor (AT_FDCWD: the process's current directory, as at first);
    // the caller keeps it open meanwhile. Substitutes may ignore it.
    virtual void SetFolder(int folder) { static_cast<void>(folder); }
    // Forgets what was learnt of volumes (a volume's type is read once and
    // kept for its other files): a new look starts afresh.
    virtual void ForgetVolumes() {}
    // Looks at the entry without following a final symbolic link (statx),
    // then opens a regular file without blocking and reads ReadVolumeFacts
    // on it. Works on a bare name at any depth: nothing resolves the path.
    virtual TFileFacts Facts(const QByteArray& name) = 0;
    // The text of this process's mount table.
    virtual QString MountInfo() = 0;
    // Whether path names anything (a directory entry, not followed).
    virtual bool Exists(const QByteArray& path) = 0;
    // The effective options of the ext4 volume on the device (st_dev).
    virtual TVolumeOptions Ext4Options(std::uint64_t device) = 0;
};

TFileProbe& SystemFileProbe();

// Tells, file by file, why an in-place overwrite would not reach a file's old
// blocks. A file that is not there or is not a regular file gives no reason:
// the wipe itself refuses it. One that is there but cannot be looked at
// gives CannotTell, never silence. The mount table is read once, when the
// first file needs it; a file's mount is found by its mount number, or else
// by its device, never by its path. An ext4 volume's effective options are
// read once per device.
class TOverwriteReach {
public:
    explicit TOverwriteReach(TFileProbe& probe = SystemFileProbe());

    // The reason for the named file (resolved like the file services' names), or none.
    TOverwriteMiss MissOf(const QByteArray& name);
    // The reason for a file whose facts are read already.
    TOverwriteMiss MissOf(const TFileFacts& facts);

private:
    TOverwriteMiss MissFrom(const TFileFacts& facts, bool throughOverlay);
    TOverwriteMiss MissOfOverlayFile(const TFileFacts& facts);
    TOverwriteMiss MissOfExt4File(const TFileFacts& facts);
    // The kernel's options for the file's ext4 volume, read on first use.
    const TVolumeOptions& Ext4OptionsOf(const TFileFacts& facts);
    // The mount that holds the file; the table is read on first use.
    const TMountEntry* MountOf(const TFileFacts& facts);

    TFileProbe& FProbe;
    std::optional<std::vector<TMountEntry>> FMounts;
    std::map<std::uint64_t, TVolumeOptions> FExt4Options;
};
