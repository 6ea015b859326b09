#pragma once

#include <functional>
#include <memory>

#include <QByteArray>

#include "platform/system/DirectoryListing.h"
#include "platform/system/Folder.h"

// The directory whose entries a list shows, and the rule that binds it to the
// process: after every change of directory and every read it is the process's
// current directory, so that the bare names the list shows resolve against
// it. The directory last read is held itself, not only by its path, so that
// it can be made current again after it was renamed or its path was taken by
// another directory.
class TListedDirectory {
public:
    using TRead = std::function<void(const QByteArray& current)>;

    // The process's current directory, not read yet.
    TListedDirectory();

    // As the system reports it: an absolute path, "/" at the root.
    const QByteArray& Path() const { return FPath; }

    // Makes the directory current and becomes it. With a read, read runs
    // with the directory as the system reports it, and the directory is held
    // as the one read. On any failure the directory current before is current
    // again, even when its path no longer leads to it; the path and the
    // directory held stay as they were, and the failure goes on.
    void Enter(const QByteArray& directory, const TRead& read);
    // Makes the directory last read current again (by its path while none
    // has been read) and runs read with the path that the system reports for
    // it now, which becomes the path: after it was renamed, or its path taken
    // by another directory or a symbolic link, the directory read is still the
    // one held. On failure (EInOutError "File not found" when it has been
    // removed), the path and the directory held as they were.
    void Reread(const TRead& read);
    // Makes current the very directory last read, wherever its path now
    // leads; by its path while none has been read. EInOutError when the
    // system refuses.
    void MakeCurrent() const;
    // Holds the very directory last read (by its path while none has been
    // read) for naming its entries, without making it current. EInOutError
    // when the system refuses.
    TFolder OpenFolder() const;

private:
    QByteArray FPath;
    std::unique_ptr<TSavedDirectory> FRead;
};
