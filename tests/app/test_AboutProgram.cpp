// The About box within the program: created at start-up after the main
// window, opened from it without blocking it, and gone before it at the end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include "app/About.h"
#include "app/Project1.h"
#include "app/Unit1.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "support/InputEvents.h"
#include "support/ScratchDirectory.h"

namespace {

void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

int AboutBoxesInExistence()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += qobject_cast<TAboutBox*>(window) != nullptr;
    return count;
}

// The program's windows as start-up makes them, in an empty current directory.
class AboutBoxInTheProgram : public ScratchDirectoryTest {
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        InitializePlatform(argc, argv);
        CreateForms();
    }
    void TearDown() override
    {
        FinalizePlatform();
        ScratchDirectoryTest::TearDown();
    }

    int argc = 1;
    char program[10] = "vivivodod";
    char* argv[2] = {program, nullptr};
};

} // namespace

TEST_F(AboutBoxInTheProgram, CreatedHiddenRightAfterTheMainWindow)
{
    EXPECT_EQ(Application->Forms(), (std::vector<TForm*>{Form1, AboutBox}));
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_FALSE(AboutBox->isVisible());
    EXPECT_EQ(AboutBoxesInExistence(), 1);
}

TEST_F(AboutBoxInTheProgram, AltAOpensItWithoutBlockingTheMainWindow)
{
    Form1->Show();
    ProcessEvents();
    ASSERT_TRUE(Form1->isActiveWindow());
    SendKey(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    ProcessEvents();
    ASSERT_TRUE(AboutBox->isVisible());
    EXPECT_TRUE(AboutBox->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), AboutBox->OKButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "shown without waiting";
    EXPECT_TRUE(Form1->Enabled());

    // The main window takes input while the box is up; About again only
    // brings the same box to the front, where the user left it.
    AboutBox->move(17, 23);
    Form1->activateWindow();
    ProcessEvents();
    ASSERT_TRUE(Form1->isActiveWindow());
    SendClick(Form1->BitBtn1);
    ProcessEvents();
    EXPECT_TRUE(AboutBox->isActiveWindow());
    EXPECT_EQ(QPoint(AboutBox->Left(), AboutBox->Top()), QPoint(17, 23));
    EXPECT_EQ(AboutBoxesInExistence(), 1);
}

TEST_F(AboutBoxInTheProgram, ClosingTheMainWindowEndsTheProgramAboutBoxFirst)
{
    std::vector<std::string> destroyed;
    QObject::connect(Form1, &QObject::destroyed, [&] { destroyed.push_back("Form1"); });
    QObject::connect(AboutBox, &QObject::destroyed, [&] { destroyed.push_back("AboutBox"); });
    QMetaObject::invokeMethod(
        Form1,
        [] {
            Form1->BitBtn1->Click();
            EXPECT_TRUE(AboutBox->isVisible());
            // The window system's close request, as the system menu and Alt+F4 send it.
            Form1->windowHandle()->close();
        },
        Qt::QueuedConnection);
    // Fails the test rather than hanging it when the close does not end the loop.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the program did not end";
        QCoreApplication::exit(1);
    });
    watchdog.start(10000);

    EXPECT_EQ(Application->Run(), 0);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"AboutBox", "Form1"}));
    EXPECT_EQ(AboutBox, nullptr);
    EXPECT_TRUE(Application->Forms().empty());
}
