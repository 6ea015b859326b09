// The input gate's decisions, situation by situation, for everyone who asks:
// the user's input to each window, an assistive tool, a report that would
// open a modal box, work posted to the loop.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include "platform/widgets/InputGate.h"

namespace {

class InputGateTest : public ::testing::Test {
protected:
    InputGateTest()
    {
        for (QWidget* window : {&mainWindow, &otherWindow}) {
            window->resize(100, 60);
            window->show();
        }
        QApplication::processEvents();
    }

    ~InputGateTest() override
    {
        if (InputGate().Busy())
            InputGate().EndBusy();
        InputGate().SetTakesInput(&mainWindow, true);
        Drain();
    }

    // Lets the gate see every mark it posted.
    static void Drain()
    {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }

    static bool ClickDropped(QWidget* target)
    {
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        return InputGate().Drops(target, &click);
    }

    // Whether work posted now has run once the loop has had its turn.
    static bool PostedWorkRuns()
    {
        auto ran = std::make_shared<bool>(false);
        InputGate().Post(qApp, [ran] { *ran = true; });
        QCoreApplication::sendPostedEvents();
        return *ran;
    }

    QWidget mainWindow;
    QPushButton* mainButton = new QPushButton(QStringLiteral("Delete"), &mainWindow);
    QWidget otherWindow;
    QPushButton* otherButton = new QPushButton(QStringLiteral("OK"), &otherWindow);
    std::vector<TBusyRequest> requests;
    std::unique_ptr<QMessageBox> box;
};

TEST_F(InputGateTest, DecidesForEveryoneWhoAsks)
{
    struct TAnswers {
        bool MainClick;
        bool OtherClick;
        bool BoxClick;
        bool Assistive; // a request to the main window's button
        bool Report;
        bool PostedWork;
    };
    const struct {
        const char* Situation;
        std::function<void()> Enter;
        TAnswers Acted;
    } cases[] = {
        {"idle", [] {}, {true, true, true, true, true, true}},
        {"main window disabled",
         [this] { InputGate().SetTakesInput(&mainWindow, false); },
         {false, true, true, false, true, true}},
        {"main window enabled again, its queued input still coming",
         [this] {
             InputGate().SetTakesInput(&mainWindow, false);
             InputGate().SetTakesInput(&mainWindow, true);
         },
         {false, true, true, false, true, true}},
        {"main window enabled again, its queued input dropped",
         [this] {
             InputGate().SetTakesInput(&mainWindow, false);
             InputGate().SetTakesInput(&mainWindow, true);
             Drain();
         },
         {true, true, true, true, true, true}},
        {"main window busy",
         [this] { InputGate().BeginBusy(&mainWindow, [this](TBusyRequest request) { requests.push_back(request); }); },
         {false, false, false, false, false, false}},
        {"main window busy, asking its question",
         [this] {
             InputGate().BeginBusy(&mainWindow, [this](TBusyRequest request) { requests.push_back(request); });
             box = std::make_unique<QMessageBox>(QMessageBox::Warning, "vivivodod", "Go on?");
             box->setWindowModality(Qt::ApplicationModal);
             box->show();
             QApplication::processEvents();
         },
         {false, false, true, false, false, false}},
        {"another window's modal box",
         [this] {
             box = std::make_unique<QMessageBox>(QMessageBox::Critical, "vivivodod", "File not found.");
             box->setWindowModality(Qt::ApplicationModal);
             box->show();
             QApplication::processEvents();
         },
         {false, false, true, false, true, true}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Situation);
        test.Enter();
        QWidget* boxTarget = box ? static_cast<QWidget*>(box.get()) : otherButton;
        EXPECT_EQ(!ClickDropped(mainButton), test.Acted.MainClick) << "a click on the main window";
        EXPECT_EQ(!ClickDropped(otherButton), test.Acted.OtherClick) << "a click on another window";
        EXPECT_EQ(!ClickDropped(boxTarget), test.Acted.BoxClick) << "a click on the modal box";
        EXPECT_EQ(InputGate().Admits(mainButton), test.Acted.Assistive) << "an assistive tool's press";
        EXPECT_EQ(InputGate().MayOpenModal(), test.Acted.Report) << "a report";
        EXPECT_EQ(PostedWorkRuns(), test.Acted.PostedWork) << "posted work";
        box.reset();
        if (InputGate().Busy())
            InputGate().EndBusy();
        InputGate().SetTakesInput(&mainWindow, true);
        Drain();
    }
}

// While the main window is busy, Escape and a close request for it are the
// command's to act on (it stops); the window stays, and another window's
// close request is refused. Escape in the command's own box is the box's.
TEST_F(InputGateTest, EscapeAndACloseRequestOfTheBusyWindowGoToTheCommand)
{
    InputGate().BeginBusy(&mainWindow, [this](TBusyRequest request) { requests.push_back(request); });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(mainButton, &escape);
    EXPECT_EQ(requests, std::vector<TBusyRequest>{TBusyRequest::Stop});

    requests.clear();
    EXPECT_FALSE(mainWindow.close()) << "the busy window closed";
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(requests, std::vector<TBusyRequest>{TBusyRequest::Close});

    requests.clear();
    EXPECT_FALSE(otherWindow.close()) << "another window closed while the main window was busy";
    EXPECT_TRUE(otherWindow.isVisible());
    EXPECT_TRUE(requests.empty());

    box = std::make_unique<QMessageBox>(QMessageBox::Warning, "vivivodod", "Go on?", QMessageBox::Cancel);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    QApplication::processEvents();
    QKeyEvent boxEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box.get(), &boxEscape);
    EXPECT_TRUE(requests.empty()) << "Escape in the question stopped the command";
    EXPECT_FALSE(box->isVisible()) << "Escape did not reach the question";
}

// Posted work that comes due while a window is busy waits, and runs once it
// is no longer.
TEST_F(InputGateTest, PostedWorkWaitsUntilTheWindowIsNoLongerBusy)
{
    int ran = 0;
    {
        const TBusyWindow busy(&mainWindow, [](TBusyRequest) {});
        InputGate().Post(qApp, [&ran] { ++ran; });
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(ran, 0) << "ran while the window was busy";
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, 1);
}

// A window taking input again is told so only once it really does: after
// the input queued meanwhile and after its busy time.
TEST_F(InputGateTest, TakingInputAgainIsToldOnceNothingHoldsItBack)
{
    int told = 0;
    InputGate().BeginBusy(&mainWindow, [](TBusyRequest) {});
    InputGate().SetTakesInput(&mainWindow, false);
    InputGate().SetTakesInput(&mainWindow, true, [&told] { ++told; });
    Drain();
    EXPECT_EQ(told, 0) << "told while the window was still busy";
    InputGate().EndBusy();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(InputGate().Admits(mainButton));
}

} // namespace
