// When the watch tells of a change: once per burst, only when the owner lets
// it, and only for the directory it watches now.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/system/DirectoryWatch.h"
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

// Paused, the watch wakes for nothing done in its directory (the reader sees
// it by reading afterwards); resumed, it tells of changes from then on, and a
// directory set meanwhile is the one watched.
TEST_F(DirectoryWatchTest, PausedItSeesNothingAndResumedItWatchesWhatWasSetMeanwhile)
{
    FWatch.Pause();
    WriteWhole("watched/a", "x");
    RunTicks(3);
    EXPECT_FALSE(FWatch.Pending());
    EXPECT_EQ(FTold, 0);

    FWatch.SetDirectory(QFile::encodeName(QDir(QStringLiteral("other")).canonicalPath()));
    WriteWhole("other/a", "x");
    RunTicks(2);
    EXPECT_EQ(FTold, 0) << "told while paused";
    FWatch.Resume();
    WriteWhole("watched/b", "x");
    RunTicks(3);
    EXPECT_EQ(FTold, 0) << "the directory set while paused was not the one watched";
    WriteWhole("other/b", "x");
    RunTicks(4);
    EXPECT_EQ(FTold, 1);
}

TEST(DirectoryWatch, ASlowHandlerKeepsTheWatchQuietLongerInADirectoryThatKeepsChanging)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr int kHandlerMilliseconds = 100;
    int told = 0;
    TDirectoryWatch watch(
        [&] {
            ++told;
            QThread::msleep(kHandlerMilliseconds);
        },
        nullptr);
    watch.SetDirectory(QFile::encodeName(folder.path()));
    // A new file every 20 ms for 3 s. Told as soon as a tick allows, the
    // handler would run about 12 times (every 150 + 100 ms); kept quiet for
    // four times 100 ms after each, about 6 times (every 450 + 100 ms).
    QElapsedTimer churned;
    churned.start();
    for (int i = 0; churned.elapsed() < 3000; ++i) {
        WriteWhole(QFile::encodeName(folder.filePath(QString::number(i))), "x");
        QElapsedTimer step;
        step.start();
        while (step.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_LE(told, 8);
    EXPECT_GE(told, 3);
    // The last change is still told, within the quiet.
    RunTicks(2 + TDirectoryWatch::kLongestQuietMilliseconds / TDirectoryWatch::kTickMilliseconds);
    EXPECT_FALSE(watch.Pending());
    RecordProperty("handler_runs_in_3000_ms", told);
}

} // namespace
