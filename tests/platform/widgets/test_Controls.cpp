#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/paint/ImageCanvas.h"
#include "platform/system/Exception.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/FocusOrder.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Panel.h"
#include "support/CountingControl.h"
#include "support/WidgetTesting.h"

namespace {

// A control that draws a two-pixel line at its client origin, of which
// only the first pixel shows, and can ask for more window styles.
class Probe : public CountingControl<TCustomControl> {
public:
    using CountingControl::CountingControl;

    unsigned ExtraStyle = 0;
    bool FailInPaint = false;

protected:
    void CreateParams(TCreateParams& params) override
    {
        CountingControl::CreateParams(params);
        params.Style |= ExtraStyle;
    }
    void Paint() override
    {
        CountingControl::Paint();
        Canvas()->Pen().Color = clRed;
        Canvas()->Polyline({{0, 0}, {1, 0}});
        if (FailInPaint) {
            Canvas()->TextOut(0, 0, QStringLiteral("W")); // with a painter open on the image
            throw EInvalidOperation(QStringLiteral("paint failed"));
        }
    }
};

// The widget that Tab moves to from `from`.
QWidget* NextTabStop(QWidget* from)
{
    QWidget* next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

void PressTab(QWidget* target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

class CustomControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        probe = new Probe(&window);
        probe->SetBounds(10, 10, 40, 20);
    }

    QWidget window;
    Probe* probe = nullptr;
};

} // namespace

TEST_F(CustomControl, WindowExistsOnlyOnceShownInAParent)
{
    probe->Invalidate();
    probe->Update();
    probe->show(); // the parent is still hidden
    EXPECT_FALSE(probe->HandleAllocated());
    EXPECT_EQ(probe->Creations, 0);
    EXPECT_EQ(probe->Paints, 0);

    ShowAndSettle(window);
    EXPECT_TRUE(probe->HandleAllocated());
    EXPECT_EQ(probe->Creations, 1);
    EXPECT_EQ(probe->Paints, 1) << "the new window paints itself once";
}

// The same notion as the list boxes': the window may be asked for before the first showing.
TEST_F(CustomControl, HandleNeededCreatesTheWindowOnceBeforeTheFirstShowing)
{
    probe->HandleNeeded();
    EXPECT_TRUE(probe->HandleAllocated());
    EXPECT_EQ(probe->Creations, 1);
    probe->HandleNeeded();
    ShowAndSettle(window);
    EXPECT_EQ(probe->Creations, 1) << "the showing finds the window there";
}

TEST_F(CustomControl, ImmediateUpdatePaintsAPendingRepaintBeforeReturning)
{
    ShowAndSettle(window);
    const int settled = probe->Paints;

    probe->Update();
    EXPECT_EQ(probe->Paints, settled) << "nothing pending, nothing painted";

    probe->Invalidate();
    probe->Invalidate();
    EXPECT_EQ(probe->Paints, settled) << "a request alone does not paint";
    probe->Update();
    EXPECT_EQ(probe->Paints, settled + 1) << "painted inside Update, requests merged";
    probe->Update();
    QApplication::processEvents();
    EXPECT_EQ(probe->Paints, settled + 1) << "nothing left for the event loop";

    probe->SetWidth(50);
    probe->Update();
    EXPECT_EQ(probe->Paints, settled + 2) << "a resize repaints";
}

TEST_F(CustomControl, RepaintErasesTheClientAreaWithColorThenPaints)
{
    ShowAndSettle(window);
    probe->SetColor(clTeal);
    const QImage image = probe->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), ToQColor(clRed));
    EXPECT_EQ(image.pixelColor(1, 0), ToQColor(clTeal)) << "the line's end point is not drawn";
    EXPECT_EQ(image.pixelColor(39, 19), ToQColor(clTeal));
}

TEST_F(CustomControl, EveryCanvasPaintsTheWholeClientAreaAtEverySize)
{
    ShowAndSettle(window);
    probe->SetColor(clTeal);
    const QImage standard = probe->grab().toImage();
    probe->SetCanvas(std::make_unique<TCanvas>());
    EXPECT_EQ(probe->grab().toImage(), standard) << "a plain canvas paints through a painter, to the same pixels";

    probe->SetCanvas(nullptr);
    probe->SetBounds(10, 10, 60, 30);
    const QImage grown = probe->grab().toImage();
    ASSERT_EQ(grown.size(), QSize(60, 30));
    EXPECT_EQ(grown.pixelColor(0, 0), ToQColor(clRed));
    EXPECT_EQ(grown.pixelColor(59, 29), ToQColor(clTeal)) << "the image grows with the control";
    probe->SetBounds(10, 10, 8, 4);
    EXPECT_EQ(probe->grab().toImage().pixelColor(7, 3), ToQColor(clTeal));
}

TEST_F(CustomControl, AFailedPaintLeavesTheCanvasDetached)
{
    ShowAndSettle(window);
    int failures = 0;
    const TBoundaryHandler previous = SetBoundaryHandler([&](const std::exception&) { ++failures; });
    probe->FailInPaint = true;
    probe->Invalidate();
    probe->Update();
    SetBoundaryHandler(previous);
    EXPECT_EQ(failures, 1);
    auto* canvas = dynamic_cast<TImageCanvas*>(probe->Canvas());
    ASSERT_NE(canvas, nullptr) << "the standard canvas";
    EXPECT_EQ(canvas->Image(), nullptr);
    EXPECT_EQ(canvas->Painter(), nullptr);

    probe->FailInPaint = false;
    probe->SetColor(clTeal);
    const QImage image = probe->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), ToQColor(clRed));
    EXPECT_EQ(image.pixelColor(39, 19), ToQColor(clTeal));
}

TEST_F(CustomControl, BorderLiesOutsideTheClientArea)
{
    probe->ExtraStyle = WS_BORDER;
    probe->SetColor(clTeal);
    ShowAndSettle(window);
    EXPECT_EQ(probe->Width(), 40);
    EXPECT_EQ(probe->ClientRect(), (TRect{0, 0, 38, 18}));

    const QImage image = probe->grab().toImage();
    const QColor frame = ToQColor(clWindowFrame);
    for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 19), QPoint(39, 19)})
        EXPECT_EQ(image.pixelColor(corner), frame) << corner.x() << "," << corner.y();
    EXPECT_EQ(image.pixelColor(20, 0), frame);
    EXPECT_EQ(image.pixelColor(0, 10), frame);
    EXPECT_EQ(image.pixelColor(1, 1), ToQColor(clRed)) << "client (0, 0)";
    EXPECT_EQ(image.pixelColor(2, 1), ToQColor(clTeal));
    EXPECT_EQ(image.pixelColor(38, 18), ToQColor(clTeal)) << "last client pixel";
}

TEST_F(CustomControl, RecreationKeepsTheKeyboardFocus)
{
    auto* other = new QLineEdit(&window);
    other->move(100, 10);
    probe->SetTabStop(true);
    ASSERT_TRUE(ShowAndActivate(window));

    probe->setFocus();
    ASSERT_TRUE(probe->hasFocus());
    probe->ExtraStyle = WS_BORDER;
    probe->RecreateWnd();
    EXPECT_EQ(probe->Creations, 2);
    EXPECT_EQ(probe->ClientRect(), (TRect{0, 0, 38, 18})) << "the new window has the new style";
    EXPECT_TRUE(probe->hasFocus());

    other->setFocus();
    probe->RecreateWnd();
    EXPECT_TRUE(other->hasFocus()) << "re-creation takes no focus it did not have";
}

TEST_F(CustomControl, TabStopDecidesWhetherTabVisitsTheControl)
{
    auto* before = new QLineEdit(&window);
    auto* after = new QLineEdit(&window);
    ASSERT_TRUE(ShowAndActivate(window));
    probe->SetTabStop(true);
    QWidget::setTabOrder(before, probe);
    QWidget::setTabOrder(probe, after);

    probe->SetTabStop(false);
    before->setFocus();
    PressTab(before);
    EXPECT_TRUE(after->hasFocus()) << "no Tab stop: passed over";

    probe->SetTabStop(true);
    before->setFocus();
    PressTab(before);
    EXPECT_TRUE(probe->hasFocus());
    EXPECT_EQ(probe->Paints, 1) << "taking the focus draws nothing";
}

TEST(WinControl, ParentColorFollowsAWinControlParent)
{
    TWinControl parent;
    parent.SetColor(clTeal);
    auto* child = new Probe(&parent);
    ShowAndSettle(parent);
    EXPECT_TRUE(child->ParentColor());
    EXPECT_EQ(child->Color(), clTeal) << "taken when the window is created";

    parent.SetColor(clOlive);
    EXPECT_EQ(child->Color(), clOlive);

    child->SetColor(clRed);
    EXPECT_FALSE(child->ParentColor());
    parent.SetColor(clBlue);
    EXPECT_EQ(child->Color(), clRed);

    child->SetParentColor(true);
    EXPECT_EQ(child->Color(), clBlue);

    child->SetColor(clBlue); // unchanged: ParentColor stays
    EXPECT_TRUE(child->ParentColor());
}

// Forms and panels are no windowed controls, but the controls on them take
// their colour all the same, and draw in it.
TEST(WinControl, ParentColorFollowsAFormOrAPanel)
{
    TForm form;
    form.SetBounds(0, 0, 200, 150);
    auto* onForm = new Probe(&form);
    onForm->SetBounds(0, 0, 20, 20);
    auto* panel = new TPanel(&form);
    panel->SetBounds(40, 0, 100, 100);
    auto* onPanel = new Probe(panel);
    onPanel->SetBounds(10, 10, 20, 20);
    form.SetColor(clTeal);
    panel->SetColor(clOlive);
    ShowAndSettle(form);

    const auto face = [](Probe* control) { return QColor(control->grab().toImage().pixel(5, 5)); };
    const struct {
        const char* name;
        Probe* control;
        TColor expected;
    } taken[] = {{"on the form", onForm, clTeal}, {"on the panel", onPanel, clOlive}};
    for (const auto& c : taken) {
        EXPECT_EQ(c.control->Color(), c.expected) << c.name;
        EXPECT_EQ(face(c.control), ToQColor(c.expected)) << c.name;
    }

    form.SetColor(clPurple);
    EXPECT_EQ(onForm->Color(), clPurple);
    EXPECT_EQ(face(onForm), ToQColor(clPurple));
    EXPECT_EQ(onPanel->Color(), clOlive) << "follows its own parent, not the form";
    panel->SetColor(clMaroon);
    EXPECT_EQ(onPanel->Color(), clMaroon);
    EXPECT_EQ(face(onPanel), ToQColor(clMaroon));

    // Both containers put their colour where their other children read it.
    EXPECT_EQ(form.palette().color(QPalette::Window), ToQColor(clPurple));
    EXPECT_EQ(panel->palette().color(QPalette::Window), ToQColor(clMaroon));

    onForm->SetColor(clRed);
    form.SetColor(clNavy);
    EXPECT_EQ(onForm->Color(), clRed) << "a colour of its own stays";
    onForm->SetParentColor(true);
    EXPECT_EQ(onForm->Color(), clNavy);
}

TEST(WinControl, ParentColorUnderAPlainWidgetKeepsTheOwnColour)
{
    QWidget parent;
    auto* child = new Probe(&parent);
    child->SetColor(clRed);
    child->SetParentColor(true);
    ShowAndSettle(parent);
    EXPECT_EQ(child->Color(), clRed);
}

// Qt's chain decides where the focus goes when a window is activated; a
// control that becomes a Tab stop with its window takes its stored place in it.
TEST(WinControl, TakesItsStoredTabOrderInQtsChainWhenItsWindowComes)
{
    QWidget parent;
    auto* a = new TWinControl(&parent);
    new QWidget(&parent); // takes no focus: no place in the chain
    auto* b = new TWinControl(&parent);
    auto* c = new TWinControl(&parent);
    SetTabOrder(c, 0);
    SetTabOrder(b, 1);
    SetTabOrder(a, 2);
    for (TWinControl* control : {a, b, c})
        control->SetTabStop(true);
    ShowAndSettle(parent); // Tab stops take effect with the windows

    EXPECT_EQ(NextTabStop(c), b);
    EXPECT_EQ(NextTabStop(b), a);
    EXPECT_EQ(NextTabStop(a), c) << "round from the last";
}
