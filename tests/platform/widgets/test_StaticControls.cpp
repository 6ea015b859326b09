/*
 * Checks the geometry, painting, focus order and fonts of the simple controls without showing a
 * window. Controls are built in code on a form or panel, or stand alone, and are then questioned
 * through their Qt side: geometry, palette, or single pixels of a grabbed image. A form's Loaded
 * call matters to its labels, which hold their given box before it and follow their caption
 * afterwards. Expected sizes and colours are mostly computed from the font and the colour
 * constants, so they do not depend on the machine's theme.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include "platform/widgets/Bevel.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/FocusOrder.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/Panel.h"

TEST(TLabel, KeepsTheStoredBoxUntilLoadedThenSizesToItsText)
{
    TForm form;
    auto* label = new TLabel(&form);
    label->SetBounds(105, 16, 71, 13);
    label->SetCaption("Vivivodod");
    EXPECT_EQ(label->geometry(), QRect(105, 16, 71, 13));
    // Until this call the caption leaves the 71 by 13 box alone; from here on a new caption
    // resizes the label.
    form.Loaded();

    label->SetCaption("A much longer text");
    const QFontMetrics metrics(label->font());
    EXPECT_EQ(label->x(), 105) << "left-aligned: the left edge stays";
    EXPECT_EQ(label->width(), metrics.boundingRect("A much longer text").width());
    EXPECT_GE(label->height(), metrics.height());
    EXPECT_LT(label->height(), 2 * metrics.height()) << "one line";

    label->SetWordWrap(true);
    // The width is set before the caption, so the text has to wrap within 60 pixels and can only
    // add height.
    label->resize(60, label->height());
    label->SetCaption("one two three four five six");
    EXPECT_EQ(label->width(), 60) << "a wrapped label keeps its width";
    EXPECT_GT(label->height(), metrics.height());
}

TEST(TLabel, DrawsOnItsParentsColour)
{
    TPanel panel;
    panel.resize(100, 40);
    panel.SetColor(clTeal);
    auto* label = new TLabel(&panel);
    label->SetBounds(10, 10, 50, 20);
    // A blank caption leaves no glyph over the pixel that is read below.
    label->SetCaption("  ");
    const QImage shot = label->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(1, 1)), ToQColor(clTeal));
}

TEST(TImage, IconsAtNaturalSizeEvenWhenStretched)
{
    TImage image;
    // The box is larger than the 32 by 32 picture, so stretching would show in the rectangle.
    image.SetBounds(8, 8, 65, 57);
    image.SetStretch(true);
    QPixmap picture(32, 32);
    picture.fill(Qt::green);
    image.SetIcon(QIcon(picture));
    EXPECT_EQ(image.PictureRect(), QRect(0, 0, 32, 32));
    image.SetIcon(QIcon());
    EXPECT_TRUE(image.PictureRect().isEmpty()) << "a missing picture draws nothing";
}

TEST(TPanel, ChildrenJoinTheWindowsOrders)
{
    TForm form;
    auto* panel = new TPanel(&form);
    SetTabOrder(panel, 0);
    // The button is a child of the panel, not of the form, yet both orders must list it right
    // after its panel and before the outer button.
    auto* inner = new TBitBtn(panel);
    inner->SetCaption("&Inner");
    auto* outer = new TBitBtn(&form);
    SetTabOrder(outer, 1);
    EXPECT_EQ(ControlsInCreationOrder(&form), (std::vector<QWidget*>{panel, inner, outer}));
    EXPECT_EQ(ControlsInTabOrder(&form), (std::vector<QWidget*>{panel, inner, outer}));
    EXPECT_EQ(FindNextControl(&form, nullptr, true, true), inner) << "the panel itself is no tab stop";
    EXPECT_EQ(FindNextControl(&form, outer, true, true), inner) << "round from the last";

    // With nothing to focus, the search ends with null and SelectNext has to cope with that.
    TForm empty;
    EXPECT_EQ(FindNextControl(&empty, nullptr, true, true), nullptr);
    empty.SelectNext(nullptr, false, true);
}

TEST(Bevels, RingsInShadowAndHighlight)
{
    const QColor shadow = ToQColor(clBtnShadow);
    const QColor highlight = ToQColor(clBtnHighlight);
    // If the two colours were equal, the ring checks below could not tell a lowered edge from a
    // raised one.
    ASSERT_NE(shadow, highlight);

    TBevel frame;
    frame.resize(20, 10);
    frame.SetShape(bsFrame);
    frame.SetStyle(bsLowered);
    QImage shot(20, 10, QImage::Format_RGB32);
    // Magenta marks what the bevel leaves unpainted. Rendering without the window background flag
    // keeps Qt from filling over it first.
    shot.fill(Qt::magenta);
    frame.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // Two rings one pixel wide: the outer is shadow at top left and highlight at bottom right (19,
    // 9), the inner at (1, 1) and (18, 8) is the reverse.
    EXPECT_EQ(QColor(shot.pixel(0, 0)), shadow);
    EXPECT_EQ(QColor(shot.pixel(1, 1)), highlight);
    EXPECT_EQ(QColor(shot.pixel(18, 8)), shadow);
    EXPECT_EQ(QColor(shot.pixel(19, 9)), highlight);
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::magenta)) << "the inside is not painted";

    TPanel panel;
    panel.resize(20, 10);
    // A lowered outer and a raised inner bevel give the same two rings as the lowered frame above,
    // but here the face inside is painted.
    panel.SetBevelOuter(bvLowered);
    panel.SetBevelInner(bvRaised);
    const QImage face = panel.grab().toImage();
    EXPECT_EQ(QColor(face.pixel(0, 0)), shadow);
    EXPECT_EQ(QColor(face.pixel(19, 9)), highlight);
    EXPECT_EQ(QColor(face.pixel(1, 1)), highlight);
    EXPECT_EQ(QColor(face.pixel(18, 8)), shadow);
    EXPECT_EQ(QColor(face.pixel(5, 5)), ToQColor(clBtnFace));
}

// Forms, buttons, labels and lists take a font the one same way: its Qt font
// where they draw text, its colour where their texts take it from.
TEST(Fonts, EveryKindOfWidgetTakesAFontAlike)
{
    // The height is negative and is stored so, while the Qt font gets 13 as its pixel size.
    const TFont font{QStringLiteral("MS Sans Serif"), -13, clMaroon, true};
    TForm form;
    auto* button = new TBitBtn(&form);
    auto* label = new TLabel(&form);
    auto* list = new TCustomListBox(&form);
    form.SetFont(font);
    button->SetFont(font);
    label->SetFont(font);
    list->SetFont(font);

    const struct {
        const char* name;
        const TFont& stored;
        QWidget* drawn; // where the text is drawn
    } widgets[] = {{"form", form.Font(), &form},
                   {"button", button->Font(), button},
                   {"label", label->Font(), label},
                   {"list", list->Font(), list->viewport()}};
    for (const auto& w : widgets) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.stored.Height, -13);
        EXPECT_EQ(w.drawn->font().pixelSize(), 13);
        EXPECT_TRUE(w.drawn->font().bold());
        // Both text roles are checked because Qt draws labels and buttons from different ones.
        EXPECT_EQ(w.drawn->palette().color(QPalette::WindowText), ToQColor(clMaroon));
        EXPECT_EQ(w.drawn->palette().color(QPalette::ButtonText), ToQColor(clMaroon));
    }
}
