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
#include <sys/stat.h>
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
#include "e2e/ServerCursor.h"
#include "e2e/WindowManagerProbe.h"
#include "support/ScratchDirectory.h"
#include "support/XvfbSession.h"

namespace {

// Where the main window puts its file list, buttons and gauge, in client
// coordinates; the X window of the main form is its client area here, as no
// window manager adds a frame.
const QRect kFileList{216, 56, 276, 273};
constexpr int kListFrame = 2;
constexpr int kItemHeight = 13;
const QPoint kDeleteButton{216 + 35, 10 + 19};
const QPoint kViewButton{285 + 35, 10 + 19};
const QPoint kAllButton{354 + 35, 10 + 19};
const QPoint kExitButton{423 + 35, 10 + 19};
const QRect kGauge{16, 8, 169, 22};
const QRgb kBlockColour = qRgb(0, 0, 128); // navy, the gauge's default
// Of the window laid over the main window.
const QRgb kCoverColour = qRgb(255, 0, 255);
// A window manager takes a window for hung when it misses an answer for a
// few seconds; the program must stay well inside that.
constexpr std::chrono::milliseconds kPingAnswer{1000};
// Uncovered parts of the window show again within this time.
constexpr std::chrono::milliseconds kRepaint{200};

QRect RowRect(int row)
{
    return QRect(kFileList.left() + kListFrame, kFileList.top() + kListFrame + row * kItemHeight,
                 kFileList.width() - 2 * kListFrame, kItemHeight);
}

QPoint RowPoint(int row)
{
    return QPoint(RowRect(row).left() + 30, RowRect(row).center().y());
}

// The colour most pixels of a row have, away from its edges (the focus mark)
// and with the text a minority: the row's background.
QRgb RowBackground(const QImage& image, int row)
{
    const QRect strip = RowRect(row).adjusted(3, 3, -3, -3);
    std::map<QRgb, int> counts;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            ++counts[image.pixel(x, y)];
    auto most = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > most->second)
            most = it;
    return most->first;
}

// How many pixels of the gauge's middle line are block-coloured.
int GaugeFill(const QImage& image)
{
    int filled = 0;
    for (int x = kGauge.left(); x <= kGauge.right(); ++x)
        filled += image.pixel(x, kGauge.center().y()) == kBlockColour;
    return filled;
}

bool RowIsBlank(const QImage& image, int row)
{
    const QRect strip = RowRect(row).adjusted(1, 1, -1, -1);
    const QRgb first = image.pixel(strip.topLeft());
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// One character per listed row: 's' selected, '.' not selected, and the rows
// after the last entry must be blank, in the colour of an unselected row.
bool ListShows(const QImage& image, const std::string& rows)
{
    if (image.isNull())
        return false;
    const int blankRow = int(rows.size());
    if (!RowIsBlank(image, blankRow))
        return false;
    const QRgb window = RowBackground(image, blankRow);
    for (int row = 0; row < blankRow; ++row) {
        if (RowIsBlank(image, row))
            return false;
        if ((RowBackground(image, row) != window) != (rows[size_t(row)] == 's'))
            return false;
    }
    return true;
}

// Differs from file to file and is never "X", so a wiped byte cannot pass
// for an original one.
std::string Content(const std::string& name, size_t size)
{
    const size_t seed = std::accumulate(name.begin(), name.end(), size_t(0));
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        content[i] = char((i * 7 + seed) % 251);
        if (content[i] == 'X')
            content[i] = 'Y';
    }
    return content;
}

struct TFile {
    std::string Name;
    size_t Size;
    bool Wiped;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FServer.Start())
            GTEST_SKIP() << "no X server for the end-to-end tests: " << FServer.Error().toStdString();
        ASSERT_TRUE(FBase.isValid());
        ASSERT_TRUE(QDir(FBase.path()).mkdir(QStringLiteral("listed")));
        FUser = std::make_unique<DesktopUser>(FServer.Display());
    }

    QByteArray Listed(const std::string& name) const { return FBase.filePath("listed/").toLocal8Bit() + name.c_str(); }
    void TearDown() override
    {
        for (const auto& held : FHeld)
            close(held.second);
    }

    // Each file is also held open, so that its bytes stay readable after the
    // program deleted it. (A second name would make the program ask first.)
    void MakeFiles(const std::vector<TFile>& files)
    {
        FFiles = files;
        for (size_t i = 0; i < files.size(); ++i) {
            WriteWhole(Listed(files[i].Name), Content(files[i].Name, files[i].Size));
            const int fd = open(Listed(files[i].Name).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << files[i].Name;
            FHeld[files[i].Name] = fd;
        }
    }

    // The bytes of a file made by MakeFiles, read through the descriptor held
    // on it, whether the program deleted the file or not.
    std::string ReadHeld(const std::string& name) const
    {
        const int fd = FHeld.at(name);
        struct stat status {};
        if (fstat(fd, &status) != 0)
            return std::string();
        std::string bytes(size_t(status.st_size), '\0');
        const ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? size_t(got) : 0);
        return bytes;
    }

    // Started in the listed folder with no arguments, the program shows its
    // files with none selected; started elsewhere, it is told where to look.
    void StartProgram(const QStringList& arguments = {}, const std::string& rows = {})
    {
        const QString directory = FBase.filePath(arguments.isEmpty() ? QStringLiteral("listed") : QString());
        ASSERT_TRUE(FUser->Start(QStringLiteral(VIVIVODOD_PROGRAM), directory, arguments))
            << FUser->Diagnostics().toStdString();
        ASSERT_TRUE(FUser->WaitForWindow()) << FUser->Diagnostics().toStdString();
        ExpectList(rows.empty() ? std::string(FFiles.size(), '.') : rows, "started");
    }

    // Files of 3 MiB each, all selected with the mouse: their wipe in
    // 100-byte writes holds the loop for a while.
    void StartWithBigFilesSelected(int count)
    {
        std::vector<TFile> files;
        for (char name = 'a'; name < 'a' + count; ++name)
            files.push_back({std::string("big-") + name, 3u << 20, true});
        MakeFiles(files);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(FUser->Click(RowPoint(0)));
        ASSERT_TRUE(FUser->Click(kAllButton));
        ExpectList(std::string(files.size(), 's'), "selected");
    }

    // Waits until the file list shows the rows so; keeps the last picture as
    // an artifact under the build folder.
    void ExpectList(const std::string& rows, const std::string& stage)
    {
        const QString name = QString::fromStdString(
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + stage + ".png");
        const QString path = QDir(QStringLiteral(VIVIVODOD_ARTIFACTS)).filePath(name);
        QDir().mkpath(QStringLiteral(VIVIVODOD_ARTIFACTS));
        QImage last;
        const bool shown = WaitUntil([&] {
            last = FUser->Screenshot(path);
            return ListShows(last, rows);
        });
        EXPECT_TRUE(shown) << "the file list does not show \"" << rows << "\" (s: selected); see " << path.toStdString()
                           << "\n"
                           << FUser->Diagnostics().toStdString();
    }

    // The wiped files are gone, and their other name shows every byte "X" at
    // the old length; the others are as they were.
    void ExpectWiped()
    {
        const bool gone = WaitUntil([&] {
            for (const TFile& file : FFiles)
                if (file.Wiped && Exists(Listed(file.Name)))
                    return false;
            return true;
        });
        ASSERT_TRUE(gone) << FUser->Diagnostics().toStdString();
        for (const TFile& file : FFiles) {
            const std::string original = Content(file.Name, file.Size);
            const std::string linked = ReadHeld(file.Name);
            if (file.Wiped) {
                EXPECT_EQ(linked.size(), file.Size) << file.Name;
                EXPECT_EQ(linked.find_first_not_of('X'), std::string::npos) << file.Name;
            } else {
                EXPECT_TRUE(Exists(Listed(file.Name))) << file.Name;
                EXPECT_TRUE(linked == original) << file.Name << " changed";
            }
        }
        std::string remaining(
            size_t(std::count_if(FFiles.begin(), FFiles.end(), [](const TFile& f) { return !f.Wiped; })), '.');
        ExpectList(remaining, "after-delete");
    }

    // True once the first bytes of the file, read through the descriptor
    // held on it, have been overwritten: the wipe is under way.
    bool WipeStarted(const std::string& name)
    {
        char first = 0;
        return pread(FHeld.at(name), &first, 1, 0) == 1 && first == 'X';
    }

    // The wipe has ended and the program goes on running: no input given
    // during it ended the program afterwards.
    void ExpectStillRunning(const char* cause)
    {
        int exitCode = -1;
        EXPECT_FALSE(FUser->WaitForExit(exitCode, std::chrono::milliseconds(1500))) << cause;
    }

    void ExpectExitCodeZero()
    {
        int exitCode = -1;
        ASSERT_TRUE(FUser->WaitForExit(exitCode)) << FUser->Diagnostics().toStdString();
        EXPECT_EQ(exitCode, 0) << FUser->Diagnostics().toStdString();
    }

    XvfbSession FServer;
    QTemporaryDir FBase;
    std::unique_ptr<DesktopUser> FUser;
    std::vector<TFile> FFiles;
    std::map<std::string, int> FHeld; // name -> a descriptor open on the file
};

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

TEST_F(EndToEnd, EachCommandLineThroughTheProgram)
{
    MakeFiles({{"a", 1, false}, {"b", 2, false}, {"c", 3, false}, {"d", 4, false}});
    ASSERT_TRUE(QDir(FBase.path()).mkdir(QStringLiteral("other")));
    WriteWhole(FBase.filePath(QStringLiteral("other/x")).toLocal8Bit(), "x");
    WriteWhole(Listed(".dot"), "dot"); // listed only when dot names are shown
    const char* const help = "^Usage: vivivodod \\[.*See vivivodod\\(1\\)\\.\\n$";
    const std::vector<CommandLineCase> cases = {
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
    const auto expand = [&](const QStringList& arguments) {
        QStringList expanded;
        for (QString argument : arguments)
            expanded << argument.replace(QStringLiteral("{base}"), FBase.path())
                            .replace(QStringLiteral("{display}"), FServer.Display());
        return expanded;
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const CommandLineCase& row = cases[i];
        SCOPED_TRACE(row.name);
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
    }
    for (const TFile& file : FFiles)
        EXPECT_TRUE(ReadWhole(Listed(file.Name)) == Content(file.Name, file.Size)) << file.Name << " changed";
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

TEST_F(EndToEnd, TheWindowStaysAliveOnTheDesktopDuringALongWipeAndActsOnNoCloseOrClick)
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

    // A close request and a click on Exit are not acted on, then or after.
    manager.RequestClose();
    ping();
    ASSERT_TRUE(FUser->Click(kExitButton)) << FUser->Diagnostics().toStdString();
    ping();
    // Neither a pressed Exit button nor the focus frame moving to it.
    const QImage clicked = manager.Picture();
    clicked.save(QDir(QStringLiteral(VIVIVODOD_ARTIFACTS)).filePath(QStringLiteral("clicked-during-wipe.png")));
    EXPECT_TRUE(clicked == before) << "the click on Exit during the wipe changed how the window looks";
    ASSERT_TRUE(Exists(Listed("long-2"))) << "the wipe ended before everything was tried; use bigger files";
    ASSERT_TRUE(WaitUntil(
        [&] {
            ping();
            return !Exists(Listed("long-2"));
        },
        std::chrono::seconds(120)));

    RecordProperty("pings", pings);
    RecordProperty("slowest_ping_answer_ms", int(slowest.count()));
    EXPECT_EQ(missed, 0) << "of " << pings << " pings, " << missed << " had no answer within " << kPingAnswer.count()
                         << " ms";
    ExpectWiped();
    ExpectStillRunning("a close request or Exit, given while the wipe ran, ended the program afterwards");
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ExpectExitCodeZero();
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

    const QRect exit = scaled({423, 10, 70, 39});
    const QRect all = scaled({354, 10, 70, 39});
    const QRect about = scaled({216, 352, 75, 25});
    // The file list's first row, without the list's frame.
    const QRect row = scaled({216 + kListFrame, 56 + kListFrame, 276 - 2 * kListFrame, kItemHeight});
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

    EXPECT_EQ(shot.size(), QSize(qRound(507 * f), qRound(382 * f))) << "the whole layout at its stored size";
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
