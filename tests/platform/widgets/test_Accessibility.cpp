// What the platform's controls are called for assistive technology: each by
// the text it shows, and a button by the accelerator that really clicks it.
#include <gtest/gtest.h>

#include <QAccessible>

#include "platform/widgets/Accessibility.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "support/QtPrinting.h"

namespace {

QString NameOf(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

QString ShortcutOf(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Accelerator);
}

} // namespace

// A window's title and a panel's caption are drawn as they are; a button
// and a label draw "&" as the underline of the next letter, "&&" as "&".
TEST(PlatformAccessibility, EveryControlIsNamedByTheTextItShows)
{
    InstallAccessibility();
    TForm form;
    form.SetCaption("Save & Quit");
    auto* panel = new TPanel(&form);
    panel->SetCaption("R&D");
    auto* label = new TLabel(&form);
    label->SetCaption("&Name && Size");
    auto* button = new TBitBtn(&form);
    button->SetCaption("&Delete");
    auto* named = new TBitBtn(&form);
    named->SetCaption("&Go");
    named->setAccessibleName("Start the wipe");

    EXPECT_EQ(NameOf(&form), "Save & Quit");
    EXPECT_EQ(NameOf(panel), "R&D");
    EXPECT_EQ(NameOf(label), "Name & Size");
    EXPECT_EQ(NameOf(button), "Delete");
    EXPECT_EQ(NameOf(named), "Start the wipe") << "a name given by the program comes first";
}

// The window offers a letter to its buttons in creation order, skipping the
// hidden and the disabled ones: only the button that takes it has it.
TEST(PlatformAccessibility, AButtonHasTheShortcutOnlyWhenItTakesTheLetter)
{
    InstallAccessibility();
    TForm form;
    auto* hidden = new TBitBtn(&form);
    hidden->SetCaption("&Stop");
    hidden->hide();
    auto* first = new TBitBtn(&form);
    first->SetCaption("&Save");
    auto* second = new TBitBtn(&form);
    second->SetCaption("&Skip");
    auto* none = new TBitBtn(&form);
    none->SetCaption("Plain && simple");

    EXPECT_EQ(ShortcutOf(hidden), "");
    EXPECT_EQ(ShortcutOf(first), "Alt+S");
    EXPECT_EQ(ShortcutOf(second), "") << "Alt+S clicks the first";
    EXPECT_EQ(ShortcutOf(none), "");

    first->setEnabled(false);
    EXPECT_EQ(ShortcutOf(second), "Alt+S") << "a disabled button gives up its letter";
}
