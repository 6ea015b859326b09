#pragma once

#include <QByteArray>

// A folder held open for naming its entries only (O_PATH): a name given
// relative to it reaches an entry of the very folder opened, wherever its
// path leads later and whatever the process's current directory is then.
class TFolder {
public:
    // No folder of its own: names resolve against the process's current
    // directory as it is when they are used (AT_FDCWD).
    TFolder();
    // Opens path, relative to the folder of within (a descriptor, or
    // AT_FDCWD). EInOutError when the system refuses.
    static TFolder Open(int within, const QByteArray& path);
    ~TFolder();
    TFolder(TFolder&& other) noexcept;
    TFolder& operator=(TFolder&& other) noexcept;
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;

    // What the *at() calls take: the descriptor, or AT_FDCWD.
    int Descriptor() const { return FDescriptor; }

private:
    explicit TFolder(int descriptor) : FDescriptor(descriptor) {}
    void Release();

    int FDescriptor;
};
