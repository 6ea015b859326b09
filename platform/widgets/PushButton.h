#pragma once

// A push button as the window that holds it sees it: Enter clicks the focused
// button, or else the window's default button.
class TPushButton {
public:
    virtual ~TPushButton() = default;
    virtual bool Default() const = 0;
    virtual void Click() = 0;
};
