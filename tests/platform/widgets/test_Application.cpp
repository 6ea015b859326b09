/*
 * Checks how an exception that escapes a handler becomes an error report: its text and title, the
 * box that shows it, and the moment it is shown. RunInBoundary catches the failure and hands it to
 * the current TApplication, whose report function the tests mostly replace with one that records,
 * so no box blocks them. A report comes at once from a plain handler, but is put off while a
 * paint, another report or a busy window is in progress. The later tests therefore run the event
 * loop before they look at what was recorded.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryFile>
#include <QTimer>

#include "platform/system/Exception.h"
#include "platform/system/SpareDescriptors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/InputGate.h"
#include "platform/widgets/ListBox.h"
#include "support/DescriptorLimit.h"

// The first letter keeps its case and the rest is lowered, so "ÉCOLE" gives "École" and "Project1"
// stays as it is. Just the last extension goes, and dots in the directory don't count:
// "/a.b/tool.x.y" gives "tool.x".
TEST(TitleFromFileName, NameWithoutDirectoryAndExtensionInLowerCase)
{
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        {"/usr/bin/vivivodod", "vivivodod"},
        {"/opt/VIVIVODOD.EXE", "Vivivodod"},
        {"Project1", "Project1"},
        {"/a.b/tool.x.y", "tool.x"},
        {"/tmp/ÉCOLE", "École"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleFromFileName(QString::fromUtf8(c.file)), QString::fromUtf8(c.title)) << c.file;
}

// A stop is added after a letter or a digit, but not after a stop or a question mark. An empty
// message stays empty instead of becoming a lone full stop.
TEST(ReportText, FullStopAppendedOnce)
{
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"Invalid drive", "Invalid drive."},
        {"Max less than Min.", "Max less than Min."},
        {"I/O error 32", "I/O error 32."},
        {"Really?", "Really?"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportText(c.message), c.text) << c.message;
}

namespace {

// Gives each test its own application and an empty list of reports, filled in the order in which
// they are delivered.
class ErrorReport : public ::testing::Test {
protected:
    // Eighty letters make the title longer than the 63 characters a report's title may have, so
    // the cut can be seen.
    ErrorReport() : application("/usr/bin/" + QString(80, 'W'))
    {
        application.SetReportFunction([this](const TErrorReport& report) { reports.push_back(report); });
    }
    TApplication application;
    std::vector<TErrorReport> reports;
};

} // namespace

TEST_F(ErrorReport, FailureLeavingAHandlerIsReported)
{
    // Both reports are expected without any event being processed: outside a paint, a report or a
    // busy window, the boundary reports before it returns.
    RunInBoundary([] { throw EInOutError(15); });
    RunInBoundary([] { throw std::runtime_error("Something broke"); });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].Text, "Invalid drive.");
    EXPECT_EQ(reports[1].Text, "Something broke.");
    // The title is "W" and 79 times "w"; its first 63 characters are "W" and 62 times "w". The
    // application itself keeps all 80.
    EXPECT_EQ(reports[0].Title, "W" + QString(62, 'w')) << "the title is cut to 63 characters";
    EXPECT_EQ(application.Title().size(), 80);
    EXPECT_EQ(reports[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(reports[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST_F(ErrorReport, BoundaryHandlerGoesBackWithTheApplication)
{
    {
        // The newer application takes over the boundary while it lives. Its destruction at the end
        // of the block must give the boundary back to the fixture's application, or the next
        // failure would not carry the outer title.
        TApplication inner("/bin/inner");
        inner.SetReportFunction([this](const TErrorReport& report) { reports.push_back(report); });
        RunInBoundary([] { throw EInOutError(2); });
        EXPECT_EQ(reports.back().Title, "inner");
    }
    RunInBoundary([] { throw EInOutError(5); });
    EXPECT_EQ(reports.back().Title, application.Title().left(63));
    EXPECT_EQ(reports.back().Text, "File access denied.");
}

TEST(ReportBox, StopIconOneOkButtonModalOverEveryWindow)
{
    TErrorReport report{"Disk full.", "vivivodod"};
    // The caller owns the box. It is examined without being shown, so no modal loop runs.
    std::unique_ptr<QMessageBox> box(CreateReportBox(report));
    EXPECT_EQ(box->text(), "Disk full.");
    EXPECT_EQ(box->windowTitle(), "vivivodod");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

TEST(ReportBox, PreviouslyActiveWindowIsActiveAgain)
{
    TForm form;
    form.Show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.isActiveWindow());
    bool sawModalBox = false;
    // Queued before the call that blocks, so it runs inside the box's own modal loop and clicks
    // OK. Without it ShowReportBox would wait for a user and the test would hang.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        sawModalBox = box != nullptr;
        if (box)
            box->button(QMessageBox::Ok)->click();
    });
    TApplication::ShowReportBox({"File not found.", "t"});
    // Lets the change of active window that follows the closing of the box arrive before it is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sawModalBox);
    EXPECT_TRUE(form.isActiveWindow());
}

// Out of descriptors no box can show its text: the report goes to standard
// error, with the program's title, and no modal loop is run.
TEST(ReportBox, WithNoDescriptorLeftGoesToStandardError)
{
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    // Text still buffered from before must go to the real standard error, not into the captured
    // file.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(captured.handle(), STDERR_FILENO), STDERR_FILENO);
    bool sawModalBox = false;
    // Expected to find no box. Should one open after all, it is closed here, so that the test
    // fails instead of hanging.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            sawModalBox = true;
            box->button(QMessageBox::Ok)->click();
        }
    });
    {
        const TDescriptorLimit noneLeft(kReportDescriptors - 1);
        EXPECT_TRUE(noneLeft.Applied());
        TApplication::ShowReportBox({"Too many open files.", "vivivodod"});
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // Runs the timer that no modal loop has run, while the local flag it writes to still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawModalBox);
    // The file's offset is the one standard error wrote at.
    ASSERT_TRUE(captured.seek(0));
    EXPECT_EQ(captured.readAll().toStdString(), "vivivodod: Too many open files.\n");
}

namespace {

// A list whose every row fails to draw.
class TFailingList : public TCustomListBox {
public:
    using TCustomListBox::SetCount;

protected:
    void DrawRow(int, const TRect&, TOwnerDrawState) override { throw EInOutError(2); }
};

} // namespace

// A report is a modal loop: opened from inside a paint it runs while the
// window system's paint is half done, and every failing repaint that its loop
// delivers would open one more report inside it.
TEST_F(ErrorReport, FailureInAPaintIsReportedOnceThePaintHasEnded)
{
    TFailingList list;
    list.resize(100, 60);
    list.show();
    // One row is enough for DrawRow to be called and to throw.
    list.SetCount(1);
    QCoreApplication::processEvents();
    // Showing the list has already painted it, and failed; those reports are dropped so that what
    // follows comes from the repaint below.
    reports.clear();

    bool painting = false;
    std::vector<bool> reportedWhilePainting;
    application.SetReportFunction([&](const TErrorReport& report) {
        reportedWhilePainting.push_back(painting);
        reports.push_back(report);
    });
    painting = true;
    // repaint() paints before it returns, unlike update(), so the flag is true for exactly as long
    // as the paint lasts.
    list.viewport()->repaint();
    painting = false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    ASSERT_FALSE(reports.empty()) << "the failed paint was never reported";
    EXPECT_EQ(reports.front().Text, "File not found.");
    // How many reports come is left open, as the list may be painted again; what counts is that
    // none came during the forced paint.
    EXPECT_EQ(std::count(reportedWhilePainting.begin(), reportedWhilePainting.end(), true), 0)
        << "the report was shown from inside the paint";
}

TEST_F(ErrorReport, FailureWhileAReportIsShownIsNotReportedInsideIt)
{
    int depth = 0;
    int deepest = 0;
    // Depth is the number of reports open at once. The first makes it 1 and then fails inside; a
    // nested report would make it 2, while one put off until the first has returned makes it 1
    // again. The size check stops the second report from causing a third.
    application.SetReportFunction([&](const TErrorReport& report) {
        ++depth;
        deepest = std::max(deepest, depth);
        reports.push_back(report);
        // What the report's own loop may deliver: a handler that fails.
        if (reports.size() == 1)
            RunInBoundary([] { throw EInOutError(5); });
        --depth;
    });
    RunInBoundary([] { throw EInOutError(2); });
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(deepest, 1) << "a second report was opened inside the first";
    ASSERT_EQ(reports.size(), 2u) << "the second failure must still be reported, after the first";
    EXPECT_EQ(reports[0].Text, "File not found.");
    EXPECT_EQ(reports[1].Text, "File access denied.");
}

// While a window is busy, a report's modal loop would act on everything the
// gate keeps back; what fails meanwhile (in a paint, in another handler, in
// work beside the loop) is reported once the window is no longer busy, in
// order, after a failure of the command itself.
TEST_F(ErrorReport, FailureWhileAWindowIsBusyIsReportedAfterTheCommand)
{
    QWidget window;
    {
        const TBusyWindow busy(&window, [](TBusyRequest) {});
        RunInPaintBoundary([] { throw EInOutError(2); });
        RunInBoundary([] { throw EInOutError(5); });
        // A failure on another thread has to be kept back as well. Joining at once fixes its place
        // as third in the order.
        std::thread beside([] { RunInBoundary([] { throw EInOutError(4); }); });
        beside.join();
        // Turning the event loop while the window is still busy shows that the reports are held by
        // the busy state, and not merely waiting for events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(reports.empty()) << "reported while the window was busy";
    }
    // Fails after the window has stopped being busy but before any further event is processed. The
    // three failures kept back are still expected ahead of it, so it comes fourth.
    RunInBoundary([] { throw EInOutError(15); });
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].Text, "File not found.");
    EXPECT_EQ(reports[1].Text, "File access denied.");
    EXPECT_EQ(reports[2].Text, "Too many open files.");
    EXPECT_EQ(reports[3].Text, "Invalid drive.");
}
