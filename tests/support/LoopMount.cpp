#include "support/LoopMount.h"

#include <cstdlib>
#include <fstream>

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
                       const std::string& options, const std::string& makeOptions)
    : FImage(image), FType(type), FOptions(options), FMountPoint(mountPoint)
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
    if (!Run("truncate -s " + std::string(kImageSize) + " '" + image + "' && mkfs." + type + " -q" + force + " " +
             makeOptions + " '" + image + "'")) {
        FFailure = "mkfs." + type + " " + makeOptions + " failed";
        return;
    }
    if (!Mount())
        FFailure = "loop mounts are not allowed here (mount -o loop of a " + type + " image failed)";
}

bool TLoopMount::Mount()
{
    const std::string mountOptions = FOptions.empty() ? "loop" : "loop," + FOptions;
    if (!FMounted && Run("mount -t " + FType + " -o " + mountOptions + " '" + FImage + "' '" + FMountPoint + "'"))
        FMounted = true;
    return FMounted;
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

bool TLoopMount::Tune(const std::string& command)
{
    return Unmount() && Run(command + " '" + FImage + "'") && Mount();
}

bool TLoopMount::PutFile(const std::string& path, const std::string& contents, const std::string& tune)
{
    if (!std::ofstream(path, std::ios::binary))
        return false;
    if (!tune.empty() && !Tune(tune))
        return false;
    std::ofstream file(path, std::ios::binary);
    if (!file.write(contents.data(), std::streamsize(contents.size())) || !file.flush())
        return false;
    sync();
    return true;
}
