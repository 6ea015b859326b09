#pragma once

#include <vector>

#include <QString>

#include "platform/system/OverwriteReach.h"

// The question the Delete command asks before a wipe that would not reach the
// old contents of some of the selected files: how many of them (misses, one
// per affected file) among the selected ones, and why, in two sentences.
QString OverwriteQuestion(const std::vector<TOverwriteMiss>& misses, int selected);
