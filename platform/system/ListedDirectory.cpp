#include "platform/system/ListedDirectory.h"

#include <cerrno>

#include <fcntl.h>

#include "platform/system/Exception.h"

TListedDirectory::TListedDirectory() : FPath(CurrentDirectory()) {}

void TListedDirectory::Enter(const QByteArray& directory, const TRead& read)
{
    QByteArray current;
    std::unique_ptr<TSavedDirectory> held;
    EnterDirectory(directory, [&](const QByteArray& entered) {
        current = entered;
        if (read) {
            held = std::make_unique<TSavedDirectory>();
            read(current);
        }
    });
    FPath = std::move(current);
    if (read)
        FRead = std::move(held);
}

void TListedDirectory::Reread(const TRead& read)
{
    // By the directory held, not by its path: the path may lead elsewhere by
    // now, and the entries read must not be shown under another directory's
    // path. The system tells the path it has now.
    MakeCurrent();
    const QByteArray current = CurrentDirectory();
    auto held = std::make_unique<TSavedDirectory>();
    read(current);
    FPath = current;
    FRead = std::move(held);
}

TFolder TListedDirectory::OpenFolder() const
{
    return FRead ? TFolder::Open(FRead->Descriptor(), ".") : TFolder::Open(AT_FDCWD, FPath);
}

void TListedDirectory::MakeCurrent() const
{
    if (!FRead) {
        ChangeDirectory(FPath);
        return;
    }
    if (!FRead->Restore())
        RaiseSystemError(errno);
}
