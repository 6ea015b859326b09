#include "platform/widgets/Controls.h"

#include <algorithm>
#include <optional>

#include <QBackingStore>
#include <QEvent>
#include <QPainter>
#include <QPalette>

#include "platform/paint/ImageCanvas.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/FocusOrder.h"

bool TColorOwner::StoreColor(QWidget& window, TColor color)
{
    if (color == FColor)
        return false;
    FColor = color;
    for (QObject* child : window.children())
        if (auto* control = dynamic_cast<TWinControl*>(child); control && control->FParentColor)
            control->ChangeColor(color);
    return true;
}

void TColorOwner::SetContainerColor(QWidget& window, TColor color)
{
    StoreColor(window, color);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, ToQColor(color));
    window.setPalette(colours);
    window.update();
}

TWinControl::TWinControl(QWidget* parent) : QWidget(parent), TColorOwner(clWindow)
{
    setFocusPolicy(Qt::NoFocus);
}

TWinControl::~TWinControl() = default;

void TWinControl::SetLeft(int left)
{
    move(left, y());
}

void TWinControl::SetTop(int top)
{
    move(x(), top);
}

void TWinControl::SetWidth(int width)
{
    resize(width, height());
}

void TWinControl::SetHeight(int height)
{
    resize(width(), height);
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
}

TRect TWinControl::ClientRect() const
{
    const QRect client = contentsRect();
    return TRect{0, 0, std::max(client.width(), 0), std::max(client.height(), 0)};
}

void TWinControl::SetColor(TColor color)
{
    if (color == Color())
        return;
    FParentColor = false;
    ChangeColor(color);
}

void TWinControl::SetParentColor(bool parentColor)
{
    if (parentColor == FParentColor)
        return;
    FParentColor = parentColor;
    ApplyParentColor();
}

// Stores a colour and hands it on to the children that follow this control's colour.
void TWinControl::ChangeColor(TColor color)
{
    if (StoreColor(*this, color))
        Invalidate();
}

void TWinControl::ApplyParentColor()
{
    if (!FParentColor)
        return;
    if (const auto* parent = dynamic_cast<const TColorOwner*>(parentWidget()))
        ChangeColor(parent->Color());
}

void TWinControl::SetTabStop(bool tabStop)
{
    if (tabStop == FTabStop)
        return;
    FTabStop = tabStop;
    // A Tab stop is a style bit of an existing window, changed without re-creating it.
    if (HandleAllocated())
        ApplyTabStop(tabStop);
}

void TWinControl::ApplyTabStop(bool tabStop)
{
    setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
    // Qt links only controls that take the focus: one that has a place in
    // its window's tab order takes it in Qt's chain once it does.
    if (::TabOrder(this) >= 0)
        ChainFocusInTabOrder(window());
}

void TWinControl::Invalidate()
{
    if (HandleAllocated())
        MarkForRepaint();
}

void TWinControl::MarkForRepaint()
{
    FRepaintPending = true;
    update();
}

void TWinControl::Update()
{
    if (HandleAllocated() && FRepaintPending)
        repaint();
}

void TWinControl::RecreateWnd()
{
    if (!HandleAllocated())
        return;
    const bool focused = hasFocus();
    DestroyWnd();
    HandleNeeded();
    if (focused)
        setFocus(Qt::OtherFocusReason);
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.Style = FTabStop ? WS_TABSTOP : 0;
    params.ClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    FBorder = (params.Style & WS_BORDER) != 0;
    const int border = FBorder ? 1 : 0;
    setContentsMargins(border, border, border, border);
    ApplyTabStop((params.Style & WS_TABSTOP) != 0);
    // Without the redraw styles a resize repaints only what it uncovers.
    setAttribute(Qt::WA_StaticContents, (params.ClassStyle & (CS_HREDRAW | CS_VREDRAW)) == 0);
    ApplyParentColor();
    MarkForRepaint();
}

void TWinControl::DestroyWnd()
{
    // A window that is gone cannot hold the focus.
    if (hasFocus())
        clearFocus();
    HandleDestroyed();
    FRepaintPending = false;
}

bool TWinControl::event(QEvent* event)
{
    bool handled = false;
    RunInBoundary([&] {
        switch (event->type()) {
        case QEvent::Show:
            HandleNeeded();
            break;
        case QEvent::Resize:
            if (HandleAllocated())
                FRepaintPending = true;
            break;
        case QEvent::Paint:
            FRepaintPending = false;
            break;
        case QEvent::ParentChange:
            ApplyParentColor();
            break;
        default:
            break;
        }
        handled = QWidget::event(event);
    });
    return handled;
}

TCustomControl::TCustomControl(QWidget* parent) : TWinControl(parent), FCanvas(std::make_unique<TImageCanvas>())
{
    // Every paint covers the whole client area, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::SetCanvas(std::unique_ptr<TCanvas> canvas)
{
    FCanvas = canvas ? std::move(canvas) : std::make_unique<TImageCanvas>();
}

// The backing store's own format, when the canvas writes it, makes the copy
// to the window a plain copy of scan lines.
QImage::Format TCustomControl::BufferFormat() const
{
    if (QBackingStore* store = backingStore())
        if (QPaintDevice* device = store->paintDevice(); device && device->devType() == QInternal::Image)
            if (const QImage::Format format = static_cast<QImage*>(device)->format();
                TImageCanvas::WritesDirectly(format))
                return format;
    return QImage::Format_RGB32;
}

// Erases the client area of the buffer with Color, then runs Paint on the
// canvas attached to the buffer.
void TCustomControl::RenderClient()
{
    const QSize size = contentsRect().size().expandedTo(QSize(0, 0));
    const QImage::Format format = BufferFormat();
    if (FBuffer.size() != size || FBuffer.format() != format)
        FBuffer = QImage(size, format);
    FBuffer.fill(ToQColor(Color()));

    // The canvas must not keep the buffer or a painter once this paint ends, even by an exception.
    auto* imageCanvas = dynamic_cast<TImageCanvas*>(FCanvas.get());
    std::optional<QPainter> painter;
    struct Detach {
        TCanvas* canvas;
        TImageCanvas* imageCanvas;
        ~Detach()
        {
            if (imageCanvas)
                imageCanvas->SetImage(nullptr);
            else
                canvas->SetPainter(nullptr);
        }
    } detach{FCanvas.get(), imageCanvas};
    if (imageCanvas) {
        imageCanvas->SetImage(&FBuffer);
    } else if (!FBuffer.isNull()) {
        painter.emplace(&FBuffer);
        FCanvas->SetPainter(&*painter);
    }
    Paint();
}

void TCustomControl::paintEvent(QPaintEvent*)
{
    RunInPaintBoundary([&] {
        RenderClient();
        QPainter painter(this);
        if (HasBorder()) {
            const QColor frame = ToQColor(clWindowFrame);
            const int w = width();
            const int h = height();
            painter.fillRect(0, 0, w, 1, frame);
            painter.fillRect(0, h - 1, w, 1, frame);
            painter.fillRect(0, 1, 1, h - 2, frame);
            painter.fillRect(w - 1, 1, 1, h - 2, frame);
        }
        painter.drawImage(contentsRect().topLeft(), FBuffer);
    });
}
