#pragma once

#include <vector>

class QWidget;

// The tab order of a window's controls. Each control may carry a stored tab
// order; siblings are sorted by it, those without one by creation. Containers
// (panels) contribute their own children at their place.

void SetTabOrder(QWidget* control, int order);
// The stored tab order, or -1 when none is stored.
int TabOrder(const QWidget* control);

// Whether the control's children are controls of the window (a panel), not
// parts of the control itself (a combo box's editor, a list's scroll bars).
bool IsControlContainer(const QWidget* widget);
void MarkAsControlContainer(QWidget* widget);

// A child that belongs to the window's frame (its scroll bars), not a control.
void MarkAsWindowPart(QWidget* widget);
bool IsWindowPart(const QWidget* widget);

// Every control below root in creation order, containers before their children.
std::vector<QWidget*> ControlsInCreationOrder(QWidget* root);
// Every control below root in tab order.
std::vector<QWidget*> ControlsInTabOrder(QWidget* root);
// Lays Qt's own focus chain through the controls below root that take the
// focus, in tab order: it decides where the focus goes when the window is
// activated.
void ChainFocusInTabOrder(QWidget* root);

// Whether the control can take the focus now; with tabStop only if Tab may reach it.
bool CanTakeFocus(const QWidget* control, bool tabStop);

// The control after (or before) current in tab order that can take the focus,
// wrapping round; current may be null or outside the list. Null when none can.
QWidget* FindNextControl(QWidget* root, QWidget* current, bool forward, bool tabStop);

// Whether the control wants typed characters for itself (edits, lists, combo
// boxes), so that a plain letter is not an accelerator while it has the focus.
bool TakesCharacters(const QWidget* control);
