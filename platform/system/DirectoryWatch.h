#pragma once

#include <functional>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

// Tells when the entries of one directory have changed on disk: a burst of
// changes is told once, a little later, from the event loop. A change is held
// back for as long as the owner says the moment is wrong (while a command
// works on the directory, say): the watch asks again at every tick of a
// repeating timer until it may tell, so that a tick lost meanwhile loses
// nothing. After a slow handler (a re-read of a huge directory) the watch
// keeps quiet for a few times as long, so that a directory that changes all
// the time cannot keep the loop busy; never for so long that a change waits
// a second. The handler runs inside the exception boundary.
class TDirectoryWatch : public QObject {
public:
    using TChanged = std::function<void()>;
    using TMayTell = std::function<bool()>;

    // How long a change waits before it is told, and between two askings.
    static constexpr int kTickMilliseconds = 150;
    // The quiet after a handler, as a multiple of the time it took, and at most.
    static constexpr int kQuietPerHandlerTime = 4;
    static constexpr int kLongestQuietMilliseconds = 800;

    TDirectoryWatch(TChanged changed, TMayTell mayTell);

    // The directory watched; empty for none. Setting another one forgets a
    // change of the old one not yet told.
    const QByteArray& Directory() const { return FDirectory; }
    void SetDirectory(const QByteArray& directory);

    // A change has been seen and not yet told.
    bool Pending() const { return FPending; }

    // While paused the directory is not watched at all, so that work done on
    // it (a wipe of thousands of files) wakes nothing; a change made
    // meanwhile is the pauser's to see, by reading the directory after
    // Resume. A change seen before the pause is still told.
    void Pause();
    void Resume();
    bool Paused() const { return FPaused; }

private:
    void Seen();
    void Tick();

    TChanged FChanged;
    TMayTell FMayTell;
    QByteArray FDirectory;
    QFileSystemWatcher FWatcher;
    QTimer FTimer;
    bool FPending = false;
    bool FPaused = false;
    // Since the last handler ended, and how long the watch keeps quiet after it.
    QElapsedTimer FSinceTold;
    qint64 FQuietMilliseconds = 0;
};
