/*
 * Holds the process's one failure handler and its count of running paints, which a handler can
 * query through PaintInProgress.
 */
#include "platform/system/ExceptionBoundary.h"

#include <cstdio>

namespace {

void WriteToStderr(const std::exception& failure)
{
    std::fprintf(stderr, "%s.\n", failure.what());
}

int& PaintDepth()
{
    // A count, not a flag: when a nested paint ends, 2 drops to 1 and the outer still counts.
    static int depth = 0;
    return depth;
}

TBoundaryHandler& Handler()
{
    static TBoundaryHandler handler = WriteToStderr;
    return handler;
}

} // namespace

TBoundaryHandler SetBoundaryHandler(TBoundaryHandler handler)
{
    TBoundaryHandler previous = std::move(Handler());
    // An empty handler brings back stderr output, since calling an empty std::function throws.
    Handler() = handler ? std::move(handler) : TBoundaryHandler(WriteToStderr);
    return previous;
}

void HandleInBoundary(const std::exception& failure) noexcept
{
    try {
        Handler()(failure);
    } catch (...) {
        // The report itself failed: there is nowhere left to show it.
        std::fprintf(stderr, "%s.\n", failure.what());
    }
}

bool PaintInProgress()
{
    return PaintDepth() > 0;
}

TPaintInProgress::TPaintInProgress()
{
    ++PaintDepth();
}

TPaintInProgress::~TPaintInProgress()
{
    --PaintDepth();
}
