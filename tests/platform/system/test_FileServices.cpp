// The POSIX file services on real entries in a scratch directory that is the
// current directory during each test, since the services take bare names.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <set>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>

#include "platform/system/Exception.h"
#include "platform/system/FileServices.h"
#include "platform/system/PrivateName.h"
#include "platform/system/SpareDescriptors.h"
#include "platform/system/SystemErrors.h"
#include "support/AnotherProgram.h"
#include "support/DescriptorLimit.h"
#include "support/ScratchDirectory.h"

namespace {

// Callers compare the count before and after a step to find a descriptor left open. QDir::System
// is needed because entries that link to pipes or sockets are not plain files; what the listing
// opens itself weighs the same in both counts.
int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

class FileServicesTest : public ScratchDirectoryTest {
protected:
    // The code of the EInOutError that OpenForUpdate raises, or 0 when it opens.
    int OpenFailure(const QByteArray& name)
    {
        try {
            // Closed at once, so that an open that works leaves no descriptor behind; a code
            // raised by Close would be returned just like one from the open.
            FServices.Close(FServices.OpenForUpdate(name));
            return 0;
        } catch (const EInOutError& error) {
            return error.ErrorCode();
        }
    }

    // Remembers the file closed last, which Delete relies on; each test gets a fixture of its own,
    // so nothing carries over from one test to the next.
    TPosixFileServices FServices;
};

TEST(DosErrorCode, MapsSystemErrorsWithoutCollidingWithTheTable)
{
    // An error number without a table entry is shifted by kSystemErrorBase: EBADF is 9 and gives
    // 1009.
    const struct {
        int errnoValue;
        int code;
        const char* message;
    } cases[] = {
        {ENOENT, 2, "File not found"},
        {ENOTDIR, 3, "Invalid filename"},
        {ENAMETOOLONG, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"},
        {ENFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"},
        {EPERM, 5, "File access denied"},
        {EROFS, 5, "File access denied"},
        {ELOOP, 5, "File access denied"},
        {ENOSPC, 101, "Disk full"},
        {EDQUOT, 101, "Disk full"},
        {EFBIG, 101, "Disk full"},
        // Raw numbers that would read as table entries: EIO is 5, ENETDOWN 100.
        {EIO, kSystemErrorBase + EIO, "I/O error 1005"},
        {ENETDOWN, kSystemErrorBase + ENETDOWN, "I/O error 1100"},
        {EBADF, kSystemErrorBase + EBADF, "I/O error 1009"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DosErrorCode(c.errnoValue), c.code) << "errno " << c.errnoValue;
        EXPECT_EQ(EInOutError(DosErrorCode(c.errnoValue)).Message().toStdString(), c.message);
    }
}

TEST_F(FileServicesTest, DerivesTheAttributeWord)
{
    WriteWhole("plain", "", 0644);
    WriteWhole("locked", "", 0444);
    WriteWhole("writable-by-others-only", "", 0466);
    WriteWhole(".hidden", "", 0400);
    WriteWhole("write-only", "", 0200);
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(mkdir(".config", 0755), 0);
    // Read-only means that the owner lacks read or write permission: 0466 and 0200 both count,
    // whatever others may do. Hidden comes from a leading dot, and the archive bit is expected on
    // each entry that exists.
    const struct {
        const char* name;
        std::optional<std::uint16_t> word;
    } cases[] = {
        {"plain", faArchive},
        {"locked", faArchive | faReadOnly},
        {"writable-by-others-only", faArchive | faReadOnly},
        {".hidden", faArchive | faReadOnly | faHidden},
        {"write-only", faArchive | faReadOnly},
        {"folder", faArchive | faDirectory},
        {".config", faArchive | faDirectory | faHidden},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FServices.ReadAttributes(c.name), c.word) << c.name;
    // The name is seven bytes with a null after "plain". Cut at the null it would name an existing
    // file, so it must be refused whole.
    EXPECT_EQ(FServices.ReadAttributes(QByteArray("plain\0x", 7)), std::nullopt);
}

TEST_F(FileServicesTest, WritingTheWordChangesOnlyWritePermission)
{
    // Clearing read-only adds read and write for the owner only: 04550 | 0600 = 04750, which keeps
    // the set-user-ID bit. Setting it takes write from everyone: 0664 without 0222 is 0444.
    const struct {
        const char* name;
        mode_t before;
        std::uint16_t word;
        mode_t after;
    } cases[] = {
        {"clear read-only", 0444, faArchive, 0644},
        {"clear read-only keeps other bits", 04550, faArchive, 04750},
        {"clear read-only of a write-only file", 0200, faArchive, 0600},
        {"set read-only", 0664, faArchive | faReadOnly, 0444},
        {"hidden cannot be set", 0644, faArchive | faHidden, 0644},
    };
    for (const auto& c : cases) {
        WriteWhole("f", "", c.before);
        EXPECT_TRUE(FServices.WriteAttributes("f", c.word)) << c.name;
        EXPECT_EQ(ModeOf("f"), c.after) << c.name;
    }
    EXPECT_FALSE(FServices.WriteAttributes("missing", faArchive));
}

// What a listed name holds may have been swapped for something else since it
// was listed: only a regular file takes an attribute word.
TEST_F(FileServicesTest, WritesAttributesOnlyToRegularFiles)
{
    // All the entries lack write permission, so the word written below would change their modes if
    // it took effect: an unchanged mode proves the refusal.
    WriteWhole("target", "keep", 0444);
    ASSERT_EQ(symlink("target", "link"), 0);
    ASSERT_EQ(mkdir("folder", 0555), 0);
    ASSERT_EQ(mkfifo("fifo", 0444), 0);
    const struct {
        const char* name;
        const char* changed; // whose mode must stay
        mode_t mode;
    } cases[] = {
        {"link", "target", 0444},
        {"folder", "folder", 0555},
        {"fifo", "fifo", 0444},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(FServices.WriteAttributes(c.name, faArchive)) << c.name;
        EXPECT_EQ(ModeOf(c.changed), c.mode) << c.name;
    }
    EXPECT_EQ(OpenFailure("link"), 5);
    EXPECT_EQ(ReadWhole("target"), "keep");
}

TEST_F(FileServicesTest, OpensOnlyExistingRegularFiles)
{
    WriteWhole("file", "content");
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    // Binding a Unix socket to a path leaves an entry of type socket there; the descriptor is
    // closed at the end, after the counts were compared.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/socket", qPrintable(ScratchPath()));
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // The codes are those of DosErrorCode: a file used as a folder (ENOTDIR) and a name of 300
    // bytes, over the usual limit of 255 (ENAMETOOLONG), give 3. A name with a null byte gives 3
    // too, and an entry that exists but is not a regular file gives 5.
    const struct {
        QByteArray name;
        int code;
    } cases[] = {
        {"missing", 2},   {"absent/file", 2}, {"file/below", 3}, {QByteArray(300, 'n'), 3},
        {"folder", 5},    {"fifo", 5},        {"socket", 5},     {QByteArray("file\0tail", 9), 3},
        {"/dev/null", 5},
    };
    const int descriptors = OpenDescriptors();
    for (const auto& c : cases)
        EXPECT_EQ(OpenFailure(c.name), c.code) << c.name.toStdString();
    EXPECT_EQ(OpenDescriptors(), descriptors);
    close(listener);
}

TEST_F(FileServicesTest, OverwritesInPlaceFromTheStartWithoutTruncating)
{
    WriteWhole("file", "old contents of the file");

    const TFileHandle file = FServices.OpenForUpdate("file");
    // Read through the services' own descriptor: another open would wait
    // for the write lease they hold.
    char opened[32] = {};
    EXPECT_EQ(pread(file, opened, sizeof opened, 0), 24);
    EXPECT_STREQ(opened, "old contents of the file");
    EXPECT_EQ(FServices.FileSize(file), 24);
    EXPECT_EQ(FServices.Write(file, "XXXX", 0), 0);
    EXPECT_EQ(FServices.Write(file, "XXXX", 4), 4);
    EXPECT_EQ(FServices.FileSize(file), 24);
    EXPECT_EQ(FServices.Write(file, "XXXX", 3), 3);
    FServices.Close(file);
    FServices.ReleaseHeld();

    EXPECT_EQ(ReadWhole("file"), "XXXXXXXtents of the file");
}

// Another program appends to a file while it is overwritten. Close refuses
// it when the new bytes came after the open, whose look gives the size, so
// were never written over; the descriptor is released either way.
TEST_F(FileServicesTest, CloseRefusesAFileThatGrewAfterItsSizeWasRead)
{
    const struct {
        const char* when;
        bool appendBeforeSize;
        bool appendAfterSize;
        int code; // 0: closes
    } cases[] = {
        {"no append", false, false, 0},
        {"append after the open, before the size is read", true, false, kFileChanged},
        {"append after the size is read", false, true, kFileChanged},
    };
    for (const auto& c : cases) {
        WriteWhole("log", std::string(150, 'o'));
        // Without a lease (denied while another descriptor has the file
        // open), as where the system grants none; an append of this process's
        // own would otherwise wait for the lease's release.
        const int reader = open("log", O_RDONLY | O_CLOEXEC);
        const auto append = [] {
            const int writer = open("log", O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(write(writer, "more", 4), 4);
            close(writer);
        };
        const int descriptors = OpenDescriptors();
        const TFileHandle file = FServices.OpenForUpdate("log");
        if (c.appendBeforeSize)
            append();
        std::int64_t remaining = FServices.FileSize(file);
        if (c.appendAfterSize)
            append();
        const std::string block(100, 'X');
        for (; remaining > 0; remaining -= 100)
            FServices.Write(file, block.data(), int(std::min<std::int64_t>(remaining, 100)));
        int code = 0;
        QString message;
        try {
            FServices.Close(file);
        } catch (const EInOutError& error) {
            code = error.ErrorCode();
            message = error.Message();
        }
        EXPECT_EQ(code, c.code) << c.when;
        if (c.code != 0) {
            EXPECT_EQ(message, QStringLiteral("File changed while it was overwritten; it was kept")) << c.when;
            EXPECT_THROW(FServices.Delete(file, "log"), EInOutError)
                << c.when << ": a refused file is no deletable one";
        } else {
            FServices.Delete(file, "log");
        }
        EXPECT_EQ(Exists("log"), c.code != 0) << c.when;
        EXPECT_EQ(OpenDescriptors(), descriptors) << c.when;
        close(reader);
    }
}

// Another program truncates the file while it is overwritten (log rotation
// by copytruncate, an editor rewriting it): the blocks it freed keep their old
// contents, so the file is kept, closed, whether it stayed shorter or the
// overwrite went on to its old length over holes.
TEST_F(FileServicesTest, CloseRefusesAFileThatShrankUnderTheWipe)
{
    constexpr std::int64_t kSize = 3 * 4096;
    const struct {
        const char* when;
        std::int64_t truncateAfter; // bytes written when the other program truncates; -1: never
        std::int64_t truncateTo;
        int code;
    } cases[] = {
        {"never truncated", -1, 0, 0},
        {"cut short after the last write", kSize, 100, kFileChanged},
        {"emptied after two blocks, then written on to its length", 2 * 4096 + 100, 0, kFileChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        WriteWhole("log", std::string(kSize, 'o'));
        // Without a lease, as above: this process's truncate would wait for it.
        const int reader = open("log", O_RDONLY | O_CLOEXEC);
        const int descriptors = OpenDescriptors();
        const TFileHandle file = FServices.OpenForUpdate("log");
        const std::int64_t size = FServices.FileSize(file);
        const std::string block(100, 'X');
        for (std::int64_t written = 0; written < size; written += 100) {
            FServices.Write(file, block.data(), int(std::min<std::int64_t>(size - written, 100)));
            if (written + 100 >= c.truncateAfter && written < c.truncateAfter && c.truncateAfter < size)
                EXPECT_EQ(truncate("log", c.truncateTo), 0);
        }
        if (c.truncateAfter >= size)
            EXPECT_EQ(truncate("log", c.truncateTo), 0);
        int code = 0;
        try {
            FServices.Close(file);
        } catch (const EInOutError& error) {
            code = error.ErrorCode();
        }
        EXPECT_EQ(code, c.code);
        if (code == 0)
            FServices.Delete(file, "log");
        EXPECT_EQ(Exists("log"), c.code != 0);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        close(reader);
        unlink("log");
    }
}

// Any other program's open for writing or truncation while the file is
// overwritten breaks the write lease the services hold: the file is kept,
// even where its length and blocks come back to what they were (a truncation
// followed by a preallocation to the old length).
TEST_F(FileServicesTest, CloseRefusesAFileAnotherProgramOpenedForWriting)
{
    constexpr std::int64_t kSize = 3 * 4096;
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"opened for writing", [] { close(open("log", O_WRONLY | O_CLOEXEC)); }},
        {"truncated and preallocated back",
         [] {
             if (truncate("log", 0) == 0) {
                 const int writer = open("log", O_WRONLY | O_CLOEXEC);
                 fallocate(writer, 0, 0, kSize);
                 close(writer);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWhole("log", std::string(kSize, 'o'));
        const TFileHandle file = FServices.OpenForUpdate("log");
        const std::int64_t size = FServices.FileSize(file);
        const std::string block(100, 'X');
        FServices.Write(file, block.data(), 100);
        const pid_t child = ChangeInAnotherProgram(file, c.change);
        for (std::int64_t written = 100; written < size; written += 100)
            FServices.Write(file, block.data(), int(std::min<std::int64_t>(size - written, 100)));
        int code = 0;
        try {
            FServices.Close(file);
        } catch (const EInOutError& error) {
            code = error.ErrorCode();
        }
        if (child > 0)
            waitpid(child, nullptr, 0);
        EXPECT_EQ(code, kFileChanged);
        if (code == 0)
            FServices.Delete(file, "log");
        EXPECT_TRUE(Exists("log"));
        unlink("log");
    }
}

TEST_F(FileServicesTest, OperationsOnAClosedHandleFail)
{
    WriteWhole("file", "data");
    const TFileHandle file = FServices.OpenForUpdate("file");
    FServices.Close(file);
    EXPECT_THROW(FServices.Write(file, "X", 1), EInOutError);
    EXPECT_THROW(FServices.FileSize(file), EInOutError);
    EXPECT_THROW(FServices.Close(file), EInOutError);
    FServices.ReleaseHeld();
    EXPECT_EQ(ReadWhole("file"), "data");
}

TEST_F(FileServicesTest, ReportsTooManyOpenFiles)
{
    WriteWhole("file", "data");
    int code = 0;
    {
        // A limit of zero leaves open descriptors alone but refuses a new one with EMFILE, which
        // becomes code 4.
        const TDescriptorLimit noneLeft(0);
        ASSERT_TRUE(noneLeft.Applied());
        code = OpenFailure("file");
    }
    EXPECT_EQ(code, 4);
    EXPECT_EQ(EInOutError(code).Message().toStdString(), "Too many open files");
}

// A wipe that has begun can be finished: every descriptor it needs (the pin
// held for the delete) and the room to report its failure are had at the
// open, and short of them the open fails before anything is written.
TEST_F(FileServicesTest, OpensOnlyWithTheDescriptorsTheWipeAndItsReportNeed)
{
    const int descriptors = OpenDescriptors();
    // The file and its pin, then the report's room.
    const int needed = 2 + kReportDescriptors;
    std::set<int> tried;
    for (int limit = 0; limit <= needed + 2; ++limit) {
        WriteWhole("file", "data");
        int spare = -1;
        int code = -1;
        {
            const TDescriptorLimit tight(limit);
            ASSERT_TRUE(tight.Applied());
            // A descriptor open above a free one makes the limit leave fewer.
            spare = SpareDescriptors(needed + 1);
            try {
                const TFileHandle file = FServices.OpenForUpdate("file");
                FServices.Write(file, "XXXX", 4);
                FServices.Close(file);
                code = 0;
            } catch (const EInOutError& error) {
                code = error.ErrorCode();
            }
        }
        SCOPED_TRACE(testing::Message() << spare << " spare descriptors");
        tried.insert(std::min(spare, needed));
        FServices.ReleaseHeld();
        EXPECT_EQ(code, spare >= needed ? 0 : kTooManyOpenFiles);
        EXPECT_EQ(ReadWhole("file"), spare >= needed ? "XXXX" : "data");
        EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor was left open";
    }
    EXPECT_TRUE(tried.count(needed - 1) && tried.count(needed)) << "the limits missed the edge";
}

TEST_F(FileServicesTest, AWipeBegunIsClosedAndDeletedWithNoDescriptorLeft)
{
    WriteWhole("file", "data");
    const TFileHandle file = FServices.OpenForUpdate("file");
    {
        const TDescriptorLimit noneLeft(0);
        ASSERT_TRUE(noneLeft.Applied());
        EXPECT_EQ(SpareDescriptors(1), 0);
        FServices.Write(file, "XXXX", 4);
        EXPECT_NO_THROW(FServices.Close(file));
        EXPECT_NO_THROW(FServices.Delete(file, "file"));
    }
    EXPECT_FALSE(Exists("file"));
}

// Between the close and the delete another program may put something else
// under the name: the delete removes the file that was overwritten, or
// nothing, and then says why.
TEST_F(FileServicesTest, DeletesOnlyTheFileItClosed)
{
    enum TMeanwhile { Nothing, SavedOver, LinkedOver, Removed, MovedBack };
    const struct {
        const char* name;
        TMeanwhile meanwhile;
        int code;         // 0: deleted
        const char* left; // what "file" holds afterwards; null: no entry
    } cases[] = {
        {"the name still holds it", Nothing, 0, nullptr},
        {"a new file saved over its name", SavedOver, kFileReplaced, "new contents"},
        {"a symbolic link to it under its name", LinkedOver, kFileReplaced, "XXXX"},
        {"its name removed", Removed, kFileNotFound, nullptr},
        {"moved away and back", MovedBack, 0, nullptr},
    };
    const auto checkRow = [&](const auto& c) {
        WriteWhole("file", "data");
        // A second hard link to the same file shows its contents after "file" is gone: it reads
        // "XXXX" in each row, so the overwrite went to the file opened, whatever the name holds
        // later.
        ASSERT_EQ(link("file", "kept"), 0);
        const int descriptors = OpenDescriptors();
        const TFileHandle file = FServices.OpenForUpdate("file");
        FServices.Write(file, "XXXX", 4);
        FServices.Close(file);
        switch (c.meanwhile) {
        case Nothing:
            break;
        case SavedOver:
            WriteWhole("saved", "new contents");
            ASSERT_EQ(rename("saved", "file"), 0);
            break;
        case LinkedOver:
            // The symbolic link leads to the very file that was overwritten, so a check that
            // follows links would take it for the same; the entry itself must be compared.
            ASSERT_EQ(unlink("file"), 0);
            ASSERT_EQ(symlink("kept", "file"), 0);
            break;
        case Removed:
            ASSERT_EQ(unlink("file"), 0);
            break;
        case MovedBack:
            ASSERT_EQ(rename("file", "moved"), 0);
            ASSERT_EQ(rename("moved", "file"), 0);
            break;
        }
        int code = 0;
        try {
            FServices.Delete(file, "file");
        } catch (const EInOutError& error) {
            code = error.ErrorCode();
        }
        EXPECT_EQ(code, c.code);
        if (c.left) {
            EXPECT_EQ(ReadWhole("file"), c.left);
        } else {
            EXPECT_FALSE(Exists("file"));
        }
        EXPECT_EQ(ReadWhole("kept"), "XXXX");
        EXPECT_EQ(OpenDescriptors(), descriptors);
        // Only "kept" should remain in the scratch directory, plus "file" where the row leaves
        // one; one entry more would be a file left aside.
        EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
                  c.left ? 2 : 1)
            << "nothing left under a private name";
        unlink("file");
        unlink("kept");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

// The real services, where the unlink of the entry moved aside fails and
// another program saves a new file under the name meanwhile.
class NameTakenWhileAside : public TPosixFileServices {
public:
    QByteArray Aside;

protected:
    // Called after Delete has moved the entry to a private name. Returning EIO without unlinking
    // leaves the file there, and saving a new "file" blocks the way back, since the move back does
    // not replace what it finds.
    int UnlinkAside(const QByteArray& aside) override
    {
        Aside = aside;
        WriteWhole("file", "new contents");
        return EIO;
    }
};

TEST_F(FileServicesTest, AFileThatCannotGoBackUnderItsNameIsReportedUnderTheNameItHas)
{
    WriteWhole("file", "data");
    NameTakenWhileAside services;
    const TFileHandle file = services.OpenForUpdate("file");
    services.Write(file, "XXXX", 4);
    services.Close(file);

    try {
        services.Delete(file, "file");
        // The code and message are checked in the catch, so they would go unchecked if Delete
        // returned normally.
        ADD_FAILURE() << "the delete reported nothing";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), kFileKeptAside);
        EXPECT_EQ(error.Message().toStdString(),
                  "File kept as " + services.Aside.toStdString() + ": its name was taken");
    }
    ASSERT_TRUE(services.Aside.startsWith(".vivivodod-"));
    EXPECT_EQ(ReadWhole(services.Aside.constData()), "XXXX");
    EXPECT_EQ(ReadWhole("file"), "new contents");
}

// The real services, where the renames answer as a test asks: the first
// Failures.size() renames fail with the errors listed, in turn (0: the
// rename is made).
class FailingRenames : public TPosixFileServices {
public:
    std::vector<int> Failures;
    // The target of each rename asked for, failed or not, in order: the first is a private name,
    // and after a failed unlink the last is the original name.
    std::vector<QByteArray> Targets;
    int UnlinkError = 0;

protected:
    int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to) override
    {
        Targets.push_back(to);
        // The target is already stored, so the size is the number of this call counted from 1 and
        // its error is at size - 1; past the end of Failures the real rename is made.
        if (Targets.size() <= Failures.size() && Failures[Targets.size() - 1] != 0)
            return Failures[Targets.size() - 1];
        return TPosixFileServices::RenameWithoutReplacing(from, to);
    }
    int UnlinkAside(const QByteArray& aside) override
    {
        return UnlinkError != 0 ? UnlinkError : TPosixFileServices::UnlinkAside(aside);
    }
};

// The move aside fails: for want of room the entry is unlinked under its own
// name, since a plain unlink needs no room; a private name already taken is
// tried again under a new one; anything else keeps the file and says why.
// The move back fails: the failure names the private name the file keeps.
TEST_F(FileServicesTest, DeletesWhereTheMoveAsideFailsAndNamesWhatStaysAside)
{
    // In the EEXIST row two renames fail and the third is made, hence three calls. With {0, EROFS}
    // the move aside works, the unlink gives EIO and the move back fails, so the file stays under
    // the private name. With {0} the move back is made by the real rename, and the unlink's EIO is
    // what gets reported, as 1005.
    const struct {
        const char* name;
        std::vector<int> renames;
        int unlinkError;
        int code;       // 0: deleted
        bool keptAside; // left under the private name of the first rename
        int renameCalls;
    } cases[] = {
        {"no room for the private name", {ENOSPC}, 0, 0, false, 1},
        {"too many links in the folder", {EMLINK}, 0, 0, false, 1},
        {"private names taken twice", {EEXIST, EEXIST}, 0, 0, false, 3},
        {"a read-only folder", {EROFS}, 0, kAccessDenied, false, 1},
        {"unlink and move back fail", {0, EROFS}, EIO, kFileKeptAsideFailed, true, 2},
        {"unlink fails, moved back", {0}, EIO, kSystemErrorBase + EIO, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWhole("file", "data");
        FailingRenames services;
        services.Failures = c.renames;
        services.UnlinkError = c.unlinkError;
        const TFileHandle file = services.OpenForUpdate("file");
        services.Write(file, "XXXX", 4);
        services.Close(file);
        int code = 0;
        QString message;
        try {
            services.Delete(file, "file");
        } catch (const EInOutError& error) {
            code = error.ErrorCode();
            message = error.Message();
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(int(services.Targets.size()), c.renameCalls);
        for (std::size_t i = 1; i < services.Targets.size() && c.renames.front() == EEXIST; ++i)
            EXPECT_NE(services.Targets[i], services.Targets[i - 1]) << "a taken name tried again";
        const QByteArray aside = services.Targets.empty() ? QByteArray() : services.Targets.front();
        if (c.keptAside) {
            EXPECT_EQ(message.toStdString(),
                      "File kept as " + aside.toStdString() + ": it could not be given its name back");
            EXPECT_EQ(ReadWhole(aside.constData()), "XXXX");
        }
        EXPECT_EQ(Exists("file"), c.code != 0 && !c.keptAside);
        // A failure keeps the single file, under one name or the other; a delete leaves none.
        // QDir::Hidden is needed to see the private name, which starts with a dot.
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), c.code != 0 ? 1 : 0);
        // The private name is a fresh one each time, so what is left is found by listing and
        // removed before the next row.
        for (const QString& left : QDir().entryList(QDir::Files | QDir::Hidden))
            QFile::remove(left);
    }
}

// Where the folder has no room for the private name, the entry is unlinked
// under its own name: compared right before, so that a file another program
// saved under the name meanwhile (an editor's atomic save) is left alone.
TEST_F(FileServicesTest, WithoutRoomForThePrivateNameTheNameIsComparedRightBeforeTheUnlink)
{
    struct TSavedOverWithoutRoom : TPosixFileServices {
        int RenameWithoutReplacing(const QByteArray&, const QByteArray&) override
        {
            WriteWhole("saved", "new version");
            EXPECT_EQ(rename("saved", "file"), 0);
            return ENOSPC;
        }
    } services;
    WriteWhole("file", "data");
    const TFileHandle file = services.OpenForUpdate("file");
    services.Write(file, "XXXX", 4);
    services.Close(file);
    int code = 0;
    try {
        services.Delete(file, "file");
    } catch (const EInOutError& error) {
        code = error.ErrorCode();
    }
    EXPECT_EQ(code, kFileReplaced);
    EXPECT_EQ(ReadWhole("file"), "new version");
}

// Refuses getrandom in this thread and its children, as a sandbox may.
bool RefuseGetrandom()
{
    // The filter loads the number of the system call: getrandom falls through to the third
    // statement and fails with ENOSYS; for others the jump skips that statement and the call is
    // allowed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // An unprivileged process may install a filter only after giving up new privileges. The filter
    // cannot be taken off again, so this belongs in a child process.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Private names others could foresee can be planted to block the delete:
// they come from strong random bytes even where getrandom is refused.
TEST(PrivateName, FreshAndOfItsOwnFormEvenWithoutGetrandom)
{
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipes[0]);
        const QByteArray names = RefuseGetrandom() ? PrivateName() + "\n" + PrivateName() : QByteArray("no seccomp");
        // _exit skips the exit handlers and buffered output inherited from the parent, which would
        // otherwise run twice. Two names and the line feed are 27 + 1 + 27 = 55 bytes, well within
        // the parent's buffer of 128.
        _exit(write(pipes[1], names.constData(), size_t(names.size())) == names.size() ? 0 : 1);
    }
    // With the write end closed here, the read below ends with 0 bytes if the child dies before
    // writing, instead of waiting for good.
    close(pipes[1]);
    char text[128] = {};
    const ssize_t got = read(pipes[0], text, sizeof text - 1);
    close(pipes[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_GT(got, 0);
    if (QByteArray(text) == "no seccomp")
        GTEST_SKIP() << "seccomp filters are not allowed here";
    const QList<QByteArray> names = QByteArray(text, int(got)).split('\n');
    ASSERT_EQ(names.size(), 2);
    // A stand-in made of the process number and a counter would leave half
    // the digits zero (a chance of 2^-32 for random ones).
    for (const QByteArray& name : names) {
        EXPECT_TRUE(IsPrivateName(name)) << name.constData();
        EXPECT_NE(name.right(8), "00000000") << name.constData();
    }
    EXPECT_NE(names[0], names[1]);

    // A private name is the dot, the word and a hyphen, then exactly 16 lower-case hexadecimal
    // digits: 15 or 17 digits, capitals, a "g" or no leading dot are refused.
    const struct {
        const char* name;
        bool isPrivate;
    } cases[] = {
        {".vivivodod-0123456789abcdef", true}, {".vivivodod-0123456789ABCDEF", false},
        {".vivivodod-0123456789abcde", false}, {".vivivodod-0123456789abcdef0", false},
        {"vivivodod-0123456789abcdef", false}, {".vivivodod-0123456789abcdeg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPrivateName(c.name), c.isPrivate) << c.name;
}

TEST_F(FileServicesTest, DeletesNothingForAHandleThatIsNotTheOneClosedLast)
{
    WriteWhole("first", "data");
    WriteWhole("second", "data");
    const TFileHandle first = FServices.OpenForUpdate("first");
    FServices.Close(first);
    const TFileHandle second = FServices.OpenForUpdate("second");
    FServices.Close(second);

    EXPECT_THROW(FServices.Delete(first, "first"), EInOutError) << "opening the second let the first go";
    // Eight bytes with a null after "second": cut there it would name the file just closed. The
    // refusal also uses up the right to delete, so the next call fails even with the right name.
    EXPECT_THROW(FServices.Delete(second, QByteArray("second\0x", 8)), EInOutError);
    EXPECT_THROW(FServices.Delete(second, "second"), EInOutError) << "a failed delete lets the file go too";
    EXPECT_TRUE(Exists("first"));
    EXPECT_TRUE(Exists("second"));

    // The number of a closed file comes back for the next one opened.
    const TFileHandle third = FServices.OpenForUpdate("first");
    FServices.Close(third);
    // The kernel hands out the lowest free number, so this open gets the one that third had; the
    // check after it rests on that, hence the ASSERT.
    const TFileHandle reused = FServices.OpenForUpdate("second");
    ASSERT_EQ(reused, third);
    EXPECT_THROW(FServices.Delete(reused, "first"), EInOutError) << "the file open under the number is not closed";
    // The close succeeds, so the refused delete left the open file alone.
    FServices.Close(reused);
    EXPECT_TRUE(Exists("first"));
}

} // namespace
