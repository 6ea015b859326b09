#include "platform/widgets/Forms.h"

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

#include "platform/paint/FormGeometry.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/FocusOrder.h"
#include "platform/widgets/FormKeeper.h"
#include "platform/widgets/InputGate.h"
#include "platform/widgets/PushButton.h"
#include "platform/widgets/ScalingControl.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/WidgetFont.h"

namespace {

// The frame the stored layouts were made with: a four-pixel border round a
// twenty-pixel caption bar. A stored outer size keeps the client area it gave
// there; the window manager's own frame then comes round it, whatever its
// size, so the controls fit as they were laid out.
constexpr int LayoutBorder = 4;
constexpr int LayoutCaption = 20;

// Without a native window the margins are zero, so a caller that needs the frame before the first
// showing calls create() beforehand.
QMargins FrameMargins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The desktop's font size in points, 0 when it is not known.
qreal DesktopPointSize(const QScreen* display)
{
    const QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    // A font set in pixels reports no point size, so it is converted: 16 pixels at 96 dots per
    // inch are 16 * 72 / 96 = 12 points.
    if (font.pixelSize() > 0 && display)
        return font.pixelSize() * 72.0 / display->logicalDotsPerInchY();
    return 0;
}

} // namespace

TForm* GetParentForm(const QWidget* control)
{
    return control ? qobject_cast<TForm*>(control->window()) : nullptr;
}

TForm::TForm()
    : TColorOwner(clBtnFace), FHorzScrollBar(new QScrollBar(Qt::Horizontal, this)),
      FVertScrollBar(new QScrollBar(Qt::Vertical, this))
{
    for (QScrollBar* bar : {FHorzScrollBar, FVertScrollBar}) {
        // The mark keeps the bars out of ControlExtent and ScrollTo; otherwise they would count as
        // content and scroll away with it.
        MarkAsWindowPart(bar);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this,
                [this] { RunInBoundary([this] { ScrollTo(FHorzScrollBar->value(), FVertScrollBar->value()); }); });
    }
    SetFont(FFont);
    SetColor(Color());
    UpdateWindowFlags();
    ApplyGeometry();
    // Installed on the application, so that input to child controls and to the native QWindow
    // passes through too; eventFilter lets other windows' events go by.
    qApp->installEventFilter(this);
}

TForm::~TForm()
{
    qApp->removeEventFilter(this);
    // A derived form's own part is already destroyed here; only the TForm part is left behind the
    // pointer.
    if (FKeeper)
        FKeeper->RemoveForm(this);
}

int TForm::Left() const
{
    // FLeft, FTop, FWidth and FHeight do not follow the user's moving and resizing, so once the
    // window has been shown all four getters ask Qt instead.
    return FShownOnce ? frameGeometry().x() : FLeft;
}

int TForm::Top() const
{
    return FShownOnce ? frameGeometry().y() : FTop;
}

int TForm::Width() const
{
    return FShownOnce ? frameGeometry().width() : FWidth;
}

int TForm::Height() const
{
    return FShownOnce ? frameGeometry().height() : FHeight;
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    FClientSized = false;
    ApplyGeometry();
}

void TForm::SetClientSize(int width, int height)
{
    // Before the native window exists the frame counts as zero and FWidth equals the client width;
    // Show adds the real frame before it centres.
    const QMargins frame = FrameMargins(this);
    FClientWidth = width;
    FClientHeight = height;
    FWidth = width + frame.left() + frame.right();
    FHeight = height + frame.top() + frame.bottom();
    FClientSized = true;
    ApplyGeometry();
}

void TForm::ApplyGeometry()
{
    // A stored outer size of 320 by 240 gives a client area of 320 - 8 = 312 by 240 - 8 - 20 =
    // 212.
    const QSize client = FClientSized ? QSize(FClientWidth, FClientHeight)
                                      : QSize(FWidth - 2 * LayoutBorder, FHeight - 2 * LayoutBorder - LayoutCaption);
    move(FLeft, FTop);
    if (FBorderStyle == bsDialog) {
        setFixedSize(client);
    } else {
        // setFixedSize sets both limits; unless they are lifted, a window changed from bsDialog to
        // bsSizeable would stay fixed.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(client);
    }
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    if (icons == FBorderIcons)
        return;
    FBorderIcons = icons;
    UpdateWindowFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == FBorderStyle)
        return;
    FBorderStyle = style;
    UpdateWindowFlags();
    ApplyGeometry();
}

void TForm::UpdateWindowFlags()
{
    const bool visible = isVisible();
    // CustomizeWindowHint turns off Qt's default title bar hints, so only the buttons added below
    // are asked for. A dialog gets its close button whatever FBorderIcons holds.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderStyle == bsDialog) {
        flags |= Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::Window;
        if (FBorderIcons & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (FBorderIcons & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (FBorderIcons & biMaximize)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
    // A change of window flags hides the window: the window is re-created.
    if (visible)
        show();
}

void TForm::SetFont(const TFont& font)
{
    FFont = font;
    ApplyFont(*this, font);
}

void TForm::Loaded()
{
    // Scaling multiplies the current positions, so the controls must first be back at their
    // unscrolled layout places.
    ScrollTo(0, 0);
    // Qt's device-independent pixels carry the screen's scale; the text
    // height rule covers only what they leave: a logical resolution other
    // than 96 and a larger desktop font.
    const QScreen* display = screen();
    const int pixelsPerInch =
        display ? TextPixelsPerInch(display->logicalDotsPerInchY(), DesktopPointSize(display)) : FPixelsPerInch;
    const TScreenScale scale = ScaleForScreen(FFont, FPixelsPerInch, pixelsPerInch);
    SetFont(scale.Font);
    if (scale.Scales()) {
        ScaleControls(scale.Measured, scale.Reference);
        ScaleClientSize(scale.Measured, scale.Reference);
    }
    ChainFocusInTabOrder(this);
    UpdateScrollBars();
    FLoading = false;
}

void TForm::ScaleControls(int measured, int stored)
{
    for (QWidget* control : ControlsInCreationOrder(this)) {
        // Both edges are passed, not the size: at 120 / 96 a control from 40 to 120 runs from 50
        // to 150 and becomes 100 wide.
        const QRect now = control->geometry();
        const TRect scaled =
            ScaleBounds({now.left(), now.top(), now.left() + now.width(), now.top() + now.height()}, measured, stored);
        control->setGeometry(scaled.Left, scaled.Top, scaled.Width(), scaled.Height());
        if (auto* keeper = dynamic_cast<TScalingControl*>(control))
            keeper->ChangeScale(measured, stored);
    }
}

void TForm::ScaleClientSize(int measured, int stored)
{
    // The client area grows with the controls, so that at its stored size the
    // window still shows its whole layout.
    const int width = ScaleValue(this->width(), measured, stored);
    const int height = ScaleValue(this->height(), measured, stored);
    if (FClientSized) {
        SetClientSize(width, height);
        return;
    }
    // The layout frame is added back unscaled because ApplyGeometry takes it off again: a client
    // width of 390 is stored as 398 and comes out as 390.
    FWidth = width + 2 * LayoutBorder;
    FHeight = height + 2 * LayoutBorder + LayoutCaption;
    ApplyGeometry();
}

void TForm::SetActiveControl(QWidget* control)
{
    // In an inactive window the control is only remembered; FocusFirstControl gives it the focus
    // on activation. The QPointer turns null if the control is deleted first.
    FActiveControl = control;
    if (control && isActiveWindow())
        control->setFocus(Qt::OtherFocusReason);
}

void TForm::SelectNext(QWidget* current, bool forward, bool tabStop)
{
    SelectNextControl(*this, current, forward, tabStop);
}

void TForm::FocusFirstControl()
{
    // The chosen control is accepted even if Tab skips it; the fallback is the first control in
    // tab order.
    QWidget* target = FActiveControl && CanTakeFocus(FActiveControl, false)
                          ? FActiveControl.data()
                          : FindNextControl(this, nullptr, true, true);
    if (target)
        target->setFocus(Qt::ActiveWindowFocusReason);
}

bool TForm::focusNextPrevChild(bool next)
{
    RunInBoundary([this, next] { SelectNext(focusWidget(), next, true); });
    // True even when the focus did not move, so that Qt does not look for a next widget along its
    // own chain.
    return true;
}

void TForm::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    // QWidget::setEnabled is not called, so nothing is greyed. Disabling takes effect and is
    // announced at once; after enabling, FEnabled is already true while the gate still drops
    // queued input, and the announcement waits for its callback. The form may be gone by then,
    // hence the QPointer.
    FEnabled = enabled;
    // Assistive technology reads the window enabled once it takes input again.
    if (enabled) {
        InputGate().SetTakesInput(this, true, [window = QPointer<TForm>(this)] {
            if (window)
                window->AnnounceEnabled();
        });
        return;
    }
    InputGate().SetTakesInput(this, false);
    AnnounceEnabled();
}

void TForm::AnnounceEnabled()
{
    // As Qt's own widgets do on setEnabled: assistive technology reads the
    // window and every control on it disabled while the window is.
    if (!QAccessible::isActive())
        return;
    // The event names the flag that changed, not its new value, so the same one serves for
    // disabling and enabling.
    QAccessible::State changed;
    changed.disabled = true;
    auto announce = [&changed](QWidget* widget) {
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    };
    announce(this);
    for (QWidget* control : ControlsInCreationOrder(this))
        announce(control);
}

bool TForm::TakesInput() const
{
    // FEnabled alone would not do: the gate also refuses input while another window is modal or a
    // command is busy.
    return InputGate().Admits(this);
}

void TForm::Show()
{
    if (!FShownOnce && FPosition == poScreenCenter) {
        // Where the platform tells the frame before the first showing, the
        // centred rectangle is the outer one.
        create();
        if (FClientSized) {
            const QMargins frame = FrameMargins(this);
            FWidth = width() + frame.left() + frame.right();
            FHeight = height() + frame.top() + frame.bottom();
        }
        // A 320 wide window on a 1920 wide screen lands at 800; one wider than the screen starts
        // at 0, which keeps its left edge visible.
        FLeft = std::max(0, (Screen->Width() - FWidth) / 2);
        FTop = std::max(0, (Screen->Height() - FHeight) / 2);
        move(FLeft, FTop);
    } else if (!FShownOnce) {
        KeepStoredPlaceOnScreen();
    }
    show();
    raise();
    activateWindow();
}

void TForm::KeepStoredPlaceOnScreen()
{
    // A place stored for a 96-dpi screen can lie partly off a screen that has
    // fewer device-independent pixels; the frame counts, once it is known.
    create();
    const QMargins frame = FrameMargins(this);
    const QRect outer(FLeft, FTop, width() + frame.left() + frame.right(), height() + frame.top() + frame.bottom());
    // The screen holding the window's centre is the one it is fitted to; a centre on no screen
    // falls back to the primary one.
    const QScreen* display = QGuiApplication::screenAt(outer.center());
    if (!display)
        display = QGuiApplication::primaryScreen();
    if (!display)
        return;
    const QPoint place = KeepOnScreen(outer, display->availableGeometry());
    FLeft = place.x();
    FTop = place.y();
    move(FLeft, FTop);
}

void TForm::Close()
{
    // Without a handler the window hides. For the main form, each action but caNone means
    // quitting, so caHide and caMinimize do not reach the switch.
    TCloseAction action = caHide;
    if (FOnClose)
        FOnClose(this, action);
    if (action == caNone)
        return;
    if (FKeeper && FKeeper->MainForm() == this) {
        FKeeper->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        hide();
        break;
    case caMinimize:
        showMinimized();
        break;
    case caFree:
        hide();
        // Close can be running inside an event or handler of this very form, so deletion waits for
        // the event loop.
        deleteLater();
        break;
    case caNone:
        break;
    }
}

QSize TForm::ControlExtent() const
{
    int right = 0;
    int bottom = 0;
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // isHidden is true only for controls hidden explicitly or never shown as windows, so
        // children of a form not yet on screen still count.
        if (!control || control->isWindow() || IsWindowPart(control) || control->isHidden())
            continue;
        right = std::max(right, control->x() + control->width() + FScrollX);
        // Adding the scroll offset restores the layout place: a control 25 high, laid out at 300
        // and scrolled by 100, sits at 200 and still ends at 200 + 25 + 100 = 325.
        bottom = std::max(bottom, control->y() + control->height() + FScrollY);
    }
    return {right, bottom};
}

void TForm::UpdateScrollBars()
{
    const QSize extent = ControlExtent();
    const int barSize = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const TScrollBarsNeeded needed =
        ScrollBarsNeeded(extent.width(), extent.height(), width(), height(), barSize, barSize);
    // Content 500 wide in a view of 400 gives the range 0 to 100; a bar that is not needed gets 0
    // to 0, which brings the content back to its start.
    FHorzScrollBar->setRange(0, needed.Horizontal ? extent.width() - needed.ViewWidth : 0);
    FHorzScrollBar->setPageStep(std::max(1, needed.ViewWidth));
    FHorzScrollBar->setSingleStep(8);
    FHorzScrollBar->setGeometry(0, height() - barSize, needed.ViewWidth, barSize);
    FHorzScrollBar->setVisible(needed.Horizontal);
    FVertScrollBar->setRange(0, needed.Vertical ? extent.height() - needed.ViewHeight : 0);
    FVertScrollBar->setPageStep(std::max(1, needed.ViewHeight));
    FVertScrollBar->setSingleStep(8);
    FVertScrollBar->setGeometry(width() - barSize, 0, barSize, needed.ViewHeight);
    FVertScrollBar->setVisible(needed.Vertical);
    FHorzScrollBar->raise();
    FVertScrollBar->raise();
    // A shrinking range may already have scrolled through valueChanged; this call then finds no
    // difference and returns.
    ScrollTo(FHorzScrollBar->value(), FVertScrollBar->value());
}

void TForm::ScrollTo(int x, int y)
{
    // Controls move by the difference from the last offset: going from 0 to 100 gives -100, so the
    // content moves up or left.
    const int dx = FScrollX - x;
    const int dy = FScrollY - y;
    if (dx == 0 && dy == 0)
        return;
    FScrollX = x;
    FScrollY = y;
    for (QObject* child : children())
        if (auto* control = qobject_cast<QWidget*>(child); control && !control->isWindow() && !IsWindowPart(control))
            control->move(control->x() + dx, control->y() + dy);
    update();
}

bool TForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        QWidget* focus = focusWidget();
        // A control that already has the focus keeps it, so coming back to the window does not
        // lose the user's place.
        if (!focus || focus == this)
            RunInBoundary([this] { FocusFirstControl(); });
    }
    return QWidget::event(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool ours = widget ? widget->window() == this : watched == windowHandle();
    if (!ours)
        return false;
    if (InputGate().Drops(watched, event))
        return true;
    if (!widget || event->type() != QEvent::KeyPress)
        return false;
    // A key that the focused control leaves goes on to its parents, and past
    // this filter again: the key-down handler is told of it only the first
    // time, when it reaches the control with the focus.
    QWidget* focus = focusWidget();
    const bool arriving = widget == (focus ? focus : this);
    // A key whose handling failed has been reported and goes no further: on
    // its way to the parents it would pass here again and repeat the command.
    bool handled = true;
    RunInBoundary([&] { handled = HandleWindowKey(*this, *static_cast<QKeyEvent*>(event), arriving, FOnKeyDown); });
    return handled;
}

void TForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !FKeeper || FKeeper->MainForm() != this)
        return;
    const bool wasMinimized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    // Maximising and restoring also change the state; the keeper hears only of a switch into or
    // out of minimised.
    if (wasMinimized != isMinimized())
        RunInBoundary([this] { FKeeper->MainFormMinimized(isMinimized()); });
}

void TForm::closeEvent(QCloseEvent* event)
{
    // Whether and how the window closes is the close path's decision.
    event->ignore();
    if (TakesInput())
        RunInBoundary([this] { Close(); });
}

void TForm::paintEvent(QPaintEvent*)
{
    RunInPaintBoundary([this] {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(Color()));
    });
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RunInBoundary([this] { UpdateScrollBars(); });
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Set here rather than in Show, so that a showing by plain show() counts too.
    FShownOnce = true;
}
