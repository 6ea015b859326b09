#pragma once

// A launcher or service may start the program with standard input, output or
// error closed. The next descriptor opened would then take that number, and
// whatever the program or Qt writes to standard output or error would go into
// it: into the X connection, say. Opens each closed one of 0, 1 and 2 on
// /dev/null; call it first, before anything opens a descriptor.
void OpenClosedStandardDescriptors();
