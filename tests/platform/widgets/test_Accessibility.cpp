// What the platform's controls are called for assistive technology: each by
// the text it shows, and a button by the accelerator that really clicks it;
// a busy window, and what a window announces.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAccessible>

#include "platform/widgets/Accessibility.h"
#include "platform/widgets/Announcement.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/InputGate.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "support/AccessibleTesting.h"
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

bool ReadsBusy(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object)->state().busy;
}

// The changes told of object, by the names of the states that changed.
std::vector<std::string> ChangesOf(const TAccessibleEventRecorder& recorder, const QObject* object)
{
    std::vector<std::string> changes;
    for (const TAccessibleEventRecord& event : recorder.Of(QAccessible::StateChanged, object))
        changes.push_back(event.Changed);
    return changes;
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

// While a command works in a window, the window alone reads busy (its
// controls read disabled); assistive technology is told as it becomes busy
// and as it stops being busy.
TEST(PlatformAccessibility, TheBusyWindowAloneReadsBusyAndIsToldOfIt)
{
    InstallAccessibility();
    TForm form;
    TForm other;
    auto* button = new TBitBtn(&form);
    TAccessibleEventRecorder recorder;
    {
        const TBusyWindow busy(&form, [](TBusyRequest) {});
        EXPECT_TRUE(ReadsBusy(&form));
        EXPECT_FALSE(ReadsBusy(button));
        EXPECT_FALSE(ReadsBusy(&other));
        EXPECT_EQ(ChangesOf(recorder, &form), std::vector<std::string>{"busy"});
    }
    EXPECT_FALSE(ReadsBusy(&form));
    EXPECT_EQ(ChangesOf(recorder, &form), (std::vector<std::string>{"busy", "busy"})) << "and no longer";
    EXPECT_TRUE(ChangesOf(recorder, button).empty());
    EXPECT_TRUE(ChangesOf(recorder, &other).empty());
}

// Orca speaks a notification that shows by the labels in it, leaving out a
// label named as the notification is: an announcement is a nameless
// notification of one label, the window's last child, until the next one
// takes its place.
TEST(PlatformAccessibility, AnAnnouncementIsANotificationOfOneLabelThatTheNextReplaces)
{
    InstallAccessibility();
    TForm form;
    new TBitBtn(&form);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    const int controls = window->childCount();
    ASSERT_FALSE(QAccessible::isActive());
    Announce(&form, "unheard");
    EXPECT_EQ(window->childCount(), controls) << "nothing while no assistive tool listens";
    EXPECT_EQ(AnnouncementOf(&form), nullptr);

    TAccessibleEventRecorder recorder;
    std::optional<QAccessible::Id> previous;
    for (const char* text : {"3 files were wiped.", "Stopped. 1 file was wiped."}) {
        SCOPED_TRACE(text);
        recorder.Clear();
        Announce(&form, text);
        ASSERT_EQ(window->childCount(), controls + 1) << "the latest announcement alone";
        QAccessibleInterface* notification = window->child(controls);
        ASSERT_NE(notification, nullptr);
        EXPECT_EQ(notification->object(), AnnouncementOf(&form));
        EXPECT_EQ(notification->role(), QAccessible::Notification);
        EXPECT_EQ(notification->text(QAccessible::Name), "");
        EXPECT_EQ(window->indexOfChild(notification), controls);
        EXPECT_EQ(notification->parent(), window);
        ASSERT_EQ(notification->childCount(), 1);
        QAccessibleInterface* label = notification->child(0);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->role(), QAccessible::StaticText);
        EXPECT_EQ(label->text(QAccessible::Name), text);
        EXPECT_EQ(StateNames(label->state()), "") << "shown and enabled, so that it is read";
        EXPECT_EQ(notification->indexOfChild(label), 0);
        EXPECT_EQ(label->parent(), notification);

        std::vector<QAccessible::Event> told;
        for (const TAccessibleEventRecord& event : recorder.Events()) {
            told.push_back(event.Type);
            if (event.Type != QAccessible::ObjectDestroyed)
                EXPECT_EQ(event.Object, notification->object());
        }
        std::vector<QAccessible::Event> expected{QAccessible::ObjectCreated, QAccessible::ObjectShow};
        if (previous) {
            expected.insert(expected.begin(), QAccessible::ObjectDestroyed);
            EXPECT_EQ(QAccessible::accessibleInterface(*previous), nullptr) << "the one before is gone";
        }
        EXPECT_EQ(told, expected);
        previous = QAccessible::uniqueId(notification);
    }
}
