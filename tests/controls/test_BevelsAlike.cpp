// The panel and the gauge share one bevel type, and the panel, the bevel and
// the gauge one choice of bevel colours: a file may use both controls.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "controls/Progress.h"
#include "platform/widgets/Bevel.h"
#include "platform/widgets/Panel.h"
#include "support/WidgetTesting.h"

namespace {

// The outermost ring's top-left and bottom-right pixels of a control's picture.
struct TCorners {
    QColor TopLeft;
    QColor BottomRight;
};

TCorners Corners(QWidget& control)
{
    const QImage shot = control.grab().toImage();
    return {shot.pixelColor(0, 0), shot.pixelColor(shot.width() - 1, shot.height() - 1)};
}

TCorners Expected(TPanelBevel bevel)
{
    const TBevelColors colors = PickBevelColors(bevel);
    return {ToQColor(colors.Top), ToQColor(colors.Bottom)};
}

} // namespace

TEST(BevelsAlike, PanelBevelAndGaugeDrawOneBevelInTheSameColours)
{
    ASSERT_NE(ToQColor(clBtnShadow), ToQColor(clBtnHighlight));
    for (const TPanelBevel bevel : {bvLowered, bvRaised}) {
        SCOPED_TRACE(bevel == bvLowered ? "lowered" : "raised");
        QWidget window;
        window.resize(200, 100);
        auto* panel = new TPanel(&window);
        panel->SetBounds(0, 0, 40, 30);
        panel->SetBevelOuter(bevel);
        auto* gauge = new TProgress(&window);
        gauge->SetBounds(50, 0, 60, 22);
        gauge->SetBevelOuter(bevel);
        auto* box = new TBevel(&window);
        box->SetBounds(120, 0, 40, 30);
        box->SetShape(bsBox);
        box->SetStyle(bevel == bvLowered ? bsLowered : bsRaised);
        ShowAndSettle(window);

        EXPECT_EQ(panel->BevelOuter(), gauge->BevelOuter());
        const TCorners expected = Expected(bevel);
        const struct {
            const char* name;
            QWidget* control;
        } controls[] = {{"panel", panel}, {"gauge", gauge}, {"bevel", box}};
        for (const auto& c : controls) {
            const TCorners seen = Corners(*c.control);
            EXPECT_EQ(seen.TopLeft, expected.TopLeft) << c.name;
            EXPECT_EQ(seen.BottomRight, expected.BottomRight) << c.name;
        }
    }
}
