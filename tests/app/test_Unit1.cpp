// The main window on Qt's offscreen platform, in a temporary folder of real
// files: its layout, keyboard, commands, and how it lends itself to Delete.
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include "app/Project1.h"
#include "app/Unit1.h"
#include "controls/ExtFile.h"
#include "controls/Progress.h"
#include "platform/system/BesideLoop.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/DirectoryWatch.h"
#include "platform/system/FileServices.h"
#include "platform/widgets/Accelerator.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bevel.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/DriveComboBox.h"
#include "platform/widgets/FocusOrder.h"
#include "platform/widgets/InputGate.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Shell.h"
#include "support/DescriptorLimit.h"
#include "support/DragAndDrop.h"
#include "support/InputEvents.h"
#include "support/MainWindowLayout.h"
#include "support/ScratchDirectory.h"

namespace {

// Posted events are delivered first, then whatever the window system has waiting. It makes one
// pass and does not wait for events still to come, so tests that depend on a later event poll in a
// loop instead.
void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Stands in for the desktop so that View starts no program. It writes into a list owned by the
// fixture, which a test can still read after the shell itself has been moved into the form.
class RecordingShell : public TShell {
public:
    explicit RecordingShell(std::vector<QByteArray>& opened) : FOpened(opened) {}
    void OpenFile(const QByteArray& path) override { FOpened.push_back(path); }

private:
    std::vector<QByteArray>& FOpened;
};

// The real file services, noting at each open and delete the state the
// window is in: cursor and enabled.
class ObservedFiles : public TPosixFileServices {
public:
    // A snapshot taken before the real call, so a step is on record even when the call then
    // throws.
    struct TStep {
        std::string Operation;
        QByteArray Name;
        TCursor Cursor;
        bool Enabled;
    };

    std::optional<std::uint16_t> ReadAttributes(const QByteArray& name) override
    {
        // The hook is emptied before it is run, so it fires once even if it leads to another look
        // at a file. It runs ahead of the real call and can therefore change the file that call is
        // about to look at.
        if (BeforeLook)
            std::exchange(BeforeLook, nullptr)();
        return TPosixFileServices::ReadAttributes(name);
    }
    TFileHandle OpenForUpdate(const QByteArray& name) override
    {
        // Noted first, then the hook, then the real open: a hook can remove the file and the open
        // will fail as it would if another program had removed it, with the attempt already
        // recorded.
        Note("open", name);
        if (BeforeOpen)
            BeforeOpen();
        return TPosixFileServices::OpenForUpdate(name);
    }
    void Delete(TFileHandle file, const QByteArray& name) override
    {
        Note("delete", name);
        // By now the file's contents have been overwritten but its name is still there, which lets
        // a test move the folder between the two.
        if (BeforeDelete)
            BeforeDelete();
        TPosixFileServices::Delete(file, name);
    }
    // Runs once, at the first write of the next command.
    std::int64_t Write(TFileHandle file, const char* data, int count) override
    {
        // Taken out of the member before it is called, so the later writes of the same wipe go
        // straight through.
        if (DuringFirstWrite)
            std::exchange(DuringFirstWrite, nullptr)();
        return TPosixFileServices::Write(file, data, count);
    }

    std::vector<TStep> Steps;
    // This hook and BeforeDelete run at each call until a test clears them; the other two clear
    // themselves. A test whose hook refers to its own local variables has to clear it before they
    // go out of scope.
    std::function<void()> BeforeOpen;
    std::function<void()> BeforeLook; // once, at the next look at a file's attributes
    std::function<void()> BeforeDelete;
    std::function<void()> DuringFirstWrite;

private:
    void Note(const char* operation, const QByteArray& name)
    {
        // Reads the global form, so Form1 has to be set before a command runs through these
        // services.
        Steps.push_back({operation, name, Screen->Cursor(), Form1->Enabled()});
    }
};

// Keeps the position each paint of the gauge showed.
class PaintCounter : public QObject {
public:
    std::vector<int> Positions;

protected:
    // A filter sees the event before the gauge does, so the position noted is the one that paint
    // is about to draw. Returning false lets the paint go on. The cast holds because the filter is
    // installed on the gauge and on nothing else.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Positions.push_back(static_cast<TProgress*>(watched)->Position());
        return false;
    }
};

// A folder of three files and a subfolder as the current directory, and the
// main window created in it as start-up creates it.
class MainWindow : public ScratchDirectoryTest {
protected:
    // The order matters: the folder and its files must exist before the form is made, since the
    // form reads its lists from the current directory while it is being created.
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // asked about here before going on without a scratch folder.
        ASSERT_FALSE(HasFatalFailure());
        // The canonical path, because the tests compare it with what the lists and the system
        // report, and a temporary folder may itself be reached through a symbolic link.
        directory = QFile::encodeName(QDir(ScratchPath()).canonicalPath());
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            WriteWhole(name, std::string("contents of ") + name);
        ASSERT_TRUE(QDir().mkpath("sub/empty"));
        WriteWhole("sub/inner.txt", "inner");
        // Reports are collected instead of shown: a modal box would stop the test until somebody
        // closed it.
        application.SetReportFunction([this](const TErrorReport& report) { reports.push_back(report); });
        form = new TForm1(files);
        application.AddForm(form);
        // Set by hand because AddForm is given just the pointer, while ObservedFiles reads the
        // window's state through this global.
        Form1 = form;
        // Replaces the shell before a test can click View. The tests of the real opener put a
        // TDesktopShell in its place.
        form->SetShell(std::make_unique<RecordingShell>(opened));
        form->Progress1->installEventFilter(&paintCounter);
    }

    // Keys go to the widget that has the focus, so the window must be active before Press is used.
    // Calling it again on a window already shown is fine, and some tests do so in a loop. A
    // failure here ends this helper, not the test that called it.
    void ShowActive()
    {
        form->Show();
        ProcessEvents();
        ASSERT_TRUE(form->isActiveWindow());
    }
    // The focus widget is looked up at the moment of the key press, so several presses in a row
    // follow the focus as it moves.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        SendKey(QApplication::focusWidget(), key, modifiers, text);
    }
    std::vector<QByteArray> Entries() const
    {
        std::vector<QByteArray> names;
        for (int index = 0; index < form->Filelistbox1->Count(); ++index)
            names.push_back(form->Filelistbox1->ItemName(index));
        return names;
    }
    // A name that is not listed gives the number of entries, not -1: with three files listed, a
    // missing name gives 3. Callers therefore pass names they know are in the list.
    int IndexOf(const QByteArray& name) const
    {
        const std::vector<QByteArray> names = Entries();
        return int(std::find(names.begin(), names.end(), name) - names.begin());
    }
    // A click on the entry's row: it becomes the current entry and the only selected one.
    void ClickEntry(const QByteArray& name)
    {
        // The row's rectangle is in the viewport's coordinates, so the click goes to the viewport
        // and not to the list box. Four pixels in from the corner is well inside a row 13 pixels
        // high.
        const TRect row = form->Filelistbox1->ItemRect(IndexOf(name));
        SendClick(form->Filelistbox1->viewport(), QPoint(row.Left + 4, row.Top + 4));
    }
    // Adds to the selection and leaves the current entry alone, unlike ClickEntry. A list with
    // a.txt and c.txt selected this way reads "*a.txt b.txt *c.txt", with no "<".
    void Select(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            form->Filelistbox1->SetSelected(IndexOf(name), true);
    }
    // The file list as one line: "*" before a selected entry, "<" after the
    // current one.
    std::string FileListState() const
    {
        // With b.txt clicked among the three files this gives "a.txt *b.txt< c.txt", so one
        // comparison covers names, order, selection and current entry.
        const TExtFileListBox& list = *form->Filelistbox1;
        std::string state;
        for (int index = 0; index < list.Count(); ++index) {
            state += state.empty() ? "" : " ";
            state += (list.Selected(index) ? "*" : "") + list.ItemName(index).toStdString() +
                     (list.ItemIndex() == index ? "<" : "");
        }
        return state;
    }
    // The first open of the next wipe finds a.txt gone, and from then on no
    // descriptor is left to read the list again with, until noneLeft is reset.
    void FailFirstOpenAndReread(std::optional<TDescriptorLimit>& noneLeft)
    {
        // Removed at the command's first look at a file, so the list still shows a.txt and the
        // selection still holds it when the wipe begins.
        files.BeforeLook = [] { ASSERT_EQ(unlink("a.txt"), 0); };
        files.BeforeOpen = [&noneLeft] {
            // The limit comes at the open and not before the command, so that what the command
            // opens earlier, such as the listed folder, still succeeds. The caller owns the limit
            // and has to clear BeforeOpen, which keeps a reference to it.
            noneLeft.emplace(0);
            ASSERT_TRUE(noneLeft->Applied());
        };
    }
    // The directory list's subdirectories of the current directory.
    std::string SubdirectoryNames() const
    {
        std::string names;
        // Open rows are the folders leading down to the current one and are passed over; the
        // others are its subfolders, joined with spaces.
        for (const TDirectoryRow& row : form->DirectoryListBox1->Rows())
            if (!row.Open)
                names += (names.empty() ? "" : " ") + row.Text.toStdString();
        return names;
    }

    QByteArray directory;
    // Members are destroyed in reverse order. The file services and the paint counter stand before
    // the application so that they outlive it and the form it was given.
    ObservedFiles files;
    PaintCounter paintCounter;
    // The file name in this path is where the title "vivivodod" of the reports comes from.
    TApplication application{"/usr/bin/vivivodod"};
    std::vector<TErrorReport> reports;
    std::vector<QByteArray> opened;
    TForm1* form = nullptr;
};

} // namespace

// Read from the form before it is shown, so these are the values it was created with and not what
// a window manager made of them.
TEST_F(MainWindow, WindowAsLaidOut)
{
    EXPECT_EQ(form->Caption(), "Vivivodod");
    EXPECT_EQ(QRect(form->Left(), form->Top(), form->Width(), form->Height()), MainWindowLayout::kWindow);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons(biSystemMenu | biMinimize));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(form->Color(), clBtnFace);
    EXPECT_EQ(form->Font().Height, -11);
    EXPECT_EQ(form->Font().Name, "MS Sans Serif");
    EXPECT_FALSE(form->windowIcon().isNull()) << "the program icon";
}

TEST_F(MainWindow, ControlsAtTheirPlacesInCreationAndTabOrder)
{
    // The rows stand in creation order, which is checked as well as the places and tab numbers, so
    // a new control has to go into the table where it is created. The bevel has -1 because the Tab
    // key does not stop there.
    const struct {
        const char* name;
        QWidget* control;
        QRect bounds;
        int tabOrder;
    } layout[] = {
        {"Bevel1", form->Bevel1, MainWindowLayout::kBevel1, -1},
        {"DirectoryListBox1", form->DirectoryListBox1, MainWindowLayout::kDirectoryListBox1, 6},
        {"DriveComboBox1", form->DriveComboBox1, MainWindowLayout::kDriveComboBox1, 0},
        {"deletebutton", form->deletebutton, MainWindowLayout::kDeleteButton, 1},
        {"Filelistbox1", form->Filelistbox1, MainWindowLayout::kFilelistbox1, 5},
        {"viewbutton", form->viewbutton, MainWindowLayout::kViewButton, 2},
        {"BitBtn1", form->BitBtn1, MainWindowLayout::kAboutButton, 7},
        {"Progress1", form->Progress1, MainWindowLayout::kProgress1, 8},
        {"selectallbutton", form->selectallbutton, MainWindowLayout::kSelectAllButton, 3},
        {"exitbutton", form->exitbutton, MainWindowLayout::kExitButton, 4},
    };
    std::vector<QWidget*> creation;
    for (const auto& row : layout) {
        EXPECT_EQ(row.control->geometry(), row.bounds) << row.name;
        EXPECT_EQ(TabOrder(row.control), row.tabOrder) << row.name;
        creation.push_back(row.control);
    }
    // Creation order is more than a detail: where two captions share an accelerator, it decides
    // which button the key reaches.
    EXPECT_EQ(ControlsInCreationOrder(form), creation);
    // Nothing is scaled at 96 pixels per inch, and the layout fits without scroll bars.
    EXPECT_FALSE(form->HorzScrollBar()->isVisible());
    EXPECT_FALSE(form->VertScrollBar()->isVisible());
}

TEST_F(MainWindow, StoredPropertiesOfTheControls)
{
    // Delete is the one button with a spacing of 1, and About the one whose picture holds two
    // images side by side. Margin and kind are the same for all five and are checked in the loop.
    const struct {
        TBitBtn* button;
        const char* caption;
        int spacing;
        int numGlyphs;
    } buttons[] = {
        {form->deletebutton, "&Delete", 1, 1}, {form->viewbutton, "&View", 4, 1}, {form->BitBtn1, "&About", 4, 2},
        {form->selectallbutton, "&All", 4, 1}, {form->exitbutton, "E&xit", 4, 1},
    };
    for (const auto& row : buttons) {
        EXPECT_EQ(row.button->Caption(), row.caption);
        EXPECT_EQ(row.button->Spacing(), row.spacing) << row.caption;
        EXPECT_EQ(row.button->NumGlyphs(), row.numGlyphs) << row.caption;
        EXPECT_EQ(row.button->Margin(), -1) << row.caption;
        EXPECT_EQ(row.button->Kind(), bkCustom) << row.caption;
        EXPECT_FALSE(row.button->Glyph().isNull()) << row.caption;
    }
    EXPECT_EQ(form->Bevel1->Shape(), bsFrame);
    EXPECT_EQ(form->Bevel1->Style(), bsLowered);
    EXPECT_EQ(form->DirectoryListBox1->ItemHeight(), 16);
    EXPECT_EQ(form->Filelistbox1->ItemHeight(), 13);
    EXPECT_TRUE(form->Filelistbox1->MultiSelect());
    EXPECT_EQ(form->Progress1->Position(), 0);
    EXPECT_EQ(form->Progress1->Min(), 0);
    EXPECT_EQ(form->Progress1->Max(), 100);
    EXPECT_FALSE(form->Progress1->ParentColor());
}

// The drive selector leads to the directory list and that to the file list, so a change made in
// one reaches the next. Both lists must hold the folder as soon as the form exists.
TEST_F(MainWindow, ListsLinkedAndStartingInTheCurrentDirectory)
{
    EXPECT_EQ(form->DriveComboBox1->DirList(), form->DirectoryListBox1);
    EXPECT_EQ(form->DirectoryListBox1->FileList(), form->Filelistbox1);
    EXPECT_EQ(form->DirectoryListBox1->DirectoryName(), directory);
    EXPECT_EQ(form->Filelistbox1->DirectoryName(), directory);
    // Read at creation, before the window is ever shown.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Entries(), (std::vector<QByteArray>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(MainWindow, FirstFocusInTheDriveSelectorThenTabOrder)
{
    ShowActive();
    EXPECT_EQ(QApplication::focusWidget(), form->DriveComboBox1);
    // Tab numbers 1 to 8 in turn, then back to the drive selector, which has 0. The loop thus ends
    // where it began, and one step backwards from there must land on the gauge.
    const std::vector<QWidget*> round = {form->deletebutton, form->viewbutton,   form->selectallbutton,
                                         form->exitbutton,   form->Filelistbox1, form->DirectoryListBox1,
                                         form->BitBtn1,      form->Progress1,    form->DriveComboBox1};
    for (QWidget* expected : round) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->metaObject()->className();
    }
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->Progress1);
}

TEST_F(MainWindow, AcceleratorsReachTheButtonsInCreationOrder)
{
    ShowActive();
    // Which button a key reaches; the commands themselves are tested by their effects.
    std::vector<std::string> clicks;
    const std::pair<TBitBtn*, const char*> buttons[] = {
        {form->deletebutton, "deletebutton"},       {form->viewbutton, "viewbutton"}, {form->BitBtn1, "BitBtn1"},
        {form->selectallbutton, "selectallbutton"}, {form->exitbutton, "exitbutton"},
    };
    // Replaces the buttons' own commands, so Delete wipes nothing and Exit does not close the
    // window while keys are tried. The name is captured with an initializer because a structured
    // binding cannot be captured directly in C++17.
    for (const auto& [button, name] : buttons)
        button->SetOnClick([&clicks, name = name](QObject*) { clicks.push_back(name); });

    // A null last column means that no button may be reached. A and D are each tried twice: a
    // letter without Alt works as an accelerator from a button or the gauge, but in the file list
    // it is typing.
    const struct {
        const char* name;
        QWidget* focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* clicked;
    } cases[] = {
        {"Alt+A is About, created before All", form->DriveComboBox1, Qt::Key_A, Qt::AltModifier, "BitBtn1"},
        {"Alt+D", form->DriveComboBox1, Qt::Key_D, Qt::AltModifier, "deletebutton"},
        {"Alt+V from the file list", form->Filelistbox1, Qt::Key_V, Qt::AltModifier, "viewbutton"},
        {"Alt+X from the directory list", form->DirectoryListBox1, Qt::Key_X, Qt::AltModifier, "exitbutton"},
        {"plain A on a button", form->viewbutton, Qt::Key_A, Qt::NoModifier, "BitBtn1"},
        {"plain X on a button", form->deletebutton, Qt::Key_X, Qt::NoModifier, "exitbutton"},
        {"plain V on the gauge", form->Progress1, Qt::Key_V, Qt::NoModifier, "viewbutton"},
        {"plain D in the file list is typed", form->Filelistbox1, Qt::Key_D, Qt::NoModifier, nullptr},
        {"Enter clicks the focused button", form->selectallbutton, Qt::Key_Return, Qt::NoModifier, "selectallbutton"},
        {"Escape does nothing", form->deletebutton, Qt::Key_Escape, Qt::NoModifier, nullptr},
    };
    for (const auto& c : cases) {
        clicks.clear();
        c.focus->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.name;
        // A plain letter arrives with its text, as from a keyboard, because a list takes typed
        // text. With Alt, and for Enter and Escape, the text stays empty.
        const bool letter = c.key >= Qt::Key_A && c.key <= Qt::Key_Z && c.modifiers == Qt::NoModifier;
        Press(c.key, c.modifiers, letter ? QString(QChar(c.key).toLower()) : QString());
        EXPECT_EQ(clicks, c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>{}) << c.name;
    }
    // Neither Escape nor the replaced Exit command may have closed the window.
    EXPECT_TRUE(form->isVisible());
}

// Right goes from View to All, then Up steps back to View and Left back to Delete: Up and Left
// both mean the previous button.
TEST_F(MainWindow, ArrowKeysMoveBetweenTheButtons)
{
    ShowActive();
    form->viewbutton->setFocus();
    Press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), form->selectallbutton);
    Press(Qt::Key_Up);
    Press(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), form->deletebutton);
}

// An entry must be both current and selected to be opened. Of the five clicks on View in the first
// folder two count: after b.txt is clicked, and after All has selected it again. The first has no
// current entry, the second is the first hit, the third finds b.txt current but deselected, and
// the fourth opens b.txt alone of three selected files.
TEST_F(MainWindow, ViewHandsTheCurrentSelectedEntryToTheShell)
{
    ShowActive();
    SendClick(form->viewbutton);
    EXPECT_TRUE(opened.empty()) << "no current entry";

    ClickEntry("b.txt");
    SendClick(form->viewbutton);
    form->Filelistbox1->SetSelected(IndexOf("b.txt"), false);
    SendClick(form->viewbutton);
    // After All, only the current entry is opened.
    SendClick(form->selectallbutton);
    SendClick(form->viewbutton);
    EXPECT_EQ(opened, (std::vector<QByteArray>{directory + "/b.txt", directory + "/b.txt"}));

    opened.clear();
    // The name is relative to the current directory, which follows the list. The path handed on
    // must then contain the subfolder.
    form->DirectoryListBox1->SetDirectory(QByteArray("sub"));
    ClickEntry("inner.txt");
    SendKey(form, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(opened, (std::vector<QByteArray>{directory + "/sub/inner.txt"}));
}

TEST_F(MainWindow, ViewHandsOnTheNameByteForByte)
{
    // Latin-1 names, not valid UTF-8: each must reach the opener as it is on disk.
    for (const QByteArray& name : {QByteArray("caf\xe9"), QByteArray("caf\xe8.txt"), QByteArray("\xff\xfe")}) {
        WriteWhole(name, "latin-1");
        // The list was read before this file was made, so it has to be read again before the entry
        // can be clicked.
        form->Filelistbox1->ReadFileNames();
        ShowActive();
        ClickEntry(name);
        opened.clear();
        SendClick(form->viewbutton);
        EXPECT_EQ(opened, std::vector<QByteArray>{directory + "/" + name}) << name.toHex().toStdString();
        unlink(name.constData()); // a name that does not decode is beyond the folder's own clean-up
    }
}

// The real shell is used with a search path that holds just an empty folder, so the opener cannot
// be found whatever the test machine has installed.
TEST_F(MainWindow, ViewWithNoOpenerOnThePathSaysSoInABox)
{
    form->SetShell(std::make_unique<TDesktopShell>());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", directory + "/sub/empty");
    // The search path belongs to the whole process, so it is put back even if an ASSERT ends the
    // test early.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    ShowActive();
    ClickEntry("b.txt");
    SendClick(form->viewbutton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().Text.toStdString(),
              "Cannot open the file: the desktop's opener xdg-open is not installed (it comes with xdg-utils).");
    EXPECT_TRUE(form->Enabled());
}

// A stand-in opener on PATH that starts and then ends with each status of
// xdg-open's other than success: each time a box, with the file's name.
TEST_F(MainWindow, ViewAnswersEveryFailureOfTheOpenerWithABox)
{
    form->SetShell(std::make_unique<TDesktopShell>());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("sub/opener")));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", directory + "/sub/opener");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    ShowActive();
    ClickEntry("b.txt");
    // Statuses 2 and 3 have a sentence of their own, while 1 and 4 share the general one, which
    // gives the status number.
    const struct {
        int status;
        const char* text;
    } rows[] = {
        {1, "Cannot open 'b.txt': the desktop's opener xdg-open failed (exit status 1)."},
        {2, "Cannot open 'b.txt': the desktop did not find the file."},
        {3, "Cannot open 'b.txt': no application on this desktop opens files of its kind."},
        {4, "Cannot open 'b.txt': the desktop's opener xdg-open failed (exit status 4)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        // The script is written anew for each row, and needs mode 0755 because the shell starts it
        // as a program.
        WriteWhole("sub/opener/xdg-open", "#!/bin/sh\nexit " + std::to_string(row.status) + "\n", 0755);
        reports.clear();
        SendClick(form->viewbutton);
        const QDeadlineTimer deadline(10000);
        // The opener runs as a process of its own and its exit status comes in later through the
        // event loop. Each wait is cut to 50 ms so that the deadline of ten seconds is looked at
        // even when no event arrives.
        while (reports.empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports.front().Text.toStdString(), row.text);
        EXPECT_TRUE(form->Enabled());
    }
}

// Elsewhere the path is the directory, a slash and the name. For the root that would give
// "//name", so the directory's own slash must serve.
TEST_F(MainWindow, ViewInTheRootPutsInNoSecondSlash)
{
    ShowActive();
    form->DirectoryListBox1->SetDirectory(QByteArray("/"));
    ASSERT_EQ(form->Filelistbox1->DirectoryName(), "/");
    // Many machines keep no plain file in /: make one where / is writable.
    const QByteArray made = "/vivivodod-view-" + QByteArray::number(QCoreApplication::applicationPid()) + ".txt";
    // Set up before the file is made, so no later return can leave it behind. If it was not made,
    // unlink just fails. The process number in the name keeps two test runs apart.
    const auto removeMade = qScopeGuard([&] { unlink(made.constData()); });
    if (form->Filelistbox1->Count() == 0) {
        // O_EXCL refuses a name that exists, so a file already in the root is not opened or
        // changed.
        const int file = open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0)
            GTEST_SKIP() << "no plain file in / to open, and / is not writable";
        close(file);
        form->Filelistbox1->ReadFileNames();
    }
    ASSERT_GT(form->Filelistbox1->Count(), 0);
    // Both calls are needed, as View passes over an entry that is current but not selected.
    form->Filelistbox1->SetItemIndex(0);
    form->Filelistbox1->SetSelected(0, true);
    SendClick(form->viewbutton);
    EXPECT_EQ(opened, (std::vector<QByteArray>{"/" + form->Filelistbox1->ItemName(0)}));
}

// All changes the selection and leaves the current entry, which View depends on. In an empty
// folder it has nothing to select and must not report an error.
TEST_F(MainWindow, AllSelectsEveryEntryAndKeepsTheCurrentOne)
{
    ShowActive();
    ClickEntry("b.txt");
    SendClick(form->selectallbutton);
    EXPECT_EQ(form->Filelistbox1->SelCount(), 3);
    EXPECT_EQ(form->Filelistbox1->ItemIndex(), IndexOf("b.txt"));

    form->DirectoryListBox1->SetDirectory(QByteArray("sub/empty"));
    ASSERT_EQ(form->Filelistbox1->Count(), 0);
    SendClick(form->selectallbutton);
    EXPECT_EQ(form->Filelistbox1->SelCount(), 0);
    EXPECT_TRUE(reports.empty());
}

// The four steps show that one file is opened, wiped and deleted before the next is opened, in
// list order. If the wipe stops midway, the files after that point are therefore still whole.
TEST_F(MainWindow, DeleteWipesTheSelectedFilesUnderTheBusyCursor)
{
    ShowActive();
    Select({"a.txt", "c.txt"});
    form->deletebutton->setFocus();
    Press(Qt::Key_D, Qt::AltModifier);

    ASSERT_EQ(files.Steps.size(), 4u);
    const struct {
        const char* operation;
        const char* name;
    } expected[] = {{"open", "a.txt"}, {"delete", "a.txt"}, {"open", "c.txt"}, {"delete", "c.txt"}};
    for (size_t i = 0; i < files.Steps.size(); ++i) {
        const ObservedFiles::TStep& step = files.Steps[i];
        EXPECT_EQ(step.Operation, expected[i].operation) << i;
        EXPECT_EQ(step.Name, expected[i].name) << i;
        EXPECT_EQ(step.Cursor, crHourGlass) << i;
        EXPECT_FALSE(step.Enabled) << i;
    }
    // The gauge's positions are handed to the window without waiting for its
    // paint: they are painted in order, rising, and the last (100) before the
    // window is restored and the gauge goes back to 0.
    ProcessEvents();
    const std::vector<int>& painted = paintCounter.Positions;
    // Finds the first paint of 100. Up to and including it the positions may repeat but not fall,
    // and after it 100 and 0 alone are allowed. Positions of 0, 50, 100, 100, 0 pass; 50, 0, 100
    // do not.
    const auto full = std::find(painted.begin(), painted.end(), 100);
    // Needed before the two checks that follow, since full + 1 would lie past the end of the list
    // if 100 was not found.
    ASSERT_NE(full, painted.end()) << "100 was never painted";
    EXPECT_TRUE(std::is_sorted(painted.begin(), full + 1));
    EXPECT_TRUE(std::all_of(full + 1, painted.end(), [](int position) { return position == 100 || position == 0; }));

    EXPECT_EQ(Screen->Cursor(), crDefault);
    // Qt keeps a stack of override cursors, so the window's own setting being back to normal does
    // not prove that the hourglass was taken off it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->Enabled());
    EXPECT_EQ(form->Progress1->Position(), 0);
    EXPECT_EQ(Entries(), std::vector<QByteArray>{"b.txt"});
    EXPECT_EQ(form->Filelistbox1->SelCount(), 0);
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_EQ(ReadWhole("b.txt"), "contents of b.txt");
    EXPECT_TRUE(reports.empty());
}

TEST_F(MainWindow, FailingDeleteIsReportedAndLeavesTheWindowIdle)
{
    ShowActive();
    SendClick(form->selectallbutton);
    // Removed behind the list's back, so b.txt is still selected and the wipe runs into it as its
    // second file. That gives one file before the failure and one after it to check.
    ASSERT_TRUE(QFile::remove("b.txt"));
    SendClick(form->deletebutton);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Text, "File not found.");
    EXPECT_EQ(reports[0].Title, "vivivodod");
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_EQ(ReadWhole("c.txt"), "contents of c.txt") << "no file after the failing one is touched";
    // The list is read again although the command failed; otherwise it would still show a.txt and
    // b.txt, which are gone.
    EXPECT_EQ(Entries(), std::vector<QByteArray>{"c.txt"});
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->Progress1->Position(), 0);
    EXPECT_TRUE(form->Enabled());
    // Idle once the loop has delivered what was queued during the command:
    // the window takes input again.
    ProcessEvents();
    SendClick(form->selectallbutton);
    // One entry is left in the list, and its being selected shows that the click was taken.
    EXPECT_EQ(form->Filelistbox1->SelCount(), 1);
}

// The wipe stops at its first file and the list cannot be read again after
// it (no descriptor left to hold the folder): both are reported, the failure
// that stopped the wipe first.
TEST_F(MainWindow, ARereadFailureIsReportedAfterTheFailureThatStoppedTheWipe)
{
    ShowActive();
    Select({"a.txt", "b.txt"});
    std::optional<TDescriptorLimit> noneLeft;
    FailFirstOpenAndReread(noneLeft);
    SendClick(form->deletebutton);
    // Lifted before the checks, because ReadWhole needs a descriptor of its own to read b.txt.
    noneLeft.reset();
    files.BeforeOpen = nullptr;

    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].Text, "File not found.");
    EXPECT_EQ(reports[1].Text, "Too many open files.");
    EXPECT_EQ(ReadWhole("b.txt"), "contents of b.txt");
    EXPECT_TRUE(form->Enabled());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// No report opens while the command runs beside the loop (a modal box there
// would take input the busy window must not): the failure of the wipe and
// that of the re-read come after it, in that order.
TEST_F(MainWindow, ReportsOfTheCommandOpenOnceItHasEnded)
{
    ShowActive();
    Select({"a.txt", "b.txt"});
    std::optional<TDescriptorLimit> noneLeft;
    FailFirstOpenAndReread(noneLeft);
    // The report function is replaced for this test by one that also notes whether the gate is
    // busy at that moment, so the order of the reports and their timing are seen together.
    std::vector<bool> runningAtReport;
    application.SetReportFunction([&](const TErrorReport& report) {
        reports.push_back(report);
        runningAtReport.push_back(InputGate().Busy());
    });
    SendClick(form->deletebutton);
    noneLeft.reset();
    files.BeforeOpen = nullptr;
    ProcessEvents();

    // One open and no delete: after a.txt fails, b.txt is not even opened.
    ASSERT_EQ(files.Steps.size(), 1u) << "only the first open, of a.txt";
    EXPECT_EQ(files.Steps[0].Name, "a.txt");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].Text, "File not found.");
    EXPECT_EQ(reports[1].Text, "Too many open files.");
    // Each is also true of an empty list; the check above that two reports came is what gives this
    // one its weight.
    EXPECT_THAT(runningAtReport, ::testing::Each(false));
    EXPECT_EQ(ReadWhole("b.txt"), "contents of b.txt");
}

// The files are named relative to the listed folder, held from the start of
// the command: a change of the current directory while the command runs
// reaches none of its calls.
TEST_F(MainWindow, DeleteNamesTheFilesInTheListedFolderWhateverIsCurrentMeanwhile)
{
    ShowActive();
    WriteWhole("sub/b.txt", "elsewhere");
    WriteWhole("sub/c.txt", "elsewhere");
    Select({"a.txt", "b.txt", "c.txt"});
    // At the first write a.txt is already open, while b.txt and c.txt are still to come. Were they
    // looked up in the current directory, the files of the same names in sub would be wiped
    // instead.
    files.DuringFirstWrite = [] { ASSERT_EQ(chdir("sub"), 0); };
    SendClick(form->deletebutton);
    EXPECT_TRUE(reports.empty()) << reports.front().Text.toStdString();
    // Absolute paths, so the answer does not depend on which directory the command leaves current.
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_FALSE(Exists(directory + "/" + name)) << name;
    EXPECT_EQ(ReadWhole(directory + "/sub/b.txt"), "elsewhere");
    EXPECT_EQ(ReadWhole(directory + "/sub/c.txt"), "elsewhere");
}

// A failure's box says the system's text first, then which file it came at
// and what became of the others.
TEST_F(MainWindow, AFailuresBoxNamesTheFileAndCountsTheOthers)
{
    ShowActive();
    Select({"a.txt", "b.txt", "c.txt"});
    files.BeforeOpen = [] {
        // The hook runs at each open. At the first, a.txt still exists and nothing happens; at the
        // second, a.txt has been wiped and deleted, so b.txt is removed just before its own open.
        // That gives the box its counts: one file wiped before, b.txt not written, and c.txt after
        // it not touched.
        if (Exists("b.txt") && !Exists("a.txt"))
            ASSERT_EQ(unlink("b.txt"), 0);
    };
    SendClick(form->deletebutton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Text, "File not found.");
    EXPECT_EQ(reports[0].Details,
              "Nothing was written to b.txt; 1 file was wiped before it; the file after it was not touched.");
    EXPECT_EQ(reports[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(ReadWhole("c.txt"), "contents of c.txt");
}

TEST_F(MainWindow, DeleteResolvesNamesInTheListedDirectory)
{
    // A change of directory that failed part-way can leave another directory
    // current; a same-named file there must not be the one wiped.
    ShowActive();
    WriteWhole("sub/a.txt", "elsewhere");
    Select({"a.txt"});
    // Moves the process but not the lists, which go on showing the folder above. The command has
    // to go by the listed folder, and make it current again.
    ChangeDirectory("sub");
    SendClick(form->deletebutton);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(Exists(directory + "/a.txt"));
    EXPECT_EQ(ReadWhole(directory + "/sub/a.txt"), "elsewhere");
    EXPECT_EQ(CurrentDirectory(), directory);
}

// The listed folder renamed while the window waited or during the wipe, its
// old path left empty or taken by another folder: the files wiped are the
// listed folder's, and afterwards the list, the path shown and the current
// directory are that folder under the path it has now, with no report.
TEST_F(MainWindow, DeleteWipesInTheFolderItListedAndShowsItWhereItNowIs)
{
    // What stands at the folder's old path after the rename: nothing, a new folder with a file of
    // the same name, or a link to sub. A command that went by path would fail on the first and
    // reach the wrong folder on the others.
    enum TTaken { Empty, NewFolder, LinkToAnother };
    const struct {
        const char* name;
        bool duringTheWipe;
        TTaken taken;
    } cases[] = {
        {"renamed while the window waited", false, Empty},
        {"renamed while the window waited, a new folder at its path", false, NewFolder},
        {"renamed during the wipe, a symbolic link to another folder at its path", true, LinkToAnother},
    };
    const QByteArray listed = directory + "/listed";
    const QByteArray moved = directory + "/moved";
    const auto checkRow = [&](const auto& c) {
        // Undoes the row before. The current directory may be the moved folder, so it is left
        // before that is removed. The old path is unlinked first because it may be a symbolic
        // link, which has to go without touching the folder it leads to; on a real folder unlink
        // fails and the recursive removal does the work.
        ChangeDirectory(directory);
        QDir(QFile::decodeName(moved)).removeRecursively();
        unlink(listed.constData());
        QDir(QFile::decodeName(listed)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(listed)));
        WriteWhole(listed + "/a.txt", "shown");
        WriteWhole(listed + "/b.txt", "kept");
        reports.clear();
        ShowActive();
        form->DirectoryListBox1->SetDirectory(listed);
        Select({"a.txt"});
        // The rename keeps the folder itself and changes just its path, so a handle on the folder
        // still leads to the files the user saw.
        const auto takePath = [&] {
            ASSERT_EQ(rename(listed.constData(), moved.constData()), 0);
            if (c.taken == NewFolder) {
                ASSERT_TRUE(QDir().mkpath(QFile::decodeName(listed)));
                WriteWhole(listed + "/a.txt", "never shown");
            } else if (c.taken == LinkToAnother) {
                ASSERT_EQ(symlink("sub", listed.constData()), 0);
            }
        };
        // With the hook the rename falls after a.txt has been overwritten and before it is
        // deleted; otherwise it happens before the command starts.
        if (c.duringTheWipe)
            files.BeforeDelete = takePath;
        else
            takePath();

        SendClick(form->deletebutton);
        // The hook refers to variables of this call, so it is cleared before they are gone.
        files.BeforeDelete = nullptr;

        EXPECT_TRUE(reports.empty());
        EXPECT_FALSE(Exists(moved + "/a.txt"));
        if (c.taken == NewFolder) {
            // Has the same name as the selected file but was not in the list the user chose from,
            // so its contents must be untouched.
            EXPECT_EQ(ReadWhole(listed + "/a.txt"), "never shown");
        }
        EXPECT_EQ(Entries(), std::vector<QByteArray>{"b.txt"}) << "another folder's files under the old path";
        EXPECT_EQ(form->Filelistbox1->DirectoryName(), moved);
        EXPECT_EQ(form->DirectoryListBox1->DirectoryName(), moved);
        EXPECT_EQ(CurrentDirectory(), moved);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

TEST_F(MainWindow, VolumeThatCannotBeMadeCurrentKeepsTheLists)
{
    const QString root = QFile::decodeName(directory);
    // Two made-up volumes, of which the second has no folder behind it, so choosing it fails on
    // every machine.
    form->DriveComboBox1->SetVolumeSource([root] {
        return std::vector<TVolume>{{root, "scratch"}, {root + "/gone", "gone"}};
    });
    ShowActive();
    form->DirectoryListBox1->SetDirectory(QByteArray("sub"));
    ASSERT_EQ(form->DriveComboBox1->Drive(), root);
    form->DriveComboBox1->setFocus();
    // Moves the selector to the volume that is not there. The selector has changed by the time the
    // failure is known, so it has to be set back, and its stored data with it, while both lists
    // and the current directory stay in sub.
    Press(Qt::Key_Down);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Text, "Invalid drive.");
    EXPECT_EQ(reports[0].Title, "vivivodod");
    EXPECT_EQ(form->DriveComboBox1->Drive(), root);
    EXPECT_EQ(form->DriveComboBox1->currentData().toString(), root);
    EXPECT_EQ(form->DirectoryListBox1->DirectoryName(), directory + "/sub");
    EXPECT_EQ(form->Filelistbox1->DirectoryName(), directory + "/sub");
    EXPECT_EQ(CurrentDirectory(), directory + "/sub");
    EXPECT_EQ(Entries(), std::vector<QByteArray>{"inner.txt"});
}

TEST_F(MainWindow, SmallerThanItsLayoutScrollsWithoutMovingControls)
{
    ShowActive();
    form->resize(300, 200);
    ProcessEvents();
    EXPECT_TRUE(form->HorzScrollBar()->isVisible());
    EXPECT_TRUE(form->VertScrollBar()->isVisible());
    // The controls keep their coordinates, and the window shows a part of the layout instead of
    // squeezing it.
    EXPECT_EQ(form->Filelistbox1->geometry(), MainWindowLayout::kFilelistbox1);
    EXPECT_EQ(form->BitBtn1->geometry(), MainWindowLayout::kAboutButton);
}

// Renders the window for a person to look at (main-window.png beside the test)
// and checks that every button's picture and caption fit inside its face.
TEST_F(MainWindow, RenderedButtonsShowWholeCaptions)
{
    ShowActive();
    ClickEntry("b.txt");
    const QImage shot = form->grab().toImage();
    EXPECT_EQ(shot.size(), form->size());
    shot.save(QCoreApplication::applicationDirPath() + "/main-window.png");

    for (TBitBtn* button :
         {form->deletebutton, form->viewbutton, form->selectallbutton, form->exitbutton, form->BitBtn1}) {
        // The places are measured from the inner rectangle's own left edge, which is why the
        // checks run from 0 to its width and not from its Left.
        const TRect inner = button->InnerRect();
        const TGlyphPlacement place = button->Placement();
        // The caption as drawn, without the accelerator's ampersand; measuring the stored text
        // would make the button seem too narrow.
        const int captionWidth = QFontMetrics(button->font()).horizontalAdvance(DisplayCaption(button->Caption()).Text);
        // The picture file holds its images side by side, so the width drawn is that of one: half
        // of the file for About, which has two.
        const int glyphWidth = button->Glyph().width() / button->NumGlyphs();
        EXPECT_GE(place.Glyph.X, 0) << button->Caption().toStdString();
        EXPECT_LE(place.Glyph.X + glyphWidth, place.Caption.X) << button->Caption().toStdString();
        EXPECT_LE(place.Caption.X + captionWidth, inner.Width()) << button->Caption().toStdString();
    }
}

// One step of a session: what changes on disk or in the list, the key then
// pressed (none: the watch alone), and both lists afterwards.
struct ListStep {
    const char* name;
    std::function<void()> change;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::string files;
    // Compared in the F5 test; the steps of the test that waits for the watch leave it empty and
    // do not look at it.
    std::string subdirectories;
};

TEST_F(MainWindow, F5AndCtrlHReadBothListsAfreshKeepingTheSelectionByName)
{
    ShowActive();
    Select({"b.txt", "c.txt"});
    form->Filelistbox1->SetItemIndex(IndexOf("c.txt"));
    form->Filelistbox1->setFocus();
    // Returns a function that looks the name up when the step runs. The table is built before the
    // first step, when .hidden is not yet in the list and its index would be wrong.
    const auto select = [this](const char* name) {
        return [this, name] {
            form->Filelistbox1->SetSelected(IndexOf(name), true);
            form->Filelistbox1->SetItemIndex(IndexOf(name));
        };
    };
    // The steps build on each other. A step that must change nothing leaves its trace for a later
    // one: e.txt, made before Shift+F5, must be missing there and appear with Ctrl+H.
    const std::vector<ListStep> steps = {
        {"F5 shows a file made since", [] { WriteWhole("a2.txt", "new"); }, Qt::Key_F5, Qt::NoModifier,
         "a.txt a2.txt *b.txt *c.txt<", "sub"},
        {"F5 drops a selected file removed since", [] { ASSERT_EQ(unlink("b.txt"), 0); }, Qt::Key_F5, Qt::NoModifier,
         "a.txt a2.txt *c.txt<", "sub"},
        {"F5: a renamed file is a new entry, not selected", [] { ASSERT_EQ(rename("c.txt", "d.txt"), 0); }, Qt::Key_F5,
         Qt::NoModifier, "a.txt a2.txt d.txt", "sub"},
        {"F5 from the directory list also shows a new subdirectory",
         [&] {
             ASSERT_TRUE(QDir().mkdir("new"));
             // Called at once, as part of this step, so that there is a selection to keep through
             // the re-read.
             select("a2.txt")();
             form->DirectoryListBox1->setFocus();
         },
         Qt::Key_F5, Qt::NoModifier, "a.txt *a2.txt< d.txt", "new sub"},
        {"Shift+F5 is no re-read", [] { WriteWhole("e.txt", "new"); }, Qt::Key_F5, Qt::ShiftModifier,
         "a.txt *a2.txt< d.txt", "new sub"},
        {"Ctrl+H shows the dot names in both lists, the selection kept",
         [] {
             ASSERT_TRUE(QDir().mkdir(".cache"));
             WriteWhole(".hidden", "dot");
         },
         Qt::Key_H, Qt::ControlModifier, ".hidden a.txt *a2.txt< d.txt e.txt", ".cache new sub"},
        {"a shown dot file is selected like any other", select(".hidden"), Qt::Key_F5, Qt::NoModifier,
         "*.hidden< a.txt *a2.txt d.txt e.txt", ".cache new sub"},
        {"Ctrl+H again hides them, and a hidden entry's selection goes with it", nullptr, Qt::Key_H,
         Qt::ControlModifier, "a.txt *a2.txt d.txt e.txt", "new sub"},
        {"plain H is no toggle", nullptr, Qt::Key_H, Qt::NoModifier, "a.txt *a2.txt d.txt e.txt", "new sub"},
    };
    for (const ListStep& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.change)
            step.change();
        // At once: what the key did, before the watch could have done anything.
        Press(step.key, step.modifiers, step.key == Qt::Key_H && step.modifiers == Qt::NoModifier ? "h" : "");
        EXPECT_EQ(FileListState(), step.files);
        EXPECT_EQ(SubdirectoryNames(), step.subdirectories);
    }
    // Two toggles bring it back to where it started, and plain H did not count as a third.
    EXPECT_EQ(form->ShowHidden(), false);
    EXPECT_TRUE(reports.empty());
}

// The listed folder renamed while the window waited, its old path taken by a
// symbolic link to another folder: F5 reads the folder listed again, and
// both lists show it under the path it has now.
TEST_F(MainWindow, F5ShowsARenamedFolderWhereItNowIsInBothLists)
{
    const QByteArray listed = directory + "/listed";
    const QByteArray moved = directory + "/moved";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(listed)));
    WriteWhole(listed + "/kept.txt", "kept");
    ShowActive();
    form->DirectoryListBox1->SetDirectory(listed);
    ASSERT_EQ(rename(listed.constData(), moved.constData()), 0);
    // If F5 followed the old path it would list inner.txt from sub, so the link makes a wrong
    // folder visible where a missing one would just give an error.
    ASSERT_EQ(symlink("sub", listed.constData()), 0);
    form->Filelistbox1->setFocus();

    Press(Qt::Key_F5);

    EXPECT_EQ(Entries(), std::vector<QByteArray>{"kept.txt"});
    EXPECT_EQ(form->Filelistbox1->DirectoryName(), moved);
    EXPECT_EQ(form->DirectoryListBox1->DirectoryName(), moved);
    EXPECT_EQ(CurrentDirectory(), moved);
    EXPECT_TRUE(reports.empty());
}

TEST_F(MainWindow, WhenIdleTheFileListFollowsTheDiskKeepingTheSelectionByName)
{
    ShowActive();
    Select({"b.txt", "c.txt"});
    form->Filelistbox1->SetItemIndex(IndexOf("c.txt"));
    // No key is pressed in these steps; the watch alone has to bring the list to the expected
    // state. Here too a step starts from what the one before it left, so the order counts.
    const std::vector<ListStep> steps = {
        {"a file made", [] { WriteWhole("new.txt", "new"); }, 0, {}, "a.txt *b.txt *c.txt< new.txt", ""},
        {"a selected file removed", [] { ASSERT_EQ(unlink("b.txt"), 0); }, 0, {}, "a.txt *c.txt< new.txt", ""},
        {"the current file renamed: its selection stays with the old name",
         [] { ASSERT_EQ(rename("c.txt", "renamed.txt"), 0); },
         0,
         {},
         "a.txt new.txt renamed.txt",
         ""},
        {"a file moved in from elsewhere",
         [] { ASSERT_EQ(rename("sub/inner.txt", "inner.txt"), 0); },
         0,
         {},
         "a.txt inner.txt new.txt renamed.txt",
         ""},
        {"in the directory listed next",
         [this] {
             // The watch has to move with the list. inner.txt was moved out of sub in the step
             // before, so late.txt is the one file there.
             form->DirectoryListBox1->SetDirectory(QByteArray("sub"));
             WriteWhole("late.txt", "late"); // the listed directory is the current one
         },
         0,
         {},
         "late.txt",
         ""},
    };
    qint64 slowest = 0;
    for (const ListStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QElapsedTimer waited;
        waited.start();
        // Ends as soon as the list is right, so ten seconds are spent just on a failure. Events
        // are processed inside the loop because the watch needs it running to notice a change.
        while (FileListState() != step.files && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(FileListState(), step.files);
        slowest = std::max(slowest, waited.elapsed());
    }
    // Goes into the test report as a figure to look at, with no limit set on it here.
    RecordProperty("slowest_change_shown_ms", int(slowest));
    EXPECT_TRUE(reports.empty());
}

TEST_F(MainWindow, AChangeSeenWhileDeleteRunsWaitsUntilTheCommandHasEnded)
{
    ShowActive();
    Select({"a.txt", "c.txt"});
    std::vector<std::string> during;
    // As the window does when it keeps painting during a long wipe: the loop
    // runs with its timers, for several of the watch's ticks, while the
    // directory changes under the command.
    files.DuringFirstWrite = [&] {
        WriteWhole("arrived.txt", "new");
        QElapsedTimer spun;
        spun.start();
        while (spun.elapsed() < 6 * TDirectoryWatch::kTickMilliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            during.push_back(FileListState());
        }
    };
    SendClick(form->deletebutton);
    // Each holds for an empty list as well, so without this the next check could pass with no
    // state noted at all.
    ASSERT_FALSE(during.empty());
    EXPECT_THAT(during, ::testing::Each(::testing::Eq("*a.txt b.txt *c.txt")))
        << "the file list changed while Delete ran";
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_FALSE(Exists("c.txt"));
    // The re-read at the end does both jobs: the two wiped files go, and the file that arrived
    // meanwhile appears.
    EXPECT_EQ(FileListState(), "arrived.txt b.txt");
    EXPECT_TRUE(reports.empty());
}

// Files dragged from a file manager and dropped on any control, as the
// window system hands them over: text/uri-list with percent escapes.
TEST_F(MainWindow, DroppedFilesAreTakenAsFilesNamedOnTheCommandLine)
{
    ASSERT_EQ(symlink("a.txt", "link.txt"), 0);
    const QByteArray latin1 = "caf\xe9";
    WriteWhole(latin1, "latin-1");
    const auto remove = qScopeGuard([&] { unlink(latin1.constData()); });
    const auto uri = [&](const char* name) {
        // The slash is left out of the escaping so that the path keeps its parts, while a byte
        // such as E9 becomes "%E9", which the window has to turn back into that one byte.
        return "file://" + (directory + "/" + name).toPercentEncoding("/") + "\r\n";
    };
    // In the second row c.txt is named first in the drop and ends up as the current entry. A
    // refused drop leaves the list exactly as it was, with b.txt selected, even when its first
    // file would have been good.
    const struct {
        const char* name;
        QByteArray uris;
        std::string list;   // afterwards, as FileListState gives it
        const char* listed; // below the scratch folder: the lists' directory and the current one
        std::string report; // the box shown; empty: none
    } rows[] = {
        {"one file", uri("sub/inner.txt"), "*inner.txt<", "/sub", ""},
        {"files of one folder, exactly those selected", uri("c.txt") + uri("a.txt"), "*a.txt b.txt *c.txt< caf\xe9", "",
         ""},
        {"a name in no encoding, byte for byte", uri("caf\xe9"), "a.txt b.txt c.txt *caf\xe9<", "", ""},
        {"files of two folders", uri("a.txt") + uri("sub/inner.txt"), "a.txt *b.txt< c.txt caf\xe9", "",
         "'" + directory.toStdString() + "/sub/inner.txt': not in the folder of '" + directory.toStdString() +
             "/a.txt'; the files must all be in one folder."},
        {"a folder is listed", uri("sub"), "inner.txt", "/sub", ""},
        {"a link", uri("link.txt"), "a.txt *b.txt< c.txt caf\xe9", "",
         "'" + directory.toStdString() + "/link.txt': neither a plain file nor a folder."},
        {"no local file", "http://example.org/a.txt\r\n", "a.txt *b.txt< c.txt caf\xe9", "",
         "'http://example.org/a.txt': not a local file."},
    };
    ShowActive();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        form->DirectoryListBox1->SetDirectory(directory);
        // Gives each row the same start, with b.txt selected and current, so that a drop which
        // changes nothing can be told from one that clears the selection.
        form->SelectFiles({"b.txt"});
        reports.clear();
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), row.uris);
        const TDropResult dropped = DragAndDrop(*form->Filelistbox1, QPoint(20, 20), data);
        // Accepted even in the rows that end in a report: the window takes the drop first, then
        // reads it and says what is wrong with it.
        EXPECT_TRUE(dropped.DragAccepted);
        EXPECT_TRUE(dropped.DropAccepted);
        EXPECT_EQ(FileListState(), row.list);
        EXPECT_EQ(QDir::currentPath().toStdString(), (directory + row.listed).toStdString());
        EXPECT_EQ(form->DirectoryListBox1->DirectoryName().toStdString(), (directory + row.listed).toStdString());
        EXPECT_EQ(reports.size(), row.report.empty() ? 0u : 1u);
        if (!row.report.empty() && !reports.empty())
            EXPECT_EQ(reports.front().Text.toStdString(), row.report);
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            EXPECT_EQ(ReadWhole(directory + "/" + name), std::string("contents of ") + name) << "wiped by a drop";
    }
}

TEST_F(MainWindow, NothingIsTakenByADropWhileDeleteRuns)
{
    ShowActive();
    Select({"a.txt"});
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), "file://" + directory + "/sub\r\n");
    // Starts as accepted, so the test fails if the hook does not run and nothing was tried during
    // the wipe.
    TDropResult dropped{true, true};
    files.DuringFirstWrite = [&] {
        // The hook runs on the thread that writes, and Qt allows widgets to be used on the GUI
        // thread alone, so the drop is carried over to that thread.
        CallOnLoopThread([&] { dropped = DragAndDrop(*form->Filelistbox1, QPoint(20, 20), data); });
    };
    SendClick(form->deletebutton);
    EXPECT_FALSE(dropped.DragAccepted);
    EXPECT_FALSE(dropped.DropAccepted);
    EXPECT_EQ(FileListState(), "b.txt c.txt");
    EXPECT_EQ(QDir::currentPath().toStdString(), directory.toStdString());
    // The disabled window alone refuses them, busy or not.
    form->SetEnabled(false);
    ProcessEvents();
    const TDropResult disabled = DragAndDrop(*form->Filelistbox1, QPoint(20, 20), data);
    EXPECT_FALSE(disabled.DragAccepted);
    EXPECT_FALSE(disabled.DropAccepted);
    form->SetEnabled(true);
    // Once the input queued meanwhile has been passed over, drops are taken again.
    ProcessEvents();
    const TDropResult after = DragAndDrop(*form->Filelistbox1, QPoint(20, 20), data);
    EXPECT_TRUE(after.DragAccepted);
    EXPECT_TRUE(after.DropAccepted);
    EXPECT_EQ(FileListState(), "inner.txt");
}

// The files are written beside the loop, on a thread of their own, while the
// window is disabled and busy; afterwards it is neither.
TEST_F(MainWindow, DeleteWritesBesideTheLoopWhileTheWindowIsBusy)
{
    ShowActive();
    Select({"a.txt"});
    // The three flags start at the opposite of what is expected, so a hook that did not run fails
    // the test.
    bool besideTheLoop = false;
    bool busyDuringTheWrites = false;
    bool enabledDuringTheWrites = true;
    files.DuringFirstWrite = [&] {
        besideTheLoop = QThread::currentThread() != qApp->thread();
        busyDuringTheWrites = InputGate().Busy();
        // The window is asked on its own thread and the answer brought back, as the hook itself
        // runs beside the loop.
        enabledDuringTheWrites = CallOnLoopThreadFor<bool>([&] { return form->Enabled(); });
    };
    EXPECT_FALSE(InputGate().Busy());
    SendClick(form->deletebutton);
    EXPECT_TRUE(besideTheLoop);
    EXPECT_TRUE(busyDuringTheWrites);
    EXPECT_FALSE(enabledDuringTheWrites);
    EXPECT_FALSE(InputGate().Busy()) << "the window stayed busy after the command";
    EXPECT_TRUE(form->Enabled());
    EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(MainWindow, DeleteWipesAShownDotFileLikeAnyOther)
{
    WriteWhole(".secret", "dot file contents");
    // Held open to read what the wipe left: a second name would make the command ask.
    const int seen = open(".secret", O_RDONLY | O_CLOEXEC);
    // An open descriptor keeps the file's blocks after its name is gone, so what the wipe wrote
    // can still be read when the command has deleted it.
    ASSERT_GE(seen, 0);
    const auto closeSeen = qScopeGuard([seen] { close(seen); });
    ShowActive();
    Press(Qt::Key_H, Qt::ControlModifier);
    ASSERT_EQ(FileListState(), ".secret a.txt b.txt c.txt");
    Select({".secret"});
    SendClick(form->deletebutton);
    EXPECT_FALSE(Exists(".secret"));
    char left[32] = {};
    // "dot file contents" has 17 bytes and the buffer 32, so a result of exactly 17 also shows
    // that the wipe neither shortened nor lengthened the file.
    EXPECT_EQ(pread(seen, left, sizeof left, 0), 17);
    EXPECT_EQ(std::string(left, 17), std::string(17, 'X'));
    EXPECT_EQ(FileListState(), "a.txt b.txt c.txt");
    EXPECT_TRUE(reports.empty());
}

namespace {

// Apart from the MainWindow fixture because these tests make the application and the form
// themselves, as the program does, and check how both end.
class ProgramBlock : public ScratchDirectoryTest {};

} // namespace

TEST_F(ProgramBlock, ExitAndTheWindowsCloseEndTheLoopWithCodeZero)
{
    const struct {
        const char* name;
        void (*close)();
    } ways[] = {
        {"Alt+X",
         [] {
             // Keys go to the focused widget, or to the form if nothing has the focus yet.
             SendKey(QApplication::focusWidget() ? QApplication::focusWidget() : Form1, Qt::Key_X, Qt::AltModifier);
         }},
        {"the window's close", [] { Form1->close(); }},
    };
    for (const auto& way : ways) {
        TApplication application("/usr/bin/vivivodod");
        // Fills in the global as well as making the form; once the loop has ended it must be null
        // again, so that the next round starts clean.
        application.CreateForm(Form1);
        EXPECT_EQ(application.MainForm(), Form1) << way.name;
        // With a delay of 0 it waits in the queue until Run starts the loop. Called directly, it
        // would close the window before there was a loop to end.
        QTimer::singleShot(0, way.close);
        // Should the way fail, this ends the loop so that the test does.
        QTimer guard;
        guard.setSingleShot(true);
        // Code 7 differs from the expected 0, so a loop ended by this timer shows as a failure and
        // not as a hang.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(5000);
        EXPECT_EQ(application.Run(), 0) << way.name;
        EXPECT_TRUE(application.Terminated()) << way.name;
        EXPECT_EQ(Form1, nullptr) << way.name;
        EXPECT_TRUE(application.Forms().empty()) << way.name;
    }
}

TEST_F(ProgramBlock, StartUpStepsMakeTheApplicationAndTheMainWindow)
{
    int argc = 1;
    char name[] = "vivivodod";
    char* argv[] = {name, nullptr};
    // Both signals are first put to their default action, so that finding them ignored later can
    // only be the work of InitializePlatform. The former actions are kept for putting back.
    const auto defaultAction = std::signal(SIGXFSZ, SIG_DFL);
    const auto brokenPipeAction = std::signal(SIGPIPE, SIG_DFL);
    InitializePlatform(argc, argv);
    // signal returns the action it replaces, so this line reads what start-up had set and restores
    // the former action in one call.
    EXPECT_EQ(std::signal(SIGXFSZ, defaultAction), SIG_IGN) << "a write past ulimit -f would end the program";
    EXPECT_EQ(std::signal(SIGPIPE, brokenPipeAction), SIG_IGN)
        << "--verbose into a pipe whose reader has gone would end the program mid-wipe";
    ASSERT_NE(Application, nullptr);
    EXPECT_EQ(Application->Title(), TitleFromFileName(QCoreApplication::applicationFilePath()));
    EXPECT_FALSE(Application->Icon().isNull());
    EXPECT_EQ(QGuiApplication::desktopFileName(), "vivivodod");

    CreateForms();
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Form1->Filelistbox1->DirectoryName(), CurrentDirectory());

    // Undoes start-up: both globals must be null afterwards, while the QApplication the tests run
    // on, which InitializePlatform did not make, has to survive.
    FinalizePlatform();
    EXPECT_EQ(Application, nullptr);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_NE(QCoreApplication::instance(), nullptr) << "a QApplication made elsewhere stays";
}

TEST_F(ProgramBlock, StartedInADirectoryThatHasGoneReportsAndEnds)
{
    ASSERT_TRUE(QDir().mkdir("gone"));
    ChangeDirectory("gone");
    // Linux lets an empty folder be removed while it is a process's current directory; the process
    // is then in a folder that has no path.
    ASSERT_TRUE(QDir(ScratchPath()).rmdir("gone"));
    QString text;
    QString title;
    // Queued before the program starts, because the message box holds up RunProject1 until it is
    // closed. The box runs an event loop of its own, in which this timer fires, notes the text and
    // title, and presses OK so that the call can return.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            title = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        }
    });
    int argc = 1;
    char name[] = "vivivodod";
    char* argv[] = {name, nullptr};
    // The failure while the form is being made must come out as exit code 1, after the report and
    // with both globals cleared.
    EXPECT_EQ(RunProject1(argc, argv), 1);
    EXPECT_EQ(text, "File not found.");
    EXPECT_EQ(title, TitleFromFileName(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(Application, nullptr);
    EXPECT_EQ(Form1, nullptr);
}
