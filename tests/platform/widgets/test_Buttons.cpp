#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include "platform/paint/Canvas.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Forms.h"
#include "support/InputEvents.h"

namespace {

// A picture of count images of size x size in distinct colours, with the
// transparent colour in the bottom-left pixel of each.
QImage Strip(int size, int count, QColor key = Qt::red)
{
    QImage picture(size * count, size, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        QPainter painter(&picture);
        painter.fillRect(i * size, 0, size, size, key);
        painter.fillRect(i * size + 2, 2, size - 4, size - 4, QColor::fromHsv(40 * i, 255, 100));
    }
    return picture;
}

} // namespace

TEST(PlaceGlyphAndCaption, RulesForMarginAndSpacing)
{
    const struct {
        const char* name;
        int w, h, gw, gh, tw, th, margin, spacing;
        TPoint glyph, caption;
    } cases[] = {
        {"centred together with fixed spacing", 66, 35, 32, 33, 32, 13, -1, 1, {1, 1}, {34, 11}},
        {"centred together, default spacing", 71, 21, 16, 16, 29, 13, -1, 4, {11, 2}, {31, 4}},
        {"thirds when both are free", 90, 30, 20, 20, 30, 14, -1, -1, {13, 5}, {46, 8}},
        {"caption centred right of the picture", 73, 23, 18, 18, 16, 13, 2, -1, {2, 2}, {38, 5}},
        {"both fixed", 60, 20, 10, 10, 20, 10, 3, 5, {3, 5}, {18, 5}},
        {"no caption: spacing dropped, picture centred", 40, 40, 20, 20, 0, 0, -1, 4, {10, 10}, {30, 20}},
        {"no picture: caption centred", 40, 20, 0, 0, 20, 10, -1, 4, {10, 10}, {10, 5}},
        {"no picture and free spacing: centred, not thirds", 40, 20, 0, 0, 20, 10, -1, -1, {10, 10}, {10, 5}},
        {"odd sizes truncate toward zero", 7, 7, 3, 3, 1, 1, -1, -1, {1, 2}, {5, 3}},
        {"too wide: negative margin", 50, 20, 32, 16, 32, 13, -1, 4, {-9, 2}, {27, 4}},
    };
    for (const auto& c : cases) {
        const TGlyphPlacement placed = PlaceGlyphAndCaption(c.w, c.h, c.gw, c.gh, c.tw, c.th, c.margin, c.spacing);
        EXPECT_EQ(placed.Glyph.X, c.glyph.X) << c.name;
        EXPECT_EQ(placed.Glyph.Y, c.glyph.Y) << c.name;
        EXPECT_EQ(placed.Caption.X, c.caption.X) << c.name;
        EXPECT_EQ(placed.Caption.Y, c.caption.Y) << c.name;
    }
}

TEST(NumGlyphsForShape, CountFromWidthAndHeight)
{
    const struct {
        int width, height, expected;
    } cases[] = {
        {32, 16, 2}, {36, 18, 2}, {20, 20, 1}, {80, 20, 4}, {100, 20, 1}, {32, 33, 0}, {33, 32, 0}, {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumGlyphsForShape(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST(Accelerator, CaptionMarks)
{
    const struct {
        const char* caption;
        const char* shown;
        int index;
        char letter;
    } cases[] = {
        {"&Delete", "Delete", 0, 'D'},    {"E&xit", "Exit", 1, 'x'},   {"A&&B", "A&B", -1, 0},
        {"&&&Z", "&Z", 1, 'Z'},           {"Trail&", "Trail&", -1, 0}, {"", "", -1, 0},
        {"&One &Two", "One Two", 0, 'O'},
    };
    for (const auto& c : cases) {
        const TDisplayCaption shown = DisplayCaption(QString::fromLatin1(c.caption));
        EXPECT_EQ(shown.Text, QString::fromLatin1(c.shown)) << c.caption;
        EXPECT_EQ(shown.AcceleratorIndex, c.index) << c.caption;
        EXPECT_EQ(AcceleratorChar(QString::fromLatin1(c.caption)), c.letter ? QChar(c.letter) : QChar()) << c.caption;
    }
    EXPECT_TRUE(IsAccel('x', "E&xit"));
    EXPECT_TRUE(IsAccel('X', "E&xit"));
    EXPECT_FALSE(IsAccel('E', "E&xit"));
    EXPECT_FALSE(IsAccel('B', "A&&B"));
}

TEST(Glyph, BottomLeftColourBecomesTransparent)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    picture.setPixel(2, 1, qRgb(254, 0, 0));
    const QImage glyph = TransparentGlyph(picture);
    EXPECT_EQ(qAlpha(glyph.pixel(0, 1)), 0);
    EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0);
    EXPECT_EQ(glyph.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(glyph.pixel(2, 1), qRgb(254, 0, 0)) << "a near colour stays";
}

TEST(Glyph, DisabledImageIsEmbossed)
{
    QImage glyph(4, 4, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    glyph.setPixel(0, 0, qRgb(0, 0, 0));
    glyph.setPixel(3, 3, qRgb(255, 255, 255));
    const QImage disabled = DisabledGlyph(glyph, Qt::white, Qt::gray);
    EXPECT_EQ(disabled.pixel(0, 0), QColor(Qt::gray).rgb());
    EXPECT_EQ(disabled.pixel(1, 1), QColor(Qt::white).rgb());
    EXPECT_EQ(qAlpha(disabled.pixel(3, 3)), 0) << "light pixels read as the face";
    EXPECT_EQ(qAlpha(disabled.pixel(2, 0)), 0);
}

TEST(TBitBtn, PictureSetsNumGlyphsBeforeTheStoredCount)
{
    TBitBtn button;
    button.SetGlyph(Strip(16, 2));
    EXPECT_EQ(button.NumGlyphs(), 2);
    button.SetNumGlyphs(1);
    EXPECT_EQ(button.NumGlyphs(), 1);
    button.SetGlyph(QImage(32, 33, QImage::Format_RGB32));
    EXPECT_EQ(button.NumGlyphs(), 1) << "a shape that tells nothing keeps the count";
    button.SetNumGlyphs(9);
    EXPECT_EQ(button.NumGlyphs(), 4);
}

TEST(TBitBtn, StateImages)
{
    TBitBtn button;
    button.resize(60, 30);
    button.SetGlyph(Strip(16, 2));
    const QImage normal = button.StateImage();
    EXPECT_EQ(normal.size(), QSize(16, 16));
    button.setEnabled(false);
    EXPECT_EQ(button.StateImage(), TransparentGlyph(Strip(16, 2)).copy(16, 0, 16, 16));

    button.SetNumGlyphs(1);
    button.SetGlyph(QImage());
    button.SetGlyph(Strip(16, 1));
    const QImage derived = button.StateImage();
    EXPECT_EQ(derived.size(), QSize(16, 16));
    EXPECT_NE(derived, button.Glyph().convertToFormat(QImage::Format_ARGB32));
    button.setEnabled(true);
    EXPECT_EQ(button.StateImage(), TransparentGlyph(Strip(16, 1)));
}

TEST(TBitBtn, TransparentColourShowsTheFace)
{
    TBitBtn button;
    button.resize(60, 30);
    button.SetGlyph(Strip(20, 1, QColor(128, 128, 0)));
    const QImage shot = button.grab().toImage();
    int olive = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            olive += shot.pixel(x, y) == qRgb(128, 128, 0);
    EXPECT_EQ(olive, 0);
}

TEST(TBitBtn, OkKind)
{
    TForm form;
    auto* ok = new TBitBtn(&form);
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_EQ(form.DefaultButton(), ok);

    TModalResult seen = -1;
    ok->SetOnClick([&](QObject* sender) {
        EXPECT_EQ(sender, ok);
        seen = form.ModalResult();
    });
    ok->Click();
    EXPECT_EQ(seen, mrOk) << "the modal result is stored before the handler runs";

    TBitBtn named;
    named.SetCaption("&Fine");
    named.SetKind(bkOK);
    EXPECT_EQ(named.Caption(), "&Fine");
}

TEST(TBitBtn, MouseClickOnlyWhenReleasedInside)
{
    TBitBtn button;
    button.resize(60, 30);
    int clicks = 0;
    button.SetOnClick([&](QObject*) { ++clicks; });
    SendClick(&button);
    EXPECT_EQ(clicks, 1);
    SendMouse(&button, QEvent::MouseButtonPress);
    EXPECT_TRUE(button.Down());
    SendMouse(&button, QEvent::MouseMove, QPoint(100, 5));
    EXPECT_FALSE(button.Down());
    SendMouse(&button, QEvent::MouseButtonRelease, QPoint(100, 5));
    EXPECT_EQ(clicks, 1);
}

TEST(TBitBtn, FailureInHandlerStaysInTheBoundary)
{
    TBitBtn button;
    button.resize(60, 30);
    button.SetOnClick([](QObject*) { throw std::runtime_error("handler failed"); });
    std::string reported;
    TBoundaryHandler previous = SetBoundaryHandler([&](const std::exception& e) { reported = e.what(); });
    SendClick(&button);
    SetBoundaryHandler(previous);
    EXPECT_EQ(reported, "handler failed");
}

// The fonts stand in for the layouts' bitmap faces: every caption of the
// program's buttons must fit beside its picture at the layout's size.
TEST(TBitBtn, CaptionsFitTheirButtons)
{
    TFont bold;
    bold.Bold = true;
    const struct {
        const char* caption;
        int width, height, glyphWidth, glyphHeight, numGlyphs, margin, spacing;
        TFont font;
    } cases[] = {
        {"&Delete", 70, 39, 32, 33, 1, -1, 1, TFont()}, {"&View", 70, 39, 20, 20, 1, -1, 4, TFont()},
        {"&All", 70, 39, 20, 20, 1, -1, 4, TFont()},    {"E&xit", 70, 39, 32, 32, 1, -1, 4, TFont()},
        {"&About", 75, 25, 32, 16, 2, -1, 4, TFont()},  {"OK", 77, 27, 36, 18, 2, 2, -1, bold},
    };
    for (const auto& c : cases) {
        TBitBtn button;
        button.resize(c.width, c.height);
        button.SetFont(c.font);
        button.SetCaption(c.caption);
        button.SetGlyph(QImage(c.glyphWidth, c.glyphHeight, QImage::Format_RGB32));
        button.SetNumGlyphs(c.numGlyphs);
        button.SetMargin(c.margin);
        button.SetSpacing(c.spacing);
        const TRect inner = button.InnerRect();
        const TGlyphPlacement placed = button.Placement();
        const QFontMetrics metrics(button.font());
        const int captionRight = placed.Caption.X + metrics.horizontalAdvance(DisplayCaption(c.caption).Text);
        EXPECT_GE(placed.Glyph.X, 0) << c.caption;
        EXPECT_GE(placed.Caption.Y, 0) << c.caption;
        EXPECT_LE(captionRight, inner.Width()) << c.caption;
        EXPECT_LE(placed.Caption.Y + metrics.height(), inner.Height()) << c.caption;
    }
}
