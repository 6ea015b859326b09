#include "platform/widgets/Accessibility.h"

#include <functional>

#include "platform/widgets/Accelerator.h"
#include "platform/widgets/AccessibleList.h"
#include "platform/widgets/AccessibleState.h"
#include "platform/widgets/Announcement.h"
#include "platform/widgets/Bevel.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/FocusOrder.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"

namespace {

// The name given to the widget by the program (setAccessibleName), else the
// text it shows.
QString NameOrShown(const QWidget& widget, const QString& shown)
{
    return widget.accessibleName().isEmpty() ? shown : widget.accessibleName();
}

// A caption as a button or a label shows it: "&" underlines the next letter.
QString Shown(const QString& caption)
{
    return DisplayCaption(caption).Text;
}

class TAccessibleButton : public QAccessibleWidget {
public:
    explicit TAccessibleButton(TBitBtn* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return NameOrShown(*Button(), Shown(Button()->Caption()));
        case QAccessible::Accelerator:
            return ButtonShortcut(*Button());
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = ControlState(*this);
        state.defaultButton = Button()->Default();
        state.pressed = Button()->Down();
        return state;
    }

    // None while the button takes no input: a press asked for then fails.
    QStringList actionNames() const override
    {
        if (state().disabled)
            return {};
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Dropped while the button takes no input, as a click is.
        if (state().disabled)
            return;
        // As a click of the mouse does, after the request has been answered:
        // the command may run for long (a wipe) or end the program.
        DeferAction(Button(), [button = Button()] { button->Click(); });
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        const QString shortcut = ButtonShortcut(*Button());
        if (action != pressAction() || shortcut.isEmpty())
            return {};
        return {shortcut};
    }

private:
    TBitBtn* Button() const { return static_cast<TBitBtn*>(widget()); }
};

// A window: a dialog when it has the fixed dialog frame. Its announcement,
// if it has one, is its last child.
class TAccessibleForm : public QAccessibleWidget {
public:
    explicit TAccessibleForm(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

    int childCount() const override { return QAccessibleWidget::childCount() + (AnnouncementOf(Form()) ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        QObject* announcement = AnnouncementOf(Form());
        if (announcement && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(announcement);
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QObject* announcement = AnnouncementOf(Form());
        if (announcement && child && child->object() == announcement)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessible::Role role() const override
    {
        return Form()->BorderStyle() == bsDialog ? QAccessible::Dialog : QAccessible::Window;
    }

    // The title is shown as it is, "&" included.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return NameOrShown(*Form(), Form()->Caption());
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override { return ControlState(*this); }

private:
    TForm* Form() const { return static_cast<TForm*>(widget()); }
};

// A control that only shows something: a text, a frame, a picture; `shown`
// gives the text as it is drawn.
class TAccessibleStatic : public QAccessibleWidget {
public:
    TAccessibleStatic(QWidget* widget, QAccessible::Role role, std::function<QString()> shown)
        : QAccessibleWidget(widget, role), FShown(std::move(shown))
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return NameOrShown(*widget(), FShown ? FShown() : QString());
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override { return ControlState(*this); }

private:
    std::function<QString()> FShown;
};

QAccessibleInterface* PlatformInterface(const QString&, QObject* object)
{
    if (QAccessibleInterface* announcement = AnnouncementInterface(object))
        return announcement;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* button = qobject_cast<TBitBtn*>(widget))
        return new TAccessibleButton(button);
    if (QAccessibleInterface* list = ListInterface(widget))
        return list;
    if (auto* form = qobject_cast<TForm*>(widget))
        return new TAccessibleForm(form);
    if (auto* label = dynamic_cast<TLabel*>(widget))
        return new TAccessibleStatic(label, QAccessible::StaticText, [label] { return Shown(label->Caption()); });
    if (auto* panel = dynamic_cast<TPanel*>(widget))
        return new TAccessibleStatic(panel, QAccessible::Grouping, [panel] { return panel->Caption(); });
    if (dynamic_cast<TBevel*>(widget))
        return new TAccessibleStatic(widget, QAccessible::Grouping, nullptr);
    if (dynamic_cast<TImage*>(widget))
        return new TAccessibleStatic(widget, QAccessible::Graphic, nullptr);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(PlatformInterface);
        return true;
    }();
    (void)installed;
}

QString ButtonShortcut(const TBitBtn& button)
{
    const QChar letter = AcceleratorChar(button.Caption());
    if (letter.isNull())
        return {};
    // The window offers the letter to its buttons in creation order: only
    // the first that can take it is clicked.
    if (TForm* form = GetParentForm(&button))
        for (QWidget* control : ControlsInCreationOrder(form)) {
            auto* other = qobject_cast<TBitBtn*>(control);
            if (!other || other->isHidden() || !other->isEnabled() || !IsAccel(letter, other->Caption()))
                continue;
            if (other != &button)
                return {};
            break;
        }
    return QStringLiteral("Alt+") + letter.toUpper();
}
