#include "platform/system/Folder.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/system/Exception.h"

TFolder::TFolder() : FDescriptor(AT_FDCWD) {}

TFolder TFolder::Open(int within, const QByteArray& path)
{
    if (path.contains('\0'))
        RaiseSystemError(ENOENT);
    const int descriptor = openat(within, path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        RaiseSystemError(errno);
    return TFolder(descriptor);
}

TFolder::~TFolder()
{
    Release();
}

TFolder::TFolder(TFolder&& other) noexcept : FDescriptor(std::exchange(other.FDescriptor, AT_FDCWD)) {}

TFolder& TFolder::operator=(TFolder&& other) noexcept
{
    if (this != &other) {
        Release();
        FDescriptor = std::exchange(other.FDescriptor, AT_FDCWD);
    }
    return *this;
}

void TFolder::Release()
{
    if (FDescriptor >= 0)
        ::close(FDescriptor);
    FDescriptor = AT_FDCWD;
}
