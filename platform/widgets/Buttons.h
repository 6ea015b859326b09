#pragma once

#include <QImage>
#include <QWidget>

#include "platform/paint/ButtonLayout.h"
#include "platform/paint/Font.h"
#include "platform/widgets/Accelerator.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/PushButton.h"
#include "platform/widgets/ScalingControl.h"

enum TBitBtnKind { bkCustom, bkOK };

// A push button with a picture left of its caption, painted in the system
// colours: a raised face, sunk while pressed, a dotted focus mark round the
// caption and the accelerator letter underlined. Clicked by the mouse, by
// Space or Enter while focused, or by its accelerator letter.
class TBitBtn : public QWidget, public TDialogCharTarget, public TPushButton, public TScalingControl {
    Q_OBJECT

public:
    explicit TBitBtn(QWidget* parent = nullptr);

    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    // The picture as given; the colour of its bottom-left pixel shows the face.
    // Assigning one sets NumGlyphs from its shape where the shape tells.
    QImage Glyph() const { return FPicture; }
    void SetGlyph(const QImage& picture);
    // How many images stand side by side in the picture: normal, disabled,
    // pressed, held down; a missing disabled image is derived from the first.
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int count);

    // -1 chooses the room round the picture and between picture and caption.
    int Margin() const { return FMargin; }
    void SetMargin(int margin);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int spacing);

    TBitBtnKind Kind() const { return FKind; }
    // bkOK: caption "OK" unless one is set, the default button, modal result
    // mrOk and the standard OK picture.
    void SetKind(TBitBtnKind kind);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult result) { FModalResult = result; }
    bool Default() const override { return FDefault; }
    void SetDefault(bool isDefault);

    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);
    // A font of its own scales; the window's font is scaled by the window.
    void ChangeScale(int measured, int stored) override;

    void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }
    // Stores the modal result in the button's window, then runs the click handler.
    void Click() override;
    bool DialogChar(QChar key) override;

    // The face's inside, where picture and caption are placed.
    TRect InnerRect() const;
    // Where picture and caption stand in the inner rectangle now.
    TGlyphPlacement Placement() const;
    // The image that the button shows in its present state.
    QImage StateImage() const;
    bool Down() const { return FMouseDown && FMouseInside; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QSize GlyphSize() const;
    QSize CaptionSize() const;
    bool ShowsDefaultFrame() const;

    QString FCaption;
    QImage FPicture;
    QImage FGlyph;
    int FNumGlyphs = 1;
    int FMargin = -1;
    int FSpacing = 4;
    TBitBtnKind FKind = bkCustom;
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    TFont FFont;
    bool FParentFont = true;
    TNotifyEvent FOnClick;
    bool FMouseDown = false;
    bool FMouseInside = false;
    bool FSpaceDown = false;
};
