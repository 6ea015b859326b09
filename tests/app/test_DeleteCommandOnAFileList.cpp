// The Delete command bound to a real file list and the screen cursor, as the
// main window binds it, with the real file services on a scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "app/DeleteCommand.h"
#include "app/WindowOperations.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"
#include "platform/system/FileServices.h"
#include "platform/widgets/FileListBox.h"
#include "platform/widgets/Screen.h"
#include "support/AnotherProgram.h"
#include "support/ScratchDirectory.h"
#include "support/SelectedFilesWindow.h"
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
    // These files are on the test machine's own disk, where nothing is asked.
    bool AskDeleteAnyway(const QString& question) override
    {
        ADD_FAILURE() << "asked: " << question.toStdString();
        return false;
    }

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

// The real file services, with another program appending to the file once
// its size has been taken, as a log file that is still being written.
class AppendedWhileWiped : public TFileServices {
public:
    std::optional<std::uint16_t> ReadAttributes(const QByteArray& name) override { return Real.ReadAttributes(name); }
    bool WriteAttributes(const QByteArray& name, std::uint16_t word) override
    {
        return Real.WriteAttributes(name, word);
    }
    TFileHandle OpenForUpdate(const QByteArray& name) override
    {
        FName = name;
        return Real.OpenForUpdate(name);
    }
    TFileFacts FactsOf(TFileHandle file, const TFileFacts& checked) override { return Real.FactsOf(file, checked); }
    std::int64_t FileSize(TFileHandle file) override
    {
        const std::int64_t size = Real.FileSize(file);
        Appender = ChangeInAnotherProgram(file, [name = FName] {
            const int writer = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (writer >= 0 && ::write(writer, "appended secret", 15) == 15)
                ::close(writer);
        });
        return size;
    }
    std::int64_t Write(TFileHandle file, const char* data, int count) override { return Real.Write(file, data, count); }
    void Close(TFileHandle file) override { Real.Close(file); }
    void Delete(TFileHandle file, const QByteArray& name) override { Real.Delete(file, name); }

    TPosixFileServices Real;
    pid_t Appender = -1; // the other program, until it has appended

private:
    QByteArray FName;
};

// A file is deleted only when every byte it holds has been overwritten.
TEST_F(DeleteCommandOnAFileListTest, AFileThatGrewDuringItsWipeIsNotDeletedHalfWiped)
{
    WriteWhole("log", std::string(250, 'o'));
    ASSERT_EQ(link("log", "kept-log"), 0);
    TSelectedFilesWindow window({"log"});
    window.KeepsOtherNames = true;
    AppendedWhileWiped files;
    TDeleteCommand command(window, files);
    try {
        command.deletebuttonClick();
    } catch (const EInOutError&) {
        // Refusing the file is one right answer; deleting it half wiped is not.
    }
    if (files.Appender > 0)
        waitpid(files.Appender, nullptr, 0);

    const std::string left = ReadWhole("kept-log");
    ASSERT_EQ(left.size(), 265u);
    EXPECT_TRUE(Exists("log") || left.find_first_not_of('X') == std::string::npos)
        << "deleted with unwritten bytes left in its blocks: " << left.substr(250);
}

} // namespace
