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
