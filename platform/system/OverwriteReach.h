#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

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
};

struct TOverwriteMiss {
    TMissReason Reason = TMissReason::None;
    // The volume's type as the mount table or the kernel names it ("btrfs", "nfs4").
    QString FileSystem;

    explicit operator bool() const { return Reason != TMissReason::None; }
};

// What the system tells about one file, read through an open descriptor.
struct TFileFacts {
    // Empty when the file could not be opened or is not a regular file.
    std::optional<std::uint32_t> FileSystemType; // statfs f_type
    std::optional<std::uint32_t> InodeFlags;
    bool SharedExtents = false;
    QByteArray RealPath; // absolute, symbolic links resolved
};

// The system calls behind TOverwriteReach; tests pass a substitute.
class TFileProbe {
public:
    virtual ~TFileProbe() = default;
    // Opens the file read-only without following a final symbolic link and
    // without blocking: fstatfs, FS_IOC_GETFLAGS and FS_IOC_FIEMAP on it.
    virtual TFileFacts Facts(const QByteArray& name) = 0;
    // The text of this process's mount table.
    virtual QString MountInfo() = 0;
    // Whether path names anything (a directory entry, not followed).
    virtual bool Exists(const QByteArray& path) = 0;
};

TFileProbe& SystemFileProbe();

// Tells, file by file, why an in-place overwrite would not reach a file's old
// blocks. Anything the system does not tell (no such file, a failing call)
// gives no reason: the wipe itself reports what it cannot do. The mount table
// is read once, when the first file needs it.
class TOverwriteReach {
public:
    explicit TOverwriteReach(TFileProbe& probe = SystemFileProbe());

    // The reason for the named file (resolved like the file services' names), or none.
    TOverwriteMiss MissOf(const QByteArray& name);

private:
    TOverwriteMiss MissFrom(const TFileFacts& facts, bool throughOverlay);
    TOverwriteMiss MissOfOverlayFile(const TFileFacts& facts);
    // The mount that holds the file; the table is read on first use.
    const TMountEntry* MountOf(const TFileFacts& facts);

    TFileProbe& FProbe;
    std::optional<std::vector<TMountEntry>> FMounts;
};
