// When the watch tells of a change: once per burst, only when the owner lets
// it, and only for the directory it watches now.
#include "platform/system/DirectoryWatch.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "support/ScratchDirectory.h"

namespace {

// Runs the loop for the given number of the watch's ticks.
void RunTicks(int ticks)
{
    QElapsedTimer ran;
    ran.start();
    while (ran.elapsed() < ticks * TDirectoryWatch::kTickMilliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class DirectoryWatchTest : public ScratchDirectoryTest {
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        ASSERT_TRUE(QDir().mkdir("watched"));
        ASSERT_TRUE(QDir().mkdir("other"));
        FWatched = QFile::encodeName(QDir(ScratchPath()).canonicalPath()) + "/watched";
        FWatch.SetDirectory(FWatched);
    }

    QByteArray FWatched;
    int FTold = 0;
    bool FMayTell = true;
    TDirectoryWatch FWatch{[this] { ++FTold; }, [this] { return FMayTell; }};
};

TEST_F(DirectoryWatchTest, ABurstOfChangesIsToldOnce)
{
    for (const char* name : {"watched/a", "watched/b", "watched/c"})
        WriteWhole(name, "x");
    ASSERT_EQ(rename("watched/a", "watched/d"), 0);
    ASSERT_EQ(unlink("watched/b"), 0);
    RunTicks(4);
    EXPECT_EQ(FTold, 1);
    EXPECT_FALSE(FWatch.Pending());
}

TEST_F(DirectoryWatchTest, AChangeWaitsWhileTheOwnerSaysNoAndIsToldOnceItSaysYes)
{
    FMayTell = false;
    WriteWhole("watched/a", "x");
    RunTicks(4);
    EXPECT_EQ(FTold, 0);
    EXPECT_TRUE(FWatch.Pending());
    // More changes meanwhile are the same change.
    WriteWhole("watched/b", "x");
    RunTicks(2);
    FMayTell = true;
    RunTicks(3);
    EXPECT_EQ(FTold, 1);
    EXPECT_FALSE(FWatch.Pending());
}

TEST_F(DirectoryWatchTest, OnlyTheDirectoryWatchedNowIsTold)
{
    WriteWhole("other/a", "x");
    RunTicks(3);
    EXPECT_EQ(FTold, 0) << "a directory not watched";

    // A change not yet told goes with the directory it was seen in.
    FMayTell = false;
    WriteWhole("watched/a", "x");
    RunTicks(2);
    ASSERT_TRUE(FWatch.Pending());
    FWatch.SetDirectory(FWatched + "/../other");
    EXPECT_FALSE(FWatch.Pending());
    FMayTell = true;
    WriteWhole("watched/b", "x");
    RunTicks(3);
    EXPECT_EQ(FTold, 0);

    WriteWhole("other/b", "x");
    RunTicks(3);
    EXPECT_EQ(FTold, 1);

    FWatch.SetDirectory(QByteArray());
    WriteWhole("other/c", "x");
    RunTicks(3);
    EXPECT_EQ(FTold, 1) << "no directory watched";
}

TEST_F(DirectoryWatchTest, ADirectoryRemovedAndMadeAgainIsWatchedAfreshWhenSetAgain)
{
    ASSERT_TRUE(QDir().rmdir("watched"));
    RunTicks(3);
    const int toldForTheRemoval = FTold;
    ASSERT_TRUE(QDir().mkdir("watched"));
    FWatch.SetDirectory(FWatched);
    WriteWhole("watched/a", "x");
    RunTicks(3);
    EXPECT_EQ(FTold, toldForTheRemoval + 1);
}

} // namespace
