#pragma once

#include <QWidget>

#include "platform/paint/BevelColors.h"
#include "platform/paint/Font.h"
#include "platform/paint/Graphics.h"
#include "platform/widgets/Controls.h"

// A container drawn as a face with an outer and an inner bevel. Its children
// are placed relative to its whole area, over the bevels' inside.
class TPanel : public QWidget, public TColorOwner {
public:
    explicit TPanel(QWidget* parent = nullptr);

    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel bevel);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int width);
    void SetColor(TColor color) { SetContainerColor(*this, color); }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPanelBevel FBevelOuter = bvRaised;
    TPanelBevel FBevelInner = bvNone;
    int FBevelWidth = 1;
    QString FCaption;
};
