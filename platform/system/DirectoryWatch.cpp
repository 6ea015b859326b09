#include "platform/system/DirectoryWatch.h"

#include <algorithm>

#include <QFile>

#include "platform/system/ExceptionBoundary.h"

TDirectoryWatch::TDirectoryWatch(TChanged changed, TMayTell mayTell)
    : FChanged(std::move(changed)), FMayTell(std::move(mayTell))
{
    FTimer.setInterval(kTickMilliseconds);
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { Seen(); });
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

void TDirectoryWatch::SetDirectory(const QByteArray& directory)
{
    if (FPaused) {
        if (directory != FDirectory) {
            FDirectory = directory;
            FPending = false;
            FTimer.stop();
        }
        return;
    }
    // The system drops the watch of a directory that has gone; the same path
    // set again is watched afresh.
    if (directory == FDirectory && (directory.isEmpty() || !FWatcher.directories().isEmpty()))
        return;
    if (!FWatcher.directories().isEmpty())
        FWatcher.removePaths(FWatcher.directories());
    FDirectory = directory;
    FPending = false;
    FTimer.stop();
    // A directory the system will not watch (out of inotify watches, say) is
    // still listed; it only does not follow the disk.
    if (!directory.isEmpty())
        FWatcher.addPath(QFile::decodeName(directory));
}

void TDirectoryWatch::Pause()
{
    if (FPaused)
        return;
    FPaused = true;
    if (!FWatcher.directories().isEmpty())
        FWatcher.removePaths(FWatcher.directories());
}

void TDirectoryWatch::Resume()
{
    if (!FPaused)
        return;
    FPaused = false;
    if (!FDirectory.isEmpty())
        FWatcher.addPath(QFile::decodeName(FDirectory));
}

void TDirectoryWatch::Seen()
{
    FPending = true;
    if (!FTimer.isActive())
        FTimer.start();
}

void TDirectoryWatch::Tick()
{
    if (!FPending) {
        FTimer.stop();
        return;
    }
    if (FMayTell && !FMayTell())
        return;
    if (FSinceTold.isValid() && FSinceTold.elapsed() < FQuietMilliseconds)
        return;
    FPending = false;
    FTimer.stop();
    QElapsedTimer handling;
    handling.start();
    RunInBoundary([this] { FChanged(); });
    FQuietMilliseconds = std::min<qint64>(handling.elapsed() * kQuietPerHandlerTime, kLongestQuietMilliseconds);
    FSinceTold.start();
}
