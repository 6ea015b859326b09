#pragma once

#include <vector>

#include <QString>

#include "platform/system/OverwriteReach.h"

// The question the Delete command asks before a wipe that would not reach the
// old contents of some of the selected files: how many of them (misses, one
// per affected file) among the selected ones, and why, in two sentences; a
// sentence for the files that could not be checked (CannotTell, whose
// FileSystem holds the system's reason), and one for the files that have
// other names elsewhere (linked of them), whose contents go under every name.
QString OverwriteQuestion(const std::vector<TOverwriteMiss>& misses, int selected, int linked = 0);
