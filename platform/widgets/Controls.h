#pragma once

#include <cstdint>
#include <memory>

#include <QImage>
#include <QWidget>

#include "platform/paint/Canvas.h"
#include "platform/paint/Graphics.h"
#include "platform/paint/WindowsApi.h"
#include "platform/widgets/WindowHandle.h"

class QEvent;
class QPaintEvent;

// Border of a window: none, a thin line, a sizing frame, a dialog frame.
// Controls use only the first two values.
enum TFormBorderStyle : std::uint8_t { bsNone = 0, bsSingle = 1, bsSizeable = 2, bsDialog = 3 };
using TBorderStyle = TFormBorderStyle;

struct TCreateParams {
    unsigned Style = 0;
    unsigned ClassStyle = 0;
};

// A window with a Color of its own: a form, a panel or a windowed control.
// The windowed controls on it whose ParentColor is True take this colour and
// follow its changes.
class TColorOwner {
public:
    virtual ~TColorOwner() = default;

    TColor Color() const { return FColor; }

protected:
    explicit TColorOwner(TColor color) : FColor(color) {}

    // Stores the colour and hands it on to the children of `window` that
    // follow their parent's colour; false, doing nothing, when unchanged.
    bool StoreColor(QWidget& window, TColor color);
    // StoreColor for a container, which also puts the colour into its
    // palette's background (where children other than windowed controls read
    // it) and repaints, even when the colour is unchanged.
    void SetContainerColor(QWidget& window, TColor color);

private:
    TColor FColor;
};

// A control with a window of its own, on a QWidget. The window exists only
// from the moment the control is first shown (TWindowHandle): until then the
// setters only store, repaint requests do nothing, and the creation parameters
// (border, Tab stop, redraw on resize) take effect when the window is created.
//
// Usable as a child of any QWidget; when the parent has a colour of its own
// (a TColorOwner), a control with ParentColor takes it and follows it.
class TWinControl : public QWidget, public TColorOwner, public TWindowHandle {
public:
    explicit TWinControl(QWidget* parent = nullptr);
    ~TWinControl() override;

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);

    // (0, 0, client width, client height): a border lies outside it. The
    // border comes with the window; until then the client area is the whole control.
    TRect ClientRect() const;

    // Nothing when unchanged; otherwise stores, clears ParentColor and repaints.
    void SetColor(TColor color);
    bool ParentColor() const { return FParentColor; }
    // True takes the parent's colour while the parent is a TColorOwner.
    void SetParentColor(bool parentColor);

    // Whether Tab may reach the control. Its place in the window's tab order
    // is stored with SetTabOrder (FocusOrder.h), like any other control's.
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool tabStop);

    // Marks the whole client area for repainting; nothing without a window.
    virtual void Invalidate();
    // Carries out a pending repaint at once, before returning, without the
    // event loop; nothing when no repaint is pending.
    void Update();
    // Destroys the window and creates it again through CreateParams, giving
    // the keyboard focus back if the control held it; nothing without a window.
    void RecreateWnd();

protected:
    // The parameters of the window about to be created. The base asks for a
    // Tab stop while TabStop is True and the class style
    // CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS.
    virtual void CreateParams(TCreateParams& params);

    // Whether the window was created with a border around its client area.
    bool HasBorder() const { return FBorder; }

    bool event(QEvent* event) override;

private:
    friend class TColorOwner; // hands a new colour on to the controls that follow it

    void ApplyTabStop(bool tabStop);
    void CreateWnd() override;
    void DestroyWnd();
    void MarkForRepaint();
    void ApplyParentColor();
    void ChangeColor(TColor color);

    bool FParentColor = true;
    bool FTabStop = false;
    bool FBorder = false;
    bool FRepaintPending = false;
};

// A windowed control that draws itself on its own canvas: every repaint
// fills the client area with Color, then runs the virtual Paint. Both go
// into an image of the client area, which the paint event then copies to
// the window in one piece.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(QWidget* parent = nullptr);
    ~TCustomControl() override;

    TCanvas* Canvas() const { return FCanvas.get(); }
    // Replaces the canvas the paint draws on (a measuring or recording one);
    // null puts the standard one back, a TImageCanvas writing the image's pixels.
    // Any other canvas draws through a QPainter on the image.
    void SetCanvas(std::unique_ptr<TCanvas> canvas);

protected:
    // Draws the client area on Canvas(); the background is already erased.
    virtual void Paint() {}

    void paintEvent(QPaintEvent* event) override;

private:
    void RenderClient();
    QImage::Format BufferFormat() const;

    std::unique_ptr<TCanvas> FCanvas;
    QImage FBuffer; // the client area, kept between paints to save its allocation
};
