// The rule that binds a list's directory to the process's current directory,
// on real folders: a scratch folder holding "shown" and "other", where
// "shown" is renamed away and its path taken while the list waits.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/system/Exception.h"
#include "platform/system/ListedDirectory.h"
#include "support/DescriptorLimit.h"
#include "support/ScratchDirectory.h"

namespace {

class ListedDirectoryTest : public ScratchDirectoryTest {
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        FRoot = CurrentDirectory();
        ASSERT_EQ(mkdir("other", 0755), 0);
        ASSERT_NO_FATAL_FAILURE(FreshShown());
    }

    // The scratch folder current, with "shown" as at the start and no "moved".
    void FreshShown()
    {
        ChangeDirectory(FRoot);
        QDir(QFile::decodeName(Under("shown"))).removeRecursively();
        QDir(QFile::decodeName(Under("moved"))).removeRecursively();
        ASSERT_EQ(mkdir(Under("shown").constData(), 0755), 0);
        WriteWhole(Under("shown/report.doc"), "shown");
    }

    QByteArray Under(const char* name) const { return JoinPath(FRoot, name); }

    // "shown" becomes "moved" and a new "shown" with a file of the same name
    // takes its place.
    void RenameShownAndTakeItsPath()
    {
        ASSERT_EQ(std::rename(Under("shown").constData(), Under("moved").constData()), 0);
        ASSERT_EQ(mkdir(Under("shown").constData(), 0755), 0);
        WriteWhole(Under("shown/report.doc"), "never shown");
    }

    TListedDirectory::TRead Recording()
    {
        return [this](const QByteArray& current) { FReads.push_back(current); };
    }

    QByteArray FRoot;
    std::vector<QByteArray> FReads;
};

// What a failure was: the report text of an EInOutError, or "read failed".
template <class Step> std::string FailureOf(Step step)
{
    try {
        step();
    } catch (const EInOutError& error) {
        return error.Message().toStdString();
    } catch (const std::runtime_error&) {
        return "read failed";
    }
    return "no failure";
}

} // namespace

TEST_F(ListedDirectoryTest, StartsAtTheCurrentDirectoryAndEntersAsTheSystemReports)
{
    TListedDirectory listed;
    EXPECT_EQ(listed.Path(), FRoot);
    listed.Enter("shown/../other", Recording());
    EXPECT_EQ(FReads, std::vector<QByteArray>{Under("other")});
    EXPECT_EQ(listed.Path(), Under("other"));
    EXPECT_EQ(CurrentDirectory(), Under("other"));

    listed.Enter(Under("shown"), nullptr);
    EXPECT_EQ(FReads.size(), 1u) << "no read asked for";
    EXPECT_EQ(listed.Path(), Under("shown"));
    EXPECT_EQ(CurrentDirectory(), Under("shown"));
}

TEST_F(ListedDirectoryTest, MakeCurrentFindsTheDirectoryReadThoughItsPathWasTaken)
{
    enum TWay { EnterAndRead, EnterOnly, EnterThenReread };
    const struct {
        const char* name;
        TWay way;
        QByteArray current; // under the scratch folder
        const char* content;
    } cases[] = {
        {"entered and read", EnterAndRead, "moved", "shown"},
        {"entered without a read: by its path", EnterOnly, "shown", "never shown"},
        {"entered, then read again", EnterThenReread, "moved", "shown"},
    };
    const auto checkRow = [&](const auto& c) {
        ASSERT_NO_FATAL_FAILURE(FreshShown());

        TListedDirectory listed;
        listed.Enter(Under("shown"), c.way == EnterAndRead ? Recording() : nullptr);
        if (c.way == EnterThenReread)
            listed.Reread(Recording());
        ChangeDirectory(FRoot);
        RenameShownAndTakeItsPath();

        listed.MakeCurrent();
        EXPECT_EQ(CurrentDirectory(), Under(c.current.constData()));
        EXPECT_EQ(ReadWhole("report.doc"), c.content);
        EXPECT_EQ(listed.Path(), Under("shown")) << "the path is kept as it was read";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

// A change that fails at any step leaves the process in the directory read
// before, which is found again by itself although its path was taken, and
// leaves the list's path and the directory it holds alone. Too few
// descriptors make the change fail before it begins (none spare) or after
// the new directory became current (one spare, taken by holding the old one).
TEST_F(ListedDirectoryTest, AFailedEnterGoesBackToTheDirectoryReadBefore)
{
    const auto failing = [](const QByteArray&) { throw std::runtime_error("unreadable"); };
    const struct {
        const char* name;
        const char* target;
        int spareDescriptors; // -1: no limit
        bool readFails;
        const char* failure;
    } cases[] = {
        {"a missing directory", "gone", -1, false, "File not found"},
        {"a file", "shown/report.doc", -1, false, "Invalid filename"},
        {"a read that fails", "other", -1, true, "read failed"},
        {"no descriptor to hold the old directory", "other", 0, false, "Too many open files"},
        {"no descriptor to hold the new one", "other", 1, false, "Too many open files"},
    };
    const auto checkRow = [&](const auto& c) {
        ASSERT_NO_FATAL_FAILURE(FreshShown());

        TListedDirectory listed;
        listed.Enter(Under("shown"), Recording());
        const QByteArray target = Under(c.target);
        RenameShownAndTakeItsPath();
        const QByteArray moved = Under("moved");
        std::string failure;
        {
            std::optional<TDescriptorLimit> limit;
            if (c.spareDescriptors >= 0) {
                limit.emplace(c.spareDescriptors);
                ASSERT_TRUE(limit->Applied());
            }
            failure = FailureOf([&] {
                if (c.readFails)
                    listed.Enter(target, failing);
                else
                    listed.Enter(target, Recording());
            });
        }
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(CurrentDirectory(), moved);
        EXPECT_EQ(listed.Path(), Under("shown"));
        ChangeDirectory(FRoot);
        listed.MakeCurrent();
        EXPECT_EQ(CurrentDirectory(), moved) << "the directory held is the one read before";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

TEST_F(ListedDirectoryTest, RereadMakesTheDirectoryCurrentAgain)
{
    TListedDirectory listed;
    listed.Enter(Under("shown"), Recording());
    ChangeDirectory(Under("other"));
    listed.Reread(Recording());
    EXPECT_EQ(CurrentDirectory(), Under("shown"));
    EXPECT_EQ(FReads, (std::vector<QByteArray>{Under("shown"), Under("shown")}));
}

// The entries read, the path and the current directory are one directory
// after a re-read, whatever happened to the path meanwhile: the directory
// held is read again under the path it has now.
TEST_F(ListedDirectoryTest, RereadReadsTheDirectoryHeldUnderThePathItHasNow)
{
    enum TMeanwhile { Renamed, RenamedAndPathTaken, RenamedAndLinkedToAnother, Removed };
    const struct {
        const char* name;
        TMeanwhile meanwhile;
        const char* failure;
        const char* read; // under the scratch folder; null: no read
    } cases[] = {
        {"renamed", Renamed, "no failure", "moved"},
        {"renamed, and a new directory at its path", RenamedAndPathTaken, "no failure", "moved"},
        {"renamed, and a symbolic link to another at its path", RenamedAndLinkedToAnother, "no failure", "moved"},
        {"removed", Removed, "File not found", nullptr},
    };
    const auto checkRow = [&](const auto& c) {
        ASSERT_NO_FATAL_FAILURE(FreshShown());
        TListedDirectory listed;
        listed.Enter(Under("shown"), Recording());
        FReads.clear();
        ChangeDirectory(FRoot);
        switch (c.meanwhile) {
        case Renamed:
            ASSERT_EQ(std::rename(Under("shown").constData(), Under("moved").constData()), 0);
            break;
        case RenamedAndPathTaken:
            RenameShownAndTakeItsPath();
            break;
        case RenamedAndLinkedToAnother:
            ASSERT_EQ(std::rename(Under("shown").constData(), Under("moved").constData()), 0);
            ASSERT_EQ(symlink("other", Under("shown").constData()), 0);
            break;
        case Removed:
            ASSERT_EQ(unlink(Under("shown/report.doc").constData()), 0);
            ASSERT_EQ(rmdir(Under("shown").constData()), 0);
            break;
        }
        const std::string failure = FailureOf([&] { listed.Reread(Recording()); });
        EXPECT_EQ(failure, c.failure);
        if (c.read) {
            EXPECT_EQ(FReads, std::vector<QByteArray>{Under(c.read)});
            EXPECT_EQ(listed.Path(), Under(c.read));
            EXPECT_EQ(CurrentDirectory(), Under(c.read));
            EXPECT_EQ(ReadWhole("report.doc"), "shown");
        } else {
            EXPECT_TRUE(FReads.empty());
            EXPECT_EQ(listed.Path(), Under("shown")) << "the path is kept when the re-read fails";
        }
        ChangeDirectory(FRoot);
        unlink(Under("shown").constData()); // the symbolic link, where one was made
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

TEST_F(ListedDirectoryTest, AFailedStepUndoesItsChangeOfDirectory)
{
    ChangeDirectory(Under("shown"));
    EXPECT_THROW(UndoDirectoryChangeOnFailure([&] {
                     ASSERT_EQ(std::rename(Under("shown").constData(), Under("moved").constData()), 0);
                     ChangeDirectory(Under("other"));
                     throw std::runtime_error("later step");
                 }),
                 std::runtime_error);
    EXPECT_EQ(CurrentDirectory(), Under("moved")) << "found again although its path has gone";

    UndoDirectoryChangeOnFailure([&] { ChangeDirectory(Under("other")); });
    EXPECT_EQ(CurrentDirectory(), Under("other")) << "a step that succeeds keeps its change";
}
