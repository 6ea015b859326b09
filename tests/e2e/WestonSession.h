#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private weston on its headless backend (no seat, no rendering), with a
// runtime folder and socket of its own, for as long as the object lives.
// Its log holds every client's requests and events ("proto" scope), as the
// compositor saw them.
class WestonSession {
public:
    WestonSession() = default;
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;
    ~WestonSession();

    // One output of 1024 x 768 device-independent pixels at the scale; a
    // compositor started before is killed first.
    // False, with Error() saying why, when it does not come up.
    bool Start(int scale);

    // For XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
    QString RuntimeDirectory() const { return FRuntime.path(); }
    QString Socket() const { return QStringLiteral("wayland-test"); }
    const QString& Error() const { return FError; }

    // The log so far.
    QString Log() const;

    // Ends the compositor at once, as a crash does: SIGKILL, then waits.
    void Kill();

private:
    QTemporaryDir FRuntime;
    QProcess FWeston;
    QString FError;
};
