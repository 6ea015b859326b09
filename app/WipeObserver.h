#pragma once

#include "app/WipeAccount.h"

// Told of every selected file once its state is final, in list order, then
// of the command's end with the whole account. The command may run on a
// thread other than the window's: an observer touches no widget and keeps
// no thread of its own.
class TWipeObserver {
public:
    virtual ~TWipeObserver() = default;
    virtual void FileDone(const TFileRecord& record) = 0;
    virtual void CommandEnded(const TWipeAccount& account) = 0;
};
