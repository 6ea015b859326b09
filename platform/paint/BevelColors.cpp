/*
 * Chooses a bevel's edge colours; bvNone gets the raised pair too.
 */
#include "platform/paint/BevelColors.h"

TBevelColors PickBevelColors(TPanelBevel bevel)
{
    if (bevel == bvLowered)
        return {clBtnShadow, clBtnHighlight};
    return {clBtnHighlight, clBtnShadow};
}
