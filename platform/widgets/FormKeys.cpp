/*
 * Turns a key press into an action on a window's controls: moving the focus, clicking a button or
 * firing an accelerator. HandleWindowKey lets the key-down handler consume the key first, then
 * tries navigation, Enter and Escape, and last reads the key as an accelerator character. False
 * leaves the key to the control. Nothing is remembered between keys: the focus and the default
 * button are looked up afresh.
 */
#include "platform/widgets/FormKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

#include "platform/widgets/Accelerator.h"
#include "platform/widgets/FocusOrder.h"
#include "platform/widgets/PushButton.h"

namespace {

bool IsButton(const QWidget* widget)
{
    return dynamic_cast<const TPushButton*>(widget) || qobject_cast<const QAbstractButton*>(widget);
}

// The character a key stands for, whatever modifier is held with it.
QChar KeyChar(const QKeyEvent& key)
{
    // Letters and digits come from the key code, because with Ctrl or Alt held text() may be empty
    // or a control character: Alt+F and Alt+Shift+F both give 'F'.
    const int code = key.key();
    if (code >= Qt::Key_A && code <= Qt::Key_Z)
        return QChar('A' + (code - Qt::Key_A));
    if (code >= Qt::Key_0 && code <= Qt::Key_9)
        return QChar('0' + (code - Qt::Key_0));
    const QString text = key.text();
    return text.size() == 1 && text[0].isPrint() ? text[0] : QChar();
}

bool OfferAccelerator(QWidget& window, QChar key)
{
    for (QWidget* control : ControlsInCreationOrder(&window))
        if (auto* target = dynamic_cast<TDialogCharTarget*>(control); target && target->DialogChar(key))
            return true;
    return false;
}

bool HandleEnter(QWidget& window, QWidget* focus)
{
    if (auto* button = dynamic_cast<TPushButton*>(focus)) {
        button->Click();
        return true;
    }
    // Another kind of Qt button gets the key itself; the default button is not clicked in its
    // place.
    if (IsButton(focus))
        return false;
    if (TPushButton* button = DefaultButton(window)) {
        button->Click();
        return true;
    }
    return false;
}

} // namespace

void SelectNextControl(QWidget& window, QWidget* current, bool forward, bool tabStop)
{
    if (QWidget* next = FindNextControl(&window, current, forward, tabStop))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

TPushButton* DefaultButton(QWidget& window)
{
    for (QWidget* control : ControlsInCreationOrder(&window))
        if (auto* button = dynamic_cast<TPushButton*>(control);
            button && button->Default() && CanTakeFocus(control, false))
            return button;
    return nullptr;
}

bool HandleWindowKey(QWidget& window, QKeyEvent& key, bool arriving, const TKeyEvent& onKeyDown)
{
    // Keypad Enter carries KeypadModifier and would not count as plain if it were not masked off.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    QWidget* focus = window.focusWidget();
    if (onKeyDown && arriving) {
        // The handler gets a copy: 0 is acted on, another value has no effect, since the switch
        // reads key.key() again.
        int code = key.key();
        onKeyDown(focus ? static_cast<QObject*>(focus) : &window, code, modifiers);
        if (code == 0)
            return true;
    }
    const bool plain = modifiers == Qt::NoModifier;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        SelectNextControl(window, focus, key.key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier), true);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (!plain || !IsButton(focus))
            return false;
        SelectNextControl(window, focus, key.key() == Qt::Key_Right || key.key() == Qt::Key_Down, false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return plain && HandleEnter(window, focus);
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    const QChar letter = KeyChar(key);
    if (letter.isNull() || letter == QLatin1Char(' '))
        return false;
    // Ctrl+Alt is left out because Windows reports AltGr that way, and AltGr types characters.
    const bool alt = (modifiers & Qt::AltModifier) && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier));
    const bool typed = (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier;
    // Alt with a letter is offered wherever the focus is; a bare letter only where it would not be
    // typed into the focused control.
    if (alt || (typed && (!focus || !TakesCharacters(focus))))
        return OfferAccelerator(window, letter);
    return false;
}
