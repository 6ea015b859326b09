#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/system/SysUtils.h"

// Kinds of entry that a file listing takes in; a set of them is a TFileType.
enum TFileAttr : unsigned {
    ftReadOnly = 0x01,
    ftHidden = 0x02,
    ftSystem = 0x04,
    ftVolumeID = 0x08,
    ftDirectory = 0x10,
    ftArchive = 0x20,
    ftNormal = 0x80,
};
using TFileType = unsigned;

// One listed entry: its name byte for byte as on disk.
struct TListedEntry {
    QByteArray Name;
    bool Directory = false;
};

// Whether a bare name matches one of the masks separated by ";". "*.*"
// matches every name, with or without a dot; other masks are shell patterns
// compared without regard to case. Blank parts match nothing.
class TFileMask {
public:
    explicit TFileMask(const QString& mask);
    bool Matches(const QByteArray& name) const;

private:
    std::vector<QByteArray> FPatterns;
    bool FEverything = false;
};

// Lists a directory's entries, each once, sorted by their text (directories
// as "[name]") without regard to case. Only regular files and directories are
// candidates: symbolic links, devices, FIFOs and sockets never are.
//  - With ftNormal, every regular file whose name does not begin with "." is
//    listed, and dot files too with ftHidden. A file under the Delete
//    command's private name (IsPrivateName) counts as not hidden.
//  - Without it, only files carrying a requested attribute: ftReadOnly (the
//    owner may not write), ftHidden (a dot name), ftArchive (every file).
//  - ftDirectory adds the subdirectories ("." and ".." never), dot ones only
//    with ftHidden.
// Fails with EInOutError when the directory cannot be read.
std::vector<TListedEntry> ListDirectory(const QByteArray& directory, TFileType fileType, const TFileMask& mask);

// Orders entry texts as the list shows them: without regard to ASCII case,
// then byte for byte.
bool EntryTextLess(const TListedEntry& a, const TListedEntry& b);

// What a lookup of one entry yields. Modified is the local modification time
// to the second, or nothing when it lies outside the years 1 to 9999 that a
// date-time holds. The stamp holds it too, in 2-second steps, when it lies
// within what a stamp can hold (StampValid).
struct TFileDetails {
    std::int64_t Size = 0;
    TFileDate Stamp = 0;
    bool StampValid = false;
    std::optional<TDateTime> Modified;
};

// Looks up the entry itself (a symbolic link is not followed). False, leaving
// the details alone, when there is no such entry or it cannot be reached.
bool LookupFile(const QByteArray& path, TFileDetails& details);

// The details of a local time given as seconds since the epoch.
void SetModificationTime(std::int64_t secondsSinceEpoch, TFileDetails& details);

// The process's current directory, as the system reports it.
QByteArray CurrentDirectory();
// Makes the directory current; EInOutError on failure.
void ChangeDirectory(const QByteArray& directory);

// Holds on to the current directory itself, not its name, so that it can be
// made current again even after it has been renamed or its path has gone.
class TSavedDirectory {
public:
    // EInOutError when the current directory cannot be held.
    TSavedDirectory();
    ~TSavedDirectory();
    TSavedDirectory(const TSavedDirectory&) = delete;
    TSavedDirectory& operator=(const TSavedDirectory&) = delete;

    // Makes the held directory current again; false when the system refuses.
    bool Restore() const;
    // The held directory's descriptor, for *at() calls.
    int Descriptor() const { return FDescriptor; }

private:
    int FDescriptor;
};

// Runs step, which may change the current directory. On any failure of it
// the directory current before is current again, even when its path no
// longer leads to it, and the failure goes on (EInOutError when the directory
// current before cannot be held).
void UndoDirectoryChangeOnFailure(const std::function<void()>& step);

// Makes the directory current and runs read with the current directory as
// the system reports it. On any failure, of the change or of read, the
// directory current before is current again, as UndoDirectoryChangeOnFailure
// says.
void EnterDirectory(const QByteArray& directory, const std::function<void(const QByteArray& current)>& read);

// A path joined to a bare name, with one "/" between them.
QByteArray JoinPath(const QByteArray& directory, const QByteArray& name);
// A path taken from a directory: an absolute one as it is, a relative one
// joined to the directory.
QByteArray ResolvePath(const QByteArray& directory, const QByteArray& path);
