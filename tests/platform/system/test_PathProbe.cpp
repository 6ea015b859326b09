// What each kind of path on the command line comes out as: the folder the
// list would show and the name it would select, resolved against the current
// directory and through links to folders, never through links to files.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/system/PathProbe.h"
#include "support/ScratchDirectory.h"

namespace {

// The names created here are relative, and the tests pass the same relative names to the probe, so
// the current directory has to be the folder that ScratchPath() names.
class PathProbeTest : public ScratchDirectoryTest {
protected:
    void SetUp() override
    {
        // The base has to run first, because every name below is created relative to the current
        // directory.
        ScratchDirectoryTest::SetUp();
        ASSERT_EQ(mkdir("folder", 0755), 0);
        WriteWhole("folder/file", "content");
        WriteWhole(".hidden", "content");
        ASSERT_EQ(symlink("folder", "link-to-folder"), 0);
        ASSERT_EQ(symlink("folder/file", "link-to-file"), 0);
        // symlink() doesn't check its target, so this succeeds with nothing at "nowhere". No test
        // may create that name, or the link would stop dangling.
        ASSERT_EQ(symlink("nowhere", "dangling"), 0);
        ASSERT_EQ(mkfifo("pipe", 0644), 0);
    }

    // The scratch folder with its links resolved, as the probe reports folders.
    QByteArray Here() const { return QFile::encodeName(QDir(ScratchPath()).canonicalPath()); }
};

struct ProbeCase {
    const char* label;
    QByteArray path;
    TPathKind kind;
    // An empty value is an expectation of its own: the folder is Here() itself, as for "." and
    // ".hidden". That is why no folder needs the separate mark "-".
    QByteArray folderBelowHere; // "-" for no folder at all
    QByteArray name;
};

TEST_F(PathProbeTest, EachKindOfPath)
{
    const std::vector<ProbeCase> cases = {
        {"a folder", "folder", TPathKind::Directory, "/folder", ""},
        {"a folder with a trailing slash", "folder/", TPathKind::Directory, "/folder", ""},
        {"the current folder", ".", TPathKind::Directory, "", ""},
        {"a link to a folder is the folder", "link-to-folder", TPathKind::Directory, "/folder", ""},
        {"a file in a folder", "folder/file", TPathKind::RegularFile, "/folder", "file"},
        {"a file through a linked folder", "link-to-folder/file", TPathKind::RegularFile, "/folder", "file"},
        {"a file by a detour", "folder/../folder/file", TPathKind::RegularFile, "/folder", "file"},
        {"a bare hidden name", ".hidden", TPathKind::RegularFile, "", ".hidden"},
        {"a link to a file is not listed", "link-to-file", TPathKind::Other, "-", ""},
        {"a dangling link", "dangling", TPathKind::Other, "-", ""},
        {"a pipe", "pipe", TPathKind::Other, "-", ""},
        {"nothing there", "missing", TPathKind::Missing, "-", ""},
        {"below a file", "folder/file/x", TPathKind::Missing, "-", ""},
        {"an empty argument", "", TPathKind::Missing, "-", ""},
    };
    for (const ProbeCase& row : cases) {
        SCOPED_TRACE(row.label);
        const TPathFacts facts = ProbePath(row.path);
        EXPECT_EQ(int(facts.Kind), int(row.kind));
        // "-" expects an empty Folder; anything else is appended to Here(), so "/folder" becomes
        // the resolved scratch path plus "/folder".
        EXPECT_EQ(facts.Folder.toStdString(),
                  row.folderBelowHere == "-" ? std::string() : (Here() + row.folderBelowHere).toStdString());
        EXPECT_EQ(facts.Name.toStdString(), row.name.toStdString());
    }
}

TEST_F(PathProbeTest, AnAbsolutePathAndTheRoot)
{
    const TPathFacts file = ProbePath(Here() + "/folder/file");
    EXPECT_EQ(int(file.Kind), int(TPathKind::RegularFile));
    EXPECT_EQ(file.Folder, Here() + "/folder");
    const TPathFacts root = ProbePath("/");
    EXPECT_EQ(int(root.Kind), int(TPathKind::Directory));
    EXPECT_EQ(root.Folder, QByteArray("/"));
}

TEST_F(PathProbeTest, AFolderThatCannotBeEnteredIsUnreachableWithTheSystemsReason)
{
    // Root passes permission checks whatever the mode bits say, so the closed folder would open
    // and the expectations would fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root enters every folder";
    ASSERT_EQ(mkdir("closed", 0755), 0);
    // The file goes in before the mode is cleared, since afterwards an ordinary user could no
    // longer create it.
    WriteWhole("closed/file", "content");
    ASSERT_EQ(chmod("closed", 0), 0);
    // "closed" can still be examined through its parent, so the first path shows that a folder
    // must also be enterable to count as reachable. The second fails on the way to the file.
    for (const QByteArray& path : {QByteArray("closed"), QByteArray("closed/file")}) {
        SCOPED_TRACE(path.constData());
        const TPathFacts facts = ProbePath(path);
        EXPECT_EQ(int(facts.Kind), int(TPathKind::Unreachable));
        EXPECT_EQ(facts.Reason, QStringLiteral("Permission denied"));
    }
    // Emptying a folder needs write and search permission on it, so the mode is restored for the
    // cleanup. The checks above are EXPECTs, which let the test run on to this line when they
    // fail.
    chmod("closed", 0755);
}

} // namespace
