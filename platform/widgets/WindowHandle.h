#pragma once

// The window of a control, for the windowed controls and the list boxes alike:
// it exists from the control's first showing, or earlier on request, and until
// then the control only stores what it is given. The control creates what
// belongs to the window in CreateWnd.
class TWindowHandle {
public:
    virtual ~TWindowHandle() = default;

    bool HandleAllocated() const { return FHandleAllocated; }
    // Creates the window unless it exists.
    void HandleNeeded();

protected:
    // Once the window exists: called by HandleNeeded, which has already
    // marked the window as existing.
    virtual void CreateWnd() = 0;
    // The window is gone (to be created again by HandleNeeded).
    void HandleDestroyed() { FHandleAllocated = false; }

private:
    bool FHandleAllocated = false;
};
