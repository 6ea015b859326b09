#include "platform/widgets/AccessibleState.h"

#include "platform/widgets/Forms.h"

QAccessible::State ControlState(const QAccessibleWidget& control)
{
    QAccessible::State state = control.QAccessibleWidget::state();
    if (const TForm* form = GetParentForm(qobject_cast<const QWidget*>(control.object())); form && !form->Enabled())
        state.disabled = true;
    return state;
}
