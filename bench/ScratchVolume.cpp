/*
 * Builds a throwaway file system by running the system's mount tools and takes it down in reverse
 * order. Make() records each resource in a field once it exists: the image path, then the loop
 * device, then the mounted flag. Remove() undoes just what those fields show, so it can follow a
 * failure at any later step or be called twice. Commands go through Run(), which leaves the reason
 * for a failure in FError.
 */
#include "ScratchVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

bool TScratchVolume::Make(const QString& kind, const QString& folder, long sizeMiB)
{
    Remove();
    FKind = kind;
    // Kept absolute because the process may change its current folder between Make() and Remove().
    FFolder = QFileInfo(folder).absoluteFilePath();
    if (kind != QStringLiteral("ext4") && kind != QStringLiteral("xfs") && kind != QStringLiteral("tmpfs")) {
        FError = QStringLiteral("unknown volume kind %1 (ext4, xfs or tmpfs)").arg(kind);
        return false;
    }
    // mkpath also succeeds for a folder that exists, so emptiness is checked apart; Hidden makes
    // dot files count too.
    if (!QDir().mkpath(FFolder) || !QDir(FFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        FError = QStringLiteral("%1 cannot be made or is not empty").arg(FFolder);
        return false;
    }
    const QString size = QString::number(sizeMiB);
    if (kind == QStringLiteral("tmpfs")) {
        FMounted =
            Run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=%1m").arg(size), QStringLiteral("tmpfs"), FFolder});
        return FMounted;
    }
    FImage = FFolder + QStringLiteral(".img");
    QFile image(FImage);
    // An existing image is refused, not overwritten. The cast widens before the shift: 4096 MiB
    // gives 4294967296 bytes even where long has 32 bits.
    if (image.exists() || !image.open(QIODevice::WriteOnly) || !image.resize(qint64(sizeMiB) << 20)) {
        FError = QStringLiteral("cannot make the image %1 (left from a run cut short?)").arg(FImage);
        // With the path cleared, a later Remove() cannot delete an image that was there before.
        FImage.clear();
        return false;
    }
    image.close();
    QString device;
    if (!Run(QStringLiteral("losetup"),
             {QStringLiteral("--direct-io=on"), QStringLiteral("--find"), QStringLiteral("--show"), FImage}, &device)) {
        Remove();
        return false;
    }
    // losetup prints the device with a line break, which would spoil the path as an argument.
    FDevice = device.trimmed();
    // ext4 initialises its inode tables at once, not in a kernel thread that
    // would write beside the measured runs.
    const bool made =
        kind == QStringLiteral("ext4")
            ? Run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-E"),
                                                QStringLiteral("lazy_itable_init=0,lazy_journal_init=0"), FDevice})
            : Run(QStringLiteral("mkfs.xfs"), {QStringLiteral("-q"), QStringLiteral("-f"), FDevice});
    // If mkfs failed, mount is not tried, so FError still names mkfs.
    FMounted = made && Run(QStringLiteral("mount"), {FDevice, FFolder});
    // The folder must hold nothing but the benchmark's files; fsck makes it again if ever needed.
    if (FMounted && kind == QStringLiteral("ext4") && !QDir(FFolder).rmdir(QStringLiteral("lost+found"))) {
        FError = QStringLiteral("cannot remove lost+found from %1").arg(FFolder);
        Remove();
        return false;
    }
    if (!FMounted)
        Remove();
    return FMounted;
}

void TScratchVolume::Remove()
{
    const QString error = FError; // the step that failed, not the clean-up after it
    if (FMounted) {
        // The process's own folder inside the volume would keep it busy.
        if (QDir::currentPath().startsWith(FFolder))
            QDir::setCurrent(QFileInfo(FFolder).absolutePath());
        // A lazy unmount takes a busy volume out of the tree at once; the kernel finishes when its
        // last user lets go.
        if (!Run(QStringLiteral("umount"), {FFolder}))
            Run(QStringLiteral("umount"), {QStringLiteral("--lazy"), FFolder});
        FMounted = false;
    }
    // The device is detached after the unmount and before its image is deleted.
    if (!FDevice.isEmpty())
        Run(QStringLiteral("losetup"), {QStringLiteral("--detach"), FDevice});
    FDevice.clear();
    if (!FImage.isEmpty())
        QFile::remove(FImage);
    FImage.clear();
    FError = error;
}

QString TScratchVolume::Description() const
{
    if (FDevice.isEmpty())
        return FKind;
    // losetup falls back to buffered I/O where the image's file system refuses O_DIRECT.
    QFile direct(QStringLiteral("/sys/block/%1/loop/dio").arg(QFileInfo(FDevice).fileName()));
    // The kernel's file holds "1" and a line break when direct I/O is on.
    const bool on = direct.open(QIODevice::ReadOnly) && direct.readAll().trimmed() == "1";
    return QStringLiteral("%1 on %2 (loop, %3)")
        .arg(FKind, FDevice, on ? QStringLiteral("direct I/O") : QStringLiteral("buffered I/O: direct I/O refused"));
}

bool TScratchVolume::Run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to two minutes; false also when the program could not start.
    const bool finished = process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    FError = QStringLiteral("%1 %2 failed: %3")
                 .arg(program, arguments.join(QLatin1Char(' ')),
                      QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return false;
}
