#pragma once

// What the end-to-end tests share: where the main window's parts are, how a
// picture of it is read, and a fixture that makes files, starts the real
// program on a private X server and checks what happened on the disk.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "e2e/DesktopUser.h"
#include "support/MainWindowLayout.h"
#include "support/ScratchDirectory.h"
#include "support/XvfbSession.h"

// Where the main window puts its file list, buttons and gauge, in client
// coordinates; the X window of the main form is its client area here, as no
// window manager adds a frame.
const QRect kFileList = MainWindowLayout::kFilelistbox1;
constexpr int kListFrame = 2;
constexpr int kItemHeight = 13;
const QPoint kDeleteButton = MainWindowLayout::Middle(MainWindowLayout::kDeleteButton);
const QPoint kViewButton = MainWindowLayout::Middle(MainWindowLayout::kViewButton);
const QPoint kAllButton = MainWindowLayout::Middle(MainWindowLayout::kSelectAllButton);
const QPoint kExitButton = MainWindowLayout::Middle(MainWindowLayout::kExitButton);
const QRect kGauge = MainWindowLayout::kProgress1;
const QRgb kBlockColour = qRgb(0, 0, 128); // navy, the gauge's default
// Of the window laid over the main window.
const QRgb kCoverColour = qRgb(255, 0, 255);
// A window manager takes a window for hung when it misses an answer for a
// few seconds; the program must stay well inside that.
constexpr std::chrono::milliseconds kPingAnswer{1000};
// Uncovered parts of the window show again within this time.
constexpr std::chrono::milliseconds kRepaint{200};

QRect RowRect(int row);
QPoint RowPoint(int row);
// How many pixels of the gauge's middle line are block-coloured.
int GaugeFill(const QImage& image);
// One character per listed row: 's' selected, '.' not selected, and the rows
// after the last entry must be blank, in the colour of an unselected row.
bool ListShows(const QImage& image, const std::string& rows);
// Differs from file to file and is never "X", so a wiped byte cannot pass
// for an original one.
std::string Content(const std::string& name, size_t size);

struct TFile {
    std::string Name;
    size_t Size;
    bool Wiped;
};

// Three files, the middle one big enough that the wipe, in 100-byte writes,
// is surely inside it when the test acts.
constexpr size_t kBigSize = 64u << 20;
const std::vector<TFile> kSmallBigSmall = {{"a-first", 10, true}, {"b-big", kBigSize, false}, {"c-third", 20, false}};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FServer.Start())
            GTEST_SKIP() << "no X server for the end-to-end tests: " << FServer.Error().toStdString();
        ASSERT_TRUE(FBase.isValid());
        ASSERT_NO_FATAL_FAILURE(SetRoot(FBase.path()));
        FUser = std::make_unique<DesktopUser>(FServer.Display());
    }

    void TearDown() override
    {
        for (const auto& held : FHeld)
            close(held.second);
        FHeld.clear();
    }

    // The folder that holds the listed folder: the test's own, or another
    // file system.
    void SetRoot(const QString& root)
    {
        FRoot = root;
        ASSERT_TRUE(QDir(FRoot).mkpath(QStringLiteral("listed")));
    }

    QByteArray Listed(const std::string& name) const
    {
        return QDir(FRoot).filePath(QStringLiteral("listed/")).toLocal8Bit() + name.c_str();
    }
    // Each file is also held open, so that its bytes stay readable after the
    // program deleted it. (A second name would make the program ask first.)
    // Files of the same names made before are replaced.
    void MakeFiles(const std::vector<TFile>& files)
    {
        FFiles = files;
        for (const TFile& file : files) {
            if (const auto held = FHeld.find(file.Name); held != FHeld.end()) {
                close(held->second);
                FHeld.erase(held);
            }
            unlink(Listed(file.Name).constData());
            WriteWhole(Listed(file.Name), Content(file.Name, file.Size));
            const int fd = open(Listed(file.Name).constData(), O_RDONLY | O_CLOEXEC);
            EXPECT_GE(fd, 0) << file.Name;
            if (fd >= 0)
                FHeld[file.Name] = fd;
        }
    }

    // The bytes of a file made by MakeFiles, read through the descriptor held
    // on it, whether the program deleted the file or not.
    std::string ReadHeld(const std::string& name) const
    {
        const auto held = FHeld.find(name);
        struct stat status {};
        if (held == FHeld.end() || fstat(held->second, &status) != 0)
            return std::string();
        std::string bytes(size_t(status.st_size), '\0');
        const ssize_t got = pread(held->second, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? size_t(got) : 0);
        return bytes;
    }

    // Started in the listed folder with no arguments, the program shows its
    // files with none selected; started elsewhere, it is told where to look.
    void StartProgram(const QStringList& arguments = {}, const std::string& rows = {})
    {
        const QString directory = QDir(FRoot).filePath(arguments.isEmpty() ? QStringLiteral("listed") : QString());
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
        // A parameterised test's name holds a slash.
        const QString name =
            QString::fromStdString(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                                   stage + ".png")
                .replace(QLatin1Char('/'), QLatin1Char('-'));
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

    // The wiped files are gone, and their held descriptor shows every byte
    // "X" at the old length; the others are as they were.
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
        const auto held = FHeld.find(name);
        char first = 0;
        return held != FHeld.end() && pread(held->second, &first, 1, 0) == 1 && first == 'X';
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

    // The flushes of the file (by its name) take so much longer in the
    // program started next, as on a slow USB stick.
    void DelayFlushOf(const std::string& name, std::chrono::milliseconds delay)
    {
        FUser->SetEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(VIVIVODOD_SLOW_FLUSH));
        FUser->SetEnvironment(QStringLiteral("VIVIVODOD_TEST_FLUSH_FILE"), QString::fromStdString(name));
        FUser->SetEnvironment(QStringLiteral("VIVIVODOD_TEST_FLUSH_DELAY_MS"), QString::number(delay.count()));
        // A program built with AddressSanitizer wants its runtime loaded first.
        const QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
        FUser->SetEnvironment(QStringLiteral("ASAN_OPTIONS"),
                              sanitizer + (sanitizer.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    }

    // How many bytes at the file's start, read through the descriptor held
    // on it, are "X": the wipe's progress, as no original byte is one.
    size_t Overwritten(const std::string& name) const
    {
        const auto held = FHeld.find(name);
        if (held == FHeld.end())
            return 0;
        const int fd = held->second;
        const off_t size = lseek(fd, 0, SEEK_END);
        // The file is "X" up to a point and original after it.
        off_t low = 0;
        off_t high = size;
        while (low < high) {
            const off_t middle = low + (high - low) / 2;
            char byte = 0;
            if (pread(fd, &byte, 1, middle) == 1 && byte == 'X')
                low = middle + 1;
            else
                high = middle;
        }
        return size_t(low);
    }

    // The files of kSmallBigSmall after a stop in the big one: the first
    // wiped, the big one kept under its name with "X" up to where it stopped
    // and its old bytes after, the third untouched; message tells how far it
    // came.
    void ExpectStoppedInTheBigFile(const QString& message)
    {
        EXPECT_FALSE(Exists(Listed("a-first")));
        const std::string first = ReadHeld("a-first");
        EXPECT_TRUE(first == std::string(10, 'X')) << "a-first: " << first;
        EXPECT_TRUE(ReadWhole(Listed("c-third")) == Content("c-third", 20)) << "c-third changed";
        ASSERT_TRUE(Exists(Listed("b-big"))) << "the file stopped in was deleted";
        const std::string big = ReadWhole(Listed("b-big"));
        const std::string original = Content("b-big", kBigSize);
        ASSERT_EQ(big.size(), kBigSize);
        const size_t overwritten = big.find_first_not_of('X');
        ASSERT_NE(overwritten, std::string::npos) << "b-big was overwritten to its end after the stop";
        EXPECT_GT(overwritten, 0u);
        EXPECT_TRUE(big.compare(overwritten, std::string::npos, original, overwritten, std::string::npos) == 0)
            << "b-big's bytes after the first " << overwritten << " are not its old ones";
        const QRegularExpressionMatch told =
            QRegularExpression(
                QStringLiteral("b-big was partly overwritten \\(([0-9,. ]+) of ([0-9,. ]+) bytes\\) and "
                               "kept; 1 file was wiped before it; the file after it was not touched\\.$"))
                .match(message);
        ASSERT_TRUE(told.hasMatch()) << message.toStdString();
        const auto number = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\D"))); };
        EXPECT_EQ(number(told.captured(1)).toULongLong(), overwritten) << message.toStdString();
        EXPECT_EQ(number(told.captured(2)).toULongLong(), kBigSize) << message.toStdString();
    }

    // The lines the program itself wrote, "vivivodod: ..." (Qt may add its own).
    QStringList ProgramLines()
    {
        QStringList lines;
        for (const QString& line : QString::fromLocal8Bit(FUser->Output()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("vivivodod: ")))
                lines << line;
        return lines;
    }

    XvfbSession FServer;
    QTemporaryDir FBase;
    QString FRoot;
    std::unique_ptr<DesktopUser> FUser;
    std::vector<TFile> FFiles;
    std::map<std::string, int> FHeld; // name -> a descriptor open on the file
};
