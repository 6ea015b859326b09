#include "platform/widgets/AccessibleState.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/InputGate.h"

bool ControlHeldBack(const QWidget* control)
{
    return control && !InputGate().Admits(control);
}

QAccessible::State ControlState(const QAccessibleWidget& control)
{
    QAccessible::State state = control.QAccessibleWidget::state();
    const auto* widget = qobject_cast<const QWidget*>(control.object());
    if (ControlHeldBack(widget))
        state.disabled = true;
    if (widget && widget == InputGate().BusyWindow())
        state.busy = true;
    return state;
}

void DeferAction(QWidget* control, std::function<void()> work)
{
    // Not through the gate's waiting: a request that comes due while the
    // control is held back is dropped, never carried out later.
    QTimer::singleShot(0, control, [control = QPointer<QWidget>(control), work = std::move(work)] {
        if (!control || !control->isEnabled() || ControlHeldBack(control))
            return;
        RunInBoundary(work);
    });
}
