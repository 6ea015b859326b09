// The Delete command bound to a real file list and the screen cursor, as the
// main window binds it, with the real file services on a scratch folder.
#include "app/DeleteCommand.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "app/WindowOperations.h"
#include "platform/DirectoryListing.h"
#include "platform/FileListBox.h"
#include "platform/FileServices.h"
#include "platform/Screen.h"
#include "support/ScratchDirectory.h"
#include "support/WidgetTesting.h"

namespace {

class FileListWindow : public TWindowOperations {
public:
    explicit FileListWindow(TFileListBox& list) : FList(list) {}

    int EntryCount() override { return FList.Count(); }
    bool EntrySelected(int index) override { return FList.Selected(index); }
    QByteArray EntryName(int index) override { return FList.ItemName(index); }
    void SetGaugePosition(int) override {}
    void UpdateGauge() override {}
    void SetScreenCursorBusy(bool busy) override { Screen->SetCursor(busy ? crHourGlass : crDefault); }
    void SetMainWindowEnabled(bool enabled) override { FList.setEnabled(enabled); }
    void RereadFileList() override { FList.ReadFileNames(); }

private:
    TFileListBox& FList;
};

using DeleteCommandOnAFileListTest = ScratchDirectoryTest;

// The user selects "a" and clicks Delete; a click on "c" that reached the
// program while the selection pass ran must not decide what is wiped.
TEST_F(DeleteCommandOnAFileListTest, InputQueuedDuringTheCommandDoesNotChooseTheFiles)
{
    for (const char* name : {"a", "b", "c"})
        WriteWhole(name, "old");
    TFileListBox list;
    list.SetDirectory(CurrentDirectory());
    list.SetMultiSelect(true);
    list.SetItemHeight(13);
    list.resize(200, 100);
    ShowAndSettle(list);
    ASSERT_EQ(list.Count(), 3);
    list.SetSelected(0, true);

    const QPointF rowC(5, 13 * 2 + 3);
    QCoreApplication::postEvent(list.viewport(), new QMouseEvent(QEvent::MouseButtonPress, rowC, rowC, Qt::LeftButton,
                                                                 Qt::LeftButton, Qt::NoModifier));
    FileListWindow window(list);
    TDeleteCommand command(window, SystemFileServices());
    command.deletebuttonClick();

    EXPECT_FALSE(Exists("a")) << "the selected file was not wiped";
    EXPECT_EQ(ReadWhole("c"), "old") << "a file that was not selected when Delete was clicked was wiped";
    EXPECT_TRUE(Exists("c"));
}

} // namespace
