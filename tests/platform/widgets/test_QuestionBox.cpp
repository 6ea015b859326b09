// The warning box that asks before a step that cannot be undone.
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "platform/system/Exception.h"
#include "platform/system/SpareDescriptors.h"
#include "platform/system/SystemErrors.h"
#include "platform/widgets/QuestionBox.h"
#include "support/DescriptorLimit.h"

TEST(QuestionBox, WarningWhoseDefaultAndEscapeAreCancel)
{
    std::unique_ptr<QMessageBox> box(CreateQuestionBox("vivivodod", "Sure?", "Delete anyway"));
    EXPECT_EQ(box->windowTitle(), "vivivodod");
    EXPECT_EQ(box->text(), "Sure?");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    ASSERT_EQ(box->buttons().size(), 2);
    QAbstractButton* cancel = box->button(QMessageBox::Cancel);
    // Without this stop, a missing Cancel button would be null and could still equal a missing
    // default or escape button below.
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(box->defaultButton(), cancel);
    EXPECT_EQ(box->escapeButton(), cancel);
}

// What each way out of the box answers: only the go-ahead button goes ahead;
// Enter (the default) and Escape do not.
TEST(QuestionBox, OnlyTheGoAheadButtonGoesAhead)
{
    // The answers capture nothing, so each lambda converts to a plain function pointer and gets
    // its box as an argument.
    const struct {
        const char* name;
        void (*answer)(QMessageBox&);
        bool goesAhead;
    } cases[] = {
        {"go ahead",
         [](QMessageBox& box) {
             for (QAbstractButton* button : box.buttons())
                 if (box.buttonRole(button) == QMessageBox::DestructiveRole)
                     button->click();
         },
         true},
        {"Cancel", [](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); }, false},
        {"Enter",
         [](QMessageBox& box) {
             // Sent to the box itself and not to a button, so it is the dialog that has to turn
             // Enter into its default button.
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(&box, &enter);
         },
         false},
        {"Escape",
         [](QMessageBox& box) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&box, &escape);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool sawBox = false;
        // AskToGoAhead blocks until the box is answered, so the answer is scheduled first and runs
        // in the box's own event loop. The references it captures stay valid because that happens
        // within the same round.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            sawBox = box != nullptr;
            if (box)
                c.answer(*box);
        });
        EXPECT_EQ(AskToGoAhead("vivivodod", "Sure?", "Delete anyway"), c.goesAhead);
        // Guards the cases that expect false: without a box the call could return false and appear
        // to have been answered.
        EXPECT_TRUE(sawBox);
    }
}

// Out of descriptors a box shows no text, or its picture loses the display
// and the program stalls in it: the question cannot be asked, and the
// system's reason goes on instead of an answer, with no modal loop run.
TEST(QuestionBox, WithNoDescriptorLeftRaisesTheSystemsReason)
{
    bool sawBox = false;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            sawBox = true;
            box->button(QMessageBox::Cancel)->click();
        }
    });
    int code = 0;
    {
        const TDescriptorLimit noneLeft(kReportDescriptors - 1);
        ASSERT_TRUE(noneLeft.Applied());
        try {
            AskToGoAhead("vivivodod", "Sure?", "Delete anyway");
        } catch (const EInOutError& failure) {
            code = failure.ErrorCode();
        }
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(code, kTooManyOpenFiles);
    EXPECT_FALSE(sawBox);
}
