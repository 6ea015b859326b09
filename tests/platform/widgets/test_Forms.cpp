/*
 * Sends key, mouse, close and resize events to small windows and checks how TForm, TApplication
 * and the layout arithmetic behind them respond. The keyboard tests share a fixture that shows one
 * KeyboardForm; keys go to the control that has the focus at that moment, and button clicks are
 * logged by caption, so a test reads its result from the log and the focus. The close tests share
 * an application with a main and a second form, which are taken out of it before they are
 * destroyed. The remaining tests stand alone, either driving a form's scroll bars, scaling and
 * placement or feeding tables of numbers to plain functions. Where a result depends on queued
 * events, the queue is run before the check.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "platform/paint/FormGeometry.h"
#include "platform/system/Exception.h"
#include "platform/system/SystemErrors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/FocusOrder.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ListBox.h"
#include "support/InputEvents.h"

namespace {

// Does not run deleteLater() deletions when called outside an event loop; a test that waits for
// one has to send DeferredDelete events itself.
void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A window like the program's: a list created first but late in tab order,
// a combo box first in tab order, and "&About" created before "&All".
class KeyboardForm : public TForm {
public:
    // Creation order (list, combo, Delete, About, All) differs on purpose from tab order (combo 0,
    // Delete 1, All 2, About 3, list 4), so a test can tell which of the two a key follows.
    // Loaded() comes last, when the controls and their tab orders are in place.
    KeyboardForm()
    {
        SetBounds(0, 0, 400, 200);
        list = new QListWidget(this);
        list->setGeometry(10, 60, 100, 100);
        SetTabOrder(list, 4);
        combo = new QComboBox(this);
        combo->setGeometry(10, 10, 100, 20);
        SetTabOrder(combo, 0);
        remove = Button("&Delete", 120, 1);
        about = Button("&About", 190, 3);
        all = Button("&All", 260, 2);
        Loaded();
    }

    // The click handler keeps the caption as a bare pointer, so pass a string literal or something
    // else that outlives the button.
    TBitBtn* Button(const char* caption, int left, int tabOrder)
    {
        auto* button = new TBitBtn(this);
        button->SetBounds(left, 10, 70, 39);
        button->SetCaption(caption);
        SetTabOrder(button, tabOrder);
        button->SetOnClick([this, caption](QObject*) { clicks.push_back(caption); });
        return button;
    }

    // The form is the Qt parent of its controls and deletes them; these pointers are for the tests
    // to reach them and must not be deleted.
    QListWidget* list;
    QComboBox* combo;
    TBitBtn* remove;
    TBitBtn* about;
    TBitBtn* all;
    // Captions of the clicked buttons, oldest first. Tests that check several steps clear it in
    // between.
    std::vector<std::string> clicks;
};

class FormKeyboard : public ::testing::Test {
protected:
    // QApplication::focusWidget() is null while no window of the program is active, so the tests
    // stop here if the form did not become active.
    void SetUp() override
    {
        form.Show();
        ProcessEvents();
        ASSERT_TRUE(form.isActiveWindow());
    }
    // The assertion ends this helper, not the calling test, which runs on after a failure here.
    void Focus(QWidget* control)
    {
        control->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), control);
    }
    // The focus is looked up at the moment of the call, so after a key that moves it the next
    // Press goes to the new control. Some control must have the focus.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        SendKey(QApplication::focusWidget(), key, modifiers, text);
    }
    KeyboardForm form;
};

} // namespace

TEST_F(FormKeyboard, FirstFocusIsFirstInTabOrder)
{
    EXPECT_EQ(QApplication::focusWidget(), form.combo);
}

TEST_F(FormKeyboard, TabFollowsTheTabOrderAndWraps)
{
    // The combo box has the focus at the start, so the first Tab leads to order 1; the fifth wraps
    // from the list (4) back to the combo box (0).
    const std::vector<QWidget*> forward = {form.remove, form.all, form.about, form.list, form.combo};
    for (QWidget* expected : forward) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // Shift+Tab from the first control wraps the other way, to the last.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.list);
}

TEST_F(FormKeyboard, AcceleratorsInCreationOrder)
{
    // The rows name the control to focus by role; clicked is the caption expected in the log, or
    // null when the key must click nothing.
    enum Target { OnCombo, OnList, OnButton };
    const struct {
        const char* name;
        Target focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* clicked;
    } cases[] = {
        {"Alt+A clicks the first &A created", OnCombo, Qt::Key_A, Qt::AltModifier, "&About"},
        {"Alt+D from the combo box", OnCombo, Qt::Key_D, Qt::AltModifier, "&Delete"},
        {"Alt+A from the list", OnList, Qt::Key_A, Qt::AltModifier, "&About"},
        {"plain letter on a button", OnButton, Qt::Key_A, Qt::NoModifier, "&About"},
        {"shifted letter on a button", OnButton, Qt::Key_D, Qt::ShiftModifier, "&Delete"},
        {"plain letter in the combo box types", OnCombo, Qt::Key_A, Qt::NoModifier, nullptr},
        {"plain letter in the list types", OnList, Qt::Key_D, Qt::NoModifier, nullptr},
        {"Ctrl with the letter is no accelerator", OnButton, Qt::Key_A, Qt::ControlModifier, nullptr},
        {"a letter no caption marks", OnButton, Qt::Key_Z, Qt::AltModifier, nullptr},
    };
    for (const auto& c : cases) {
        // All rows use the same form, so clicks of the row before must go first.
        form.clicks.clear();
        Focus(c.focus == OnCombo  ? static_cast<QWidget*>(form.combo)
              : c.focus == OnList ? static_cast<QWidget*>(form.list)
                                  : form.remove);
        // Text goes along only with an unmodified key, as typing would give it: Key_A becomes "a".
        // The Shift row therefore has to be recognised by its key code, since its text is empty.
        Press(c.key, c.modifiers, c.modifiers == Qt::NoModifier ? QString(QChar(c.key).toLower()) : QString());
        const std::vector<std::string> expected =
            c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>{};
        EXPECT_EQ(form.clicks, expected) << c.name;
    }
}

// About is the first "&A" created. It is out of play twice, first hidden and then visible but
// disabled, and both times Alt+A must fall to the next match, All.
TEST_F(FormKeyboard, HiddenOrDisabledButtonsPassTheLetterOn)
{
    Focus(form.combo);
    form.about->hide();
    Press(Qt::Key_A, Qt::AltModifier);
    form.about->show();
    form.about->setEnabled(false);
    Press(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(form.clicks, (std::vector<std::string>{"&All", "&All"}));
}

// Right and Down go forward in tab order, Left and Up go back: Delete, All, About, then All and
// Delete again. A further Up may leave the buttons for the combo box, but from there the arrows no
// longer move the focus.
TEST_F(FormKeyboard, ArrowKeysMoveBetweenButtonsOnly)
{
    Focus(form.remove);
    Press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), form.all);
    Press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form.about);
    Press(Qt::Key_Left);
    Press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), form.remove);
    Press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), form.combo);
    Press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form.combo) << "the combo box keeps its arrow keys";
    EXPECT_TRUE(form.clicks.empty());
}

TEST_F(FormKeyboard, EnterSpaceAndEscape)
{
    Focus(form.all);
    Press(Qt::Key_Return);
    Press(Qt::Key_Space);
    EXPECT_EQ(form.clicks, (std::vector<std::string>{"&All", "&All"}));

    form.clicks.clear();
    Focus(form.list);
    // The keypad's Enter has its own key code and modifier, and with no default button set it must
    // do nothing, just like Return.
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(form.clicks.empty()) << "no default button";
    form.about->SetDefault(true);
    Press(Qt::Key_Return);
    EXPECT_EQ(form.clicks, (std::vector<std::string>{"&About"}));
    // About is still the default button here, so the click on Delete shows that the focus wins
    // over it.
    Focus(form.remove);
    Press(Qt::Key_Return);
    EXPECT_EQ(form.clicks.back(), "&Delete") << "a focused button comes before the default one";

    form.clicks.clear();
    // Escape neither clicks the focused button nor closes the window.
    Press(Qt::Key_Escape);
    EXPECT_TRUE(form.clicks.empty());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(FormKeyboard, KeyDownSeesEveryKeyFirstAndConsumesWhatItZeroes)
{
    std::vector<std::string> seen;
    form.SetOnKeyDown([&](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
        // Logs each key as sender, key code and Ctrl state before deciding on it, so a consumed
        // key appears in seen as well: Alt+D gives "list 68" but no click, Alt+A gives "list 65"
        // and clicks About.
        seen.push_back(std::string(sender == form.list ? "list " : "other ") + std::to_string(key) +
                       (shift & Qt::ControlModifier ? " ctrl" : ""));
        // Alt+D is taken here, before the accelerator could reach Delete.
        if (key == Qt::Key_D && shift == Qt::AltModifier)
            key = 0;
    });
    Focus(form.list);
    Press(Qt::Key_D, Qt::AltModifier);
    Press(Qt::Key_A, Qt::AltModifier);
    Press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(form.clicks, std::vector<std::string>{"&About"});
    EXPECT_EQ(seen, (std::vector<std::string>{"list " + std::to_string(Qt::Key_D), "list " + std::to_string(Qt::Key_A),
                                              "list " + std::to_string(Qt::Key_H) + " ctrl"}));
}

// A key the focused control leaves passes the window's filter once more for
// each parent it goes on to: an accelerator whose click failed must not be
// clicked again there (a Delete run twice), and its failure is reported once.
TEST_F(FormKeyboard, AnAcceleratorThatFailsIsClickedAndReportedOnce)
{
    TApplication application("/bin/vivivodod");
    std::vector<std::string> reports;
    application.SetReportFunction([&](const TErrorReport& report) { reports.push_back(report.Text.toStdString()); });
    int clicks = 0;
    form.remove->SetOnClick([&](QObject*) {
        ++clicks;
        throw EInOutError(kTooManyOpenFiles);
    });
    Focus(form.list);
    Press(Qt::Key_D, Qt::AltModifier);
    // The queue runs before the counts are read, so a second click or report that was merely
    // posted would be noticed too.
    ProcessEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(reports, std::vector<std::string>{"Too many open files."});
}

TEST_F(FormKeyboard, ActiveControlTakesTheFirstFocus)
{
    KeyboardForm other;
    // All has tab order 2, so without this the combo box, order 0, would get the first focus.
    other.SetActiveControl(other.all);
    other.Show();
    ProcessEvents();
    ASSERT_TRUE(other.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), other.all);
}

TEST_F(FormKeyboard, DisabledFormTakesNoInputAndLooksTheSame)
{
    // The list needs rows, or a click that got through would leave no selection to notice.
    form.list->addItems({QStringLiteral("one"), QStringLiteral("two")});
    // Delete must have the focus before the picture is taken, because a focused button may be
    // drawn differently. It also gives the Space sent later a button it could click.
    Focus(form.remove);
    const QImage before = form.grab().toImage();
    form.SetEnabled(false);
    SendClick(form.all);
    // As the window system delivers a click: to the QWindow, where Qt gives
    // the focus on a press before any widget sees it.
    for (QWidget* target : {static_cast<QWidget*>(form.all), static_cast<QWidget*>(form.list)})
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(&form, QPoint(5, 5)));
    EXPECT_TRUE(form.list->selectedItems().isEmpty());
    QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
    Press(Qt::Key_D, Qt::AltModifier);
    Press(Qt::Key_Space);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.remove);
    EXPECT_EQ(form.grab().toImage(), before);
    form.close();
    EXPECT_TRUE(form.isVisible()) << "no close while disabled";

    // Input that is still queued when the window is enabled again is dropped.
    const QPoint at(5, 5);
    // The queue takes ownership of posted events, so they are created with new and not deleted
    // here. They have to be posted before SetEnabled(true), as input from the disabled time that
    // arrives late. The release carries NoButton because buttons() gives the state after the
    // event.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(form.all,
                                    new QMouseEvent(type, at, form.all->mapToGlobal(at), Qt::LeftButton,
                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
    form.SetEnabled(true);
    ProcessEvents();
    EXPECT_TRUE(form.clicks.empty());

    // Once the old input has been dropped, a new click must work again, and exactly one click is
    // logged.
    SendClick(form.all);
    EXPECT_EQ(form.clicks, (std::vector<std::string>{"&All"}));
}

namespace {

// An application with two registered forms. The one added first, main, is its main window; other
// stands for any further window.
class ClosePath : public ::testing::Test {
protected:
    ClosePath() : application("/usr/bin/closepath")
    {
        application.AddForm(&main);
        application.AddForm(other);
    }
    // Both forms leave the application's list before they are destroyed. After a caFree close
    // other is already null, so it is skipped, and deleting null does nothing.
    ~ClosePath() override
    {
        application.RemoveForm(&main);
        if (other)
            application.RemoveForm(other);
        delete other;
    }
    // Declared before the forms, so that it is destroyed after them.
    TApplication application;
    TForm main;
    // A QPointer turns null by itself when the form is destroyed, which is how the tests see that
    // caFree worked.
    QPointer<TForm> other = new TForm;
};

} // namespace

TEST_F(ClosePath, ActionsOfAWindowThatIsNotTheMainOne)
{
    // caFree has to stay the last row: it destroys the form that the earlier rows show again.
    const struct {
        TCloseAction action;
        bool visible;
        bool minimized;
        bool destroyed;
    } cases[] = {
        {caNone, true, false, false},
        {caHide, false, false, false},
        {caMinimize, true, true, false},
        {caFree, false, false, true},
    };
    for (const auto& c : cases) {
        // Brings the form back from the hidden or minimised state the previous row left it in.
        other->showNormal();
        other->SetOnClose([&](QObject* sender, TCloseAction& action) {
            EXPECT_EQ(sender, other.data());
            EXPECT_EQ(action, caHide) << "the action starts as hide";
            action = c.action;
        });
        other->close();
        // The form is deleted by a deferred event. With no event loop running, Qt delivers such an
        // event only when its type is asked for by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(other.isNull(), c.destroyed) << c.action;
        if (other) {
            EXPECT_EQ(other->isVisible(), c.visible) << c.action;
            EXPECT_EQ(other->isMinimized(), c.minimized) << c.action;
        }
        EXPECT_FALSE(application.Terminated());
    }
    EXPECT_EQ(application.Forms(), std::vector<TForm*>{&main}) << "a freed form leaves the application";
}

TEST_F(ClosePath, MainWindowPostsQuitWhateverTheAction)
{
    main.Show();
    // caNone refuses the close, so the program goes on. The three actions below all end it, and
    // none of them takes the main window off the screen.
    main.SetOnClose([](QObject*, TCloseAction& action) { action = caNone; });
    main.Close();
    EXPECT_FALSE(application.Terminated());
    for (TCloseAction chosen : {caHide, caFree, caMinimize}) {
        main.SetOnClose([chosen](QObject*, TCloseAction& action) { action = chosen; });
        main.close();
        EXPECT_TRUE(application.Terminated());
        EXPECT_TRUE(main.isVisible()) << "the main window stays until the program ends";
    }
    // Delivers what closing has left in the queue while the fixture's objects still exist.
    ProcessEvents();
}

TEST_F(ClosePath, MinimisingTheMainWindowHidesTheProgram)
{
    main.showNormal();
    other->showNormal();
    TForm hidden;
    // Registered but never shown, so that restoring the main window could wrongly bring it up. It
    // lives on the stack and must be removed before the test ends.
    application.AddForm(&hidden);
    main.showMinimized();
    EXPECT_FALSE(other->isVisible());
    main.showNormal();
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(hidden.isVisible()) << "only what was shown comes back";
    application.RemoveForm(&hidden);
}

TEST(TApplication, RunEndsOnQuitAndDestroysFormsLastCreatedFirst)
{
    TApplication application("/opt/Demo");
    std::vector<int> destroyed;
    TForm* first = nullptr;
    TForm* second = nullptr;
    // The form created first becomes the main form, which Run shows and whose closing ends the
    // program.
    application.CreateForm(first);
    application.CreateForm(second);
    EXPECT_EQ(application.MainForm(), first);
    QObject::connect(first, &QObject::destroyed, [&] { destroyed.push_back(1); });
    QObject::connect(second, &QObject::destroyed, [&] { destroyed.push_back(2); });
    // Queued, so the close runs inside Run's event loop, when the form is already on the screen.
    QMetaObject::invokeMethod(
        first,
        [&] {
            EXPECT_TRUE(first->isVisible());
            first->Close();
        },
        Qt::QueuedConnection);
    // Run destroys the forms before it returns, so first and second must not be used after this
    // line.
    EXPECT_EQ(application.Run(), 0);
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
    EXPECT_TRUE(application.Forms().empty());
}

TEST(TForm, ScrollBarsWhenSmallerThanTheControls)
{
    TForm form;
    auto* control = new QWidget(&form);
    // The far corner of this one control sets the extent: 250 + 50 wide and 150 + 50 high, that is
    // 300 by 200.
    control->setGeometry(250, 150, 50, 50);
    form.SetBounds(0, 0, 400, 300);
    form.Loaded();
    form.show();
    EXPECT_EQ(form.ControlExtent(), QSize(300, 200));
    EXPECT_FALSE(form.HorzScrollBar()->isVisible());
    EXPECT_FALSE(form.VertScrollBar()->isVisible());

    // 200 is narrower than the extent of 300, so a horizontal bar comes. The height of 250 still
    // holds 200 beside it, so no vertical one does.
    form.resize(200, 250);
    EXPECT_TRUE(form.HorzScrollBar()->isVisible());
    EXPECT_FALSE(form.VertScrollBar()->isVisible());
    EXPECT_EQ(control->geometry(), QRect(250, 150, 50, 50)) << "controls never move or resize with the window";

    // Fully scrolled, the control moves left by 300 - 200 = 100, and its right edge meets the
    // window's at 200.
    form.HorzScrollBar()->setValue(form.HorzScrollBar()->maximum());
    EXPECT_EQ(control->x() + control->width(), form.HorzScrollBar()->isVisible() ? 200 : 0);
    EXPECT_EQ(form.ControlExtent(), QSize(300, 200)) << "the extent is in layout pixels";

    form.resize(150, 100);
    EXPECT_TRUE(form.VertScrollBar()->isVisible());
    form.resize(400, 300);
    EXPECT_FALSE(form.HorzScrollBar()->isVisible());
    EXPECT_FALSE(form.VertScrollBar()->isVisible());
    EXPECT_EQ(control->geometry(), QRect(250, 150, 50, 50)) << "scrolled back when the bars go";
}

// Both bars are 16 thick, and a bar takes its room from the other direction. With 299 by 210 for
// an extent of 300 by 200, the width calls for a horizontal bar; that leaves 210 - 16 = 194 of
// height, too little, so a vertical bar follows and the view is 283 by 194.
TEST(ScrollBarsNeeded, OneBarCanBringTheOther)
{
    const struct {
        const char* name;
        int extentW, extentH, clientW, clientH;
        bool horizontal, vertical;
        int viewW, viewH;
    } cases[] = {
        {"fits", 300, 200, 300, 200, false, false, 300, 200},
        {"too narrow", 300, 200, 299, 300, true, false, 299, 284},
        {"too low", 300, 200, 400, 199, false, true, 384, 199},
        {"narrow, and the bar makes it too low", 300, 200, 299, 210, true, true, 283, 194},
        {"low, and the bar makes it too narrow", 300, 200, 310, 199, true, true, 294, 183},
        {"both", 300, 200, 100, 100, true, true, 84, 84},
    };
    for (const auto& c : cases) {
        const TScrollBarsNeeded needed = ScrollBarsNeeded(c.extentW, c.extentH, c.clientW, c.clientH, 16, 16);
        EXPECT_EQ(needed.Horizontal, c.horizontal) << c.name;
        EXPECT_EQ(needed.Vertical, c.vertical) << c.name;
        EXPECT_EQ(needed.ViewWidth, c.viewW) << c.name;
        EXPECT_EQ(needed.ViewHeight, c.viewH) << c.name;
    }
}

// Each edge is scaled and rounded by itself, and the size follows from the edges. At 16/13 the
// right edge 286 becomes 352 and the neighbour's left edge 285 becomes 351, so the overlap stays
// one pixel. At 3/2 the edges 1 and 2 become 2 (from 1.5) and 3; scaling the width separately
// would put the right edge at 4.
TEST(ScaleBounds, EdgesScaledSoNeighboursStillTouch)
{
    const struct {
        TRect bounds;
        int measured, stored;
        TRect expected;
    } cases[] = {
        {{216, 10, 286, 49}, 13, 13, {216, 10, 286, 49}},
        {{216, 10, 286, 49}, 16, 13, {266, 12, 352, 60}},
        {{285, 10, 355, 49}, 16, 13, {351, 12, 437, 60}},
        {{9, 5, 499, 342}, 26, 13, {18, 10, 998, 684}},
        {{1, 1, 2, 2}, 3, 2, {2, 2, 3, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleBounds(c.bounds, c.measured, c.stored), c.expected)
            << c.bounds.Left << "," << c.bounds.Top << " by " << c.measured << "/" << c.stored;
}

TEST(ScaleForScreen, OnlyAnotherResolutionScales)
{
    const TFont font; // "MS Sans Serif", -11
    const TScreenScale same = ScaleForScreen(font, 96, 96);
    EXPECT_FALSE(same.Scales()) << "the substitute font's own height is no reason to scale";
    EXPECT_EQ(same.Font.Height, -11);

    const TScreenScale larger = ScaleForScreen(font, 96, 144);
    // 11 * 144 / 96 is 16.5, rounded away from zero; the sign stays negative.
    EXPECT_EQ(larger.Font.Height, -17);
    EXPECT_TRUE(larger.Scales());
    EXPECT_GT(larger.Measured, larger.Reference);
    EXPECT_EQ(larger.Reference, same.Reference);
}

TEST(TForm, ScaleControlsAndOwnFonts)
{
    TForm form;
    auto* left = new TBitBtn(&form);
    left->SetBounds(216, 10, 70, 39);
    auto* right = new TBitBtn(&form);
    right->SetBounds(285, 10, 70, 39);
    TFont own;
    own.Height = -13;
    right->SetFont(own);
    auto* label = new TLabel(&form);
    label->SetBounds(105, 16, 71, 13);
    label->SetFont(own);
    auto* list = new TCustomListBox(&form);
    list->SetBounds(216, 56, 276, 273);
    list->SetItemHeight(13);
    // Fonts scale with the same ratio as the edges: the own fonts go from 13 to 16, and the list's
    // default 11 gives 13.5, rounded to 14.
    form.ScaleControls(16, 13);
    EXPECT_EQ(left->geometry(), QRect(266, 12, 86, 48));
    EXPECT_EQ(right->x(), 351) << "the overlap of one pixel scales with the edges";
    EXPECT_EQ(right->font().pixelSize(), 16);
    EXPECT_EQ(right->Font().Height, -16) << "the stored font follows the one drawn with";
    EXPECT_EQ(label->Font().Height, -16);
    EXPECT_EQ(label->font().pixelSize(), 16);
    // The list's own font and its rows grow together, so no row clips its text.
    EXPECT_EQ(list->Font().Height, -14);
    EXPECT_EQ(list->ItemHeight(), 16);
    EXPECT_LE(QFontMetrics(list->Font().ToQFont()).height(), list->ItemHeight() + 1);
}

// Desktop fonts up to 10 points leave the resolution as it is, and larger ones raise it in
// proportion: 96 * 12 / 10 = 115.2 gives 115, and 120 * 12 / 10 = 144. An unknown size of -1
// changes nothing.
TEST(TextPixelsPerInch, TheResolutionLeftToTheProgramAndTheDesktopFont)
{
    const struct {
        const char* name;
        qreal logical, points;
        int expected;
    } cases[] = {
        {"Qt's own default font at 96", 96, 9, 96},
        {"the common desktops' 10 points", 96, 10, 96},
        {"a smaller desktop font keeps the design", 96, 7, 96},
        {"a 12-point desktop font", 96, 12, 115},
        {"a 16-point desktop font", 96, 16, 154},
        {"a logical resolution that Qt leaves over", 120, 9, 120},
        {"a logical resolution below 96 (scale factor rounded up)", 72, 9, 72},
        {"both", 120, 12, 144},
        {"no font size known", 96, -1, 96},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextPixelsPerInch(c.logical, c.points), c.expected) << c.name;
}

// A window past the right or bottom edge is moved back by what sticks out: 640 - 507 = 133. When
// it is larger than the screen that would give a negative place (640 - 700 = -60), and the left
// and top edges win, so the result is 0.
TEST(KeepOnScreen, AWindowThatWouldReachOffTheScreenIsMovedInside)
{
    const QRect screen(0, 0, 640, 512);
    const struct {
        const char* name;
        QRect window;
        QPoint expected;
    } cases[] = {
        {"inside stays", {200, 108, 400, 300}, {200, 108}},
        {"past the right edge", {200, 108, 507, 382}, {133, 108}},
        {"past the bottom", {10, 300, 300, 300}, {10, 212}},
        {"above and left of the screen", {-50, -20, 300, 300}, {0, 0}},
        {"larger than the screen: its top-left corner shows", {200, 108, 700, 600}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepOnScreen(c.window, screen), c.expected) << c.name;
    EXPECT_EQ(KeepOnScreen({100, 100, 200, 200}, {1280, 0, 1024, 768}), QPoint(1280, 100)) << "a second screen";
}

TEST(TForm, StoredPlaceOffTheScreenIsMovedInsideWhenShown)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TForm form;
    // Starts 100 pixels from the right edge and 50 from the bottom but is 300 by 200, so it sticks
    // out on both sides.
    form.SetBounds(screen.right() - 100, screen.bottom() - 50, 300, 200);
    form.Loaded();
    form.Show();
    ProcessEvents();
    EXPECT_TRUE(screen.contains(form.frameGeometry())) << "the whole window on the screen";
    // QRect::right() is the last pixel inside, so the edge just past the window is one more.
    EXPECT_EQ(form.Left() + form.Width(), screen.right() + 1);
    form.move(screen.right() - 10, 0);
    form.Hide();
    form.Show();
    ProcessEvents();
    EXPECT_EQ(form.Left(), screen.right() - 10) << "only the stored place is corrected, not where the user put it";
}

TEST(TForm, OuterRectangleFrameAndPosition)
{
    TForm form;
    // These are outer sizes, frame included. The layout's frame takes 8 of the width and 28 of the
    // height, which leaves 507 by 382 for the client area, and showing the window must not change
    // that.
    form.SetBounds(200, 108, 515, 410);
    form.SetBorderIcons(biSystemMenu | biMinimize);
    EXPECT_EQ(form.Left(), 200);
    EXPECT_EQ(form.Width(), 515);
    EXPECT_EQ(form.ClientWidth(), 507) << "inside the frame the layout was made with";
    EXPECT_EQ(form.ClientHeight(), 382);
    form.show();
    EXPECT_EQ(form.ClientHeight(), 382) << "the window system's frame comes round it";
    EXPECT_EQ(form.Left(), 200);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);

    TForm dialog;
    dialog.SetBorderStyle(bsDialog);
    dialog.SetClientSize(298, 213);
    dialog.SetPosition(poScreenCenter);
    // Equal minimum and maximum sizes keep the user from resizing a dialog.
    EXPECT_EQ(dialog.minimumSize(), QSize(298, 213));
    EXPECT_EQ(dialog.maximumSize(), QSize(298, 213));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    dialog.Show();
    ProcessEvents();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(dialog.Left(), (screen.width() - dialog.Width()) / 2);
    EXPECT_EQ(dialog.Top(), (screen.height() - dialog.Height()) / 2);
    // Moves the dialog as a user would, so that showing it again would reveal a second centring.
    dialog.move(10, 20);
    dialog.Hide();
    dialog.Show();
    ProcessEvents();
    EXPECT_EQ(dialog.Left(), 10) << "centred only the first time";
    EXPECT_EQ(dialog.Top(), 20);
}
