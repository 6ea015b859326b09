/*
 * Runs a push button from a few stored flags. The setters and input handlers change the state and
 * request a repaint, and paintEvent derives the whole picture from it. Mouse, Space and
 * accelerator input all end in Click, which passes the modal result to the parent form before the
 * button's own handler runs. Layout is computed in coordinates relative to InnerRect, so painting
 * adds that rectangle's origin back.
 */
#include "platform/widgets/Buttons.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/paint/Canvas.h"
#include "platform/paint/FormGeometry.h"
#include "platform/paint/Frame3D.h"
#include "platform/paint/Pictures.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/WidgetFont.h"

namespace {

// The black frame and the one-pixel bevel round the face's inside.
constexpr int FaceBorder = 2;

} // namespace

TBitBtn::TBitBtn(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background first, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The default button's frame depends on whether another button has the focus, so it must
    // repaint on focus changes that send it no event of its own.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        RunInBoundary([this] {
            if (FDefault)
                update();
        });
    });
}

void TBitBtn::SetCaption(const QString& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    update();
}

void TBitBtn::SetGlyph(const QImage& picture)
{
    FPicture = picture;
    FGlyph = TransparentGlyph(picture);
    // The count is replaced only when the shape yields one; otherwise the earlier count stays. A
    // caller that wants a particular count must therefore set it after the picture.
    if (const int count = NumGlyphsForShape(picture.width(), picture.height()); count > 0)
        FNumGlyphs = count;
    update();
}

void TBitBtn::SetNumGlyphs(int count)
{
    // The lower bound also protects GlyphSize, which divides by this count.
    FNumGlyphs = std::clamp(count, 1, 4);
    update();
}

void TBitBtn::SetMargin(int margin)
{
    // All negative values collapse to -1, the automatic setting.
    FMargin = std::max(-1, margin);
    update();
}

void TBitBtn::SetSpacing(int spacing)
{
    FSpacing = std::max(-1, spacing);
    update();
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    // bkCustom changes nothing but the kind: caption, picture, default flag and modal result keep
    // what an earlier bkOK gave them.
    FKind = kind;
    if (kind != bkOK)
        return;
    if (FCaption.isEmpty())
        SetCaption(QStringLiteral("OK"));
    SetDefault(true);
    FModalResult = mrOk;
    SetGlyph(LoadPicture(QStringLiteral("ok.xpm")));
    SetNumGlyphs(2);
}

void TBitBtn::SetDefault(bool isDefault)
{
    FDefault = isDefault;
    update();
}

void TBitBtn::SetFont(const TFont& font)
{
    FFont = font;
    // From here on ChangeScale scales this font, because it no longer follows the window's.
    FParentFont = false;
    ApplyFont(*this, font);
}

void TBitBtn::ChangeScale(int measured, int stored)
{
    if (!FParentFont)
        SetFont(ScaleFont(FFont, measured, stored));
}

void TBitBtn::Click()
{
    // Stored before the handler runs, so a handler that sets the form's modal result itself has
    // the last word.
    if (TForm* form = GetParentForm(this))
        form->SetModalResult(FModalResult);
    if (FOnClick)
        FOnClick(this);
}

bool TBitBtn::DialogChar(QChar key)
{
    if (!IsAccel(key, FCaption) || !isEnabled() || !isVisible())
        return false;
    Click();
    return true;
}

TRect TBitBtn::InnerRect() const
{
    return {FaceBorder, FaceBorder, width() - FaceBorder, height() - FaceBorder};
}

QSize TBitBtn::GlyphSize() const
{
    if (FGlyph.isNull())
        return {0, 0};
    // A strip 36 pixels wide holding 2 images gives a width of 18; a remainder is dropped.
    return {FGlyph.width() / FNumGlyphs, FGlyph.height()};
}

QSize TBitBtn::CaptionSize() const
{
    // Measures the displayed text, the same string paintEvent draws, not the stored caption.
    const QString text = DisplayCaption(FCaption).Text;
    if (text.isEmpty())
        return {0, 0};
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

TGlyphPlacement TBitBtn::Placement() const
{
    const TRect inner = InnerRect();
    const QSize glyph = GlyphSize();
    const QSize caption = CaptionSize();
    return PlaceGlyphAndCaption(inner.Width(), inner.Height(), glyph.width(), glyph.height(), caption.width(),
                                caption.height(), FMargin, FSpacing);
}

QImage TBitBtn::StateImage() const
{
    if (FGlyph.isNull())
        return {};
    const QSize size = GlyphSize();
    auto image = [&](int index) { return FGlyph.copy(index * size.width(), 0, size.width(), size.height()); };
    if (!isEnabled())
        return FNumGlyphs >= 2 ? image(1) : DisabledGlyph(image(0), ToQColor(clBtnHighlight), ToQColor(clBtnShadow));
    // The pressed image is the third, so it needs at least three: in a 54-pixel strip of 3 it
    // starts at x = 36. With fewer, the normal image stays.
    if (Down() || FSpaceDown)
        return image(FNumGlyphs >= 3 ? 2 : 0);
    return image(0);
}

bool TBitBtn::ShowsDefaultFrame() const
{
    if (hasFocus())
        return true;
    const QWidget* focus = QApplication::focusWidget();
    // The default button gives up its thick frame only while another TBitBtn in the same window
    // has the focus; focus in an edit field or another window leaves it.
    return FDefault && !(focus && focus->window() == window() && qobject_cast<const TBitBtn*>(focus));
}

void TBitBtn::paintEvent(QPaintEvent*)
{
    RunInPaintBoundary([this] {
        QPainter painter(this);
        TCanvas canvas(&painter);
        const bool down = Down() || FSpaceDown;
        TRect face{0, 0, width(), height()};
        canvas.Brush().Color = clBtnFace;
        canvas.FillRect(face);
        Frame3D(canvas, face, clWindowFrame, clWindowFrame, ShowsDefaultFrame() ? 2 : 1);
        if (down) {
            canvas.Pen().Color = clBtnShadow;
            canvas.Polyline({{face.Left, face.Bottom - 1}, {face.Left, face.Top}, {face.Right, face.Top}});
        } else {
            Frame3D(canvas, face, clBtnHighlight, clBtnShadow, 1);
        }

        // InnerRect ignores the thicker default frame, so picture and caption do not shift when
        // the focus comes or goes.
        const TRect inner = InnerRect();
        const TGlyphPlacement placed = Placement();
        const int offset = down ? 1 : 0;
        painter.drawImage(inner.Left + placed.Glyph.X + offset, inner.Top + placed.Glyph.Y + offset, StateImage());

        const TDisplayCaption caption = DisplayCaption(FCaption);
        if (caption.Text.isEmpty())
            return;
        const QFontMetrics metrics(font());
        const int left = inner.Left + placed.Caption.X + offset;
        const int top = inner.Top + placed.Caption.Y + offset;
        auto drawCaption = [&](int x, int y, const QColor& color) {
            painter.setPen(color);
            painter.setFont(font());
            // drawText expects the baseline, hence the ascent: with y = 4 and ascent 11 the text
            // sits on 15 and the underline on row 16.
            painter.drawText(x, y + metrics.ascent(), caption.Text);
            if (caption.AcceleratorIndex >= 0) {
                const int under = x + metrics.horizontalAdvance(caption.Text.left(caption.AcceleratorIndex));
                const int length = metrics.horizontalAdvance(caption.Text.at(caption.AcceleratorIndex));
                painter.fillRect(under, y + metrics.ascent() + 1, length, 1, color);
            }
        };
        if (isEnabled()) {
            drawCaption(left, top, palette().color(QPalette::WindowText));
        } else {
            // The highlight copy goes first, one pixel right and down, so that the shadow copy
            // covers it and leaves an embossed edge.
            drawCaption(left + 1, top + 1, ToQColor(clBtnHighlight));
            drawCaption(left, top, ToQColor(clBtnShadow));
        }
        if (hasFocus()) {
            const int textWidth = metrics.horizontalAdvance(caption.Text);
            // Clipped to the inner rectangle, so the mark of a long caption does not run over the
            // bevel.
            const TRect around{std::max(left - 2, inner.Left), std::max(top - 1, inner.Top),
                               std::min(left + textWidth + 2, inner.Right),
                               std::min(top + metrics.height() + 1, inner.Bottom)};
            canvas.DrawFocusRect(around);
        }
    });
}

void TBitBtn::mousePressEvent(QMouseEvent* event)
{
    RunInBoundary([&] {
        if (event->button() != Qt::LeftButton)
            return;
        setFocus(Qt::MouseFocusReason);
        FMouseDown = true;
        FMouseInside = true;
        update();
    });
}

void TBitBtn::mouseMoveEvent(QMouseEvent* event)
{
    RunInBoundary([&] {
        // Qt keeps sending moves to the pressed widget outside its bounds, so dragging out raises
        // the face and dragging back sinks it again.
        const bool inside = rect().contains(event->position().toPoint());
        if (FMouseDown && inside != FMouseInside) {
            FMouseInside = inside;
            update();
        }
    });
}

void TBitBtn::mouseReleaseEvent(QMouseEvent* event)
{
    RunInBoundary([&] {
        if (event->button() != Qt::LeftButton || !FMouseDown)
            return;
        const bool clicked = rect().contains(event->position().toPoint());
        // The press is cleared before Click, so a handler that opens a modal loop does not leave
        // the button drawn sunk.
        FMouseDown = false;
        FMouseInside = false;
        update();
        if (clicked)
            Click();
    });
}

void TBitBtn::keyPressEvent(QKeyEvent* event)
{
    RunInBoundary([&] {
        if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
            // Ignored keys, Enter among them, travel on to the parent widget.
            event->ignore();
            return;
        }
        if (!event->isAutoRepeat()) {
            FSpaceDown = true;
            update();
        }
    });
}

void TBitBtn::keyReleaseEvent(QKeyEvent* event)
{
    RunInBoundary([&] {
        // Auto-repeat also produces releases; without this test, holding Space would click before
        // the key is let go.
        if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !FSpaceDown) {
            event->ignore();
            return;
        }
        FSpaceDown = false;
        update();
        Click();
    });
}

void TBitBtn::focusInEvent(QFocusEvent* event)
{
    RunInBoundary([&] {
        QWidget::focusInEvent(event);
        update();
    });
}

void TBitBtn::focusOutEvent(QFocusEvent* event)
{
    RunInBoundary([&] {
        QWidget::focusOutEvent(event);
        // Losing the focus cancels a Space press: the later release finds the flag cleared and
        // does not click.
        FSpaceDown = false;
        update();
    });
}
