#pragma once

// The program block: initialises the platform, creates the windows and runs
// the message loop. Returns the process's exit code.
int RunProject1(int argc, char** argv);
