#pragma once

// A list's description for assistive technology as the list sees it: told
// of every change that a screen reader hears of.
class TListBoxListener {
public:
    // The rows have been replaced.
    virtual void RowsReplaced() = 0;
    // The selection of this row changed.
    virtual void RowSelectionChanged(int row) = 0;
    // The selection of any rows, or the current row, changed.
    virtual void SelectionChanged() = 0;
    // The list got the keyboard focus.
    virtual void FocusGained() = 0;

protected:
    ~TListBoxListener() = default;
};
