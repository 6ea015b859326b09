#pragma once

#include <functional>

#include <QByteArray>

#include "app/CommandLine.h"
#include "platform/system/PathProbe.h"

// What a drop of files on the window asks, by the rules of the command
// line's FILEs and DIRECTORY: one folder, or files that all lie in one
// folder. uriList is the drop's text/uri-list; its local paths are taken byte
// for byte, and a URI that names no local file, or holds a zero byte (%00),
// is refused.
TCommandLine DroppedFilesRequest(const QByteArray& uriList,
                                 const std::function<TPathFacts(const QByteArray&)>& probe = ProbePath);
