#pragma once

#include <functional>

#include <sys/types.h>

// Runs change in a child process, as another program would (holding none of
// this process's descriptors but the standard ones), and returns once
// the kernel has asked the holder of fd's write lease to give it up (the
// child waits for that meanwhile) or the child has ended. Returns the child's
// process id, to be waited for once the lease is released; -1 when it has
// ended already.
pid_t ChangeInAnotherProgram(int fd, const std::function<void()>& change);
