#pragma once

#include <QWidget>

#include "platform/paint/Font.h"
#include "platform/widgets/ScalingControl.h"

// A static text, left-aligned on its parent's colour. It takes the size of its
// text whenever the text or font changes after its window has been created
// from its layout (a wrapped text keeps its width and grows down).
class TLabel : public QWidget, public TScalingControl {
public:
    explicit TLabel(QWidget* parent = nullptr);

    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wordWrap);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);
    // A font of its own scales; the window's font is scaled by the window.
    void ChangeScale(int measured, int stored) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void AdjustBounds();
    int TextFlags() const;

    QString FCaption;
    bool FWordWrap = false;
    TFont FFont;
    bool FParentFont = true;
};
