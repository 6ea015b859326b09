/*
 * Runs CreateWnd at most once until HandleDestroyed.
 */
#include "platform/widgets/WindowHandle.h"

void TWindowHandle::HandleNeeded()
{
    if (FHandleAllocated)
        return;
    // Set first, so that CreateWnd may reach HandleNeeded again without recursing.
    FHandleAllocated = true;
    CreateWnd();
}
