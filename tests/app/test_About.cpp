// The About box on the offscreen platform: its layout as the user sees it,
// where it appears, where the focus goes and how it goes away again.
#include <cmath>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWindow>

#include "app/About.h"
#include "platform/paint/Graphics.h"
#include "platform/paint/Pictures.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "support/InputEvents.h"

namespace {

// Delivers what is already posted and then what the platform has queued, so that a showing, a move
// or an activation has taken effect before the next check.
void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Halves are kept: a control at 111 with a width of 77 has its centre at 149.5.
double CentreX(const QWidget* control)
{
    return control->x() + control->width() / 2.0;
}

// An application with a main window of its own, so that closing the box
// runs the close path of a window that is not the main one.
class AboutBoxTest : public ::testing::Test {
protected:
    AboutBoxTest() : application("/usr/bin/vivivodod")
    {
        application.AddForm(&main);
        // CreateForm fills the global AboutBox; box keeps a copy of the pointer, so that a test
        // can later tell whether the global has changed.
        application.CreateForm(AboutBox);
        box = AboutBox;
    }
    // main is destroyed before application, which is declared ahead of it, so it is taken off the
    // application while both still exist.
    ~AboutBoxTest() override { application.RemoveForm(&main); }

    // The offscreen platform activates a window only at its first showing; a
    // window manager activates it at every showing, as it is asked to.
    void ShowBox()
    {
        box->Show();
        ProcessEvents();
        if (!box->isActiveWindow()) {
            QApplication::setActiveWindow(box);
            ProcessEvents();
        }
        // A failed ASSERT leaves ShowBox, not the test that called it.
        ASSERT_TRUE(box->isVisible());
        ASSERT_TRUE(box->isActiveWindow());
    }

    TApplication application;
    TForm main;
    TAboutBox* box = nullptr;
};

} // namespace

TEST_F(AboutBoxTest, FixedDialogWithTheStoredClientArea)
{
    EXPECT_EQ(box->Caption(), "About");
    EXPECT_EQ(box->size(), QSize(298, 213));
    EXPECT_EQ(box->minimumSize(), box->maximumSize()) << "not sizeable";
    const Qt::WindowFlags flags = box->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(box->isVisible()) << "created hidden";
}

TEST_F(AboutBoxTest, ControlsStandWhereTheLayoutPutsThem)
{
    // Bounds are relative to the parent: ProgramIcon at 8, 8 in Panel1 stands at 16, 16 in the
    // box.
    const struct {
        const char* name;
        const QWidget* control;
        const QWidget* parent;
        QRect bounds;
    } cases[] = {
        {"Panel1", box->Panel1, box, {8, 8, 281, 161}},
        {"ProgramIcon", box->ProgramIcon, box->Panel1, {8, 8, 65, 57}},
        {"OKButton", box->OKButton, box, {111, 178, 77, 27}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.control->parentWidget(), c.parent) << c.name;
        EXPECT_EQ(c.control->geometry(), c.bounds) << c.name;
    }
    // The button's centre is 111 + 77 / 2 = 149.5 and that of the 298 pixel wide box is 149, so
    // the half pixel allowed is used up.
    EXPECT_LE(std::abs(CentreX(box->OKButton) - box->ClientWidth() / 2.0), 0.5);
}

TEST_F(AboutBoxTest, LinesAreCentredOnOneAxisAndHoldTheirText)
{
    const struct {
        const char* name;
        const TLabel* label;
        const char* caption;
        int top;
    } cases[] = {
        {"ProductName", box->ProductName, "Vivivodod", 16},
        {"Version", box->Version, "Version 1.00", 40},
        {"Copyright", box->Copyright, nullptr, 80},
        {"Comments", box->Comments, "FreeWare", 104},
    };
    // Two pixels off each side, for two bevels of one pixel: the 281 by 161 panel leaves x from 2
    // to 278 and y from 2 to 158.
    const QRect inside = box->Panel1->rect().adjusted(2, 2, -2, -2);
    for (const auto& c : cases) {
        // A null caption marks the line whose wording is not compared; it still must not be empty.
        if (c.caption) {
            EXPECT_EQ(c.label->Caption(), c.caption) << c.name;
        }
        EXPECT_FALSE(c.label->Caption().isEmpty()) << c.name;
        EXPECT_EQ(c.label->parentWidget(), box->Panel1) << c.name;
        EXPECT_EQ(c.label->y(), c.top) << c.name;
        // The common axis is x = 140 in the panel. The half pixel lets a label of odd width pass:
        // 71 wide at 105, it has its centre at 140.5.
        EXPECT_LE(std::abs(CentreX(c.label) - 140), 0.5) << c.name;
        EXPECT_TRUE(inside.contains(c.label->geometry())) << c.name << " inside the bevels";
        // Measured with the label's own font, so the check follows whichever font the platform
        // picks.
        const QFontMetrics metrics(c.label->font());
        EXPECT_GE(c.label->width(), metrics.horizontalAdvance(c.label->Caption())) << c.name << " not cut off";
        EXPECT_TRUE(c.label->font().bold()) << c.name;
        EXPECT_EQ(c.label->font().pixelSize(), 11) << c.name;
        EXPECT_EQ(c.label->palette().color(QPalette::WindowText), QColor(Qt::black)) << c.name;
    }
    EXPECT_FALSE(box->ProgramIcon->geometry().intersects(box->Copyright->geometry()))
        << "the widest line runs below the icon";
}

// Half a pixel at most: a stored box of odd width has its centre between two
// pixels, and the fitted box can only keep it to the nearest one.
TEST(CentredLeft, KeepsTheCentreOfTheStoredBox)
{
    // The last box has its centre at 0.5, so wider fits need a negative left and show how the
    // halving rounds below zero.
    const struct {
        int left, width;
    } stored[] = {{105, 71}, {104, 72}, {55, 170}, {112, 56}, {0, 1}};
    for (const auto& box : stored)
        for (int width = 0; width <= 300; ++width) {
            // For {105, 71} fitted to 72 the centre before is 140.5; a left of 104 gives 140 and
            // one of 105 gives 141, and both pass.
            const double before = box.left + box.width / 2.0;
            const double after = CentredLeft(box.left, box.width, width) + width / 2.0;
            EXPECT_LE(std::abs(after - before), 0.5) << box.left << "+" << box.width << " fitted to " << width;
        }
}

TEST_F(AboutBoxTest, IconAtItsNaturalSizeInTheTopLeftCorner)
{
    if (LoadPicture(QStringLiteral("program-icon-256.xpm")).isNull())
        GTEST_SKIP() << "the program icon is not compiled in";
    // Both are expected together: stretching is on, yet the 32 by 32 picture keeps its size in the
    // 65 by 57 control.
    EXPECT_TRUE(box->ProgramIcon->Stretch());
    EXPECT_EQ(box->ProgramIcon->PictureRect(), QRect(0, 0, 32, 32));
}

TEST_F(AboutBoxTest, CentredOnTheScreenAtTheFirstShowingOnly)
{
    // Until it is shown, the box reports its stored position; only the showing centres it.
    EXPECT_EQ(box->Left(), 238);
    EXPECT_EQ(box->Top(), 104);
    ShowBox();
    // A box 298 wide on a screen of 800 goes to 251; on a screen narrower than the box, max keeps
    // it at 0 instead of a negative position.
    EXPECT_EQ(box->Left(), std::max(0, (Screen->Width() - box->Width()) / 2));
    EXPECT_EQ(box->Top(), std::max(0, (Screen->Height() - box->Height()) / 2));

    // Away from the centre, so that centring again at the second showing would be noticed.
    const QPoint moved(17, 23);
    box->move(moved);
    ProcessEvents();
    ASSERT_EQ(QPoint(box->Left(), box->Top()), moved);
    SendClick(box->OKButton);
    ASSERT_FALSE(box->isVisible());
    ShowBox();
    EXPECT_EQ(QPoint(box->Left(), box->Top()), moved) << "found where it was left";
}

TEST_F(AboutBoxTest, FocusOnOKWhenActivated)
{
    // Show() and not ShowBox(), which would activate the box itself and so hide a missing
    // activation.
    box->Show();
    ProcessEvents();
    ASSERT_TRUE(box->isActiveWindow()) << "showing activates the box";
    EXPECT_EQ(QApplication::focusWidget(), box->OKButton);

    // Back from another window: the box gives the focus to OK again.
    main.Show();
    ProcessEvents();
    // The box must have lost the activation, or ShowBox() would bring no second one to check.
    ASSERT_TRUE(main.isActiveWindow());
    ShowBox();
    EXPECT_EQ(QApplication::focusWidget(), box->OKButton);
}

TEST_F(AboutBoxTest, EveryWayOfClosingOnlyHidesIt)
{
    // Each way of closing is paired with the modal result it leaves: those that go through the OK
    // button give mrOk, closing the window itself gives mrNone.
    const struct {
        const char* name;
        std::function<void(TAboutBox&)> close;
        TModalResult result;
    } cases[] = {
        {"a click on OK", [](TAboutBox& b) { SendClick(b.OKButton); }, mrOk},
        {"Space on OK", [](TAboutBox& b) { SendKey(b.OKButton, Qt::Key_Space, Qt::NoModifier, " "); }, mrOk},
        {"Enter on OK", [](TAboutBox& b) { SendKey(b.OKButton, Qt::Key_Return); }, mrOk},
        {"Enter with the focus on no button",
         [](TAboutBox& b) {
             // With the focus taken off OK, the key goes to the box, which has to find its default
             // button by itself.
             b.OKButton->clearFocus();
             EXPECT_EQ(b.focusWidget(), nullptr);
             SendKey(&b, Qt::Key_Return);
         },
         mrOk},
        {"keypad Enter", [](TAboutBox& b) { SendKey(b.OKButton, Qt::Key_Enter, Qt::KeypadModifier); }, mrOk},
        // What the window manager sends for the system menu's Close and for Alt+F4.
        {"the window system's close request", [](TAboutBox& b) { b.windowHandle()->close(); }, mrNone},
        {"QWidget::close", [](TAboutBox& b) { b.close(); }, mrNone},
    };
    for (const auto& c : cases) {
        ShowBox();
        // The same box serves all the cases, so a result left by the one before must not be taken
        // for this one's.
        box->SetModalResult(mrNone);
        const QPoint place(box->Left(), box->Top());
        c.close(*box);
        ProcessEvents();
        EXPECT_FALSE(box->isVisible()) << c.name;
        EXPECT_EQ(box->ModalResult(), c.result) << c.name;
        EXPECT_EQ(AboutBox, box) << c.name << ": still there for the next showing";
        EXPECT_EQ(QPoint(box->Left(), box->Top()), place) << c.name;
        EXPECT_FALSE(application.Terminated()) << c.name;
    }
}

TEST_F(AboutBoxTest, EscapeDoesNothing)
{
    ShowBox();
    SendKey(box->OKButton, Qt::Key_Escape);
    ProcessEvents();
    // Checked after the events have run, so that a close that was merely queued would show as
    // well.
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->ModalResult(), mrNone);
}

TEST_F(AboutBoxTest, DestroyedBoxLeavesNoDanglingGlobal)
{
    // Taken off first, as the fixture does with main, so that the application keeps no pointer to
    // a form deleted here.
    application.RemoveForm(box);
    delete box;
    // Only the global is compared; box still holds the old address and must not be used any more.
    EXPECT_EQ(AboutBox, nullptr);
}

// Draws the box as the user sees it into about-box.png in the working directory
// (ABOUT_BOX_PNG names another file) and checks what the eye would: the ink of
// every line centred under the others, the panel's two bevels, the icon drawn.
TEST_F(AboutBoxTest, RenderedLinesAreCentredInsideTheBevels)
{
    ShowBox();
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = qEnvironmentVariable("ABOUT_BOX_PNG", "about-box.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    const QPoint panel = box->Panel1->pos();
    const QColor face = ToQColor(clBtnFace);
    const QColor shadow = ToQColor(clBtnShadow);
    const QColor highlight = ToQColor(clBtnHighlight);
    const QPoint topLeft = panel;
    // The last pixel of the panel: 281 by 161 at 8, 8 ends at 288, 168.
    const QPoint bottomRight = panel + QPoint(box->Panel1->width() - 1, box->Panel1->height() - 1);
    // A lowered bevel is dark at the top left and light at the bottom right, a raised one the
    // reverse. The inner bevel starts one pixel further in.
    EXPECT_EQ(image.pixelColor(topLeft), shadow) << "lowered outer bevel";
    EXPECT_EQ(image.pixelColor(bottomRight), highlight) << "lowered outer bevel";
    EXPECT_EQ(image.pixelColor(topLeft + QPoint(1, 1)), highlight) << "raised inner bevel";
    EXPECT_EQ(image.pixelColor(bottomRight - QPoint(1, 1)), shadow) << "raised inner bevel";

    const QRect iconArea = box->ProgramIcon->geometry();
    // One past the last column inside the bevels: 8 + 281 - 2 = 287, so the scan ends at 286.
    const int endColumn = panel.x() + box->Panel1->width() - 2;
    const auto checkRow = [&](const auto& label) {
        // Beside the icon only the ink right of it belongs to the line.
        const bool besideIcon = label->y() < iconArea.bottom() && label->y() + label->height() > iconArea.top();
        // The scan starts at 8 + 2 = 10 below the icon. Beside it, as for the lines at 16 and 40,
        // it starts at 8 + 72 + 1 = 81.
        const int firstColumn = panel.x() + (besideIcon ? iconArea.right() + 1 : 2);
        // Starts as an empty range with left beyond right, so a line without ink is caught by the
        // assertion after the loops.
        int left = endColumn;
        int right = firstColumn - 1;
        // Ink is what is darker than half the face's lightness: on a face of 192, a pixel below
        // 96. The faint edges of smoothed letters are left out.
        for (int y = panel.y() + label->y(); y < panel.y() + label->y() + label->height(); ++y)
            for (int x = firstColumn; x < endColumn; ++x)
                if (image.pixelColor(x, y).lightness() < face.lightness() / 2) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // Leaves only the lambda when it fails, so the remaining lines are still checked.
        ASSERT_LE(left, right) << label->Caption().toStdString() << ": no ink";
        // The + 1 turns the last column into the ink's right edge: ink in columns 100 to 196 has
        // its centre at 148.5, which is 140.5 in the panel.
        const double inkCentre = (left + right + 1) / 2.0 - panel.x();
        // Wider than the half pixel allowed for the label's bounds, as letters leave unequal blank
        // margins at the two ends of a line.
        EXPECT_LE(std::abs(inkCentre - 140), 1.5) << label->Caption().toStdString();
    };
    for (const TLabel* label : {box->ProductName, box->Version, box->Copyright, box->Comments}) {
        SCOPED_TRACE(label->Caption().toStdString());
        checkRow(label);
    }

    if (!LoadPicture(QStringLiteral("program-icon-256.xpm")).isNull()) {
        // The geometry is relative to the panel; translated, it starts at 8 + 8 = 16 in the image.
        const QRect icon = box->ProgramIcon->geometry().translated(panel);
        int drawn = 0;
        for (int y = icon.top(); y < icon.top() + 32; ++y)
            for (int x = icon.left(); x < icon.left() + 32; ++x)
                drawn += image.pixelColor(x, y) != face;
        // Over 256 of the 1024 pixels must differ from the face; the transparent parts of the icon
        // show the face and do not count.
        EXPECT_GT(drawn, 32 * 32 / 4) << "the icon is drawn";
        // This point lies inside the 65 by 57 control but outside the 32 by 32 picture, so a
        // stretched icon could reach it.
        EXPECT_EQ(image.pixelColor(icon.left() + 40, icon.top() + 40), face) << "at its natural size, not stretched";
    }
}
