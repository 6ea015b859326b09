// The desktop opener as a substitute xdg-open on PATH that records what it
// was started with: its arguments byte for byte and the signals it ignores.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"
#include "platform/widgets/Shell.h"
#include "support/ScratchDirectory.h"

namespace {

class DesktopShell : public ScratchDirectoryTest {
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        FRoot = QFile::encodeName(QDir(ScratchPath()).canonicalPath());
        FRecord = JoinPath(FRoot, "opened");
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("bin")));
        // One record per start: the argument count, the first argument, and
        // the mask of ignored signals, each ended by a NUL.
        WriteWhole("bin/xdg-open",
                   "#!/bin/sh\n"
                   "ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)\n"
                   "printf '%s\\0%s\\0%s\\0' \"$#\" \"$1\" \"$ignored\" >> \"$VIVIVODOD_OPENED\"\n",
                   0755);
        FPath = qgetenv("PATH");
        qputenv("PATH", JoinPath(FRoot, "bin") + ":" + FPath);
        qputenv("VIVIVODOD_OPENED", FRecord);
    }

    void TearDown() override
    {
        qputenv("PATH", FPath);
        qunsetenv("VIVIVODOD_OPENED");
        ScratchDirectoryTest::TearDown();
    }

    struct TStart {
        std::string Count;
        std::string Argument;
        unsigned long long Ignored;
    };

    // The starts recorded once there are `count` of them (the opener runs
    // detached); fewer when they do not come within ten seconds.
    std::vector<TStart> Starts(std::size_t count) const
    {
        std::vector<TStart> starts;
        const QDeadlineTimer deadline(10000);
        do {
            const std::string text = ReadWhole(FRecord);
            std::vector<std::string> fields;
            std::size_t from = 0;
            for (std::size_t end; (end = text.find('\0', from)) != std::string::npos; from = end + 1)
                fields.push_back(text.substr(from, end - from));
            starts.clear();
            for (std::size_t i = 0; i + 2 < fields.size(); i += 3)
                starts.push_back(TStart{fields[i], fields[i + 1], std::stoull(fields[i + 2], nullptr, 16)});
            if (starts.size() >= count)
                break;
            QThread::msleep(10);
        } while (!deadline.hasExpired());
        return starts;
    }

    QByteArray FRoot;
    QByteArray FRecord;
    QByteArray FPath;
};

} // namespace

TEST_F(DesktopShell, HandsTheOpenerThePathByteForByte)
{
    const QByteArray names[] = {
        "caf\xe9",                 // Latin-1, not valid UTF-8
        "\xff\xfe.bin",            // no encoding's text
        "a b'c\"$(echo x)%41.txt", // blanks, quotes, a command and a percent escape stay as written
        "-n",                      // an option's look
        "line\nbreak",
    };
    TDesktopShell shell;
    std::size_t count = 0;
    for (const QByteArray& name : names) {
        const QByteArray path = JoinPath(FRoot, name);
        WriteWhole(path, "to be opened");
        shell.OpenFile(path);
        const std::vector<TStart> starts = Starts(++count);
        EXPECT_EQ(starts.size(), count) << name.toStdString();
        if (starts.size() == count) {
            EXPECT_EQ(starts.back().Count, "1") << name.toStdString();
            EXPECT_EQ(starts.back().Argument, path.toStdString()) << name.toStdString();
        }
        unlink(path.constData()); // a name that does not decode is beyond the folder's own clean-up
    }
}

TEST_F(DesktopShell, AnEmptyPathStartsNothing)
{
    TDesktopShell shell;
    shell.OpenFile(QByteArray());
    const QByteArray path = JoinPath(FRoot, "after");
    shell.OpenFile(path);
    const std::vector<TStart> starts = Starts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts.front().Argument, path.toStdString());
}

TEST_F(DesktopShell, TheOpenerIgnoresNoSignalThatThisProgramIgnores)
{
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    TDesktopShell shell;
    shell.OpenFile(JoinPath(FRoot, "a.txt"));
    std::signal(SIGXFSZ, previous);
    const std::vector<TStart> starts = Starts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts.front().Ignored & (1ULL << (SIGXFSZ - 1)), 0u);
}

// An opener that cannot be started is said so at once, with the package it
// comes in; one that starts and then fails is answered later (below).
TEST_F(DesktopShell, AnOpenerThatCannotStartIsReported)
{
    const struct {
        const char* name;
        const char* opener;  // the text of bin/xdg-open; none: not on PATH
        const char* message; // empty: nothing reported
    } cases[] = {
        {"not on PATH", nullptr,
         "Cannot open the file: the desktop's opener xdg-open is not installed (it comes with "
         "xdg-utils)"},
        {"its interpreter missing", "#!/nonexistent/sh\n",
         "Cannot open the file: the desktop's opener xdg-open cannot be started: No such file or directory (it comes "
         "with xdg-utils)"},
        {"started, then failing", "#!/bin/sh\nexit 4\n", ""},
    };
    TDesktopShell shell;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        unlink("bin/xdg-open");
        if (row.opener)
            WriteWhole("bin/xdg-open", row.opener, 0755);
        // Only the scratch opener: none of the system's.
        qputenv("PATH", JoinPath(FRoot, "bin"));
        std::string message;
        try {
            shell.OpenFile(JoinPath(FRoot, "a.txt"));
        } catch (const Exception& failure) {
            message = failure.Message().toStdString();
        }
        EXPECT_EQ(message, row.message);
    }
}

// Each way the opener can end without opening the file, in plain words with
// the file's name (its last part, shown as the list shows names).
TEST(OpenerRefusal, EachEndingSaysWhatHappened)
{
    const struct {
        const char* name;
        int status;
        const char* message; // empty: opened
    } rows[] = {
        {"opened", W_EXITCODE(0, 0), ""},
        {"a wrong command line", W_EXITCODE(1, 0),
         "Cannot open 'caf\\351 x.txt': the desktop's opener xdg-open failed (exit status 1)"},
        {"no such file", W_EXITCODE(2, 0), "Cannot open 'caf\\351 x.txt': the desktop did not find the file"},
        {"no application", W_EXITCODE(3, 0),
         "Cannot open 'caf\\351 x.txt': no application on this desktop opens files of its kind"},
        {"the action failed", W_EXITCODE(4, 0),
         "Cannot open 'caf\\351 x.txt': the desktop's opener xdg-open failed (exit status 4)"},
        {"another status", W_EXITCODE(127, 0),
         "Cannot open 'caf\\351 x.txt': the desktop's opener xdg-open failed (exit status 127)"},
        {"killed", W_EXITCODE(0, SIGKILL),
         "Cannot open 'caf\\351 x.txt': the desktop's opener xdg-open was ended by signal 9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OpenerRefusalMessage("/home/u/caf\xe9 x.txt", row.status).toStdString(), row.message);
    }
}

// The opener's end is answered on the loop once it comes, never waited for:
// View returns while the opener still runs.
TEST_F(DesktopShell, AnOpenerThatEndsWithoutOpeningIsAnsweredWhenItEnds)
{
    ASSERT_EQ(mkfifo("go", 0600), 0);
    // Each file's opener exits with the status the file holds, after the
    // test has written a line to the FIFO for the file named "waits".
    WriteWhole("bin/xdg-open",
               "#!/bin/sh\n"
               "case \"$1\" in *waits) read line < \"$(dirname \"$1\")/go\" ;; esac\n"
               "exit $(cat \"$1\")\n",
               0755);
    WriteWhole("none", "3");
    WriteWhole("gone", "2");
    WriteWhole("waits", "4");
    WriteWhole("opens", "0");
    std::vector<std::string> messages;
    TDesktopShell shell([&](const QString& message) { messages.push_back(message.toStdString()); });
    const auto waitFor = [&](std::size_t count) {
        const QDeadlineTimer deadline(10000);
        while (messages.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    for (const char* name : {"opens", "waits", "none", "gone"})
        shell.OpenFile(JoinPath(FRoot, name));
    waitFor(2);
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Cannot open 'gone': the desktop did not find the file",
                            "Cannot open 'none': no application on this desktop opens files of its kind",
                        }));
    {
        std::FILE* go = std::fopen("go", "w");
        ASSERT_NE(go, nullptr);
        std::fputs("\n", go);
        std::fclose(go);
    }
    waitFor(3);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages.back(), "Cannot open 'waits': the desktop's opener xdg-open failed (exit status 4)");
}
