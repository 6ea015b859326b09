// The Delete command with the real file services, on files in a scratch
// directory that is the current directory while the command runs. A second
// hard link to a wiped file shows what the command left in its blocks.
#include "app/DeleteCommand.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>

#include "app/WindowOperations.h"
#include "platform/system/Exception.h"
#include "platform/system/FileServices.h"
#include "support/ScratchDirectory.h"

namespace {

// A file list in which every entry is selected.
class SelectAllWindow : public TWindowOperations {
public:
    explicit SelectAllWindow(std::vector<QByteArray> names) : FNames(std::move(names)) {}

    int EntryCount() override { return int(FNames.size()); }
    bool EntrySelected(int) override { return true; }
    QByteArray EntryName(int index) override { return FNames.at(index); }
    void SetGaugePosition(int position) override { Gauge.push_back(position); }
    void UpdateGauge() override {}
    void SetScreenCursorBusy(bool) override {}
    void SetMainWindowEnabled(bool) override {}
    void RereadFileList() override { ++Rereads; }
    // These files are on the test machine's own disk, where nothing is asked.
    bool AskDeleteAnyway(const QString& question) override
    {
        ADD_FAILURE() << "asked: " << question.toStdString();
        return false;
    }

    std::vector<int> Gauge;
    int Rereads = 0;

private:
    std::vector<QByteArray> FNames;
};

// Sets an inode flag (as chattr does) for its own lifetime, where the file
// system and the process's privileges allow it.
class ScopedInodeFlag {
public:
    ScopedInodeFlag(const char* path, int flag);
    ~ScopedInodeFlag();
    bool IsSet() const { return FSet; }

private:
    int FFd;
    int FFlag;
    bool FSet = false;
};

ScopedInodeFlag::ScopedInodeFlag(const char* path, int flag) : FFd(open(path, O_RDONLY | O_CLOEXEC)), FFlag(flag)
{
    int flags = 0;
    FSet = FFd >= 0 && ioctl(FFd, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags |= FFlag, ioctl(FFd, FS_IOC_SETFLAGS, &flags) == 0);
}

ScopedInodeFlag::~ScopedInodeFlag()
{
    int flags = 0;
    if (FSet && ioctl(FFd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FFlag;
        ioctl(FFd, FS_IOC_SETFLAGS, &flags);
    }
    if (FFd >= 0)
        close(FFd);
}

constexpr const char* kNoInodeFlags = "cannot set inode flags here (chattr needs root and a file system that has them)";

// Old content that holds no "X", so that any byte left unwritten shows.
std::string OldContent(std::size_t size)
{
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = "old data\n"[i % 9];
    return content;
}

// The code of the EInOutError that the command raises, or 0 when it completes.
int RunCommand(SelectAllWindow& window)
{
    TDeleteCommand command(window, SystemFileServices());
    try {
        command.deletebuttonClick();
        return 0;
    } catch (const EInOutError& error) {
        return error.ErrorCode();
    }
}

using DeleteCommandFilesTest = ScratchDirectoryTest;

TEST_F(DeleteCommandFilesTest, LeavesOnlyXInTheBlocksOfEveryFile)
{
    const struct {
        const char* label;
        QByteArray name;
        std::size_t size;
        mode_t mode;
    } cases[] = {
        {"empty", "empty", 0, 0644},
        {"one byte", "one", 1, 0644},
        {"blocks and a remainder", "blocks", 250, 0644},
        {"read-only", "locked", 101, 0444},
        {"hidden and unreadable", ".hidden", 99, 0200},
        {"name that is not UTF-8", "caf\xe9.txt", 100, 0644},
        {"name longer than 79 bytes", QByteArray(200, 'n') + ".dat", 4097, 0644},
        {"large enough for the cache hints", "large", (17 << 20) + 1, 0644},
    };
    std::vector<QByteArray> names;
    for (const auto& c : cases) {
        WriteWhole(c.name, OldContent(c.size), c.mode);
        ASSERT_EQ(link(c.name.constData(), ("kept-" + c.name.left(20)).constData()), 0) << c.label;
        names.push_back(c.name);
    }
    SelectAllWindow window(names);

    EXPECT_EQ(RunCommand(window), 0);

    for (const auto& c : cases) {
        EXPECT_FALSE(Exists(c.name)) << c.label;
        const std::string left = ReadWhole("kept-" + c.name.left(20));
        EXPECT_EQ(left.size(), c.size) << c.label;
        EXPECT_EQ(left.find_first_not_of('X'), std::string::npos) << c.label;
    }
    EXPECT_EQ(window.Gauge.back(), 0);
    EXPECT_EQ(window.Rereads, 1);
}

TEST_F(DeleteCommandFilesTest, VanishedFileStopsTheCommand)
{
    WriteWhole("a", "first");
    ASSERT_EQ(link("a", "kept-a"), 0);
    WriteWhole("c", "third", 0444);
    SelectAllWindow window({"a", "b", "c"});

    EXPECT_EQ(RunCommand(window), 2);

    EXPECT_FALSE(Exists("a"));
    EXPECT_EQ(ReadWhole("kept-a"), "XXXXX");
    EXPECT_EQ(ReadWhole("c"), "third");
    EXPECT_EQ(ModeOf("c"), mode_t(0644)) << "normalised before the first file was opened";
    EXPECT_EQ(window.Gauge.back(), 0);
    EXPECT_EQ(window.Rereads, 1);
}

// Root writes through permission bits, so the unwritable file is an immutable one.
TEST_F(DeleteCommandFilesTest, UnwritableFileIsReportedAndKept)
{
    WriteWhole("a", "first");
    WriteWhole("b", "second");
    WriteWhole("c", "third");
    const int code = [] {
        const ScopedInodeFlag immutable("b", FS_IMMUTABLE_FL);
        if (!immutable.IsSet())
            return -1;
        SelectAllWindow window({"a", "b", "c"});
        return RunCommand(window);
    }();
    if (code == -1)
        GTEST_SKIP() << kNoInodeFlags;

    EXPECT_EQ(code, 5);
    EXPECT_EQ(EInOutError(code).Message().toStdString(), "File access denied");
    EXPECT_FALSE(Exists("a"));
    EXPECT_EQ(ReadWhole("b"), "second");
    EXPECT_EQ(ReadWhole("c"), "third");
}

// Files cannot be unlinked from an append-only directory, but can be written.
TEST_F(DeleteCommandFilesTest, FailedDeletionIsSilentAndLeavesTheFileWiped)
{
    ASSERT_EQ(mkdir("kept", 0755), 0);
    WriteWhole("kept/f", "contents");
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("kept")));
    const int code = [] {
        const ScopedInodeFlag appendOnly(".", FS_APPEND_FL);
        if (!appendOnly.IsSet())
            return -1;
        SelectAllWindow window({"f"});
        return RunCommand(window);
    }();
    if (code == -1)
        GTEST_SKIP() << kNoInodeFlags;

    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadWhole("f"), "XXXXXXXX");
}

TEST_F(DeleteCommandFilesTest, RefusesEntriesThatAreNotRegularFiles)
{
    WriteWhole("target", "keep", 0444);
    ASSERT_EQ(symlink("target", "link"), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    for (const QByteArray name : {"link", "fifo"}) {
        SelectAllWindow window({name});
        alarm(20); // a FIFO opened the blocking way would hang here
        EXPECT_EQ(RunCommand(window), 5) << name.constData();
        alarm(0);
        EXPECT_TRUE(Exists(name)) << name.constData();
    }
    EXPECT_EQ(ReadWhole("target"), "keep");
    EXPECT_EQ(ModeOf("target"), mode_t(0444));
}

// A wipe that never reaches the disk leaves the old data readable there: the
// marked file's content must be gone from the raw image of its file system.
TEST_F(DeleteCommandFilesTest, LeavesNoTraceOnTheDevice)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "loop mounts need root";
    const QByteArray image = "image.ext4";
    const QByteArray mountPoint = ScratchPath().toLocal8Bit() + "/mounted";
    ASSERT_EQ(mkdir(mountPoint.constData(), 0755), 0);
    const std::string prepare = "truncate -s 32M " + image.toStdString() + " && mkfs.ext4 -q -F " +
                                image.toStdString() + " >/dev/null 2>&1 && mount -o loop " + image.toStdString() + " " +
                                mountPoint.toStdString() + " 2>/dev/null";
    if (std::system(prepare.c_str()) != 0)
        GTEST_SKIP() << "loop mounts are not allowed here (mount -o loop of an ext4 image failed)";
    struct Unmount {
        std::string command;
        ~Unmount()
        {
            if (!command.empty())
                std::system(command.c_str());
        }
    } unmount{"umount " + mountPoint.toStdString()};

    const std::string marker = "forensic-marker-6b1f0c";
    std::string content;
    while (content.size() < (6 << 20)) // big enough for the cache hints
        content += marker;
    ASSERT_TRUE(QDir::setCurrent(QString::fromLocal8Bit(mountPoint)));
    WriteWhole("secret", content);
    sync();
    const bool markedBeforeWipe = ReadWhole("../" + image).find(marker) != std::string::npos;

    SelectAllWindow window({"secret"});
    const int code = RunCommand(window);
    const bool deleted = !Exists("secret");
    ASSERT_TRUE(QDir::setCurrent(ScratchPath()));
    ASSERT_EQ(std::system(unmount.command.c_str()), 0);
    unmount.command.clear();

    ASSERT_TRUE(markedBeforeWipe) << "the marker never reached the image, so its absence would prove nothing";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(ReadWhole(image).find(marker), std::string::npos);
}

} // namespace
