// Stopping a running wipe, for real files in a scratch folder with the main
// window offscreen: each way of asking (Escape, a close request, the three
// signals) at each moment (early in the first of three files, in the middle
// of a big one, during the last file's flush) gives the same bytes on disk,
// and each says what was done in its own way.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include "app/Unit1.h"
#include "app/WipeStop.h"
#include "controls/ExtFile.h"
#include "controls/Progress.h"
#include "platform/system/BesideLoop.h"
#include "platform/system/FileServices.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "support/InputEvents.h"
#include "support/ScratchDirectory.h"

namespace {

constexpr std::int64_t kSmall = 30000;
constexpr std::int64_t kBig = 1 << 20;

// The real file services, with a moment to ask for the stop at: a write of
// a file (counted from 1) or its close.
class StoppedFiles : public TPosixFileServices {
public:
    TFileHandle OpenForUpdate(const QByteArray& name) override
    {
        FName = name;
        FWrites = 0;
        return TPosixFileServices::OpenForUpdate(name);
    }
    std::int64_t Write(TFileHandle file, const char* data, int count) override
    {
        if (FName == AtName && ++FWrites == AtWrite && Ask)
            Ask();
        return TPosixFileServices::Write(file, data, count);
    }
    void Close(TFileHandle file) override
    {
        if (FName == AtName && AtWrite == 0 && Ask)
            Ask();
        TPosixFileServices::Close(file);
    }

    QByteArray AtName;
    int AtWrite = 0; // 0: at the close
    std::function<void()> Ask;

private:
    QByteArray FName;
    int FWrites = 0;
};

struct TMoment {
    const char* Name;
    const char* File; // the file the stop is asked for in
    int Write;        // at its write, counted from 1; 0: at its close
    // What stays of each file: -1 gone, else the bytes of "X" from its start,
    // the rest as it was.
    std::int64_t First, Big, Last;
    const char* Said;
};

const TMoment kMoments[] = {
    {"EarlyInTheFirstOfThreeFiles", "a-first", 10, 1000, 0, 0,
     "Stopped. a-first was partly overwritten (1,000 of 30,000 bytes) and kept; 0 files were wiped before it; the 2 "
     "files after it were not touched."},
    {"InTheMiddleOfABigFile", "b-big", 5000, -1, 500000, 0,
     "Stopped. b-big was partly overwritten (500,000 of 1,048,576 bytes) and kept; 1 file was wiped before it; the "
     "file after it was not touched."},
    {"DuringTheLastFilesFlush", "c-last", 0, -1, -1, kSmall,
     "Stopped. c-last was overwritten (30,000 bytes) and kept; 2 files were wiped before it."},
};

struct TWay {
    const char* Name;
    // Asked from the wipe's own thread, as the moment comes.
    std::function<void(TForm1*)> Ask;
    const char* Signal; // null: the user asked at the window
    int Number;
    bool Ends; // the program ends afterwards
};

const TWay kWays[] = {
    {"Escape", [](TForm1* form) { CallOnLoopThread([form] { SendKey(form->Filelistbox1, Qt::Key_Escape); }); }, nullptr,
     0, false},
    {"CloseRequest", [](TForm1* form) { CallOnLoopThread([form] { form->close(); }); }, nullptr, 0, true},
    {"SIGTERM", [](TForm1*) { std::raise(SIGTERM); }, "SIGTERM", SIGTERM, true},
    {"SIGINT", [](TForm1*) { std::raise(SIGINT); }, "SIGINT", SIGINT, true},
    {"SIGHUP", [](TForm1*) { std::raise(SIGHUP); }, "SIGHUP", SIGHUP, true},
};

class WipeStop : public ScratchDirectoryTest, public ::testing::WithParamInterface<std::tuple<TWay, TMoment>> {
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteWhole("a-first", std::string(kSmall, 'o'));
        WriteWhole("b-big", std::string(kBig, 'o'));
        WriteWhole("c-last", std::string(kSmall, 'o'));
        application.SetReportFunction([this](const TErrorReport& report) {
            reports.push_back(report.Text.toStdString());
            icons.push_back(report.Icon);
        });
        form = new TForm1(files);
        application.AddForm(form);
        Form1 = form;
        form->Show();
        QCoreApplication::processEvents();
        for (int index = 0; index < form->Filelistbox1->Count(); ++index)
            form->Filelistbox1->SetSelected(index, true);
    }

    // A row that ended the program posted the loop's end: it is let run
    // here, so that the rows that follow in this process find a loop to run.
    void TearDown() override
    {
        if (application.Terminated()) {
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        ScratchDirectoryTest::TearDown();
    }

    StoppedFiles files;
    TApplication application{"/usr/bin/vivivodod"};
    std::vector<std::string> reports;
    std::vector<QMessageBox::Icon> icons;
    TForm1* form = nullptr;
};

class WipeStopSignals : public WipeStop {};

// How much of a file is "X" from its start, and whether the rest is as it was.
struct TBytes {
    std::int64_t Overwritten = 0;
    bool RestOld = true;
};

TBytes BytesOf(const QByteArray& name)
{
    const std::string content = ReadWhole(name);
    TBytes bytes;
    bytes.Overwritten = std::int64_t(std::min(content.find_first_not_of('X'), content.size()));
    bytes.RestOld = content.find_first_not_of('o', size_t(bytes.Overwritten)) == std::string::npos;
    return bytes;
}

} // namespace

TEST_P(WipeStop, KeepsTheFileItCameAtAndSaysWhatWasDone)
{
    const auto& [way, moment] = GetParam();
    files.AtName = moment.File;
    files.AtWrite = moment.Write;
    files.Ask = [this, ask = way.Ask] { ask(form); };

    ::testing::internal::CaptureStderr();
    SendClick(form->deletebutton);
    const std::string error = ::testing::internal::GetCapturedStderr();

    for (const auto& [name, expected] :
         {std::pair{"a-first", moment.First}, std::pair{"b-big", moment.Big}, std::pair{"c-last", moment.Last}}) {
        SCOPED_TRACE(name);
        if (expected < 0) {
            EXPECT_FALSE(Exists(name)) << "not deleted";
            continue;
        }
        EXPECT_TRUE(Exists(name)) << "deleted";
        const TBytes bytes = BytesOf(name);
        EXPECT_EQ(bytes.Overwritten, expected);
        EXPECT_TRUE(bytes.RestOld) << "other bytes after its X";
    }
    if (way.Signal) {
        EXPECT_TRUE(reports.empty()) << "a box for a signal";
        EXPECT_EQ(error, std::string("vivivodod: ") + way.Signal + ": " + moment.Said + "\n");
        EXPECT_EQ(application.ExitCode(), 128 + way.Number);
    } else {
        EXPECT_EQ(reports, std::vector<std::string>{moment.Said});
        EXPECT_EQ(icons, std::vector<QMessageBox::Icon>{QMessageBox::Information}) << "a stop is the user's own act";
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(application.ExitCode(), 0);
    }
    EXPECT_EQ(application.Terminated(), way.Ends);
    EXPECT_TRUE(form->Enabled());
    EXPECT_EQ(form->Progress1->Position(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WipeStop, ::testing::Combine(::testing::ValuesIn(kWays), ::testing::ValuesIn(kMoments)),
                         [](const ::testing::TestParamInfo<WipeStop::ParamType>& info) {
                             return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
                         });

// The signals stop a wipe only while it runs: before and after it they end
// the program at once, as they always do.
TEST_F(WipeStopSignals, AreNotedOnlyWhileTheWindowIsDisabledForTheWipe)
{
    struct sigaction during = {};
    files.AtName = "b-big";
    files.AtWrite = 1;
    files.Ask = [&during] { sigaction(SIGTERM, nullptr, &during); };
    SendClick(form->deletebutton);
    struct sigaction after = {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_NE(during.sa_handler, SIG_DFL);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}
