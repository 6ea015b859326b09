// What a screen reader learns of the program's two windows, through Qt's
// accessibility interfaces on the offscreen platform: each control's role,
// name, state and actions, the file rows as drawn, and the events that tell
// of selection, focus, the gauge and the disabled window during a wipe.
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>

#include "app/About.h"
#include "app/Project1.h"
#include "app/Unit1.h"
#include "controls/ExtFile.h"
#include "controls/Progress.h"
#include "platform/widgets/Announcement.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bevel.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/InputGate.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/QuestionBox.h"
#include "support/AccessibleTesting.h"
#include "support/InputEvents.h"
#include "support/QtPrinting.h"
#include "support/ScratchDirectory.h"

namespace {

// Delivers the events already posted, then handles what is pending from the window system and
// timers, and returns without waiting for more. Work that a request leaves for the loop, such as a
// button's Press, is carried out in here, so tests look at its effect after this call.
void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// 5 January 1997, 14:07:08 local time (the tests run in UTC).
void SetModified(const char* name)
{
    // The fields count from different bases: tm_year from 1900 and tm_mon from 0, so 97 and 0 mean
    // January 1997, while tm_mday counts from 1.
    tm local{};
    local.tm_year = 97;
    local.tm_mon = 0;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_sec = 8;
    // Has mktime work out whether summer time applies; the 0 left by the initialiser would claim
    // that it does not.
    local.tm_isdst = -1;
    const time_t seconds = mktime(&local);
    // The first entry is the access time, the second the modification time, both on the whole
    // second.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // A relative name is taken from the current directory. On failure the assertion leaves this
    // helper only; the caller goes on with the test already marked as failed.
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0) << name;
}

// Qt keeps one interface per object and owns it: callers must not delete it, and asking twice for
// a living object gives the same pointer, which the tests rely on when they compare interfaces.
QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// A missing interface and one without actions both give an empty list, so tables can write {} for
// controls that offer nothing.
QStringList ActionsOf(QAccessibleInterface* accessible)
{
    QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList();
}

// Sends press and release straight to the target, so the click has been handled on return. The
// buttons argument is the state after the event: the left button is held at the press and no
// button at the release.
void CtrlClick(QWidget* target, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(target, &event);
    }
}

// Requests the action as an assistive tool would, without first asking whether it is offered or
// the control enabled, so tests can also show that a request is refused. A null target fails the
// test and returns before it is dereferenced.
void Do(QAccessibleInterface* accessible, const QString& action)
{
    ASSERT_TRUE(accessible && accessible->actionInterface()) << Describe(accessible);
    accessible->actionInterface()->doAction(action);
}

// The program's windows as start-up makes them, the main window shown, in a
// folder of three files and a subfolder; accessibility on, events recorded.
class AccessibleProgram : public ScratchDirectoryTest {
protected:
    // The folder is filled before CreateForms, so that the lists find the files at their first
    // reading.
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        // A fatal assertion in the base's SetUp returns from that function alone; without this
        // check the files would be written although there may be no scratch directory.
        ASSERT_FALSE(HasFatalFailure());
        WriteWhole("a.txt", std::string(1234, 'a'));
        WriteWhole("b.txt", "twelve bytes");
        WriteWhole("empty", "");
        for (const char* name : {"a.txt", "b.txt", "empty"})
            SetModified(name);
        ASSERT_TRUE(QDir().mkdir("sub"));
        InitializePlatform(argc, argv);
        CreateForms();
        Form1->Show();
        ProcessEvents();
        // Drops what was recorded while the windows were created and shown, so each test starts
        // from an empty record.
        recorder.Clear();
    }
    // Runs in the reverse order of SetUp: the platform is finalized first, then the scratch
    // directory's own teardown follows.
    void TearDown() override
    {
        FinalizePlatform();
        ScratchDirectoryTest::TearDown();
    }

    TExtFileListBox* Files() const { return Form1->Filelistbox1; }
    // Looks the row up afresh at each call. A reread of the folder discards the interfaces of the
    // old rows, so a pointer kept across one must not be used.
    QAccessibleInterface* FileRow(int row) const { return Accessible(Files())->child(row); }

    TAccessibleEventRecorder recorder;
    // Members rather than locals of SetUp: Qt's application object refers to argc and argv for as
    // long as it lives.
    int argc = 1;
    // Nine letters and the terminating null.
    char program[10] = "vivivodod";
    char* argv[2] = {program, nullptr};
};

} // namespace

// One table row per control, compared field by field through the interface alone. The table
// expects no control to be focused, so the focus is moved to a button after the loop.
TEST_F(AccessibleProgram, EveryControlOfBothWindowsHasItsRoleNameStateAndActions)
{
    const QString press = QAccessibleActionInterface::pressAction();
    const QString focus = QAccessibleActionInterface::setFocusAction();
    struct TCase {
        // Used in the failure trace alone; it is not compared with anything.
        const char* Control;
        QObject* Object;
        QAccessible::Role Role;
        QString Name;
        // Empty when the control has no accelerator; the check of its key binding is then skipped.
        QString Shortcut;
        // The state flags as StateNames lists them, separated by spaces; empty when it names none.
        std::string States;
        QString Value;
        // Direct children only: the panel counts as one of AboutBox's 4, and its own 5 are the
        // icon and four labels. For the file list they are the three file rows; the subfolder is
        // not among them.
        int Children;
        QStringList Actions;
    };
    // Form1: its ten controls and the two scroll bars it shows when smaller
    // than its layout; AboutBox: the panel, OK and the two scroll bars.
    const TCase cases[] = {
        {"Form1", Form1, QAccessible::Window, "Vivivodod", "", "", "", 12, {}},
        {"deletebutton",
         Form1->deletebutton,
         QAccessible::Button,
         "Delete",
         "Alt+D",
         "focusable",
         "",
         0,
         {press, focus}},
        {"viewbutton", Form1->viewbutton, QAccessible::Button, "View", "Alt+V", "focusable", "", 0, {press, focus}},
        {"BitBtn1", Form1->BitBtn1, QAccessible::Button, "About", "Alt+A", "focusable", "", 0, {press, focus}},
        // "&About" comes first in creation order and takes Alt+A.
        {"selectallbutton", Form1->selectallbutton, QAccessible::Button, "All", "", "focusable", "", 0, {press, focus}},
        {"exitbutton", Form1->exitbutton, QAccessible::Button, "Exit", "Alt+X", "focusable", "", 0, {press, focus}},
        {"Filelistbox1",
         Form1->Filelistbox1,
         QAccessible::List,
         "Files",
         "",
         "focusable multiSelectable",
         "",
         3,
         {focus}},
        {"DirectoryListBox1",
         Form1->DirectoryListBox1,
         QAccessible::List,
         "Folders",
         "",
         "focusable",
         "",
         int(Form1->DirectoryListBox1->Rows().size()),
         {focus}},
        {"Progress1", Form1->Progress1, QAccessible::ProgressBar, "Progress", "", "focusable", "0", 0, {focus}},
        {"Bevel1", Form1->Bevel1, QAccessible::Grouping, "", "", "", "", 0, {}},
        {"AboutBox", AboutBox, QAccessible::Dialog, "About", "", "invisible", "", 4, {}},
        {"Panel1", AboutBox->Panel1, QAccessible::Grouping, "", "", "invisible", "", 5, {}},
        {"ProgramIcon", AboutBox->ProgramIcon, QAccessible::Graphic, "Vivivodod", "", "invisible", "", 0, {}},
        {"ProductName", AboutBox->ProductName, QAccessible::StaticText, "Vivivodod", "", "invisible", "", 0, {}},
        {"Version", AboutBox->Version, QAccessible::StaticText, "Version 1.00", "", "invisible", "", 0, {}},
        {"Copyright",
         AboutBox->Copyright,
         QAccessible::StaticText,
         AboutBox->Copyright->Caption(),
         "",
         "invisible",
         "",
         0,
         {}},
        {"Comments", AboutBox->Comments, QAccessible::StaticText, "FreeWare", "", "invisible", "", 0, {}},
        {"OKButton",
         AboutBox->OKButton,
         QAccessible::Button,
         "OK",
         "",
         "invisible focusable default",
         "",
         0,
         {press, focus}},
    };
    // A lambda, so that a failed ASSERT_NE abandons this control and the loop still checks the
    // others.
    const auto checkRow = [&](const auto& c) {
        QAccessibleInterface* accessible = Accessible(c.Object);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), c.Role);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.Name);
        EXPECT_EQ(accessible->text(QAccessible::Accelerator), c.Shortcut);
        EXPECT_EQ(StateNames(accessible->state()), c.States);
        EXPECT_EQ(accessible->text(QAccessible::Value), c.Value);
        EXPECT_EQ(accessible->childCount(), c.Children);
        EXPECT_EQ(ActionsOf(accessible), c.Actions);
        // This guard also keeps the call away from controls without an action interface, where it
        // would dereference null; the rows with a shortcut are buttons.
        if (!c.Shortcut.isEmpty()) {
            EXPECT_EQ(accessible->actionInterface()->keyBindingsForAction(press), QStringList{c.Shortcut});
        }
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Control);
        checkRow(c);
    }
    // Focus adds its own word to the state, and the invisible and default flags stay absent.
    Form1->deletebutton->setFocus();
    EXPECT_EQ(StateNames(Accessible(Form1->deletebutton)->state()), "focusable focused");
}

// Moves the gauge once from the program and once through the accessibility interface, then counts
// the announcements: the program's move to 40 is told, the tool's attempt at 70 has no effect.
TEST_F(AccessibleProgram, TheGaugeIsAReadOnlyProgressBetweenItsMinimumAndMaximum)
{
    QAccessibleInterface* gauge = Accessible(Form1->Progress1);
    ASSERT_NE(gauge->valueInterface(), nullptr);
    Form1->Progress1->SetPosition(40);
    EXPECT_EQ(gauge->valueInterface()->currentValue(), QVariant(40));
    EXPECT_EQ(gauge->valueInterface()->minimumValue(), QVariant(0));
    EXPECT_EQ(gauge->valueInterface()->maximumValue(), QVariant(100));
    EXPECT_EQ(gauge->text(QAccessible::Value), "40");
    gauge->valueInterface()->setCurrentValue(70);
    EXPECT_EQ(Form1->Progress1->Position(), 40) << "the user cannot move the gauge";

    // Read after the attempt at 70, so a size of 1 also shows that the attempt was not announced.
    const auto changes = recorder.Of(QAccessible::ValueChanged, Form1->Progress1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Value, QVariant(40));
    Form1->Progress1->SetPosition(40);
    EXPECT_EQ(recorder.Of(QAccessible::ValueChanged, Form1->Progress1).size(), 1u)
        << "an unchanged position says nothing";
}

// Reads the rows in their first state, then after changes to the columns, the disk, the selection
// and the focus mark. The steps build on each other, so their order matters.
TEST_F(AccessibleProgram, FileRowsReadAsDrawnWithTheirSelectionAndFocus)
{
    ASSERT_EQ(Files()->Count(), 3);
    // 1234 bytes read as "1,234" and 14:07:08 as "2:07:08 pm": the name is made of the columns'
    // texts, joined by a comma and a space.
    const char* names[] = {"a.txt, 1,234, 1/5/97, 2:07:08 pm", "b.txt, 12, 1/5/97, 2:07:08 pm",
                           // An empty file draws no size.
                           "empty, 1/5/97, 2:07:08 pm"};
    const auto checkRow = [&](int row) {
        QAccessibleInterface* accessible = FileRow(row);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::ListItem);
        EXPECT_EQ(accessible->text(QAccessible::Name), names[row]);
        // Parent and index must lead back to where the row came from, since a tool walks the tree
        // both ways.
        EXPECT_EQ(accessible->parent(), Accessible(Files()));
        EXPECT_EQ(Accessible(Files())->indexOfChild(accessible), row);
        EXPECT_EQ(accessible, FileRow(row)) << "one description per row";
        EXPECT_EQ(StateNames(accessible->state()), "focusable selectable");
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        checkRow(row);
    }
    // The list's description is the folder shown, in canonical form; the scratch path is resolved
    // the same way, so that a symbolic link in it makes no difference.
    EXPECT_EQ(Accessible(Files())->text(QAccessible::Description), QDir(ScratchPath()).canonicalPath());

    // A hidden column is not read; a file gone since the listing shows, and
    // reads, its name alone.
    Files()->SetShowDate(false);
    // The date goes, while size and time keep their places.
    EXPECT_EQ(FileRow(0)->text(QAccessible::Name), "a.txt, 1,234, 2:07:08 pm");
    Files()->SetShowDate(true);
    // The list is not reread: the row stays, and its text follows the disk at the time of asking.
    ASSERT_EQ(unlink("b.txt"), 0);
    EXPECT_EQ(FileRow(1)->text(QAccessible::Name), "b.txt");

    Files()->setFocus();
    // The two calls are independent: this one puts the focus mark on row 1 without selecting it,
    // the next selects row 2 without moving the mark. The states below keep them apart.
    Files()->SetItemIndex(1);
    Files()->SetSelected(2, true);
    EXPECT_EQ(StateNames(FileRow(1)->state()), "focusable focused selectable");
    EXPECT_EQ(StateNames(FileRow(2)->state()), "focusable selectable selected");
    EXPECT_EQ(Accessible(Files())->focusChild(), FileRow(1));
    // Both rect and childAt use screen coordinates, so the centre of row 2 must be found to lie in
    // row 2.
    EXPECT_EQ(Accessible(Files())->childAt(FileRow(2)->rect().center().x(), FileRow(2)->rect().center().y()),
              FileRow(2));

    // Through the rows' own actions.
    Do(FileRow(0), QAccessibleActionInterface::toggleAction());
    // The same action in the other direction: row 0 was unselected and becomes selected, row 2 was
    // selected and is released.
    Do(FileRow(2), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(Files()->Selected(0));
    EXPECT_FALSE(Files()->Selected(2));
    // Moves the mark from row 1 to row 2, which ItemIndex reports.
    Do(FileRow(2), QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(Files()->ItemIndex(), 2);
}

// Each step from the state the one before left: the row whose selection
// changed, "+1" selected, "-1" unselected, "*" the selection of several rows
// changed at once, and "f1" the focus mark moved.
TEST_F(AccessibleProgram, SelectionAndTheFocusMarkAreAnnouncedRowByRowOrAllAtOnce)
{
    // The list takes the focus before the first step clears the record, so the events of gaining
    // it are not counted as part of the click.
    Files()->setFocus();
    ProcessEvents();
    // A point 4 pixels inside the row from its left and top edges.
    const QPoint row0(4, Files()->ItemRect(0).Top + 4);
    struct TStep {
        const char* Input;
        std::function<void()> Do;
        // The exact announcements in order, separated by spaces; empty when the step must say
        // nothing.
        std::string Heard;
    };
    // The selected rows step by step: {0}; {0,1}; {1}; {0,1}; {1}; Down moves the mark to 1 and
    // leaves {1}, so the mark alone is heard. Ctrl+A adds 0 and 2, two rows at once, hence "*";
    // All then changes nothing. End leaves {2}, dropping two rows; All adds them back. The last
    // click drops 2, where the mark already stands, so no "f2" follows.
    const TStep steps[] = {
        {"click row 0", [&] { SendClick(Files()->viewport(), row0); }, "+0 f0"},
        {"Shift+Down", [&] { SendKey(Files(), Qt::Key_Down, Qt::ShiftModifier); }, "+1 f1"},
        {"Ctrl+click row 0", [&] { CtrlClick(Files()->viewport(), row0); }, "-0 f0"},
        {"Space", [&] { SendKey(Files(), Qt::Key_Space); }, "+0"},
        {"Ctrl+Space", [&] { SendKey(Files(), Qt::Key_Space, Qt::ControlModifier); }, "-0"},
        {"Down: row 1 alone, as it was", [&] { SendKey(Files(), Qt::Key_Down); }, "f1"},
        {"Ctrl+A", [&] { SendKey(Files(), Qt::Key_A, Qt::ControlModifier); }, "*"},
        {"All, every row selected",
         [&] { Do(Accessible(Form1->selectallbutton), QAccessibleActionInterface::pressAction()); }, ""},
        {"End", [&] { SendKey(Files(), Qt::Key_End); }, "* f2"},
        {"All", [&] { Do(Accessible(Form1->selectallbutton), QAccessibleActionInterface::pressAction()); }, "*"},
        {"Ctrl+click row 2: one row", [&] { CtrlClick(Files()->viewport(), QPoint(4, Files()->ItemRect(2).Top + 4)); },
         "-2"},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Input);
        // Each step is judged by its own events, though the selection carries over from the step
        // before.
        recorder.Clear();
        step.Do();
        // Needed for the All button, whose press is carried out by the loop; the keys and clicks
        // were delivered directly.
        ProcessEvents();
        std::string heard;
        for (const TAccessibleEventRecord& event : recorder.Events()) {
            // Events of other objects, such as the pressed button, are left out.
            if (event.Object != Files())
                continue;
            // A negative Child means that the event concerns the list as a whole and not one row.
            if (event.Type == QAccessible::SelectionWithin && event.Child < 0) {
                heard += heard.empty() ? "*" : " *";
                continue;
            }
            // Other events of the list itself are passed over.
            if (event.Child < 0)
                continue;
            // A row event of an unexpected kind becomes "?" and so fails the comparison instead of
            // passing unnoticed.
            const char* kind = event.Type == QAccessible::SelectionAdd      ? "+"
                               : event.Type == QAccessible::SelectionRemove ? "-"
                               : event.Type == QAccessible::Focus           ? "f"
                                                                            : "?";
            heard += (heard.empty() ? "" : " ") + std::string(kind) + std::to_string(event.Child);
        }
        EXPECT_EQ(heard, step.Heard);
    }
    // The state itself must agree with what was heard: rows 0 and 1 remain selected.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(FileRow(row)->state().selected, row != 2) << row;
}

// With a screen reader listening, All on a large folder is one event for the
// list, not one per row; every row still reads selected.
TEST_F(AccessibleProgram, AllOnTenThousandRowsIsOneEvent)
{
    constexpr int kRows = 10000;
    for (int i = 0; i < kRows; ++i)
        WriteWhole(QByteArray("f") + QByteArray::number(i), "");
    // The new files were written after the first listing; the reread brings them in beside the
    // fixture's three.
    Form1->RereadLists();
    ASSERT_EQ(Files()->Count(), kRows + 3);
    // With one row selected beforehand, All has to change the other 10,002 and leave this one as
    // it is.
    Files()->SetSelected(5, true);
    recorder.Clear();
    Do(Accessible(Form1->selectallbutton), QAccessibleActionInterface::pressAction());
    ProcessEvents();
    int selection = 0;
    int within = 0;
    for (const TAccessibleEventRecord& event : recorder.Events()) {
        if (event.Object != Files())
            continue;
        // Each comparison adds 1 when it holds, so both kinds of row event go into one count that
        // must stay 0.
        selection += event.Type == QAccessible::SelectionAdd || event.Type == QAccessible::SelectionRemove;
        within += event.Type == QAccessible::SelectionWithin;
    }
    EXPECT_EQ(selection, 0);
    EXPECT_EQ(within, 1);
    EXPECT_EQ(Files()->SelCount(), kRows + 3);
    // A sample: the first row, the one selected beforehand, one in the middle and the last, index
    // 10,002 of 10,003 rows.
    for (int row : {0, 5, kRows / 2, kRows + 2})
        EXPECT_TRUE(FileRow(row)->state().selected) << row;
}

// Wipes two of the three files through the Delete button and follows the events from the first
// disabling to the new listing.
TEST_F(AccessibleProgram, DeleteAnnouncesTheDisabledWindowTheGaugeAndTheNewRows)
{
    Files()->SetSelected(0, true);
    Files()->SetSelected(1, true);
    // The id is kept instead of the pointer, since the interface is destroyed with the old
    // listing; an id can still be looked up afterwards and then gives null.
    const QAccessible::Id oldRow = QAccessible::uniqueId(FileRow(2));
    recorder.Clear();
    // What a screen reader finds when the first position is announced,
    // while the wipe holds the loop.
    std::vector<std::string> duringWipe;
    recorder.SetOnEvent([&](const TAccessibleEventRecord& event) {
        // With two files the gauge stands at 50 when the first is done. The callback runs inside
        // that announcement, so the states are read in the middle of the wipe, not after it.
        if (event.Type == QAccessible::ValueChanged && event.Value == QVariant(50))
            for (QObject* object : std::vector<QObject*>{Form1, Form1->exitbutton, Files()})
                duringWipe.push_back(StateNames(Accessible(object)->state()));
    });
    // Returns before anything is deleted; the wipe runs from start to end within the ProcessEvents
    // that follows.
    Do(Accessible(Form1->deletebutton), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Exists("a.txt")) << "Press clicks once the request has been answered";
    ProcessEvents();
    // The callback refers to a local of this test and must not outlive it; later events are
    // recorded without it.
    recorder.SetOnEvent(nullptr);
    EXPECT_EQ(duringWipe,
              (std::vector<std::string>{"disabled busy", "disabled focusable", "disabled focusable multiSelectable"}))
        << "the window alone reads busy";
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_FALSE(Exists("b.txt"));

    std::vector<QVariant> values;
    for (const auto& event : recorder.Of(QAccessible::ValueChanged, Form1->Progress1))
        values.push_back(event.Value);
    // One position for each of the two files, then back to 0 at the end.
    EXPECT_EQ(values, (std::vector<QVariant>{50, 100, 0}));

    std::vector<std::string> disabling;
    for (const auto& event : recorder.Of(QAccessible::StateChanged, Form1->deletebutton))
        disabling.push_back(event.Changed);
    // Changed names the flag that changed, not its new value, so turning it on and off gives the
    // same word twice.
    EXPECT_EQ(disabling, (std::vector<std::string>{"disabled", "disabled"})) << "disabled, then enabled again";
    std::vector<std::string> window;
    for (const auto& event : recorder.Of(QAccessible::StateChanged, Form1))
        window.push_back(event.Changed);
    // Each flag appears once for on and once for off: busy is set before the window is disabled,
    // and cleared before it is enabled again. The empty state below confirms that both ended off.
    EXPECT_EQ(window, (std::vector<std::string>{"busy", "disabled", "busy", "disabled"}))
        << "busy around the wipe, disabled while it writes";
    EXPECT_EQ(StateNames(Accessible(Form1)->state()), "");

    // The new listing is told as one reordering of the list, not as a removal for each row.
    EXPECT_EQ(recorder.Of(QAccessible::ObjectReorder, Files()).size(), 1u);
    EXPECT_EQ(Accessible(Files())->childCount(), 1);
    // The file left over moved up from row 2 to row 0.
    EXPECT_EQ(FileRow(0)->text(QAccessible::Name), "empty, 1/5/97, 2:07:08 pm");
    EXPECT_EQ(QAccessible::accessibleInterface(oldRow), nullptr) << "the rows of the old listing are gone";
}

namespace {

// How a wipe of a.txt and b.txt ends: as it runs, or stopped by Escape once
// the first file is done; and what the window's announcement says then.
struct TWipeEnd {
    // Also the last part of the test's name, so it must consist of letters, digits or underscores.
    const char* Name;
    bool Stop;
    // The whole announcement for a completed wipe, but just its beginning for a stopped one, as
    // the rest depends on where the stop landed.
    const char* Said;
};

const TWipeEnd kWipeEnds[] = {
    {"Complete", false, "2 files were wiped."},
    // Where the stop lands depends on how far the wipe got when the gauge's
    // position was painted, which it does not wait for.
    {"StoppedInTheWipe", true, "Stopped. "},
};

// Found by GoogleTest through the type's namespace; failure messages then show the case's name
// instead of the bytes of the struct.
void PrintTo(const TWipeEnd& end, std::ostream* out)
{
    *out << end.Name;
}

class AccessibleWipeEnd : public AccessibleProgram, public ::testing::WithParamInterface<TWipeEnd> {};

} // namespace

// The window reads busy while the wipe runs, and not after; at the end the
// outcome is announced in the words of the line after a signal, before the
// stop's box opens.
TEST_P(AccessibleWipeEnd, TheWindowIsBusyThenTheOutcomeIsAnnounced)
{
    const TWipeEnd& end = GetParam();
    std::vector<std::string> reports;
    std::vector<std::string> announcedBeforeTheBox;
    // Collects the reports as text and, at the moment of each, what the window's announcement
    // already says. That moment is what proves the order: an announcement made after the report
    // would leave the second vector empty.
    const TReportFunction previous = Application->SetReportFunction([&](const TErrorReport& report) {
        reports.push_back(report.Text.toStdString());
        // Without an announcement nothing is added, and the comparison at the end fails.
        if (QObject* announcement = AnnouncementOf(Form1))
            announcedBeforeTheBox.push_back(Accessible(announcement)->child(0)->text(QAccessible::Name).toStdString());
    });
    Files()->SetSelected(0, true);
    Files()->SetSelected(1, true);
    // Long enough for the stop to come while it is wiped.
    if (end.Stop)
        WriteWhole("b.txt", std::string(4 << 20, 'b'));
    bool busyDuringWipe = false;
    recorder.SetOnEvent([&](const TAccessibleEventRecord& event) {
        // Acts at the first of the two files. Escape is sent from inside the announcement, so it
        // arrives while the wipe is still running.
        if (event.Type != QAccessible::ValueChanged || event.Value != QVariant(50))
            return;
        busyDuringWipe = Accessible(Form1)->state().busy;
        if (end.Stop)
            SendKey(Files(), Qt::Key_Escape);
    });
    SendClick(Form1->deletebutton);
    ProcessEvents();
    recorder.SetOnEvent(nullptr);
    // The installed function refers to locals of this test, so the previous one is put back before
    // they go.
    Application->SetReportFunction(previous);

    EXPECT_TRUE(busyDuringWipe);
    EXPECT_FALSE(Accessible(Form1)->state().busy) << "after the wipe";
    const auto changes = recorder.Of(QAccessible::StateChanged, Form1);
    // Changes of the disabled flag are recorded for the window too, so the busy ones are counted
    // apart.
    EXPECT_EQ(std::count_if(changes.begin(), changes.end(), [](const auto& event) { return event.Changed == "busy"; }),
              2)
        << "told as it became busy and as it stopped being busy";

    std::vector<std::string> announced;
    for (const auto& event : recorder.Events()) {
        // An announcement appears as a shown object with the notification role, and its words are
        // the name of its first child. Other objects being shown are passed over.
        QAccessibleInterface* shown = event.Type == QAccessible::ObjectShow ? Accessible(event.Object) : nullptr;
        if (shown && shown->role() == QAccessible::Notification)
            announced.push_back(shown->child(0)->text(QAccessible::Name).toStdString());
    }
    // Fatal, because the checks below read element 0.
    ASSERT_EQ(announced.size(), 1u);
    if (end.Stop) {
        // rfind from position 0 can match at the very start alone, so this tests for a beginning
        // without searching the whole text.
        EXPECT_EQ(announced[0].rfind(end.Said, 0), 0u) << announced[0];
        // Comparing the whole vectors also requires that there was exactly one report.
        EXPECT_EQ(reports, announced) << "the stop's box says the same";
        EXPECT_EQ(announcedBeforeTheBox, announced);
    } else {
        EXPECT_EQ(announced[0], end.Said);
        EXPECT_TRUE(reports.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AccessibleWipeEnd, ::testing::ValuesIn(kWipeEnds),
                         [](const ::testing::TestParamInfo<TWipeEnd>& info) { return info.param.Name; });

// Disables the window as the program can, without a wipe: the controls and rows must read
// disabled, and requests made then must be dropped.
TEST_F(AccessibleProgram, TheTreeReportsTheWindowDisabledAndPressDoesNothingThen)
{
    Form1->SetEnabled(false);
    for (QAccessibleInterface* accessible : {Accessible(Form1), Accessible(Form1->exitbutton), Accessible(Files()),
                                             FileRow(0), Accessible(Form1->Progress1)}) {
        SCOPED_TRACE(Describe(accessible));
        EXPECT_TRUE(accessible->state().disabled);
    }
    Do(Accessible(Form1->selectallbutton), QAccessibleActionInterface::pressAction());
    Do(FileRow(0), QAccessibleActionInterface::toggleAction());
    // Gives any deferred press its chance to run while the window is still disabled.
    ProcessEvents();
    EXPECT_EQ(Files()->SelCount(), 0);

    Form1->SetEnabled(true);
    ProcessEvents();
    EXPECT_FALSE(Accessible(Form1->selectallbutton)->state().disabled);
    // The same request works once the window is enabled, which shows that it was the disabling
    // that held it back before.
    Do(Accessible(Form1->selectallbutton), QAccessibleActionInterface::pressAction());
    ProcessEvents();
    EXPECT_EQ(Files()->SelCount(), 3);
}

// While the main window is busy (the wipe) an assistive tool's request is
// input like a click: the About box, not disabled, offers no action then, so
// that a press fails, and is not closed then or afterwards.
TEST_F(AccessibleProgram, RequestsWhileAWindowIsBusyAreDroppedAndFail)
{
    AboutBox->Show();
    ProcessEvents();
    {
        // The window counts as busy for as long as this object lives, that is, to the end of the
        // block. The requests it is handed are ignored here.
        const TBusyWindow busy(Form1, [](TBusyRequest) {});
        QAccessibleInterface* ok = Accessible(AboutBox->OKButton);
        EXPECT_TRUE(ok->state().disabled);
        EXPECT_TRUE(ok->actionInterface()->actionNames().isEmpty()) << "a press would be answered as done";
        // Asked for although it is not offered: a tool may call an action without reading the list
        // first.
        Do(ok, QAccessibleActionInterface::pressAction());
        ProcessEvents();
        EXPECT_TRUE(AboutBox->isVisible()) << "during the wipe";
    }
    // The window is no longer busy: a press that had merely been put off would close the box here.
    ProcessEvents();
    EXPECT_TRUE(AboutBox->isVisible()) << "after the wipe";
}

// Press is carried out once the request has been answered. A wipe that
// starts in between keeps the loop running: the deferred work must not act
// then, nor afterwards.
TEST_F(AccessibleProgram, APressRequestedJustBeforeAWipeIsNotCarriedOut)
{
    TDirectoryListBox* folders = Form1->DirectoryListBox1;
    // Noted before the press, so that opening the folder would show as a difference.
    const QString directory = folders->Directory();
    const struct {
        const char* Name;
        // A function, so that the interface is looked up when its case runs and not when the table
        // is built.
        std::function<QAccessibleInterface*()> Target;
        std::function<bool()> Untouched;
    } cases[] = {
        {"a folder row", [&] { return Accessible(folders)->child(Accessible(folders)->childCount() - 1); },
         [&] { return folders->Directory() == directory; }},
        {"the All button", [&] { return Accessible(Form1->selectallbutton); },
         [&] { return Files()->SelCount() == 0; }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        // The request comes while the window is still free; the busy period starts before the loop
        // has had a chance to carry it out.
        Do(test.Target(), QAccessibleActionInterface::pressAction());
        {
            const TBusyWindow busy(Form1, [](TBusyRequest) {});
            ProcessEvents();
            EXPECT_TRUE(test.Untouched()) << "during the wipe";
        }
        // Runs the loop once more after the busy period, to catch a request that was kept instead
        // of dropped.
        ProcessEvents();
        EXPECT_TRUE(test.Untouched()) << "after the wipe";
    }
}

// A click cannot reach the main window under a modal box (the Delete
// command's question, an error report); neither can an assistive tool.
TEST_F(AccessibleProgram, AModalBoxHoldsTheMainWindowsControlsBack)
{
    // With every file selected, a press of Delete that got through would have something to wipe.
    for (int row = 0; row < Files()->Count(); ++row)
        Files()->SetSelected(row, true);
    // The test owns the box. It is shown with show, which returns at once; exec would wait for an
    // answer that does not come.
    const std::unique_ptr<QMessageBox> box(CreateQuestionBox("vivivodod", "Go on?", "Delete anyway"));
    box->show();
    ProcessEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), box.get());
    for (QAccessibleInterface* accessible :
         {Accessible(Form1), Accessible(Form1->deletebutton), Accessible(Files()), FileRow(0)}) {
        SCOPED_TRACE(Describe(accessible));
        EXPECT_TRUE(accessible->state().disabled);
    }
    // Row 0 is selected, so a toggle that got through would release it.
    Do(FileRow(0), QAccessibleActionInterface::toggleAction());
    Do(Accessible(Form1->deletebutton), QAccessibleActionInterface::pressAction());
    ProcessEvents();
    EXPECT_TRUE(Files()->Selected(0));
    EXPECT_TRUE(Exists("a.txt"));
    EXPECT_TRUE(Exists("b.txt"));

    // Hiding is enough to end the modal state; the box itself is destroyed when the test body
    // ends, before the fixture finalizes the platform.
    box->hide();
    ProcessEvents();
    EXPECT_FALSE(Accessible(Form1->deletebutton)->state().disabled);
    EXPECT_FALSE(FileRow(0)->state().disabled);
}

// The rows list the open path downwards, then the subfolders of its last folder. With "sub" as the
// one subfolder, the last row is "sub" and the one before it is the current folder.
TEST_F(AccessibleProgram, FolderRowsMarkTheOpenPathAndPressOpensOne)
{
    TDirectoryListBox* folders = Form1->DirectoryListBox1;
    QAccessibleInterface* list = Accessible(folders);
    const int count = list->childCount();
    ASSERT_GE(count, 2);
    QAccessibleInterface* current = list->child(count - 2);
    QAccessibleInterface* sub = list->child(count - 1);
    EXPECT_EQ(current->text(QAccessible::Name), QDir(ScratchPath()).dirName());
    EXPECT_EQ(current->text(QAccessible::Description), "current folder");
    EXPECT_EQ(StateNames(current->state()), "focusable selectable selected expandable expanded");
    EXPECT_EQ(sub->text(QAccessible::Name), "sub");
    EXPECT_EQ(sub->text(QAccessible::Description), "");
    EXPECT_EQ(StateNames(sub->state()), "focusable selectable expandable collapsed");
    EXPECT_EQ(ActionsOf(sub),
              (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::setFocusAction()}));

    Do(sub, QAccessibleActionInterface::pressAction());
    ProcessEvents();
    EXPECT_TRUE(folders->Directory().endsWith("/sub")) << folders->Directory().toStdString();
    // The file list follows the folder list, and "sub" was created empty.
    EXPECT_EQ(Files()->Count(), 0);
    // Looked up again, since the rows changed with the folder. "sub" has no subfolders, so it is
    // still the last row, now as the current folder.
    QAccessibleInterface* opened = Accessible(folders)->child(Accessible(folders)->childCount() - 1);
    EXPECT_EQ(opened->text(QAccessible::Name), "sub");
    EXPECT_EQ(opened->text(QAccessible::Description), "current folder");
}
