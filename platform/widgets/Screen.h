#pragma once

// A mouse cursor shape; negative values name the standard shapes.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

// The screen: the cursor over every window of the program and the screen's size.
class TScreen {
public:
    TCursor Cursor() const { return FCursor; }
    // Any shape but crDefault shows over every window of the program at once,
    // whatever cursor a window sets for itself; crDefault gives each window
    // its own cursor back at once.
    void SetCursor(TCursor cursor);

    // Of the primary screen, in pixels.
    int Width() const;
    int Height() const;

private:
    TCursor FCursor = crDefault;
};

extern TScreen* const Screen;
