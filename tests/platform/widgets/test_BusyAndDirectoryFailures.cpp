// Cases where the state that the Delete command relies on can change behind
// its back: input handled while the busy cursor is set, and a change of
// directory whose undo fails.
#include <cstdio>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/FileListBox.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Screen.h"
#include "support/DescriptorLimit.h"
#include "support/ScratchDirectory.h"
#include "support/WidgetTesting.h"

namespace {

// A multi-select file list on a scratch folder of three files, shown.
class BusyCursorTest : public ScratchDirectoryTest {
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        for (const char* name : {"a", "b", "c"})
            WriteWhole(name, "data");
        FList.SetDirectory(CurrentDirectory());
        FList.SetMultiSelect(true);
        FList.SetItemHeight(13);
        FList.resize(200, 100);
        ShowAndSettle(FList);
        ASSERT_EQ(FList.Count(), 3);
    }

    void TearDown() override
    {
        Screen->SetCursor(crDefault);
        ScratchDirectoryTest::TearDown();
    }

    TFileListBox FList;
};

// The command reads the selection once to normalise and count, sets the busy
// cursor, then reads it again to overwrite. Input that reached the program
// before the cursor changed must not be handled in between, or the overwrite
// pass acts on files that were not selected when Delete was clicked.
TEST_F(BusyCursorTest, SettingTheBusyCursorHandlesNoQueuedInput)
{
    const struct {
        const char* name;
        bool toViewport; // mouse input goes to the rows' viewport, keys to the list
        QEvent* (*make)();
    } cases[] = {
        {"a plain click on the third row", true,
         [] {
             const QPointF row3(5, 13 * 2 + 3);
             return static_cast<QEvent*>(
                 new QMouseEvent(QEvent::MouseButtonPress, row3, row3, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
         }},
        {"Ctrl+A", false,
         [] { return static_cast<QEvent*>(new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FList.ReadFileNames();
        FList.SetSelected(0, true);
        EXPECT_EQ(FList.SelCount(), 1);

        QWidget* target = c.toViewport ? FList.viewport() : static_cast<QWidget*>(&FList);
        QCoreApplication::postEvent(target, c.make());
        Screen->SetCursor(crHourGlass);

        EXPECT_TRUE(FList.Selected(0) && FList.SelCount() == 1)
            << c.name << ": input queued before the busy cursor changed the selection (now " << FList.SelCount()
            << " selected, first " << (FList.Selected(0) ? "still" : "no longer") << " selected)";
        Screen->SetCursor(crDefault);
        QCoreApplication::removePostedEvents(target);
    }
}

// A change of directory whose listing fails goes back to the old directory.
// When that old directory cannot be entered any more (it was renamed by
// another program), the process stays in the new directory while the list
// still shows the old one's entries: bare names then resolve against a folder
// the list does not show. Running out of descriptors makes the listing fail
// after chdir has succeeded, also for root.
TEST(FileListBoxDirectoryFailure, CurrentDirectoryStaysTheListsAfterAFailedChange)
{
    const QByteArray start = CurrentDirectory();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QByteArray root = QFile::encodeName(scratch.path());
    const QByteArray shown = root + "/shown";
    const QByteArray other = root + "/other";
    ASSERT_EQ(mkdir(shown.constData(), 0755), 0);
    ASSERT_EQ(mkdir(other.constData(), 0755), 0);
    WriteWhole(shown + "/report.doc", "shown");
    WriteWhole(other + "/report.doc", "never shown");

    TFileListBox list;
    list.HandleNeeded();
    list.SetDirectory(shown);
    ASSERT_EQ(list.Count(), 1);
    ASSERT_EQ(CurrentDirectory(), shown);
    ASSERT_EQ(rename(shown.constData(), (root + "/moved").constData()), 0);

    bool failed = false;
    {
        const TDescriptorLimit noneLeft(0);
        ASSERT_TRUE(noneLeft.Applied());
        try {
            list.SetDirectory(other);
        } catch (const EInOutError&) {
            failed = true;
        }
    }
    ASSERT_TRUE(failed);
    ASSERT_EQ(list.Count(), 1);
    // What the wipe would open: the entry's bare name against the current directory.
    const std::string opened = ReadWhole(list.ItemName(0));
    const QByteArray current = CurrentDirectory();
    ChangeDirectory(start);

    EXPECT_EQ(list.DirectoryName(), shown);
    EXPECT_EQ(opened, "shown") << "the list shows " << list.ItemName(0).constData() << " of " << shown.constData()
                               << ", but that name now resolves in " << current.constData();
}

// A change of directory on either list, or of drive, with the descriptors
// left when it begins: none fails before anything changes, more let the
// change itself succeed and a later step fail, so the old directory has to
// be entered again by itself, its path having been renamed away.
TEST(DirectoryChangeFailure, TheOldDirectoryIsCurrentAgainThoughRenamed)
{
    enum TChange { FileList, DirectoryList, Drive };
    const QByteArray start = CurrentDirectory();
    const struct {
        TChange change;
        int spareDescriptors;
    } cases[] = {{FileList, 0},      {FileList, 1}, {DirectoryList, 0}, {DirectoryList, 1},
                 {DirectoryList, 2}, {Drive, 0},    {Drive, 1},         {Drive, 2}};
    const auto checkRow = [&](const auto& c) {
        const char* const names[] = {"file list", "directory list", "drive"};
        const std::string label = std::string(names[c.change]) + ", " + std::to_string(c.spareDescriptors) + " spare";
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QByteArray root = QFile::encodeName(scratch.path());
        const QByteArray shown = root + "/shown";
        const QByteArray moved = root + "/moved";
        ASSERT_EQ(mkdir(shown.constData(), 0755), 0);
        ASSERT_EQ(mkdir((root + "/other").constData(), 0755), 0);

        TFileListBox files;
        files.HandleNeeded();
        TDirectoryListBox directories;
        if (c.change == FileList) {
            files.SetDirectory(shown);
        } else {
            directories.SetDirectory(shown);
            directories.SetFileList(&files);
        }
        ASSERT_EQ(files.DirectoryName(), shown) << label;
        ASSERT_EQ(rename(shown.constData(), moved.constData()), 0);

        bool failed = false;
        {
            const TDescriptorLimit limit(c.spareDescriptors);
            ASSERT_TRUE(limit.Applied()) << label;
            try {
                if (c.change == FileList)
                    files.SetDirectory(root + "/other");
                else if (c.change == DirectoryList)
                    directories.SetDirectory(root + "/other");
                else
                    directories.SetDrive(QFile::decodeName(root + "/other"));
            } catch (const EInOutError&) {
                failed = true;
            }
        }
        const QByteArray current = CurrentDirectory();
        ChangeDirectory(start);

        EXPECT_TRUE(failed) << label;
        EXPECT_EQ(current, moved) << label;
        EXPECT_EQ(files.DirectoryName(), shown) << label;
        if (c.change != FileList) {
            EXPECT_EQ(directories.DirectoryName(), shown) << label;
        }
    };
    for (const auto& c : cases) {
        checkRow(c);
    }
}

// Counts its paints.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

// Enabling the main window is a final step of the command, which runs inside
// the click: queued input is dropped there, but nothing else may run or be
// repainted before the command has ended.
TEST(FormEnabling, EnablingRunsNothingButTheDropOfQueuedInput)
{
    TForm form;
    auto* other = new PaintCounter(&form);
    other->setGeometry(10, 10, 50, 50);
    ShowAndSettle(form);
    form.SetEnabled(false);
    bool queuedCallRan = false;
    QMetaObject::invokeMethod(
        &form, [&queuedCallRan] { queuedCallRan = true; }, Qt::QueuedConnection);
    const int paints = other->Paints;
    other->update();

    form.SetEnabled(true);

    EXPECT_FALSE(queuedCallRan) << "a queued call ran inside the command";
    EXPECT_EQ(other->Paints, paints) << "a window was repainted inside the command";
    QCoreApplication::processEvents();
}

} // namespace
