/*
 * Links a drive selector, a directory list and a file list over a temporary folder tree and checks
 * that they agree with the process's current directory after a change, whether it succeeded or
 * failed. The fixture enters the work folder before it builds the lists, links drives to
 * directories and directories to files, and only then makes the windows. The change counter is
 * attached last, so a test counts just the changes it causes itself. Errors raised while a key
 * press is handled arrive as report texts, while errors from direct calls reach the test as
 * exceptions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/system/Exception.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/DriveComboBox.h"
#include "platform/widgets/FileListBox.h"
#include "support/InputEvents.h"

namespace {

// Resolves symbolic links in the temporary path, because the tests compare it byte for byte with
// the current directory, which the system gives in resolved form. The folder must exist, since
// QDir returns an empty canonical path otherwise.
QByteArray Canonical(const QString& path)
{
    return QFile::encodeName(QDir(path).canonicalPath());
}

// A folder with two subdirectories, a hidden one and a file, as the current
// directory; the three lists linked as the main window links them.
class DirectoryLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        previous = QDir::currentPath();
        root = Canonical(temporary.path());
        // mkpath creates missing parents too, so "work/Alpha/deep" also makes work/Alpha.
        for (const char* folder : {"work/beta", "work/Alpha/deep", "work/.hidden", "other"})
            ASSERT_TRUE(QDir().mkpath(temporary.filePath(folder)));
        QFile file(temporary.filePath("work/notes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        work = root + "/work";
        ASSERT_TRUE(QDir::setCurrent(QFile::decodeName(work)));
        application.SetReportFunction([this](const TErrorReport& report) { reports.push_back(report.Text); });
        // The lists come into being in the current directory, as at start-up.
        owned = std::make_unique<TLists>();
        drives = &owned->drives;
        directories = &owned->directories;
        files = &owned->files;

        // The second volume lies inside the first, so a directory below "other" fits both, and the
        // selector is expected to settle on the inner one. The third is never created on disk, so
        // choosing it has to fail.
        drives->SetVolumeSource([this] {
            return std::vector<TVolume>{{QFile::decodeName(root), "temporary"},
                                        {QFile::decodeName(root + "/other"), "other"},
                                        {QFile::decodeName(root + "/gone"), "gone"}};
        });
        drives->SetDirList(directories);
        directories->SetFileList(files);
        directories->HandleNeeded();
        files->HandleNeeded();
        directories->SetOnChange([this] { ++changes; });
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time QTemporaryDir removes it.
    void TearDown() override { QDir::setCurrent(previous); }

    std::vector<QString> RowTexts() const
    {
        std::vector<QString> texts;
        for (const TDirectoryRow& row : directories->Rows())
            texts.push_back(row.Text);
        return texts;
    }
    // An unknown text gives the number of rows, one past the last, and not -1. With equal texts
    // the topmost row wins.
    int RowOf(const QString& text) const
    {
        const std::vector<QString> texts = RowTexts();
        return int(std::find(texts.begin(), texts.end(), text) - texts.begin());
    }
    // Everything that must agree after any change, failed or not.
    void ExpectAllIn(const QByteArray& directory)
    {
        EXPECT_EQ(directories->DirectoryName(), directory);
        EXPECT_EQ(files->DirectoryName(), directory);
        EXPECT_EQ(QFile::encodeName(QDir::currentPath()), directory);
    }

    QTemporaryDir temporary;
    QString previous;
    QByteArray root;
    QByteArray work;
    TApplication application{"/bin/vivivodod"};
    std::vector<QString> reports;
    struct TLists {
        TDriveComboBox drives;
        TDirectoryListBox directories;
        TFileListBox files;
    };
    // Declared after application, so the lists are destroyed before it.
    std::unique_ptr<TLists> owned;
    TDriveComboBox* drives = nullptr;
    TDirectoryListBox* directories = nullptr;
    TFileListBox* files = nullptr;
    int changes = 0;
};

} // namespace

TEST_F(DirectoryLists, PathOpenThenSubdirectoriesWithoutFilesOrHiddenOnes)
{
    ExpectAllIn(work);
    const std::vector<QString> texts = RowTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "/");
    // The open path ends with work and its two subdirectories follow, so work sits at size - 3. A
    // listed .hidden or notes.txt would push one of these three out of place.
    EXPECT_EQ(std::vector<QString>(texts.end() - 3, texts.end()), (std::vector<QString>{"work", "Alpha", "beta"}));
    EXPECT_EQ(directories->ItemIndex(), int(texts.size()) - 3) << "the current directory is the current entry";
    EXPECT_EQ(drives->Drive(), QFile::decodeName(root));
}

TEST_F(DirectoryLists, OpeningDownAndUpCarriesTheFileList)
{
    directories->SetItemIndex(RowOf("Alpha"));
    SendKey(directories, Qt::Key_Return);
    ExpectAllIn(work + "/Alpha");
    EXPECT_EQ(RowTexts().back(), "deep");
    EXPECT_EQ(changes, 1);

    directories->SetItemIndex(RowOf("work"));
    directories->OpenCurrent();
    ExpectAllIn(work);
    EXPECT_EQ(changes, 2);

    directories->SetDirectory(QByteArray("beta"));
    // Relative to the list's directory.
    ExpectAllIn(work + "/beta");
}

TEST_F(DirectoryLists, ADirectoryThatHasGoneKeepsEveryList)
{
    // Removed without telling the list, which therefore still has a row for beta that can be
    // opened.
    ASSERT_TRUE(QDir(QFile::decodeName(work + "/beta")).removeRecursively());
    directories->SetItemIndex(RowOf("beta"));
    SendKey(directories, Qt::Key_Enter);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "File not found.");
    ExpectAllIn(work);
    EXPECT_EQ(changes, 0);
}

TEST_F(DirectoryLists, DriveSelectorDrivesTheListsAndFollowsThem)
{
    // Root is left while its directory is work, so choosing root again must lead to work and not
    // to the top of the volume.
    drives->SetDrive(QFile::decodeName(root + "/other"));
    ExpectAllIn(root + "/other");

    drives->SetDrive(QFile::decodeName(root));
    // The volume's own directory comes back.
    ExpectAllIn(work);

    // Turns the outcome into one number: the code of the error thrown, or 0 when SetDrive returns
    // normally.
    EXPECT_EQ(
        [&] {
            try {
                drives->SetDrive(QFile::decodeName(root + "/gone"));
            } catch (const EInOutError& error) {
                return error.ErrorCode();
            }
            return 0;
        }(),
        15);
    ExpectAllIn(work);
    EXPECT_EQ(drives->Drive(), QFile::decodeName(root));

    directories->SetDirectory(root + "/other");
    EXPECT_EQ(drives->Drive(), QFile::decodeName(root + "/other")) << "a directory on another volume switches it";
    EXPECT_EQ(drives->currentData().toString(), QFile::decodeName(root + "/other"));
}

namespace {

// The directory list's rows read by index, as the base list reads them.
class TRowsByIndex : public TDirectoryListBox {
public:
    using TDirectoryListBox::RowText;
};

} // namespace

TEST_F(DirectoryLists, AnIndexOutsideTheRowsIsTheListError)
{
    // A separate list, not linked to the fixture's. It gets its window first so that it has rows
    // to count.
    TRowsByIndex list;
    list.HandleNeeded();
    ASSERT_GT(list.Count(), 0);
    // The nearest invalid index on either side of the valid range 0 to Count() - 1.
    for (const int index : {-1, list.Count()}) {
        SCOPED_TRACE(index);
        try {
            list.RowText(index);
            ADD_FAILURE() << "no failure";
        } catch (const EListError& error) {
            EXPECT_EQ(error.Message(), "List index out of bounds");
        } catch (const std::exception& error) {
            ADD_FAILURE() << "another failure: " << error.what();
        }
    }
}
