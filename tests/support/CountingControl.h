#pragma once

#include "platform/widgets/Controls.h"

// A windowed control that counts its repaint requests, window creations and
// paints, and keeps the parameters of its latest window.
template <class Control> class CountingControl : public Control {
public:
    using Control::Control;

    int Requests = 0;
    int Creations = 0;
    int Paints = 0;
    TCreateParams Params;

    void Invalidate() override
    {
        ++Requests;
        Control::Invalidate();
    }

protected:
    void CreateParams(TCreateParams& params) override
    {
        Control::CreateParams(params);
        Params = params;
        ++Creations;
    }
    void Paint() override
    {
        ++Paints;
        Control::Paint();
    }
};
