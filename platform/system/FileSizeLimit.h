#pragma once

// A write past the process's file-size limit (ulimit -f) raises SIGXFSZ,
// whose default action ends the process at once, mid-file and without a
// word. With the signal ignored the write fails with EFBIG instead, and is
// reported like any other failed write. Process-wide; call it at start-up.
void IgnoreFileSizeLimitSignal();
