#pragma once

#include <functional>

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include "platform/paint/Font.h"
#include "platform/paint/Graphics.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormKeys.h"

class QScrollBar;
class TFormKeeper;
class TPushButton;

// What closing a window does after its close handler has had its say.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(QObject* Sender, TCloseAction& Action)>;

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;

// A window's frame is TFormBorderStyle (Controls.h): bsSizeable, a frame the
// user can resize, or bsDialog, the fixed frame of a dialog (no minimise or
// maximise button).

enum TPosition { poDesigned, poScreenCenter };

// A top-level window built from a layout in code: the constructor of a derived
// form creates its controls with the form (or a panel) as parent, applies the
// stored values in order and ends with Loaded().
//
// The form handles the keyboard itself (FormKeys.h), and takes input when
// the input gate admits it (InputGate.h).
class TForm : public QWidget, public TColorOwner {
    Q_OBJECT

public:
    TForm();
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    void SetIcon(const QIcon& icon) { setWindowIcon(icon); }

    // The outer rectangle: the window with its frame, on the screen. A stored
    // size gives the client area it had inside the layout's own frame; once
    // shown, the rectangle is the one the window system reports.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    // Sizes the client area instead of the outer rectangle.
    void SetClientSize(int width, int height);

    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    // poScreenCenter centres the window when it is first shown; after that
    // the window stays where it was last.
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition position) { FPosition = position; }

    void SetColor(TColor color) { SetContainerColor(*this, color); }
    // The font of the window and of every control without a font of its own.
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);

    // The screen the layout was made for: its pixels per inch and the height
    // of "0" in the window's font there.
    void SetPixelsPerInch(int pixelsPerInch) { FPixelsPerInch = pixelsPerInch; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetTextHeight(int textHeight) { FTextHeight = textHeight; }
    int TextHeight() const { return FTextHeight; }

    // Ends the creation from a layout: scales the layout where the screen
    // differs, fixes the tab order and the scrolling range.
    void Loaded();
    // True from construction until Loaded().
    bool Loading() const { return FLoading; }
    // Scales every control's bounds, and what each keeps of its own (a font,
    // a row height), by measured / stored.
    void ScaleControls(int measured, int stored);

    QWidget* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(QWidget* control);
    // The control that Tab moves to from current (in tab order, wrapping round).
    void SelectNext(QWidget* current, bool forward, bool tabStop);

    // A disabled window takes no mouse or keyboard input and looks unchanged.
    // Enabling it handles no events: input given meanwhile and still queued is
    // dropped as the loop next delivers it (the input gate's rule).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    // Makes the window visible, raises and activates it.
    void Show();
    void Hide() { hide(); }
    // The close path: the close handler chooses what happens; the main form's
    // close posts the quit request.
    void Close();
    void SetOnClose(TCloseEvent handler) { FOnClose = std::move(handler); }
    void SetOnKeyDown(TKeyEvent handler) { FOnKeyDown = std::move(handler); }
    // The keeper that owns the form (set when the application takes it), or none.
    TFormKeeper* Keeper() const { return FKeeper; }
    void SetKeeper(TFormKeeper* keeper) { FKeeper = keeper; }

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult result) { FModalResult = result; }
    // The button that Enter clicks while the focus is on no button.
    TPushButton* DefaultButton() const { return ::DefaultButton(*const_cast<TForm*>(this)); }

    // The extent of the controls, in layout pixels.
    QSize ControlExtent() const;
    QScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
    QScrollBar* VertScrollBar() const { return FVertScrollBar; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    TFormKeeper* FKeeper = nullptr;
    void FocusFirstControl();
    void ApplyGeometry();
    void ScaleClientSize(int measured, int stored);
    void KeepStoredPlaceOnScreen();
    void UpdateWindowFlags();
    void UpdateScrollBars();
    void ScrollTo(int x, int y);
    // Tells assistive technology that the window and its controls have been
    // disabled or enabled again.
    void AnnounceEnabled();
    bool TakesInput() const;

    int FLeft = 0;
    int FTop = 0;
    int FWidth = 320;
    int FHeight = 240;
    // Set when the layout gives the client size rather than the outer one.
    bool FClientSized = false;
    int FClientWidth = 0;
    int FClientHeight = 0;
    bool FShownOnce = false;
    bool FLoading = true;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TPosition FPosition = poDesigned;
    TFont FFont;
    int FPixelsPerInch = 96;
    int FTextHeight = 0;
    QPointer<QWidget> FActiveControl;
    bool FEnabled = true;
    TCloseEvent FOnClose;
    TKeyEvent FOnKeyDown;
    TModalResult FModalResult = mrNone;
    QScrollBar* FHorzScrollBar;
    QScrollBar* FVertScrollBar;
    int FScrollX = 0;
    int FScrollY = 0;
};

// The form a control belongs to, or null.
TForm* GetParentForm(const QWidget* control);
