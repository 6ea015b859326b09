// The real program on a private X server, driven with the pointer and the
// keyboard as a user drives it; what happened is checked on the disk.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "e2e/DesktopUser.h"
#include "e2e/EndToEndFixture.h"
#include "e2e/ServerCursor.h"
#include "e2e/WindowManagerProbe.h"
#include "support/MainWindowLayout.h"
#include "support/ScratchDirectory.h"
#include "support/XvfbSession.h"

namespace {

TEST_F(EndToEnd, ClickShiftClickAndCtrlClickChooseTheFilesTheDeleteButtonWipes)
{
    // Sizes around the 100-byte block, an empty file, and one of 1 MiB + 1;
    // names with a space and with non-ASCII letters, as bare names resolve
    // against the current directory.
    MakeFiles({{"a-empty", 0, true},
               {"b-kept", 10, false},
               {"c with space", 100, true},
               {"d-101", 101, true},
               {"e-kept", 50, false},
               {"f-größe", (1 << 20) + 1, true}});
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    ASSERT_TRUE(FUser->Click(RowPoint(0)));
    ASSERT_TRUE(FUser->Click(RowPoint(3), QStringLiteral("shift")));
    ExpectList("ssss..", "range");
    ASSERT_TRUE(FUser->Click(RowPoint(1), QStringLiteral("ctrl")));
    ASSERT_TRUE(FUser->Click(RowPoint(5), QStringLiteral("ctrl")));
    ExpectList("s.ss.s", "selected");

    ASSERT_TRUE(FUser->Click(kDeleteButton)) << FUser->Diagnostics().toStdString();
    ExpectWiped();
}

TEST_F(EndToEnd, AllSelectsEveryFileAndTheGaugeAdvancesOnScreenWhileTheWipeHoldsTheLoop)
{
    // Big enough that the wipe, in 100-byte writes, outlasts several
    // screenshots.
    ASSERT_NO_FATAL_FAILURE(StartWithBigFilesSelected(10));
    const std::vector<TFile>& files = FFiles;

    const QString idleCursor = ServerCursor(FServer.Display());
    ASSERT_FALSE(idleCursor.isEmpty());
    ASSERT_TRUE(FUser->Click(kDeleteButton));
    std::set<int> fills;
    std::set<QString> cursors;
    const bool gone = WaitUntil(
        [&] {
            const bool done = !Exists(Listed(files.back().Name));
            // Between the first file's delete and the last one's, the command
            // surely holds the loop.
            if (!done && !Exists(Listed(files.front().Name)))
                cursors.insert(ServerCursor(FServer.Display()));
            const QImage shot = FUser->Screenshot();
            if (!shot.isNull() && !done) {
                const int fill = GaugeFill(shot);
                if (fill > 0)
                    fills.insert(fill);
            }
            return done;
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(gone) << FUser->Diagnostics().toStdString();
    // Of the fills seen, only the largest can be the full gauge of the last
    // file: three mean at least two steps on the way.
    std::string seen;
    for (int fill : fills)
        seen += std::to_string(fill) + " ";
    EXPECT_GE(fills.size(), 3u) << "the gauge was not seen advancing during the wipe; fills seen: " << seen;
    RecordProperty("gauge_fills_seen", seen);
    ExpectWiped();
    EXPECT_EQ(GaugeFill(FUser->Screenshot()), 0) << "the gauge did not go back to 0";
    ASSERT_FALSE(cursors.empty()) << "the cursor was never looked at during the wipe";
    EXPECT_EQ(cursors.count(idleCursor), 0u)
        << "the idle cursor \"" << idleCursor.toStdString() << "\" showed while the wipe held the loop";
    EXPECT_TRUE(WaitUntil([&] { return ServerCursor(FServer.Display()) == idleCursor; }))
        << "the cursor did not go back to \"" << idleCursor.toStdString() << "\"";
}

TEST_F(EndToEnd, ShiftArrowsExtendTheSelectionAndAltDWipesIt)
{
    MakeFiles({{"four", 200, true}, {"one", 1, true}, {"three", 4096, true}, {"two", 99, false}, {"zz", 7, false}});
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    ASSERT_TRUE(FUser->Click(RowPoint(0)));
    ASSERT_TRUE(FUser->Press({QStringLiteral("shift+Down"), QStringLiteral("shift+Down")}));
    ExpectList("sss..", "selected");
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+d")}));
    ExpectWiped();

    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ExpectExitCodeZero();
}

TEST_F(EndToEnd, InputGivenDuringTheWipeIsNotActedOnAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(StartWithBigFilesSelected(8));
    const std::vector<TFile>& files = FFiles;

    ASSERT_TRUE(FUser->Click(kDeleteButton));
    ASSERT_TRUE(WaitUntil([&] { return !Exists(Listed(files.front().Name)); }));
    ASSERT_TRUE(FUser->Click(kExitButton));
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ASSERT_TRUE(Exists(Listed(files.back().Name))) << "the wipe ended before the input was given; use bigger files";
    ExpectWiped();

    int exitCode = -1;
    EXPECT_FALSE(FUser->WaitForExit(exitCode, std::chrono::milliseconds(1500)))
        << "Exit, clicked while the wipe ran, ended the program afterwards";
    // Input given once the command has ended is taken.
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ExpectExitCodeZero();
}

TEST_F(EndToEnd, FilesNamedOnTheCommandLineAreSelectedAndDeleteWipesOnlyThem)
{
    // Started outside the folder, with one file named relative to where it
    // starts and one by its absolute path.
    MakeFiles({{"a", 10, false}, {"b", 300, true}, {"c", 20, false}, {"d", 101, true}, {"e", 5, false}});
    ASSERT_NO_FATAL_FAILURE(StartProgram({QStringLiteral("listed/b"), QString::fromLocal8Bit(Listed("d"))}, ".s.s."));
    for (const char* name : {"b", "d"})
        EXPECT_TRUE(ReadWhole(Listed(name)) == Content(name, name == std::string("b") ? 300 : 101))
            << name << " changed before Delete";

    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+d")}));
    ExpectWiped();
}

TEST_F(EndToEnd, VerbosePrintsEachWipedFileAndTheCounts)
{
    MakeFiles({{"a", 10, false}, {"b", 300, true}, {"c d", 101, true}});
    ASSERT_NO_FATAL_FAILURE(
        StartProgram({QStringLiteral("-v"), QStringLiteral("listed/b"), QStringLiteral("listed/c d")}, ".ss"));
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+d")}));
    ExpectWiped();
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ExpectExitCodeZero();
    EXPECT_TRUE(FUser->Output().contains("b\t300 bytes\twiped\n"
                                         "c d\t101 bytes\twiped\n"
                                         "2 files: 2 wiped, 0 failed, 0 kept, 0 not reached\n"))
        << FUser->Output().toStdString();
}

// One start of the program: its arguments, where it starts, and what it does.
// "{base}" in an argument stands for the test's folder, "{display}" for the X
// display. A row without a window runs with no display at all, so that any
// attempt at a window would end the program with Qt's error instead. A row
// with the display told by options has neither DISPLAY nor QT_QPA_PLATFORM in
// its environment: only Qt's options on the command line name them.
struct CommandLineCase {
    const char* name;
    QStringList arguments;
    const char* startIn; // below the test's folder
    int exitCode;
    const char* output; // a pattern for all of standard output
    const char* error;  // all of standard error
    bool window;
    const char* listed; // below the test's folder: the directory shown and current
    std::string rows;   // one per file shown: 's' selected, '.' not
    bool displayByOptions;
};

// Every command line tried, each with what it must do.
std::vector<CommandLineCase> CommandLineCases()
{
    const char* const help = "^Usage: vivivodod \\[.*See vivivodod\\(1\\)\\.\\n$";
    return {
        {"none: the directory it starts in", {}, "listed", 0, "", "", true, "listed", "....", false},
        {"a directory", {"listed"}, "", 0, "", "", true, "listed", "....", false},
        {"a directory by its absolute path, the display told by Qt's own options",
         {"-platform", "xcb", "{base}/listed", "-display", "{display}"},
         "other",
         0,
         "",
         "",
         true,
         "listed",
         "....",
         true},
        {"one file", {"listed/c"}, "", 0, "", "", true, "listed", "..s.", false},
        {"two files, one by a detour",
         {"listed/a", "{base}/other/../listed/d"},
         "",
         0,
         "",
         "",
         true,
         "listed",
         "s..s",
         false},
        {"a dot file: the dot names shown, the file selected",
         {"listed/.dot"},
         "",
         0,
         "",
         "",
         true,
         "listed",
         "s....",
         false},
        {"-- before a file", {"--", "b"}, "listed", 0, "", "", true, "listed", ".s..", false},
        {"--help", {"--help"}, "", 0, help, "", false, "", "", false},
        {"-h, before a path that does not exist", {"-h", "nothing"}, "", 0, help, "", false, "", "", false},
        {"--version", {"--version"}, "", 0, "^vivivodod " VIVIVODOD_VERSION "\\n$", "", false, "", "", false},
        {"an unknown option",
         {"--frobnicate"},
         "",
         2,
         "",
         "vivivodod: unknown option '--frobnicate' (see vivivodod --help)\n",
         false,
         "",
         "",
         false},
        {"an unknown option after a file",
         {"listed/a", "-q"},
         "",
         2,
         "",
         "vivivodod: unknown option '-q' (see vivivodod --help)\n",
         false,
         "",
         "",
         false},
        {"a path that does not exist",
         {"listed/nothing"},
         "",
         2,
         "",
         "vivivodod: 'listed/nothing': no such file or directory\n",
         false,
         "",
         "",
         false},
        {"files in two directories",
         {"listed/a", "other/x"},
         "",
         2,
         "",
         "vivivodod: 'other/x': not in the directory of 'listed/a'\n",
         false,
         "",
         "",
         false},
        {"-- makes --help a path",
         {"--", "--help"},
         "",
         2,
         "",
         "vivivodod: '--help': no such file or directory\n",
         false,
         "",
         "",
         false},
    };
}

// The folders and files that the command lines name.
class EndToEndCommandLine : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeFiles({{"a", 1, false}, {"b", 2, false}, {"c", 3, false}, {"d", 4, false}});
        ASSERT_TRUE(QDir(FBase.path()).mkdir(QStringLiteral("other")));
        WriteWhole(FBase.filePath(QStringLiteral("other/x")).toLocal8Bit(), "x");
        WriteWhole(Listed(".dot"), "dot"); // listed only when dot names are shown
    }

    QStringList expand(const QStringList& arguments) const
    {
        QStringList expanded;
        for (QString argument : arguments)
            expanded << argument.replace(QStringLiteral("{base}"), FBase.path())
                            .replace(QStringLiteral("{display}"), FServer.Display());
        return expanded;
    }
};

TEST_F(EndToEndCommandLine, EachCommandLineThroughTheProgram)
{
    const std::vector<CommandLineCase> cases = CommandLineCases();
    const auto checkRow = [&](size_t i) {
        const CommandLineCase& row = cases[i];
        const QString startIn = FBase.filePath(QString::fromLatin1(row.startIn));
        if (row.window) {
            FUser = std::make_unique<DesktopUser>(FServer.Display());
            if (row.displayByOptions) {
                FUser->SetEnvironment(QStringLiteral("DISPLAY"), QString());
                FUser->SetEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QString());
            }
            ASSERT_TRUE(FUser->Start(QStringLiteral(VIVIVODOD_PROGRAM), startIn, expand(row.arguments)))
                << FUser->Diagnostics().toStdString();
            ASSERT_TRUE(FUser->WaitForWindow()) << FUser->Diagnostics().toStdString();
            EXPECT_EQ(FUser->CurrentDirectory().toStdString(),
                      QDir(FBase.filePath(QString::fromLatin1(row.listed))).canonicalPath().toStdString());
            ExpectList(row.rows, "command-line-" + std::to_string(i));
            ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
            ExpectExitCodeZero();
            EXPECT_FALSE(FUser->Output().contains("vivivodod")) << FUser->Output().toStdString();
        } else {
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            program.setProcessEnvironment(environment);
            program.setWorkingDirectory(startIn);
            program.start(QStringLiteral(VIVIVODOD_PROGRAM), expand(row.arguments));
            ASSERT_TRUE(program.waitForFinished(20000)) << program.errorString().toStdString();
            const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
            const QString error = QString::fromLocal8Bit(program.readAllStandardError());
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << error.toStdString();
            EXPECT_EQ(program.exitCode(), row.exitCode) << error.toStdString();
            EXPECT_TRUE(
                QRegularExpression(QString::fromLatin1(row.output), QRegularExpression::DotMatchesEverythingOption)
                    .match(output)
                    .hasMatch())
                << output.toStdString();
            EXPECT_EQ(error.toStdString(), row.error);
        }
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        checkRow(i);
    }
    for (const TFile& file : FFiles)
        EXPECT_TRUE(ReadWhole(Listed(file.Name)) == Content(file.Name, file.Size)) << file.Name << " changed";
}

// A file manager's "Open With" starts the program with standard error going
// nowhere a user looks: with a display there the error also shows in a box,
// which ends the program with the same code once dismissed; without one the
// program ends at once as before.
TEST_F(EndToEndCommandLine, AnErrorStartedFromTheDesktopAlsoShowsInABox)
{
    int tried = 0;
    const auto checkRow = [&](const CommandLineCase& row, bool display) {
        const QString errorFile = FBase.filePath(QStringLiteral("stderr-%1").arg(++tried));
        FUser = std::make_unique<DesktopUser>(FServer.Display());
        FUser->SetStandardErrorFile(errorFile);
        if (!display)
            FUser->SetEnvironment(QStringLiteral("DISPLAY"), QString());
        ASSERT_TRUE(FUser->Start(QStringLiteral(VIVIVODOD_PROGRAM), FBase.filePath(QString::fromLatin1(row.startIn)),
                                 expand(row.arguments)))
            << FUser->Diagnostics().toStdString();
        int exitCode = -1;
        if (display) {
            ASSERT_TRUE(FUser->WaitForWindowTitled(QStringLiteral("Vivivodod"))) << FUser->Diagnostics().toStdString();
            FUser->Screenshot(QDir(QStringLiteral(VIVIVODOD_ARTIFACTS))
                                  .filePath(QStringLiteral("command-line-box-%1.png").arg(tried)));
            EXPECT_FALSE(FUser->WaitForExit(exitCode, std::chrono::milliseconds(300))) << "ended under its box";
            ASSERT_TRUE(FUser->Press({QStringLiteral("Return")}));
        }
        ASSERT_TRUE(FUser->WaitForExit(exitCode, std::chrono::seconds(display ? 20 : 5)))
            << FUser->Diagnostics().toStdString();
        EXPECT_EQ(exitCode, 2);
        // First the line, as on a terminal; the box's toolkit may add its own
        // warnings after it (no runtime folder here, say).
        const std::string error = ReadWhole(QFile::encodeName(errorFile));
        EXPECT_EQ(error.substr(0, std::string(row.error).size()), row.error) << error;
    };
    for (const CommandLineCase& row : CommandLineCases()) {
        if (row.exitCode != 2)
            continue;
        for (const bool display : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (display ? ", a display there" : ", no display"));
            checkRow(row, display);
        }
    }
    EXPECT_EQ(tried, 10);
}

TEST_F(EndToEnd, CtrlHShowsDotFilesAndTheListFollowsTheDisk)
{
    MakeFiles({{"a", 10, false}, {"b", 20, false}});
    WriteWhole(Listed(".dot"), "dot");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(FUser->Click(RowPoint(1)));
    ExpectList(".s", "selected");
    ASSERT_TRUE(FUser->Press({QStringLiteral("ctrl+h")}));
    ExpectList("..s", "dot-files-shown");
    // Made on disk while the window is idle: it shows by itself, b still selected.
    WriteWhole(Listed("c"), "new");
    ExpectList("..s.", "followed");
    ASSERT_TRUE(FUser->Press({QStringLiteral("ctrl+h")}));
    ExpectList(".s.", "dot-files-hidden");
    ASSERT_TRUE(FUser->Press({QStringLiteral("F5")}));
    ExpectList(".s.", "reread");

    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ExpectExitCodeZero();
}

TEST_F(EndToEnd, ViewHandsTheOpenerTheNameByteForByte)
{
    // A substitute xdg-open on the program's PATH writes down its argument.
    const QByteArray bin = QFile::encodeName(FBase.filePath(QStringLiteral("bin")));
    const QByteArray record = QFile::encodeName(FBase.filePath(QStringLiteral("opened")));
    ASSERT_TRUE(QDir().mkdir(QFile::decodeName(bin)));
    WriteWhole(bin + "/xdg-open",
               "#!/bin/sh\nprintf '%s' \"$1\" > \"$VIVIVODOD_OPENED.part\"\n"
               "mv \"$VIVIVODOD_OPENED.part\" \"$VIVIVODOD_OPENED\"\n",
               0755);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin + ":" + path);
    qputenv("VIVIVODOD_OPENED", record);
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        qunsetenv("VIVIVODOD_OPENED");
    });
    // Latin-1, not valid UTF-8: beyond the folder's own clean-up.
    const std::string name = "caf\xe9";
    MakeFiles({{name, 10, false}});
    const auto remove = qScopeGuard([&] { unlink(Listed(name).constData()); });
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(FUser->Click(RowPoint(0)));
    ExpectList("s", "selected");
    ASSERT_TRUE(FUser->Click(kViewButton));
    ASSERT_TRUE(WaitUntil([&] { return Exists(record); })) << FUser->Diagnostics().toStdString();
    EXPECT_EQ(ReadWhole(record), Listed(name).toStdString());

    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ExpectExitCodeZero();
}

TEST_F(EndToEnd, AltXEndsTheProgramWithCodeZeroAndLeavesEveryFile)
{
    MakeFiles({{"kept", 300, false}, {"selected but kept", 20, false}});
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(FUser->Click(RowPoint(1)));
    ExpectList(".s", "selected");

    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ExpectExitCodeZero();
    for (const TFile& file : FFiles)
        EXPECT_TRUE(ReadWhole(Listed(file.Name)) == Content(file.Name, file.Size)) << file.Name;
}

TEST_F(EndToEnd, TheWindowStaysAliveDuringALongWipeActsOnNoClickAndStopsOnACloseRequest)
{
    // Two files that take seconds to wipe in 100-byte writes; what a window
    // manager does is done while the second one is wiped, with the gauge at
    // its half.
    constexpr size_t kSize = 200u << 20;
    MakeFiles({{"long-1", kSize, true}, {"long-2", kSize, true}});
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(FUser->Click(RowPoint(0)));
    ASSERT_TRUE(FUser->Click(kAllButton));
    ExpectList("ss", "selected");
    WindowManagerProbe manager(FServer.Display(), FUser->WindowId().toULong());
    ASSERT_TRUE(manager.Connected());
    ASSERT_TRUE(manager.Ping(kPingAnswer)) << "no answer while idle";

    ASSERT_TRUE(FUser->Click(kDeleteButton));
    // Pings go out all through the wipe, one as soon as the last was answered.
    std::chrono::milliseconds slowest{0};
    int pings = 0;
    int missed = 0;
    const auto ping = [&] {
        ++pings;
        if (const auto answered = manager.Ping(kPingAnswer))
            slowest = std::max(slowest, *answered);
        else
            ++missed;
    };
    ASSERT_TRUE(WaitUntil(
        [&] {
            ping();
            return !Exists(Listed("long-1"));
        },
        std::chrono::seconds(120)));
    ASSERT_TRUE(WaitUntil([&] {
        ping();
        return WipeStarted("long-2");
    }));

    // A window laid over the main window and moved away again: what it
    // covered is painted anew as it was, the gauge at its half.
    const QImage before = manager.Picture();
    ASSERT_GT(GaugeFill(before), 0) << "the gauge does not show the first file done";
    manager.Cover(before.rect(), kCoverColour & 0xffffff);
    ping();
    manager.MoveCoverAway();
    QImage after;
    const bool repainted = WaitUntil([&] { return (after = manager.Picture()) == before; }, kRepaint);
    after.save(QDir(QStringLiteral(VIVIVODOD_ARTIFACTS)).filePath(QStringLiteral("uncovered-during-wipe.png")));
    EXPECT_TRUE(repainted) << "the main window was not painted again within " << kRepaint.count()
                           << " ms once uncovered; gauge fill " << GaugeFill(after) << " of " << GaugeFill(before);
    ping();

    // A click on Exit is not acted on, then or after.
    ASSERT_TRUE(FUser->Click(kExitButton)) << FUser->Diagnostics().toStdString();
    ping();
    // Neither a pressed Exit button nor the focus frame moving to it.
    const QImage clicked = manager.Picture();
    clicked.save(QDir(QStringLiteral(VIVIVODOD_ARTIFACTS)).filePath(QStringLiteral("clicked-during-wipe.png")));
    EXPECT_TRUE(clicked == before) << "the click on Exit during the wipe changed how the window looks";
    ASSERT_TRUE(Exists(Listed("long-2"))) << "the wipe ended before everything was tried; use bigger files";

    // A close request stops the wipe at its next write: the file is kept
    // under its name, partly overwritten, a box says so, and the program
    // ends once it is dismissed.
    manager.RequestClose();
    ping();
    const int windows = FUser->VisibleWindows();
    ASSERT_TRUE(WaitUntil([&] { return FUser->VisibleWindows() > windows; }, std::chrono::seconds(5)))
        << "no box within 5 s of the close request";
    RecordProperty("pings", pings);
    RecordProperty("slowest_ping_answer_ms", int(slowest.count()));
    EXPECT_EQ(missed, 0) << "of " << pings << " pings, " << missed << " had no answer within " << kPingAnswer.count()
                         << " ms";
    int exitCode = -1;
    EXPECT_FALSE(FUser->WaitForExit(exitCode, std::chrono::milliseconds(500))) << "ended before the box was dismissed";
    ASSERT_TRUE(FUser->Press({QStringLiteral("Return")}));
    ExpectExitCodeZero();
    EXPECT_FALSE(Exists(Listed("long-1")));
    ASSERT_TRUE(Exists(Listed("long-2"))) << "the file stopped at was deleted";
    const std::string kept = ReadWhole(Listed("long-2"));
    EXPECT_EQ(kept.size(), kSize);
    EXPECT_EQ(kept.front(), 'X');
    EXPECT_NE(kept.back(), 'X') << "long-2 was overwritten to its end after the stop";
}

TEST_F(EndToEnd, AClickDuringTheWipeLeavesTheFocusWhereItWas)
{
    MakeFiles({{"thirty-1", 30u << 20, true}, {"thirty-2", 30u << 20, true}});
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The click gives All the focus; Space clicks the focused button.
    ASSERT_TRUE(FUser->Click(kAllButton));
    ExpectList("ss", "selected");
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+d")}));
    ASSERT_TRUE(FUser->Click(kExitButton));
    ASSERT_TRUE(Exists(Listed("thirty-2"))) << "the wipe ended before the click; use bigger files";
    ExpectWiped();
    ExpectStillRunning("Exit, clicked while the wipe ran, ended the program afterwards");

    ASSERT_TRUE(FUser->Press({QStringLiteral("space")}));
    ExpectStillRunning("the click during the wipe moved the focus to Exit, and Space clicked it");
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ExpectExitCodeZero();
}

// Whether nine in ten pixels of the line are well darker than the face
// colour: a control's outer frame.
bool DarkLine(const QImage& image, QPoint from, QPoint to)
{
    int dark = 0;
    int all = 0;
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    for (int i = 0; i <= steps; ++i, ++all) {
        const QPoint at = from + (to - from) * i / std::max(1, steps);
        dark += image.valid(at) && qGray(image.pixel(at)) < 140;
    }
    return dark * 10 >= all * 9;
}

// A frame line drawn at a fractional place falls on one of the device
// pixels next to it: a vertical line at x, a horizontal one at y.
bool FrameColumnNear(const QImage& image, int x, int top, int bottom)
{
    for (int dx = -1; dx <= 1; ++dx)
        if (DarkLine(image, {x + dx, top}, {x + dx, bottom}))
            return true;
    return false;
}

bool FrameRowNear(const QImage& image, int y, int left, int right)
{
    for (int dy = -1; dy <= 1; ++dy)
        if (DarkLine(image, {left, y + dy}, {right, y + dy}))
            return true;
    return false;
}

// The rightmost dark (text) pixel in the area, -1 for none.
int RightmostText(const QImage& image, const QRect& area)
{
    int rightmost = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 96)
                rightmost = std::max(rightmost, x);
    return rightmost;
}

// A scale setting as desktops make it: X resources loaded with xrdb as a
// session does, and Qt's variables.
struct TScaleSetting {
    const char* Name;
    const char* XftDpi;
    const char* Variable; // null for none
    const char* Value;
    qreal Factor; // the device pixel ratio that results
};

void PrintTo(const TScaleSetting& setting, std::ostream* out)
{
    *out << setting.Name;
}

const TScaleSetting kScaleSettings[] = {
    {"Dpi96", "96", nullptr, nullptr, 1},
    {"XftDpi120", "120", nullptr, nullptr, 1.25},
    {"XftDpi144", "144", nullptr, nullptr, 1.5},
    {"XftDpi192", "192", nullptr, nullptr, 2},
    {"QtScaleFactor125", "96", "QT_SCALE_FACTOR", "1.25", 1.25},
    {"QtScaleFactor2", "96", "QT_SCALE_FACTOR", "2", 2},
    {"ScreenScaleFactors2", "96", "QT_SCREEN_SCALE_FACTORS", "2", 2},
    {"XftDpi192AndScreenScaleFactors2", "192", "QT_SCREEN_SCALE_FACTORS", "2", 2},
};

class EndToEndAtScale : public EndToEnd, public ::testing::WithParamInterface<TScaleSetting> {};

// Qt enlarges the window and everything drawn in it by the setting's factor.
// The stored place, which at 200 % would reach past the right edge of the
// 640 x 512 device-independent pixels left of the screen, is moved inside it.
TEST_P(EndToEndAtScale, TheWholeWindowShowsOnTheScreen)
{
    const TScaleSetting& setting = GetParam();
    const qreal f = setting.Factor;
    auto scaled = [f](const QRect& r) {
        return QRect(qRound(r.left() * f), qRound(r.top() * f), qRound(r.width() * f), qRound(r.height() * f));
    };
    MakeFiles({{"report.txt", 6, false}});
    ASSERT_TRUE(FUser->LoadResources(QStringLiteral("Xft.dpi: %1\n").arg(QLatin1String(setting.XftDpi))))
        << FUser->Diagnostics().toStdString();
    FUser->SetEnvironment(QStringLiteral("QT_SCALE_FACTOR"), {});
    FUser->SetEnvironment(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), {});
    if (setting.Variable)
        FUser->SetEnvironment(QLatin1String(setting.Variable), QLatin1String(setting.Value));
    ASSERT_TRUE(FUser->Start(QStringLiteral(VIVIVODOD_PROGRAM), FBase.filePath(QStringLiteral("listed"))))
        << FUser->Diagnostics().toStdString();
    ASSERT_TRUE(FUser->WaitForWindow()) << FUser->Diagnostics().toStdString();

    const QRect exit = scaled(MainWindowLayout::kExitButton);
    const QRect all = scaled(MainWindowLayout::kSelectAllButton);
    const QRect about = scaled(MainWindowLayout::kAboutButton);
    // The file list's first row, without the list's frame.
    const QRect row = scaled(RowRect(0));
    const QString path =
        QDir(QStringLiteral(VIVIVODOD_ARTIFACTS)).filePath(QStringLiteral("at-%1.png").arg(setting.Name));
    QDir().mkpath(QStringLiteral(VIVIVODOD_ARTIFACTS));
    QImage shot;
    const bool drawn = WaitUntil([&] {
        shot = FUser->Screenshot(path);
        return !shot.isNull() && RightmostText(shot, row) >= 0;
    });
    ASSERT_TRUE(drawn) << "no row shown in the file list; see " << path.toStdString() << "\n"
                       << FUser->Diagnostics().toStdString();

    EXPECT_EQ(shot.size(),
              QSize(qRound(MainWindowLayout::kClient.width() * f), qRound(MainWindowLayout::kClient.height() * f)))
        << "the whole layout at its stored size";
    const QSize screen = FUser->ScreenSize();
    const QRect window = FUser->WindowGeometry();
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(window))
        << "window at " << window.x() << "," << window.y() << " size " << window.width() << "x" << window.height();

    // The frames of All and Exit and of the About button at the bottom, in
    // their places: nothing hidden behind scroll bars.
    const int inset = qRound(4 * f);
    EXPECT_TRUE(FrameColumnNear(shot, all.left(), all.top() + inset, all.bottom() - inset)) << "All";
    EXPECT_TRUE(FrameColumnNear(shot, exit.left(), exit.top() + inset, exit.bottom() - inset)) << "Exit";
    EXPECT_TRUE(FrameColumnNear(shot, exit.right(), exit.top() + inset, exit.bottom() - inset)) << "Exit";
    EXPECT_TRUE(FrameRowNear(shot, about.bottom(), about.left() + inset, about.right() - inset)) << "About";
    // The time, the row's rightmost column, ends inside the list, clear of its edge.
    const int timeEnd = RightmostText(shot, row);
    EXPECT_GT(timeEnd, row.right() - qRound(40 * f)) << "the time column shows at the right of the row";
    EXPECT_LT(timeEnd, row.right() - qRound(f)) << "the time column is not cut at the list's edge";
}

INSTANTIATE_TEST_SUITE_P(Settings, EndToEndAtScale, ::testing::ValuesIn(kScaleSettings),
                         [](const ::testing::TestParamInfo<TScaleSetting>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
