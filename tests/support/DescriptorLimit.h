#pragma once

#include <sys/resource.h>

// Lowers the process's limit of open descriptors so that only `spare` more can
// be opened from now on, and puts the limit back when it goes (also when an
// assertion ends the test early). Applied() says whether the limit took.
class TDescriptorLimit {
public:
    explicit TDescriptorLimit(int spare);
    ~TDescriptorLimit();
    TDescriptorLimit(const TDescriptorLimit&) = delete;
    TDescriptorLimit& operator=(const TDescriptorLimit&) = delete;

    bool Applied() const { return FApplied; }

private:
    rlimit FSaved{};
    bool FApplied = false;
};
