#include "platform/widgets/AccessibleState.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/LoopHold.h"

bool ControlHeldBack(const QWidget* control)
{
    if (!control)
        return false;
    // Qt keeps input from a window under a modal one but reports it enabled.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal != control->window())
        return true;
    const TForm* form = GetParentForm(control);
    return form && !form->Enabled();
}

QAccessible::State ControlState(const QAccessibleWidget& control)
{
    QAccessible::State state = control.QAccessibleWidget::state();
    if (ControlHeldBack(qobject_cast<const QWidget*>(control.object())))
        state.disabled = true;
    return state;
}

void DeferAction(QWidget* control, std::function<void()> work)
{
    QTimer::singleShot(0, control, [control = QPointer<QWidget>(control), work = std::move(work)] {
        if (!control || !control->isEnabled() || ControlHeldBack(control) || TLoopHold::Holding())
            return;
        RunInBoundary(work);
    });
}
