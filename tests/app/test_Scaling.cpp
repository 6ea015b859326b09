// The main window and the About box at the desktop's scale settings. The
// device pixel ratio comes from the environment (CTest runs these cases at
// QT_SCALE_FACTOR 1, 1.25 and 2): the layout keeps its device-independent
// pixels and is drawn that much larger. The desktop font is set per case: a
// larger one scales the layout by its text height.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include "app/About.h"
#include "app/Unit1.h"
#include "controls/ExtFile.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/DriveComboBox.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "support/ScratchDirectory.h"

namespace {

// Posted events, such as pending layout requests, are delivered first. Then one pass of the loop
// handles what the window system has sent, without waiting for more.
void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The scale factor this run was started with, 1 without one.
qreal EnvironmentScale()
{
    // An unset variable and an empty one both count as a scale of 1.
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? 1.0 : factor.toDouble();
}

// The tolerance absorbs rounding in the floating-point value: 2 passes, 1.25 is 0.25 away from 1
// and does not.
bool IsWhole(qreal factor)
{
    return std::abs(factor - std::round(factor)) < 1e-9;
}

// Whether every device pixel of the area is one of a block of factor x
// factor equal pixels: a picture scaled by whole pixels, not smoothed.
bool ScaledByWholePixels(const QImage& image, const QRect& area, int factor)
{
    // The area is in device-independent pixels, the image in device pixels. QRect's bottom and
    // right are inclusive, hence the + 1: top 10, height 32 and factor 2 give the rows 20 to 83.
    for (int y = area.top() * factor; y < (area.bottom() + 1) * factor; ++y)
        for (int x = area.left() * factor; x < (area.right() + 1) * factor; ++x)
            if (image.pixel(x, y) != image.pixel(x - x % factor, y - y % factor))
                return false;
    // At factor 1 each pixel is compared with itself, so the answer is true whatever the picture
    // holds.
    return true;
}

// One desktop font size and the measurements expected of both windows under it. The suite runs
// each Scaling test once per entry of kSettings.
struct TSetting {
    const char* name;
    qreal desktopPoints;
    // What the layout becomes, in device-independent pixels.
    QSize mainClient;
    QRect exitButton;
    QRect fileList;
    // Font heights are negative when they give the text's pixel size: -11 means 11 pixels, which
    // is how the font test below reads it.
    int windowFontHeight;
    int listFontHeight;
    int fileRowHeight;
    int directoryRowHeight;
    QSize aboutClient;
    int labelFontHeight;
};

// The client width grows from 507 to 634 at 12 points, about 1.25 times, and to 845 at 16 points,
// about 1.67 times. Row heights and fonts are rounded on their own, so they are listed rather than
// computed.
const TSetting kSettings[] = {
    {"QtDefaultFont", 9, {507, 382}, {423, 10, 70, 39}, {216, 56, 276, 273}, -11, -11, 13, 16, {298, 213}, -11},
    {"Desktop12pt", 12, {634, 478}, {529, 13, 87, 48}, {270, 70, 345, 341}, -13, -14, 16, 20, {338, 241}, -12},
    {"Desktop16pt", 16, {845, 637}, {705, 17, 117, 65}, {360, 93, 460, 455}, -18, -18, 22, 27, {457, 327}, -17},
};

// GoogleTest finds this function by the parameter's type and prints the name in failure messages
// instead of the bytes of the struct.
void PrintTo(const TSetting& setting, std::ostream* out)
{
    *out << setting.name;
}

class Scaling : public ScratchDirectoryTest, public ::testing::WithParamInterface<TSetting> {
protected:
    // The desktop font is set before either form is created, because the layout is scaled from it.
    // The check after the base call is needed because a failed ASSERT in there leaves that
    // function alone, not this one.
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteWhole("a.txt", "contents");
        FDesktopFont = QApplication::font();
        QFont desktop(QStringLiteral("Liberation Sans"));
        desktop.setPointSizeF(GetParam().desktopPoints);
        QApplication::setFont(desktop);
        form = std::make_unique<TForm1>();
        application.AddForm(form.get());
        application.CreateForm(AboutBox);
    }
    // The form is taken off the application's list before it is destroyed, so the list holds no
    // dangling pointer. The font belongs to the whole process and is put back for the tests that
    // follow.
    void TearDown() override
    {
        delete AboutBox;
        application.RemoveForm(form.get());
        form.reset();
        QApplication::setFont(FDesktopFont);
        ScratchDirectoryTest::TearDown();
    }

    // Declared before the form, so it exists first and is destroyed last.
    TApplication application{"/usr/bin/vivivodod"};
    std::unique_ptr<TForm1> form;

private:
    QFont FDesktopFont;
};

} // namespace

TEST_P(Scaling, MainWindowShowsItsWholeLayoutAtItsStoredSize)
{
    const TSetting& setting = GetParam();
    form->Show();
    ProcessEvents();
    EXPECT_EQ(form->size(), setting.mainClient);
    EXPECT_EQ(form->exitbutton->geometry(), setting.exitButton);
    EXPECT_EQ(form->Filelistbox1->geometry(), setting.fileList);
    EXPECT_FALSE(form->HorzScrollBar()->isVisible());
    EXPECT_FALSE(form->VertScrollBar()->isVisible());
    const QSize extent = form->ControlExtent();
    EXPECT_LE(extent.width(), form->width());
    EXPECT_LE(extent.height(), form->height());
    // The four command buttons still overlap: by the one stored pixel, scaled.
    const TBitBtn* row[] = {form->deletebutton, form->viewbutton, form->selectallbutton, form->exitbutton};
    for (int i = 1; i < 4; ++i) {
        // QRect::right() is the last column inside, so + 1 gives the first column after the
        // button. The upper bound is the stored pixel scaled and rounded up: 1 at width 507, and 2
        // at 634 and at 845.
        const int overlap = row[i - 1]->geometry().right() + 1 - row[i]->x();
        EXPECT_GE(overlap, 1) << row[i]->Caption().toStdString();
        EXPECT_LE(overlap, int(std::ceil(form->width() / 507.0))) << row[i]->Caption().toStdString();
    }

    EXPECT_EQ(form->Font().Height, setting.windowFontHeight);
    EXPECT_EQ(form->Filelistbox1->Font().Height, setting.listFontHeight);
    EXPECT_EQ(form->DirectoryListBox1->Font().Height, setting.listFontHeight);
    EXPECT_EQ(form->Filelistbox1->ItemHeight(), setting.fileRowHeight);
    EXPECT_EQ(form->DirectoryListBox1->ItemHeight(), setting.directoryRowHeight);
}

TEST_P(Scaling, TextOfTheDriveSelectorAndTheButtonsFollowsTheWindowFont)
{
    // The sign is dropped: a height of -13 is a font of 13 pixels.
    const int pixels = -GetParam().windowFontHeight;
    EXPECT_EQ(form->DriveComboBox1->font().pixelSize(), pixels);
    EXPECT_EQ(form->exitbutton->font().pixelSize(), pixels);
    EXPECT_EQ(form->BitBtn1->font().pixelSize(), pixels);
    // The rows keep room for their text.
    for (const TCustomListBox* list :
         {static_cast<TCustomListBox*>(form->Filelistbox1), static_cast<TCustomListBox*>(form->DirectoryListBox1)})
        EXPECT_GE(list->ItemHeight(), QFontMetrics(list->Font().ToQFont()).height());
}

TEST_P(Scaling, SmallerThanItsLayoutTheWindowScrollsAndTheControlsStay)
{
    form->Show();
    ProcessEvents();
    // Both places are taken before the resize. They differ per desktop font, so the test compares
    // with them rather than with constants.
    const QRect list = form->Filelistbox1->geometry();
    const QRect about = form->BitBtn1->geometry();
    form->resize(form->width() / 2, form->height() / 2);
    ProcessEvents();
    EXPECT_TRUE(form->HorzScrollBar()->isVisible());
    EXPECT_TRUE(form->VertScrollBar()->isVisible());
    EXPECT_EQ(form->Filelistbox1->geometry(), list);
    EXPECT_EQ(form->BitBtn1->geometry(), about);
}

TEST_P(Scaling, OpensOnTheScreen)
{
    form->Show();
    ProcessEvents();
    const QRect screen = form->screen()->availableGeometry();
    const QRect window = form->frameGeometry();
    EXPECT_GE(window.left(), screen.left());
    EXPECT_GE(window.top(), screen.top());
    // A window wider than the screen cannot have its right edge on it, so that edge is checked
    // just for a window that fits. The left and top edges must be on the screen in either case.
    if (window.width() <= screen.width()) {
        EXPECT_LE(window.right(), screen.right());
    }
    if (window.height() <= screen.height()) {
        EXPECT_LE(window.bottom(), screen.bottom());
    }
}

TEST_P(Scaling, AboutBoxShowsItsWholePanel)
{
    const TSetting& setting = GetParam();
    AboutBox->Show();
    ProcessEvents();
    EXPECT_EQ(AboutBox->size(), setting.aboutClient);
    const QRect client = AboutBox->rect();
    EXPECT_TRUE(client.contains(AboutBox->Panel1->geometry()));
    EXPECT_TRUE(client.contains(AboutBox->OKButton->geometry()));
    // QRect::center() gives the index of the middle pixel, rounded down, and + 0.5 moves to that
    // pixel's middle. Half a pixel of slack remains for a button whose even width has no middle
    // pixel.
    EXPECT_LE(std::abs(AboutBox->OKButton->geometry().center().x() + 0.5 - client.width() / 2.0), 0.5);
    // The labels must stay two pixels clear of the panel's edges on all four sides.
    const QRect inside = AboutBox->Panel1->rect().adjusted(2, 2, -2, -2);
    for (const TLabel* label : {AboutBox->ProductName, AboutBox->Version, AboutBox->Copyright, AboutBox->Comments}) {
        SCOPED_TRACE(label->Caption().toStdString());
        EXPECT_TRUE(inside.contains(label->geometry()));
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->Caption()));
        EXPECT_EQ(label->Font().Height, setting.labelFontHeight);
    }
}

// The whole window is drawn at the device pixel ratio, and the pictures are
// enlarged by whole pixels where the ratio is whole.
TEST_P(Scaling, DrawnAtTheDevicePixelRatioWithSharpPictures)
{
    const qreal factor = EnvironmentScale();
    form->Show();
    AboutBox->Show();
    ProcessEvents();
    // The window handle exists once the form has been shown, so the ratio is read after that.
    EXPECT_DOUBLE_EQ(form->windowHandle()->devicePixelRatio(), factor);
    const QImage shot = form->grab().toImage();
    // The grabbed picture is in device pixels, rounded to the nearest: 507 x 382 at 1.25 is 633.75
    // x 477.5 and gives 634 x 478.
    EXPECT_EQ(shot.size(), (QSizeF(form->size()) * factor).toSize());
    // At a ratio such as 1.25 a stored pixel cannot cover a whole number of device pixels, so the
    // block check applies to whole ratios alone.
    if (!IsWhole(factor))
        return;
    const int whole = int(std::round(factor));
    TBitBtn* exit = form->exitbutton;
    const TRect inner = exit->InnerRect();
    const TGlyphPlacement place = exit->Placement();
    // The glyph's place is relative to the button's inner rectangle, and that one to the button,
    // so the offsets are added up to reach the form's coordinates. The area stays
    // device-independent, because ScaledByWholePixels multiplies it itself.
    const QRect glyph(exit->x() + inner.Left + place.Glyph.X, exit->y() + inner.Top + place.Glyph.Y, 32, 32);
    EXPECT_TRUE(ScaledByWholePixels(shot, glyph, whole)) << "the Exit picture";
    const QImage about = AboutBox->ProgramIcon->grab().toImage();
    EXPECT_TRUE(ScaledByWholePixels(about, AboutBox->ProgramIcon->PictureRect(), whole)) << "the program icon";
}

// The setting's name becomes the end of each test's name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(DesktopFonts, Scaling, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<TSetting>& info) { return std::string(info.param.name); });
