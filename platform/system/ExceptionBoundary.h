#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

// No exception may cross Qt's event loop. Every event handler of ours runs its
// body through RunInBoundary, which hands a failure to the boundary's handler:
// the application object installs its standard error report there; until it
// does, the failure is written to stderr.
using TBoundaryHandler = std::function<void(const std::exception&)>;

// Installs the handler and returns the previous one (tests restore it).
TBoundaryHandler SetBoundaryHandler(TBoundaryHandler handler);

// Hands a failure to the installed handler; never throws.
void HandleInBoundary(const std::exception& failure) noexcept;

// True while a paint handler runs: a failure handed on then must not open a
// modal report in the middle of the window system's paint.
bool PaintInProgress();

template <class Body> void RunInBoundary(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& failure) {
        HandleInBoundary(failure);
    } catch (...) {
        HandleInBoundary(std::runtime_error("Unknown failure"));
    }
}

// The boundary of a paint handler: as RunInBoundary, with PaintInProgress()
// true for the handler of a failure, so that it can report after the paint.
class TPaintInProgress {
public:
    TPaintInProgress();
    ~TPaintInProgress();
    TPaintInProgress(const TPaintInProgress&) = delete;
    TPaintInProgress& operator=(const TPaintInProgress&) = delete;
};

template <class Body> void RunInPaintBoundary(Body&& body) noexcept
{
    const TPaintInProgress painting;
    RunInBoundary(std::forward<Body>(body));
}
