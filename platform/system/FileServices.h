#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include <sys/types.h>

#include <QByteArray>

#include "platform/system/OverwriteReach.h"

// The run time's file services: the attribute word, open for update, size,
// write, close and delete. Names are raw bytes as the file system holds them;
// they are handed to the system unchanged and resolve against the folder set
// (SetFolder), by default the process's current directory.

// Bits of the attribute word.
constexpr std::uint16_t faReadOnly = 0x01;
constexpr std::uint16_t faHidden = 0x02;
constexpr std::uint16_t faSysFile = 0x04;
constexpr std::uint16_t faVolumeID = 0x08;
constexpr std::uint16_t faDirectory = 0x10;
constexpr std::uint16_t faArchive = 0x20;

// An open file; only the services that opened it know what the number means.
using TFileHandle = int;

// Failures of OpenForUpdate, FileSize, Write, Close and Delete raise
// EInOutError with a DOS-style code; the attribute operations never raise.
class TFileServices {
public:
    virtual ~TFileServices() = default;

    // Names given from now on resolve against the folder of this descriptor
    // (AT_FDCWD: the process's current directory, as at first). The caller
    // keeps the descriptor open while names are used. Substitutes that name
    // no real files may ignore it.
    virtual void SetFolder(int folder) { static_cast<void>(folder); }

    // The attribute word of the named entry, or nothing when it cannot be read.
    virtual std::optional<std::uint16_t> ReadAttributes(const QByteArray& name) = 0;
    // Gives a regular file the attribute word as far as the file system can
    // hold it; any other kind of entry is left alone (false).
    virtual bool WriteAttributes(const QByteArray& name, std::uint16_t attributes) = 0;
    // Opens an existing regular file for reading and writing at offset 0;
    // never creates, truncates or follows a symbolic link.
    virtual TFileHandle OpenForUpdate(const QByteArray& name) = 0;
    // Which file the open file is, and what the overwrite check needs of it,
    // read from the open file itself. checked: the facts of the check made
    // before the wipe, whose volume type serves again for the same device.
    virtual TFileFacts FactsOf(TFileHandle file, const TFileFacts& checked) = 0;
    // The length in bytes when the file was opened; the file position stays
    // where it was.
    virtual std::int64_t FileSize(TFileHandle file) = 0;
    // Writes count bytes (0 to 100 from the wipe) at the file position and
    // advances it; a count of 0 makes no system call. Returns the bytes written.
    virtual std::int64_t Write(TFileHandle file, const char* data, int count) = 0;
    // Flushes the file's data to storage and closes it. The handle is released
    // even when this raises. Raises kFileChanged when another program changed
    // the file under the wipe: grown past both its size when last read and
    // the bytes written through the handle (a log still written: those bytes
    // were never written over), shrunk below that size or below the blocks it
    // had at its open (truncated: the freed blocks keep their old contents),
    // or opened for writing or truncated at all, where the system tells.
    virtual void Close(TFileHandle file) = 0;
    // Removes the entry name, only if it still is the file that file was
    // opened on and has since been closed without a failure; whatever else
    // holds the name then is left in place, and kFileReplaced is raised.
    // A file left under a private name is named by the failure raised.
    virtual void Delete(TFileHandle file, const QByteArray& name) = 0;
    // Lets go of whatever is still held of a closed file whose delete is not
    // coming (the command stopped on a failure), so that its volume is not
    // kept busy.
    virtual void ReleaseHeld() {}
};

// The services on a POSIX file system. There the attribute word is derived:
// read-only means the owner may not both read and write the file (so cannot
// open it for update), hidden means the name starts with ".", archive is
// always set and directory marks a directory. Writing a word changes only
// permissions: clearing read-only gives the owner read and write permission,
// setting it takes every write permission away.
//
// Big files are wiped in page-cache states that make small in-place writes
// slow (pages not cached, or cached in large folios after a read). So the
// services advise the kernel as the writes go: the file's cached pages are
// dropped at open, it is read ahead of the writes in small chunks, and what
// is written is handed to write-back in the background so that the flush at
// close has little left. A hint that fails changes nothing else.
//
// Another program that opens the file for writing or truncates it while it is
// overwritten (a log rotation by copytruncate, an editor's rewrite that ends
// at the old length) breaks the write lease taken at the open, where the
// system grants one (the owner's own files on a local volume, no other program
// having it open); the close then keeps the file. Without a lease, only a
// change of length or blocks, or of the change time during the flush, is
// seen. SIGIO, the signal of a lease break, is ignored from the first
// services on.
//
// Between the close and the delete, another program may put a new file under
// the name (an editor's atomic save, a log rotation). So a closed file stays
// held, its inode pinned, until its delete, its release or the next open or
// close, and the delete first moves the entry aside to a private name, where
// nobody else looks for it, and unlinks it there only if it is the file held.
// An entry not unlinked goes back under its name; if that fails (another file
// has taken the name meanwhile, or the system refuses), kFileKeptAside or
// kFileKeptAsideFailed names the private name it stays under. Where the
// folder has no room for the private name (ENOSPC, EMLINK), the entry is
// compared under its own name and unlinked right after: only that case
// leaves a short window in which another program could swap the name.
class TPosixFileServices : public TFileServices {
public:
    TPosixFileServices();
    ~TPosixFileServices() override;
    TPosixFileServices(const TPosixFileServices&) = delete;
    TPosixFileServices& operator=(const TPosixFileServices&) = delete;

    void SetFolder(int folder) override;
    std::optional<std::uint16_t> ReadAttributes(const QByteArray& name) override;
    bool WriteAttributes(const QByteArray& name, std::uint16_t attributes) override;
    TFileHandle OpenForUpdate(const QByteArray& name) override;
    TFileFacts FactsOf(TFileHandle file, const TFileFacts& checked) override;
    std::int64_t FileSize(TFileHandle file) override;
    std::int64_t Write(TFileHandle file, const char* data, int count) override;
    void Close(TFileHandle file) override;
    void Delete(TFileHandle file, const QByteArray& name) override;
    void ReleaseHeld() override;

protected:
    // Unlinks the entry that the delete moved aside. Returns 0 or an errno.
    virtual int UnlinkAside(const QByteArray& aside);
    // Renames from to to, never replacing an entry that holds to: the move
    // aside and the move back. Returns 0 or an errno.
    virtual int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to);

private:
    struct TOpenFile {
        TFileFacts Identity;          // from the open
        std::int64_t Blocks = 0;      // allocated when opened
        std::int64_t Size = 0;        // when opened or last read
        std::int64_t Written = 0;     // bytes written from offset 0
        std::int64_t ReadAheadTo = 0; // end of the range prefetched so far
        std::int64_t WriteBackTo = 0; // end of the range handed to write-back
        bool Hinted = false;
        bool Blocking = false;    // opened non-blocking, made blocking since
        bool Leased = false;      // holds a write lease on the file
        bool LeaseBroken = false; // another program asked for the lease to write
        int Pin = -1;             // a descriptor of its own, taken at the open, for the delete
    };

    TOpenFile& Opened(TFileHandle file);
    void AdviseAtOpen(int fd, TOpenFile& state);
    void AdviseAfterWrite(int fd, TOpenFile& state);
    void WatchLease(int fd, TOpenFile& state);

    int FFolder; // AT_FDCWD at first
    // Whether a file of the folder found room for a failure's report.
    bool FReportRoomSeen = false;
    // The entry ReadAttributes looked at last, until the next open.
    struct TLook {
        QByteArray Name;
        mode_t Mode;
    };
    std::optional<TLook> FLookedAt;
    std::unordered_map<int, TOpenFile> FOpen;
    // The file closed last, until its delete, its release or the next open or
    // close: its handle and a descriptor of its own.
    TFileHandle FClosed = -1;
    int FClosedPin = -1;
    TFileFacts FClosedIdentity;
};

// The services the program uses for the real disk.
TFileServices& SystemFileServices();
