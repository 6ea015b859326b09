/*
 * Checks what a file list shows, selects and reports as its folder, mask or window changes, using
 * real files in a temporary folder. The list reads nothing until its window exists, so the
 * fixture's Open() sets the directory, makes the window and then zeroes the change counter. From
 * then on the counter tells a real re-read from a call that did nothing. Reading moves the
 * process's current directory, which the fixture saves at the start and restores at the end.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/system/Exception.h"
#include "platform/widgets/FileListBox.h"

namespace {

// Passes the raw bytes to open(), so a name that is not valid UTF-8 reaches the disk unchanged. An
// existing file is just emptied, which lets a test call this again for the same name. A failed
// ASSERT leaves only this function, and the caller carries on.
void MakeFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ::close(fd);
}

// Collects the texts as displayed, which can differ from the names on disk; ItemName gives the
// bytes.
std::vector<std::string> Texts(const TFileListBox& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(list.ItemText(i).toStdString());
    return texts;
}

// A list on a folder of its own, with its window, counting its changes. The
// process's current directory is put back afterwards.
class FileListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FStart = CurrentDirectory();
        ASSERT_TRUE(FDir.isValid());
        FRoot = QFile::encodeName(FDir.path());
        // The bytes ff and fe never occur in UTF-8, so the last name cannot be decoded. The dot
        // ends the hex escape; a digit or a letter from a to f in its place would be read as part
        // of it.
        for (const char* name : {"b.txt", "a.txt", "run.exe", "\xff\xfe.bin"})
            MakeFile(JoinPath(FRoot, name));
        ASSERT_EQ(mkdir(JoinPath(FRoot, "sub").constData(), 0755), 0);
        MakeFile(JoinPath(FRoot, "sub/inner"));
        FList.SetOnChange([this] { ++FChanges; });
    }

    void TearDown() override
    {
        // Leaves the temporary folder first, since QTemporaryDir removes it when the fixture is
        // destroyed.
        ChangeDirectory(FStart);
        // QTemporaryDir removes by decoded names and cannot reach this one.
        unlink(JoinPath(FRoot, "\xff\xfe.bin").constData());
    }

    // The list on the fixture's folder, its window made.
    void Open()
    {
        FList.SetDirectory(FRoot);
        FList.HandleNeeded();
        FChanges = 0;
    }

    QByteArray FStart;
    QTemporaryDir FDir;
    QByteArray FRoot;
    // Declared after FDir, so the list is gone before its folder is removed.
    TFileListBox FList;
    int FChanges = 0;
};

} // namespace

TEST_F(FileListBoxTest, ConstructionDefaults)
{
    TFileListBox list;
    EXPECT_EQ(list.FileType(), TFileType(ftNormal));
    EXPECT_EQ(list.Mask(), "*.*");
    EXPECT_FALSE(list.ShowGlyphs());
    EXPECT_FALSE(list.MultiSelect());
    EXPECT_EQ(list.DirectoryName(), CurrentDirectory());
    EXPECT_EQ(list.Count(), 0) << "nothing is listed before the window exists";
    EXPECT_EQ(list.FileNameBytes(), "");
}

TEST_F(FileListBoxTest, ListsWhenTheWindowComesAndKeepsNamesByteExact)
{
    FList.SetDirectory(FRoot);
    EXPECT_EQ(CurrentDirectory(), FRoot) << "the directory is made current even before the window";
    EXPECT_EQ(FList.Count(), 0);
    FList.HandleNeeded();
    // One change for both calls: SetDirectory without a window lists nothing, and making the
    // window lists once.
    EXPECT_EQ(FChanges, 1);
    // Bytes that cannot be decoded are shown as a backslash and three octal digits, ff as 377 and
    // fe as 376. The folder sub is missing because the default file type leaves directories out.
    EXPECT_EQ(Texts(FList), (std::vector<std::string>{"a.txt", "b.txt", "run.exe", "\\377\\376.bin"}));
    EXPECT_EQ(FList.ItemName(3), QByteArray("\xff\xfe.bin"));
    FList.SetItemIndex(3);
    EXPECT_EQ(FList.FileNameBytes(), JoinPath(FRoot, "\xff\xfe.bin"));
    // Four entries make 0 to 3 the valid indexes, so 4 is the first one past the end.
    EXPECT_THROW(FList.ItemName(4), EListError);
}

TEST_F(FileListBoxTest, EveryReadMakesTheDirectoryCurrent)
{
    Open();
    // Moves the process away behind the list's back; the next read has to return to the list's own
    // directory.
    ChangeDirectory("/");
    FList.ReadFileNames();
    EXPECT_EQ(CurrentDirectory(), FRoot);
    EXPECT_EQ(FChanges, 1);
    EXPECT_EQ(FList.SelCount(), 0);
    EXPECT_EQ(FList.ItemIndex(), -1);
}

TEST_F(FileListBoxTest, ChangingDirectory)
{
    Open();
    FList.SetDirectory(QByteArray("sub"));
    EXPECT_EQ(FList.DirectoryName(), JoinPath(FRoot, "sub")) << "a relative path is taken from the list's directory";
    EXPECT_EQ(CurrentDirectory(), FList.DirectoryName());
    EXPECT_EQ(Texts(FList), std::vector<std::string>{"inner"});
    // The stored name is resolved: FRoot/sub/.. must come out as plain FRoot.
    FList.SetDirectory(QStringLiteral(".."));
    EXPECT_EQ(FList.DirectoryName(), FRoot);
    EXPECT_EQ(FChanges, 2);
    FList.SetDirectory(FRoot);
    EXPECT_EQ(FChanges, 2) << "the same directory again is not re-read";

    // Names that differ only in case are different directories.
    ASSERT_EQ(mkdir(JoinPath(FRoot, "SUB").constData(), 0755), 0);
    // This part needs a file system that tells case apart, as the mkdir above would otherwise fail
    // on the existing sub. SUB is empty while sub holds one file, so a count of 0 proves that the
    // list really moved.
    FList.SetDirectory(JoinPath(FRoot, "sub"));
    FList.SetDirectory(JoinPath(FRoot, "SUB"));
    EXPECT_EQ(FList.DirectoryName(), JoinPath(FRoot, "SUB"));
    EXPECT_EQ(FList.Count(), 0);
}

TEST_F(FileListBoxTest, AFailedChangeKeepsDirectoryAndEntries)
{
    Open();
    FList.SetItemIndex(1);
    const std::vector<std::string> before = Texts(FList);
    // Two ways to fail: a name that does not exist, and one that exists but is a file.
    for (const char* target : {"gone", "a.txt"}) {
        EXPECT_THROW(FList.SetDirectory(JoinPath(FRoot, target)), EInOutError) << target;
        EXPECT_EQ(FList.DirectoryName(), FRoot) << target;
        EXPECT_EQ(CurrentDirectory(), FRoot) << target;
        EXPECT_EQ(Texts(FList), before) << target;
        EXPECT_EQ(FList.ItemIndex(), 1) << target;
    }
    EXPECT_EQ(FChanges, 0);
}

TEST_F(FileListBoxTest, AVanishedDirectoryFailsToReReadButCanBeLeft)
{
    Open();
    FList.SetDirectory(QByteArray("sub"));
    // The file goes first because rmdir removes only empty directories. The folder is the
    // process's current directory at this point, which Linux allows to be removed.
    ASSERT_EQ(unlink(JoinPath(FRoot, "sub/inner").constData()), 0);
    ASSERT_EQ(rmdir(JoinPath(FRoot, "sub").constData()), 0);
    try {
        FList.ReadFileNames();
        FAIL() << "no failure";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "File not found");
    }
    // The failed read has not touched the rows, so the old entry is still listed although its file
    // is gone.
    EXPECT_EQ(Texts(FList), std::vector<std::string>{"inner"});
    FList.SetDirectory(FRoot);
    EXPECT_EQ(CurrentDirectory(), FRoot);
    EXPECT_EQ(FList.Count(), 4);
}

TEST_F(FileListBoxTest, PropertiesReReadOnlyWhenTheyChange)
{
    Open();
    // These three calls set the values the list already has, so none of them may cause a read.
    FList.SetMask(QStringLiteral("*.*"));
    FList.SetFileType(ftNormal);
    FList.SetShowGlyphs(false);
    EXPECT_EQ(FChanges, 0);
    FList.SetMask(QStringLiteral("*.txt"));
    EXPECT_EQ(FChanges, 1);
    EXPECT_EQ(Texts(FList), (std::vector<std::string>{"a.txt", "b.txt"}));
    // The mask is still "*.txt", which "sub" does not match, so the read brings no new row.
    // Widening the mask below lets the folder in, shown in brackets.
    FList.SetFileType(ftNormal | ftDirectory);
    EXPECT_EQ(FChanges, 2);
    EXPECT_EQ(Texts(FList), (std::vector<std::string>{"a.txt", "b.txt"})) << "the mask applies to directories";
    FList.SetMask(QStringLiteral("*.*"));
    EXPECT_EQ(Texts(FList)[0], "[sub]");
    EXPECT_TRUE(FList.IsDirectoryEntry(0));
    EXPECT_FALSE(FList.IsDirectoryEntry(1));
    FList.SetShowGlyphs(true);
    EXPECT_EQ(FChanges, 3) << "the pictures need no re-read";
}

TEST_F(FileListBoxTest, FileNameOfTheCurrentEntry)
{
    Open();
    EXPECT_EQ(FList.FileNameBytes(), "") << "no current entry";
    FList.SetItemIndex(1);
    EXPECT_EQ(FList.FileNameBytes(), FRoot + "/b.txt");

    // In a multiple selection being current and being selected are separate states, and the file
    // name needs both.
    FList.SetMultiSelect(true);
    FList.SetItemIndex(0);
    EXPECT_EQ(FList.FileNameBytes(), "") << "current but not selected";
    FList.SetSelected(0, true);
    EXPECT_EQ(FList.FileNameBytes(), FRoot + "/a.txt");

    // At the root the name follows the one "/" directly.
    FList.SetFileType(ftDirectory);
    FList.SetDirectory(QByteArray("/"));
    EXPECT_EQ(FList.Directory(), "/");
    ASSERT_GT(FList.Count(), 0);
    FList.SetSelected(0, true);
    FList.SetItemIndex(0);
    EXPECT_EQ(FList.FileNameBytes(), "/" + FList.ItemName(0));
}

// One re-read with an entry removed on disk: which entries are selected and
// which is current afterwards, in a single and a multiple selection.
struct RereadCase {
    const char* name;
    bool multiSelect;
    // Left empty for a single selection, where making an entry current also selects it.
    std::vector<QByteArray> selected;
    QByteArray current;
    QByteArray removed;
    // In list order, because the check walks the rows from the top: b.txt comes before the byte
    // name, whatever order "selected" uses.
    std::vector<QByteArray> selectedAfter;
    QByteArray currentAfter; // empty: none
};

TEST_F(FileListBoxTest, RereadKeepsTheSelectionOfTheEntriesThatRemainByName)
{
    const std::vector<RereadCase> cases = {
        {"multiple: the selected that remain stay, byte names too, and the current one",
         true,
         {"a.txt", "\xff\xfe.bin", "b.txt"},
         "b.txt",
         "a.txt",
         {"b.txt", "\xff\xfe.bin"},
         "b.txt"},
        {"multiple: the current one gone, none is current", true, {"run.exe"}, "b.txt", "b.txt", {"run.exe"}, ""},
        {"single: the current one stays the selection", false, {}, "run.exe", "a.txt", {"run.exe"}, "run.exe"},
        {"single: the current one gone, nothing selected", false, {}, "a.txt", "a.txt", {}, ""},
    };
    for (const RereadCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Puts back the file that the previous row removed.
        for (const char* name : {"b.txt", "a.txt", "run.exe", "\xff\xfe.bin"})
            MakeFile(JoinPath(FRoot, name));
        FList.SetMultiSelect(row.multiSelect);
        // From the second row on the list already stands on FRoot, so setting the directory reads
        // nothing. The explicit read below is what picks up the restored files.
        Open();
        FList.ReadFileNames(); // nothing selected from the row before
        FChanges = 0;
        const auto index = [&](const QByteArray& name) {
            for (int i = 0; i < FList.Count(); ++i)
                if (FList.ItemName(i) == name)
                    return i;
            return -1;
        };
        FList.SetItemIndex(index(row.current));
        for (const QByteArray& name : row.selected)
            FList.SetSelected(index(name), true);
        EXPECT_EQ(unlink(JoinPath(FRoot, row.removed).constData()), 0);

        FList.Reread();
        EXPECT_EQ(index(row.removed), -1);
        std::vector<QByteArray> selected;
        for (int i = 0; i < FList.Count(); ++i)
            if (FList.Selected(i))
                selected.push_back(FList.ItemName(i));
        EXPECT_EQ(selected, row.selectedAfter);
        // Compared by name, since rows shift: with a.txt removed, b.txt moves from row 1 to row 0.
        EXPECT_EQ(FList.ItemIndex(), row.currentAfter.isEmpty() ? -1 : index(row.currentAfter));
        EXPECT_EQ(FChanges, 1);
    }
}

TEST_F(FileListBoxTest, RereadKeepsTheRowsInView)
{
    // More rows than a list never shown has room for, whatever its size.
    for (int i = 0; i < 200; ++i)
        MakeFile(JoinPath(FRoot, QByteArray("many-") + QByteArray::number(100 + i)));
    Open();
    // The rows are a.txt, b.txt, many-100 to many-299, run.exe and the byte name, so row 25 is
    // many-123. Once a.txt has gone that file is row 24, and row 20, still at the top, shows
    // many-119 instead of many-118.
    FList.SetItemIndex(25);
    FList.SetTopIndex(20);
    ASSERT_EQ(FList.TopIndex(), 20) << "the list must scroll";
    const QByteArray current = FList.ItemName(25);
    // Above the rows in view: they move up by one, the top row stays the 20th.
    ASSERT_EQ(unlink(JoinPath(FRoot, "a.txt").constData()), 0);
    FList.Reread();
    EXPECT_EQ(FList.TopIndex(), 20);
    EXPECT_EQ(FList.ItemName(FList.ItemIndex()), current);
}

namespace {

// A list whose folder another program swaps for a symbolic link to another
// folder just as the list reads it: after the change of directory and before
// the listing.
class SwappedWhileListed : public TFileListBox {
public:
    std::function<void()> Swap;

protected:
    std::vector<TListedEntry> ListCurrentDirectory() const override
    {
        // Empties Swap before running it, so the swap happens for one listing only. The const_cast
        // is needed because the overridden method is const.
        if (Swap)
            std::exchange(const_cast<SwappedWhileListed*>(this)->Swap, nullptr)();
        return TFileListBox::ListCurrentDirectory();
    }
};

} // namespace

// The entries listed are the folder that became current, whatever its path
// leads to by the time it is listed, on a re-read and on a change alike.
TEST_F(FileListBoxTest, ListsTheFolderThatIsCurrentNotWhatItsPathLeadsToMeanwhile)
{
    const QByteArray listed = JoinPath(FRoot, "listed");
    const QByteArray other = JoinPath(FRoot, "other");
    for (const QByteArray& folder : {listed, other})
        ASSERT_EQ(mkdir(folder.constData(), 0755), 0);
    MakeFile(JoinPath(listed, "mine.txt"));
    MakeFile(JoinPath(other, "theirs.txt"));
    for (const bool reread : {false, true}) {
        SCOPED_TRACE(reread ? "re-read" : "change of directory");
        const QByteArray moved = JoinPath(FRoot, reread ? "moved-on-reread" : "moved-on-change");
        SwappedWhileListed list;
        list.SetDirectory(reread ? listed : FRoot);
        list.HandleNeeded();
        // Set after the window was made, so the first listing does not use it up.
        list.Swap = [&] {
            // Renaming does not move the process out of the folder: it stays in the same one, now
            // called "moved", while the old path leads to "other".
            ASSERT_EQ(rename(listed.constData(), moved.constData()), 0);
            ASSERT_EQ(symlink(other.constData(), listed.constData()), 0);
        };
        if (reread)
            list.ReadFileNames();
        else
            list.SetDirectory(listed);
        EXPECT_EQ(Texts(list), std::vector<std::string>{"mine.txt"});
        EXPECT_EQ(CurrentDirectory(), moved);
        // Undoes the swap for the second round. unlink removes the symbolic link itself and not
        // the folder it points to, which frees the name for the real folder.
        ChangeDirectory(FStart);
        EXPECT_EQ(unlink(listed.constData()), 0);
        EXPECT_EQ(rename(moved.constData(), listed.constData()), 0);
    }
}
