#pragma once

#include <QString>
#include <QStringList>

// A fresh file system mounted on a folder for as long as the object lives,
// so that a benchmark measures one kind of volume whatever disk it runs on:
// ext4 or XFS on a loop image with direct I/O (the image's own pages stay out
// of the page cache, so a cold file is read from the disk), or tmpfs. Needs
// root (losetup, mkfs, mount). The image is a sparse file beside the folder;
// unmounted, detached and removed again at the end, also when the process
// ends through std::exit. A run killed by a signal leaves it mounted:
// umount DIR; losetup -j DIR.img; losetup -d DEVICE.
class TScratchVolume {
public:
    TScratchVolume() = default;
    TScratchVolume(const TScratchVolume&) = delete;
    TScratchVolume& operator=(const TScratchVolume&) = delete;
    ~TScratchVolume() { Remove(); }

    // Kind is "ext4", "xfs" or "tmpfs"; folder is made if missing and must be
    // empty. False, with Error() saying why, when any step fails; what was
    // made so far is removed again.
    bool Make(const QString& kind, const QString& folder, long sizeMiB);
    void Remove();

    const QString& Error() const { return FError; }
    // "ext4 on /dev/loop3 (direct I/O)", for the benchmark's output.
    QString Description() const;

private:
    bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr);

    QString FKind;
    QString FFolder;
    QString FImage;
    QString FDevice;
    bool FMounted = false;
    QString FError;
};
