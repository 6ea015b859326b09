#pragma once

// A control that keeps sizes of its own besides its bounds (a font, a row
// height). Scaling a window's layout by its text height scales its controls'
// bounds and then lets each of these scale what it keeps.
class TScalingControl {
public:
    virtual ~TScalingControl() = default;

    // Scales the sizes the control keeps by measured / stored.
    virtual void ChangeScale(int measured, int stored) = 0;
};
