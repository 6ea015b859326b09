// What --verbose prints of a Delete command on real files: a line for each
// selected file as it is done, then the counts.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <unistd.h>

#include "app/DeleteCommand.h"
#include "app/VerboseReport.h"
#include "app/WipeStop.h"
#include "platform/system/BrokenPipe.h"
#include "platform/system/Exception.h"
#include "platform/system/FileServices.h"
#include "support/FakeFileProbe.h"
#include "support/ScratchDirectory.h"
#include "support/SelectedFilesWindow.h"

namespace {

// Everything written to a stream, read back from its start.
std::string Written(std::FILE* stream)
{
    std::string text;
    std::rewind(stream);
    char buffer[256];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, got);
    return text;
}

class VerboseReport : public ScratchDirectoryTest {
protected:
    void TearDown() override
    {
        if (stream)
            std::fclose(stream);
        ScratchDirectoryTest::TearDown();
    }

    std::FILE* stream = std::tmpfile();
    TPosixFileServices files;
};

} // namespace

TEST_F(VerboseReport, EachFileAsItIsDoneThenTheCounts)
{
    ASSERT_NE(stream, nullptr);
    // Wiped, then a file gone since it was listed stops the command, and the
    // one after it is kept. A name is shown as the list shows it.
    WriteWhole("new\nline", std::string(300, 'a'));
    WriteWhole("gone", "g");
    WriteWhole("after", std::string(5, 'c'));
    TSelectedFilesWindow window({"new\nline", "gone", "after"});
    TDeleteCommand command(window, files);
    TVerboseReport report(stream);
    command.SetObserver(&report);
    files.ReleaseHeld();
    ASSERT_EQ(unlink("gone"), 0);
    EXPECT_THROW(command.deletebuttonClick(), EInOutError);

    // A second run counts afresh.
    WriteWhole("second", std::string(1000, 'd'));
    TSelectedFilesWindow secondWindow({"second"});
    TDeleteCommand second(secondWindow, files);
    second.SetObserver(&report);
    second.deletebuttonClick();

    EXPECT_EQ(Written(stream), "new\\nline\t300 bytes\twiped\n"
                               "gone\t?\tFile not found.\n"
                               "after\t5 bytes\tnot reached\n"
                               "3 files: 1 wiped, 1 failed, 0 kept, 1 not reached\n"
                               "second\t1000 bytes\twiped\n"
                               "1 file: 1 wiped, 0 failed, 0 kept, 0 not reached\n");
    EXPECT_FALSE(Exists("new\nline"));
    EXPECT_TRUE(Exists("after"));
}

TEST_F(VerboseReport, ACancelledCommandKeepsEveryFile)
{
    ASSERT_NE(stream, nullptr);
    WriteWhole("a", "aa");
    WriteWhole("b", "bbb");
    // On a copy-on-write volume the user is asked first, and Cancel opens nothing.
    FakeFileProbe probe;
    TFileFacts onBtrfs;
    onBtrfs.Regular = true;
    onBtrfs.FileSystemType = BTRFS_SUPER_MAGIC;
    // Their sizes are those the check found.
    for (const auto& [name, size] : {std::pair{"a", 2}, std::pair{"b", 3}}) {
        probe.Files[name] = onBtrfs;
        probe.Files[name].Size = size;
    }
    TSelectedFilesWindow window({"a", "b"});
    window.QuestionsExpected = true;
    TDeleteCommand command(window, files, probe);
    TVerboseReport report(stream);
    command.SetObserver(&report);
    command.deletebuttonClick();
    EXPECT_EQ(Written(stream), "a\t2 bytes\tnot reached\n"
                               "b\t3 bytes\tnot reached\n"
                               "2 files: 0 wiped, 0 failed, 0 kept, 2 not reached\n");
    EXPECT_EQ(window.Questions.size(), 1u);
}

// A stop in the middle of a file: the record tells the file it left partly
// overwritten from those it never reached, and counts once.
TEST_F(VerboseReport, AStopMidFileSaysHowMuchWasOverwritten)
{
    ASSERT_NE(stream, nullptr);
    struct TStoppingFiles : TPosixFileServices {
        std::int64_t Write(TFileHandle file, const char* data, int count) override
        {
            if (++Writes == 123)
                Stop.Request(TStopReason::Escape);
            return TPosixFileServices::Write(file, data, count);
        }
        int Writes = 0;
        TStopRequest Stop;
    } stopping;
    WriteWhole("first", std::string(121996, 'a'));
    WriteWhole("second", std::string(10, 'b'));
    TSelectedFilesWindow window({"first", "second"});
    TDeleteCommand command(window, stopping);
    command.SetStopRequest(&stopping.Stop);
    TVerboseReport report(stream);
    command.SetObserver(&report);
    EXPECT_THROW(command.deletebuttonClick(), EWipeStopped);
    EXPECT_EQ(Written(stream), "first\t121996 bytes\tpartly overwritten (12300 of 121996 bytes), kept\n"
                               "second\t10 bytes\tnot reached\n"
                               "2 files: 0 wiped, 0 failed, 1 kept, 1 not reached\n");
}

// Printed into a pipe whose reader has gone (`vivivodod --verbose | head`),
// the record fails, not the command: every file is wiped and the command
// ends as it would have.
TEST_F(VerboseReport, APipeWhoseReaderHasGoneStopsTheRecordNotTheWipe)
{
    IgnoreBrokenPipeSignal();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    std::FILE* broken = fdopen(ends[1], "w");
    ASSERT_NE(broken, nullptr);
    for (const char* name : {"a", "b", "c"})
        WriteWhole(name, std::string(150, 'o'));
    TSelectedFilesWindow window({"a", "b", "c"});
    TDeleteCommand command(window, files);
    TVerboseReport report(broken);
    command.SetObserver(&report);
    command.deletebuttonClick();
    std::fclose(broken);
    for (const char* name : {"a", "b", "c"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_EQ(window.Rereads, 1) << "the command did not reach its final steps";
}
