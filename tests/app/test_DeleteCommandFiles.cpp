// The Delete command with the real file services, on files in a scratch
// directory that is the current directory while the command runs. A second
// hard link to a wiped file shows what the command left in its blocks.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "app/DeleteCommand.h"
#include "app/WindowOperations.h"
#include "platform/system/Exception.h"
#include "platform/system/FileServices.h"
#include "platform/system/FileSizeLimit.h"
#include "platform/system/SystemErrors.h"
#include "support/ScratchDirectory.h"
#include "support/SelectedFilesWindow.h"

namespace {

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
int RunCommand(TSelectedFilesWindow& window, TFileServices& files = SystemFileServices())
{
    TDeleteCommand command(window, files);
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
        EXPECT_EQ(link(c.name.constData(), ("kept-" + c.name.left(20)).constData()), 0) << c.label;
        names.push_back(c.name);
    }
    TSelectedFilesWindow window(names);
    window.KeepsOtherNames = true;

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

// A question is answered before anything changes: Cancel leaves each file's
// mode, times and contents as they were. Other names of the files make the
// command ask on any volume.
TEST_F(DeleteCommandFilesTest, CancelLeavesModesAndTimesAsTheyWere)
{
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {{"readable", 0444}, {"owner-only", 0400}, {"writable", 0644}};
    std::vector<QByteArray> names;
    for (const auto& c : cases) {
        WriteWhole(c.name, "old", c.mode);
        ASSERT_EQ(link(c.name, (std::string("other-") + c.name).c_str()), 0);
        names.push_back(c.name);
    }
    struct stat before[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(stat(cases[i].name, &before[i]), 0);
    TSelectedFilesWindow window(names);
    window.QuestionsExpected = true;

    EXPECT_EQ(RunCommand(window), 0);

    ASSERT_EQ(window.Questions.size(), 1u);
    EXPECT_EQ(window.Questions[0].toStdString(),
              "All 3 selected files have other names elsewhere (hard links): they will read \"X\" under every name.");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        struct stat after {};
        if (stat(cases[i].name, &after) != 0) {
            ADD_FAILURE() << "gone";
            continue;
        }
        EXPECT_EQ(after.st_mode & 07777, cases[i].mode);
        EXPECT_EQ(after.st_ctim.tv_sec, before[i].st_ctim.tv_sec);
        EXPECT_EQ(after.st_ctim.tv_nsec, before[i].st_ctim.tv_nsec);
        EXPECT_EQ(ReadWhole(cases[i].name), "old");
    }
    EXPECT_EQ(window.Rereads, 0) << "the list, with its selection, is left as it was";
}

TEST_F(DeleteCommandFilesTest, VanishedFileStopsTheCommand)
{
    WriteWhole("a", "first");
    ASSERT_EQ(link("a", "kept-a"), 0);
    WriteWhole("c", "third", 0444);
    struct stat before {};
    ASSERT_EQ(lstat("c", &before), 0);
    TSelectedFilesWindow window({"a", "b", "c"});
    window.KeepsOtherNames = true;

    EXPECT_EQ(RunCommand(window), 2);

    EXPECT_FALSE(Exists("a"));
    EXPECT_EQ(ReadWhole("kept-a"), "XXXXX");
    // The file after the failure was not reached: its mode and times are as they were.
    EXPECT_EQ(ReadWhole("c"), "third");
    struct stat after {};
    ASSERT_EQ(lstat("c", &after), 0);
    EXPECT_EQ(after.st_mode & 07777, mode_t(0444));
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(window.Gauge.back(), 0);
    EXPECT_EQ(window.Rereads, 1);
}

// Root writes through permission bits, so the unwritable file is an immutable one.
// The report names the file and says what became of the others, as the
// account has it.
TEST_F(DeleteCommandFilesTest, UnwritableFileIsReportedAndKept)
{
    WriteWhole("a", "first");
    WriteWhole("b", "second");
    WriteWhole("c", "third");
    TSelectedFilesWindow window({"a", "b", "c"});
    TDeleteCommand command(window, SystemFileServices());
    std::optional<EInOutError> failure;
    {
        const ScopedInodeFlag immutable("b", FS_IMMUTABLE_FL);
        if (!immutable.IsSet())
            GTEST_SKIP() << kNoInodeFlags;
        try {
            command.deletebuttonClick();
        } catch (const EInOutError& error) {
            failure = error;
        }
    }

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->ErrorCode(), 5);
    EXPECT_EQ(failure->Message().toStdString(), "File access denied");
    EXPECT_EQ(failure->Details().toStdString(),
              "Nothing was written to b; 1 file was wiped before it; the file after it was not touched.");
    const std::vector<TFileRecord>& records = command.Account().Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].State, TFileState::Wiped);
    EXPECT_EQ(records[1].State, TFileState::FailedBeforeWriting);
    EXPECT_EQ(records[1].Reason.toStdString(), "File access denied");
    EXPECT_EQ(records[2].State, TFileState::NotReached);
    EXPECT_FALSE(Exists("a"));
    EXPECT_EQ(ReadWhole("b"), "second");
    EXPECT_EQ(ReadWhole("c"), "third");
}

// The user that the permission cases run as when the test runs as root.
constexpr uid_t kNobody = 65534;

// The command run by the user nobody in a child process, when the test runs as
// root: the permission rules that root passes over then apply. The code it
// ended with (modulo 256), or -1 when that cannot be arranged.
int RunCommandAsNobody(const std::vector<QByteArray>& names)
{
    constexpr int kNoChild = 254;
    if (geteuid() != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(kNoChild);
        TSelectedFilesWindow window(names);
        window.KeepsOtherNames = true;
        _exit(RunCommand(window) & 0xff);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == kNoChild)
        return -1;
    return WEXITSTATUS(status);
}

// A file whose entry cannot be removed stops the command like any other failed
// file operation: it stays, overwritten, and the file after it is untouched.
// Root may remove entries whatever the folder's permission bits say, so the
// permission cases run as another user in a child, and the cases for root
// itself are an append-only or immutable folder and a file with a file system
// mounted on its name.
TEST_F(DeleteCommandFilesTest, FailedDeletionStopsTheCommandAndIsReported)
{
    enum TObstacle { AppendOnlyFolder, ImmutableFolder, BindMountedFile, ReadOnlyFolder, StickyFolder };
    const struct {
        const char* name;
        TObstacle obstacle;
        int code;
    } cases[] = {
        {"append-only folder", AppendOnlyFolder, kAccessDenied},
        {"immutable folder", ImmutableFolder, kAccessDenied},
        {"file with a mount on its name", BindMountedFile, kSystemErrorBase + EBUSY},
        {"folder the user may not write to", ReadOnlyFolder, kAccessDenied},
        {"sticky folder, another user's file", StickyFolder, kAccessDenied},
    };
    const QByteArray scratch = QFile::encodeName(ScratchPath());
    // Other users need a way in.
    ASSERT_EQ(chmod(scratch.constData(), 0755), 0);
    int ran = 0;
    const auto checkRow = [&](const auto& c) {
        const QByteArray folder = scratch + "/case-" + QByteArray::number(int(c.obstacle));
        ASSERT_EQ(mkdir(folder.constData(), 0755), 0);
        ASSERT_TRUE(QDir::setCurrent(QFile::decodeName(folder)));
        WriteWhole("f", "contents");
        WriteWhole("g", "untouched");
        WriteWhole("../source-of-f", "mounted contents");

        int code = -1;
        std::string note;
        switch (c.obstacle) {
        case AppendOnlyFolder:
        case ImmutableFolder: {
            const ScopedInodeFlag flag(".", c.obstacle == AppendOnlyFolder ? FS_APPEND_FL : FS_IMMUTABLE_FL);
            if (flag.IsSet()) {
                TSelectedFilesWindow window({"f", "g"});
                code = RunCommand(window);
            } else {
                note = kNoInodeFlags;
            }
            break;
        }
        case BindMountedFile:
            if (std::system("mount --bind ../source-of-f f 2>/dev/null") == 0) {
                TSelectedFilesWindow window({"f", "g"});
                code = RunCommand(window);
                EXPECT_EQ(ReadWhole("f"), "XXXXXXXXXXXXXXXX") << "the mounted file was overwritten through its name";
                EXPECT_EQ(std::system("umount f"), 0);
            } else {
                note = "bind mounts need root (mount --bind failed)";
            }
            break;
        case ReadOnlyFolder:
            if (geteuid() != 0) {
                ASSERT_EQ(chmod(".", 0555), 0);
                TSelectedFilesWindow window({"f", "g"});
                code = RunCommand(window);
                chmod(".", 0755);
            } else {
                for (const char* path : {".", "f", "g"})
                    ASSERT_EQ(chown(path, kNobody, kNobody), 0);
                ASSERT_EQ(chmod(".", 0555), 0);
                code = RunCommandAsNobody({"f", "g"});
                note = "running as nobody failed";
            }
            break;
        case StickyFolder:
            // Root's files, which everybody may write, in a folder that
            // everybody may write to but where only owners remove entries.
            ASSERT_EQ(chmod(".", 01777), 0);
            ASSERT_EQ(chmod("f", 0666), 0);
            ASSERT_EQ(chmod("g", 0666), 0);
            code = RunCommandAsNobody({"f", "g"});
            note = "needs a file of another user: runs as root only";
            break;
        }
        if (code == -1) {
            std::printf("[ SKIPPED  ] %s: %s\n", c.name, note.c_str());
            return;
        }
        ++ran;
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(Exists("f"));
        if (c.obstacle != BindMountedFile) {
            EXPECT_EQ(ReadWhole("f"), "XXXXXXXX");
        }
        EXPECT_EQ(ReadWhole("g"), "untouched") << "the command went on after the failed deletion";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
    ASSERT_TRUE(QDir::setCurrent(ScratchPath()));
    if (ran == 0)
        GTEST_SKIP() << "no case could be set up here";
}

// The real file services, with another program saving a new file under the
// name of the one just wiped (an editor's atomic save, a log rotation) after
// the last write and before the delete.
class ReplacedBeforeItsDelete : public TPosixFileServices {
public:
    void Delete(TFileHandle file, const QByteArray& name) override
    {
        WriteWhole("saved", "new contents");
        EXPECT_EQ(rename("saved", name.constData()), 0);
        TPosixFileServices::Delete(file, name);
    }
};

TEST_F(DeleteCommandFilesTest, AFileSavedOverTheWipedNameIsNotDeleted)
{
    WriteWhole("a", "old contents");
    ASSERT_EQ(link("a", "kept-a"), 0);
    WriteWhole("b", "untouched");
    TSelectedFilesWindow window({"a", "b"});
    window.KeepsOtherNames = true;
    ReplacedBeforeItsDelete files;

    EXPECT_EQ(RunCommand(window, files), kFileReplaced);

    EXPECT_EQ(ReadWhole("a"), "new contents") << "a file that was never overwritten was deleted";
    EXPECT_EQ(ReadWhole("kept-a"), "XXXXXXXXXXXX");
    EXPECT_EQ(ReadWhole("b"), "untouched");
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 3) << "no private name left behind";
}

// The real file services, with a write that fails as on a full disk.
class FailingWrite : public TPosixFileServices {
public:
    std::int64_t Write(TFileHandle, const char*, int) override { throw EInOutError(kDiskFull); }
};

// Whether any descriptor of this process refers to the named file.
bool HeldOpen(const char* name)
{
    const QByteArray wanted = QFile::encodeName(QDir::current().absoluteFilePath(QString::fromLatin1(name)));
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = readlink(QFile::encodeName(descriptors.filePath(fd)).constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, length) == wanted)
            return true;
    }
    return false;
}

// A failed wipe keeps no hold on its file: a volume that is still busy cannot be unmounted.
TEST_F(DeleteCommandFilesTest, AFailedWipeLeavesItsFileClosed)
{
    WriteWhole("a", "old contents");
    TSelectedFilesWindow window({"a"});
    FailingWrite files;

    EXPECT_EQ(RunCommand(window, files), kDiskFull);

    EXPECT_EQ(ReadWhole("a"), "old contents");
    EXPECT_FALSE(HeldOpen("a"));
}

// Under ulimit -f below a selected file's size, the write that reaches the
// limit must fail and be reported, not end the program mid-file. Run in a
// child, since both the limit and the signal's action are the process's.
TEST_F(DeleteCommandFilesTest, AFileSizeLimitIsReportedAndTheFileKept)
{
    constexpr rlim_t kLimit = 512 << 10;
    WriteWhole("big", OldContent(4 << 20));
    WriteWhole("after", "untouched");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        IgnoreFileSizeLimitSignal();
        const rlimit limit{kLimit, kLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(255);
        TSelectedFilesWindow window({"big", "after"});
        _exit(RunCommand(window));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kDiskFull);
    EXPECT_EQ(EInOutError(kDiskFull).Message().toStdString(), "Disk full");
    const std::string left = ReadWhole("big");
    ASSERT_EQ(left.size(), std::size_t(4 << 20));
    EXPECT_EQ(left.find_first_not_of('X'), kLimit) << "written up to the limit, kept from there";
    EXPECT_EQ(ReadWhole("after"), "untouched");
}

TEST_F(DeleteCommandFilesTest, RefusesEntriesThatAreNotRegularFiles)
{
    WriteWhole("target", "keep", 0444);
    ASSERT_EQ(symlink("target", "link"), 0);
    ASSERT_EQ(mkfifo("fifo", 0444), 0);
    ASSERT_EQ(mkdir("folder", 0555), 0);
    for (const QByteArray name : {"link", "fifo", "folder"}) {
        TSelectedFilesWindow window({name});
        alarm(20); // a FIFO opened the blocking way would hang here
        EXPECT_EQ(RunCommand(window), 5) << name.constData();
        alarm(0);
        EXPECT_TRUE(Exists(name)) << name.constData();
    }
    EXPECT_EQ(ReadWhole("target"), "keep");
    EXPECT_EQ(ModeOf("target"), mode_t(0444));
    EXPECT_EQ(ModeOf("fifo"), mode_t(0444)) << "attributes are a regular file's only";
    EXPECT_EQ(ModeOf("folder"), mode_t(0555)) << "attributes are a regular file's only";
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
            // Only when the test stopped before its own umount; a failure here has no one to tell.
            if (!command.empty() && std::system(command.c_str()) != 0)
                return;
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

    TSelectedFilesWindow window({"secret"});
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
