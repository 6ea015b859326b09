#pragma once

// Writing to a pipe whose reader has gone (`vivivodod --verbose | head`, a
// tee ended by Ctrl+C) raises SIGPIPE, whose default action ends the process
// at once, in the middle of a wipe and without its final steps. With the
// signal ignored the write fails with EPIPE instead, which the writer
// handles. Process-wide; call it at start-up.
void IgnoreBrokenPipeSignal();
