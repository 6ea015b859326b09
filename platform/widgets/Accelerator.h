#pragma once

#include <QChar>
#include <QString>

// A caption marks its accelerator letter with "&"; "&&" stands for a plain "&".

// The letter after the marking "&", or a null QChar when the caption has none.
QChar AcceleratorChar(const QString& caption);

// The caption as it is shown, and where in it the accelerator letter stands (-1 for none).
struct TDisplayCaption {
    QString Text;
    int AcceleratorIndex = -1;
};
TDisplayCaption DisplayCaption(const QString& caption);

// Whether the key chooses the caption's accelerator, letter case ignored.
bool IsAccel(QChar key, const QString& caption);

// A control that answers accelerator letters. The window offers each letter to
// its controls in creation order until one takes it.
class TDialogCharTarget {
public:
    virtual ~TDialogCharTarget() = default;
    // Acts on the letter and returns true when it is this control's accelerator.
    virtual bool DialogChar(QChar key) = 0;
};
