// The Delete command on real volumes (loop-mounted images, root only): it asks
// first on btrfs, where an overwrite leaves the old blocks, and nowhere else.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "app/DeleteCommand.h"
#include "platform/system/FileServices.h"
#include "support/LoopMount.h"
#include "support/ScratchDirectory.h"
#include "support/SelectedFilesWindow.h"

namespace {

using DeleteCommandVolumesTest = ScratchDirectoryTest;

TEST_F(DeleteCommandVolumesTest, AsksOnBtrfsOnlyAndCancelLeavesTheFileAsItWas)
{
    const struct {
        const char* type;
        bool asks;
    } cases[] = {{"btrfs", true}, {"ext4", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string at = (ScratchPath() + "/" + c.type).toStdString();
        TLoopMount volume(at + ".img", at, c.type);
        if (!volume.Mounted())
            GTEST_SKIP() << volume.Failure();
        const QByteArray file = QByteArray::fromStdString(volume.MountPoint() + "/secret");
        WriteWhole(file, std::string(100000, 's'));

        TSelectedFilesWindow window({file});
        window.QuestionsExpected = true;
        TDeleteCommand command(window, SystemFileServices());
        command.deletebuttonClick();

        EXPECT_EQ(window.Questions.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(window.Questions.empty() ? QString() : window.Questions.front(),
                      "The selected file is on a copy-on-write volume (btrfs). Overwriting it leaves its old "
                      "contents on the disk; it can only be deleted.");
            EXPECT_EQ(ReadWhole(file), std::string(100000, 's')) << "Cancel opens nothing";
        } else {
            EXPECT_FALSE(Exists(file)) << "wiped and deleted as ever";
        }
        EXPECT_TRUE(volume.Unmount());
    }
}

} // namespace
