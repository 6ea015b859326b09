#pragma once

#include <QByteArray>
#include <QString>

// What a path named on the command line leads to.
enum class TPathKind {
    Missing,     // nothing there
    Unreachable, // there may be something, but the system refuses it (Reason says why)
    Directory,   // a directory that can be entered and read
    RegularFile, // a regular file, not reached through a symbolic link
    Other,       // a symbolic link to a file, a device, a pipe or a socket
};

struct TPathFacts {
    TPathKind Kind = TPathKind::Missing;
    // The directory itself, or the one that holds the file: absolute, with
    // every symbolic link resolved.
    QByteArray Folder;
    // A file's bare name in Folder.
    QByteArray Name;
    // The system's words for an unreachable path.
    QString Reason;
};

// Looks the path up without changing anything. A symbolic link counts as the
// directory it leads to, or else as Other: the file list shows no links.
TPathFacts ProbePath(const QByteArray& path);
