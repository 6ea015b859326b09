#include "support/LoopMount.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Big enough for every file system's minimum (XFS wants 300 MiB); the image
// is sparse, so only what is written takes space.
constexpr const char* kImageSize = "320M";

bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TLoopMount::TLoopMount(const std::string& image, const std::string& mountPoint, const std::string& type,
                       const std::string& options)
    : FMountPoint(mountPoint)
{
    if (geteuid() != 0) {
        FFailure = "loop mounts need root";
        return;
    }
    if (!Run("command -v mkfs." + type)) {
        FFailure = "mkfs." + type + " is not installed";
        return;
    }
    mkdir(mountPoint.c_str(), 0755);
    // Forced, as the image is a plain file: mke2fs takes -F where the others take -f.
    const std::string force = type.rfind("ext", 0) == 0 ? " -F" : " -f";
    if (!Run("truncate -s " + std::string(kImageSize) + " '" + image + "' && mkfs." + type + " -q" + force + " '" +
             image + "'")) {
        FFailure = "mkfs." + type + " failed";
        return;
    }
    const std::string mountOptions = options.empty() ? "loop" : "loop," + options;
    if (!Run("mount -t " + type + " -o " + mountOptions + " '" + image + "' '" + mountPoint + "'")) {
        FFailure = "loop mounts are not allowed here (mount -o loop of a " + type + " image failed)";
        return;
    }
    FMounted = true;
}

TLoopMount::~TLoopMount()
{
    if (FMounted)
        Run("umount -l '" + FMountPoint + "'");
}

bool TLoopMount::Unmount()
{
    if (FMounted && Run("umount '" + FMountPoint + "'"))
        FMounted = false;
    return !FMounted;
}
