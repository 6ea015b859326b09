#pragma once

#include <string>

// A file system made in an image file and mounted through a loop device for
// the object's lifetime; unmounted (lazily, should a file still be open) when
// it goes. Needs root, the file system's mkfs and loop devices: Mounted()
// says whether it all worked, and Failure() what did not, for GTEST_SKIP.
class TLoopMount {
public:
    // type as mkfs and mount know it ("btrfs", "ext4", "xfs"); options for
    // mount -o; makeOptions for mkfs ("-O inline_data").
    TLoopMount(const std::string& image, const std::string& mountPoint, const std::string& type,
               const std::string& options = "", const std::string& makeOptions = "");
    ~TLoopMount();
    TLoopMount(const TLoopMount&) = delete;
    TLoopMount& operator=(const TLoopMount&) = delete;

    bool Mounted() const { return FMounted; }
    const std::string& Failure() const { return FFailure; }
    const std::string& MountPoint() const { return FMountPoint; }
    // Unmounts now, so that the image holds everything written; true when it did.
    bool Unmount();
    // Unmounts, runs command with the image's path appended ("tune2fs -o
    // journal_data") and mounts again; true when all of it worked.
    bool Tune(const std::string& command);
    // Writes contents to path on the volume and syncs. A tune command runs
    // while the file is there but still empty (debugfs setting its flags).
    bool PutFile(const std::string& path, const std::string& contents, const std::string& tune = "");

private:
    bool Mount();

    std::string FImage;
    std::string FType;
    std::string FOptions;
    std::string FMountPoint;
    std::string FFailure;
    bool FMounted = false;
};
