/*
 * Works out the order in which a window's controls take the focus and finds the next one in it.
 * Tab orders and the marks for containers and window parts are kept as dynamic properties on the
 * widgets themselves, so they go when the widget goes. Two depth-first walks collect the controls,
 * descending only into marked containers; focus chaining and the search for the next control both
 * use the tab-order walk, which is run afresh on each call and so sees later changes.
 */
#include "platform/widgets/FocusOrder.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace {

const char* const TabOrderProperty = "vivivodod.TabOrder";
// A property that was never set reads as an invalid QVariant, which toBool turns into false, so an
// unmarked widget is neither a container nor a window part.
const char* const ContainerProperty = "vivivodod.ControlContainer";
const char* const WindowPartProperty = "vivivodod.WindowPart";

std::vector<QWidget*> ChildControls(QWidget* parent)
{
    std::vector<QWidget*> controls;
    // A dialog can be among the children too; isWindow leaves it out, since a top-level window has
    // a focus order of its own.
    for (QObject* child : parent->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow() && !IsWindowPart(widget))
            controls.push_back(widget);
    return controls;
}

void AppendInCreationOrder(QWidget* parent, std::vector<QWidget*>& out)
{
    for (QWidget* control : ChildControls(parent)) {
        out.push_back(control);
        if (IsControlContainer(control))
            AppendInCreationOrder(control, out);
    }
}

void AppendInTabOrder(QWidget* parent, std::vector<QWidget*>& out)
{
    std::vector<QWidget*> controls = ChildControls(parent);
    std::vector<int> keys(controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        const int stored = TabOrder(controls[i]);
        // A control without a stored order uses its place among its siblings: stored orders 2,
        // none and 0 give the keys 2, 1 and 0, so the third control comes first. A negative stored
        // order counts as none.
        keys[i] = stored >= 0 ? stored : int(i);
    }
    std::vector<size_t> order(controls.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted, not widgets, so that keys stays lined up with controls. Equal keys can
    // occur, as with a stored 1 beside an unstored control at index 1; the stable sort then keeps
    // the sibling order.
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    for (size_t i : order) {
        out.push_back(controls[i]);
        if (IsControlContainer(controls[i]))
            AppendInTabOrder(controls[i], out);
    }
}

} // namespace

void SetTabOrder(QWidget* control, int order)
{
    control->setProperty(TabOrderProperty, order);
}

int TabOrder(const QWidget* control)
{
    const QVariant stored = control->property(TabOrderProperty);
    return stored.isValid() ? stored.toInt() : -1;
}

bool IsControlContainer(const QWidget* widget)
{
    return widget->property(ContainerProperty).toBool();
}

void MarkAsControlContainer(QWidget* widget)
{
    widget->setProperty(ContainerProperty, true);
}

void MarkAsWindowPart(QWidget* widget)
{
    widget->setProperty(WindowPartProperty, true);
}

bool IsWindowPart(const QWidget* widget)
{
    return widget->property(WindowPartProperty).toBool();
}

std::vector<QWidget*> ControlsInCreationOrder(QWidget* root)
{
    std::vector<QWidget*> controls;
    AppendInCreationOrder(root, controls);
    return controls;
}

std::vector<QWidget*> ControlsInTabOrder(QWidget* root)
{
    std::vector<QWidget*> controls;
    AppendInTabOrder(root, controls);
    return controls;
}

void ChainFocusInTabOrder(QWidget* root)
{
    // Moves on only past controls that take the focus, so with A, B and C where B has NoFocus, A
    // is linked straight to C.
    QWidget* previous = nullptr;
    for (QWidget* control : ControlsInTabOrder(root)) {
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

bool CanTakeFocus(const QWidget* control, bool tabStop)
{
    const Qt::FocusPolicy policy = control->focusPolicy();
    if (policy == Qt::NoFocus || (tabStop && !(policy & Qt::TabFocus)))
        return false;
    // Unlike isVisible, isVisibleTo can hold before the window itself is shown, so a control can
    // be picked in advance.
    return control->isEnabled() && control->isVisibleTo(control->window());
}

QWidget* FindNextControl(QWidget* root, QWidget* current, bool forward, bool tabStop)
{
    std::vector<QWidget*> controls = ControlsInTabOrder(root);
    if (!forward)
        std::reverse(controls.begin(), controls.end());
    const auto at = std::find(controls.begin(), controls.end(), current);
    // When current is not found, the search starts at the last index so that its first step wraps
    // to the front: with four controls, (3 + 1) % 4 = 0. For an empty list the subtraction wraps
    // round, but the loop below does not run and the result is null.
    const size_t start = at == controls.end() ? controls.size() - 1 : size_t(at - controls.begin());
    // Counting up to the full size brings the last step back to the start, so current itself is
    // returned when it is the only control that can take the focus.
    for (size_t step = 1; step <= controls.size(); ++step) {
        QWidget* candidate = controls[(start + step) % controls.size()];
        if (CanTakeFocus(candidate, tabStop))
            return candidate;
    }
    return nullptr;
}

bool TakesCharacters(const QWidget* control)
{
    // A null control gives false, since qobject_cast passes null through. The scroll area test
    // also takes in Qt's text edits and item views, which derive from that class.
    return qobject_cast<const QComboBox*>(control) || qobject_cast<const QLineEdit*>(control) ||
           qobject_cast<const QAbstractSpinBox*>(control) || qobject_cast<const QAbstractScrollArea*>(control);
}
