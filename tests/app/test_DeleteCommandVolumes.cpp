// The Delete command on real volumes (loop-mounted images, root only): it asks
// first on btrfs, where an overwrite leaves the old blocks, and nowhere else.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QScopeGuard>
#include <QString>

#include "app/DeleteCommand.h"
#include "platform/system/Exception.h"
#include "platform/system/FileServices.h"
#include "platform/system/SystemErrors.h"
#include "support/LoopMount.h"
#include "support/ScratchDirectory.h"
#include "support/SelectedFilesWindow.h"

namespace {

using DeleteCommandVolumesTest = ScratchDirectoryTest;

// Each type is tried on a volume of its own, with the file at the bottom of a very deep folder,
// and the two results are tied together. Where the command asks, Cancel must leave the file; where
// it does not ask, the file must be gone.
TEST_F(DeleteCommandVolumesTest, AsksOnBtrfsOnlyAndCancelLeavesTheFileAsItWas)
{
    const struct {
        const char* type;
        bool asks;
    } cases[] = {{"btrfs", true}, {"ext4", false}};
    // Counts the volumes that could be mounted. A type that cannot be mounted is printed and
    // passed over, so one missing type does not hide the result of the other.
    int mounted = 0;
    // A failed ASSERT in here leaves just this lambda, so the loop goes on to the next type; the
    // guard below still leaves and unmounts the volume.
    const auto check = [&](const char* type, bool asks) {
        const std::string at = (ScratchPath() + "/" + type).toStdString();
        TLoopMount volume(at + ".img", at, type);
        if (!volume.Mounted()) {
            std::printf("%s not tried: %s\n", type, volume.Failure().c_str());
            return;
        }
        ++mounted;
        // Declared after the volume, so it runs before the volume is destroyed. The step out to
        // the scratch folder comes first: a volume that holds the current directory of a process
        // is busy and would refuse to unmount.
        const auto back = qScopeGuard([&] {
            EXPECT_TRUE(QDir::setCurrent(ScratchPath()));
            EXPECT_TRUE(volume.Unmount());
        });
        ASSERT_EQ(chdir(volume.MountPoint().c_str()), 0);
        const std::string folder(240, 'd');
        // A name of 240 characters and its slash add 241 to the path. The loop runs for depths 0
        // to 16, as 16 * 241 is 3856 and 17 * 241 is 4097, so 17 folders are made. The absolute
        // path is then longer than the 4096 bytes Linux takes in one call, and the file can be
        // reached by its relative name alone.
        for (int depth = 0; depth * 241 <= 4096; ++depth) {
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            ASSERT_EQ(chdir(folder.c_str()), 0);
        }
        WriteWhole("secret", std::string(100000, 's'));

        TSelectedFilesWindow window({"secret"});
        window.QuestionsExpected = true;
        TDeleteCommand command(window, SystemFileServices());
        command.deletebuttonClick();

        EXPECT_EQ(window.Questions.size(), asks ? 1u : 0u);
        EXPECT_EQ(Exists("secret"), asks) << "Cancel keeps it; unasked it is wiped";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        check(c.type, c.asks);
    }
    // Skipped when neither volume mounted; with one of them mounted the test stands on that one.
    if (mounted == 0)
        GTEST_SKIP() << "no loop-mounted volume here (root and loop devices needed)";
}

// Where the old contents stay in the journal or the metadata although the
// volume writes files in place, the command asks, and Cancel keeps every
// byte; where they do not, it wipes without asking. A file's journalling
// flag is set with debugfs, as chattr +j needs CAP_SYS_RESOURCE.
TEST_F(DeleteCommandVolumesTest, AsksWhereTheJournalOrTheMetadataKeepsTheContents)
{
    // The path is the file's inside the volume, not below the mount point, so it has to agree with
    // the folder d and the name secret used further down.
    const char* const markJournalled = "debugfs -w -R 'set_inode_field /d/secret flags 0x84000'";
    // The mount and make options go to the volume and the tune command to PutFile. The size
    // matters where small files are stored with the metadata: on the same inline_data volume 60
    // bytes must ask and 100000 must not.
    const struct {
        const char* name;
        const char* type;
        const char* mountOptions;
        const char* makeOptions;
        const char* tune;
        std::size_t size;
        bool asks;
    } cases[] = {
        {"ext4 journalling data by its superblock's default", "ext4", "", "", "tune2fs -o journal_data", 100000, true},
        {"ext4 inline data, a small file", "ext4", "", "-O inline_data", "", 60, true},
        {"ext4 inline data, a big file", "ext4", "", "-O inline_data", "", 100000, false},
        {"ext4 +j without delayed allocation", "ext4", "nodelalloc", "", markJournalled, 100000, true},
        {"ext4 +j with delayed allocation, which the kernel ignores", "ext4", "", "", markJournalled, 100000, false},
        {"btrfs no-copy-on-write folder, a small file", "btrfs", "", "", "", 2000, true},
        {"btrfs no-copy-on-write folder, a big file", "btrfs", "", "", "", 100000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of one type share an image name and a mount point, so a row has to leave and
        // unmount its volume before the next one mounts there. Here a failed mount skips the whole
        // test, not just its row.
        const std::string at = (ScratchPath() + "/" + c.type).toStdString();
        TLoopMount volume(at + ".img", at, c.type, c.mountOptions, c.makeOptions);
        if (!volume.Mounted())
            GTEST_SKIP() << volume.Failure();
        const std::string folder = volume.MountPoint() + "/d";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        // New files take the attribute from their folder.
        if (std::string(c.type) == "btrfs") {
            // This has to come before the file is put in: btrfs heeds the attribute on a file that
            // gets it while still empty, not on one that already has data.
            ASSERT_EQ(std::system(("chattr +C '" + folder + "'").c_str()), 0);
        }
        const std::string contents(c.size, 's');
        // The tune command travels with the file because debugfs can set a flag on an inode only
        // once the file exists.
        ASSERT_TRUE(volume.PutFile(folder + "/secret", contents, c.tune));
        ASSERT_EQ(chdir(folder.c_str()), 0);

        TSelectedFilesWindow window({"secret"});
        window.QuestionsExpected = true;
        TDeleteCommand command(window, SystemFileServices());
        command.deletebuttonClick();

        EXPECT_EQ(window.Questions.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            // Compared as a plain truth value, so that a failure does not print up to 100000 bytes
            // of contents.
            EXPECT_TRUE(ReadWhole("secret") == contents) << "Cancel keeps every byte";
        } else {
            EXPECT_FALSE(Exists("secret")) << "unasked it is wiped";
        }
        ASSERT_TRUE(QDir::setCurrent(ScratchPath()));
        ASSERT_TRUE(volume.Unmount());
    }
}

// The real file services, with an editor's atomic save of the file between
// the check before the question and the open for the wipe.
class SavedOverBeforeItsOpen : public TPosixFileServices {
public:
    TFileHandle OpenForUpdate(const QByteArray& name) override
    {
        WriteWhole("saved", "new contents");
        // The rename puts another inode under the checked name in one step, so the open that
        // follows succeeds but reaches a file that was not checked. EXPECT is used because ASSERT
        // cannot return from a function that has a result.
        EXPECT_EQ(rename("saved", name.constData()), 0);
        return TPosixFileServices::OpenForUpdate(name);
    }
};

// Even with the answer to go ahead, consent holds for the file that was checked. The command must
// notice after its open that the name now leads to another file, and stop before its first write.
TEST_F(DeleteCommandVolumesTest, AFileSavedOverAfterItsCheckIsNotWritten)
{
    for (const char* type : {"btrfs", "ext4"}) {
        SCOPED_TRACE(type);
        const std::string at = (ScratchPath() + "/" + type).toStdString();
        TLoopMount volume(at + ".img", at, type);
        if (!volume.Mounted())
            GTEST_SKIP() << volume.Failure();
        ASSERT_EQ(chdir(volume.MountPoint().c_str()), 0);
        WriteWhole("notes", std::string(1000, 'o'));

        TSelectedFilesWindow window({"notes"});
        window.QuestionsExpected = true;
        window.Answer = true; // Delete anyway, where btrfs is asked about
        SavedOverBeforeItsOpen files;
        TDeleteCommand command(window, files);
        // Stays 0 if nothing is thrown, so a command that silently went on fails the comparison
        // with the expected code.
        int code = 0;
        try {
            command.deletebuttonClick();
        } catch (const EInOutError& error) {
            code = error.ErrorCode();
        }

        EXPECT_EQ(code, kFileChangedSinceChecked);
        EXPECT_EQ(ReadWhole("notes"), "new contents");
        ASSERT_TRUE(QDir::setCurrent(ScratchPath()));
        ASSERT_TRUE(volume.Unmount());
    }
}

} // namespace
