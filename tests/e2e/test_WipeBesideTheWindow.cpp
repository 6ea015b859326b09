// The real program while a wipe runs beside its window: it stays alive while
// the disk does not answer, and a wipe that is stopped (by the user, a
// signal or the display going away) keeps the file it stopped in.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>

#include "e2e/EndToEndFixture.h"
#include "e2e/WindowManagerProbe.h"
#include "support/LoopMount.h"

namespace {

using std::chrono::milliseconds;

// Pings sent one after the other, each as soon as the last was answered.
class TPinger {
public:
    // The pinger keeps a reference to the probe, so the probe must outlive it; the tests declare
    // the manager first.
    explicit TPinger(WindowManagerProbe& manager) : FManager(manager) {}
    void Ping()
    {
        // An unanswered ping adds to FMissed and leaves FSlowest as it was, so FSlowest covers
        // answered pings alone and stays 0 if there were none.
        ++FPings;
        if (const auto answered = FManager.Ping(kPingAnswer))
            FSlowest = std::max(FSlowest, *answered);
        else
            ++FMissed;
    }
    // Pings until the time is up.
    void PingFor(milliseconds time)
    {
        // The deadline is looked at between pings, so a ping begun just before it can carry the
        // call past the given time.
        QDeadlineTimer deadline(time);
        while (!deadline.hasExpired())
            Ping();
    }
    int Pings() const { return FPings; }
    int Missed() const { return FMissed; }
    milliseconds Slowest() const { return FSlowest; }

private:
    WindowManagerProbe& FManager;
    int FPings = 0;
    int FMissed = 0;
    milliseconds FSlowest{0};
};

// GoogleTest finds this overload by the argument's namespace, which is how
// testing::PrintToString(pinger) in the failure messages gets its text.
void PrintTo(const TPinger& pinger, std::ostream* out)
{
    *out << pinger.Pings() << " pings, " << pinger.Missed() << " without an answer within " << kPingAnswer.count()
         << " ms, the slowest answered in " << pinger.Slowest().count() << " ms";
}

class WipeBesideTheWindow : public EndToEnd {
protected:
    // A failed ASSERT returns from this helper alone, not from the test that called it. Callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE; the same holds for DeleteUntilInside.
    void StartWithAllSelected(const std::vector<TFile>& files)
    {
        MakeFiles(files);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(FUser->Click(RowPoint(0)));
        ASSERT_TRUE(FUser->Click(kAllButton));
        // One 's' is expected for each file made: two files give "ss".
        ExpectList(std::string(files.size(), 's'), "selected");
    }

    // Delete, then waits until the wipe has begun to overwrite the file.
    void DeleteUntilInside(const std::string& name)
    {
        ASSERT_TRUE(FUser->Click(kDeleteButton));
        ASSERT_TRUE(WaitUntil([&] { return WipeStarted(name); })) << FUser->Diagnostics().toStdString();
    }
};

TEST_F(WipeBesideTheWindow, EveryPingIsAnsweredWhileTheLastFileTakesFourSecondsToFlush)
{
    constexpr milliseconds kFlushDelay{4000};
    DelayFlushOf("last", kFlushDelay);
    ASSERT_NO_FATAL_FAILURE(StartWithAllSelected({{"before", 10, true}, {"last", 10, true}}));
    WindowManagerProbe manager(FServer.Display(), FUser->WindowId().toULong());
    ASSERT_TRUE(manager.Connected());
    // A first ping with no wipe running shows that the window answers at all, so that a miss later
    // on can be laid to the wipe.
    ASSERT_TRUE(manager.Ping(kPingAnswer)) << "no answer while idle";

    ASSERT_NO_FATAL_FAILURE(DeleteUntilInside("last"));
    // Its one write is done: from here on the flush holds the file.
    QElapsedTimer flushing;
    // The clock starts once the wait has noticed the write, when part of the delay may already be
    // over. The check below therefore asks for three quarters of it: 3000 of the 4000 ms.
    flushing.start();
    TPinger pinger(manager);
    // The condition itself sends the pings: each look sends one, waits for its outcome, then
    // checks whether the file has gone.
    ASSERT_TRUE(WaitUntil([&] {
        pinger.Ping();
        return !Exists(Listed("last"));
    }));
    EXPECT_GE(flushing.elapsed(), kFlushDelay.count() * 3 / 4) << "the flush was not delayed";
    RecordProperty("pings", pinger.Pings());
    RecordProperty("slowest_ping_answer_ms", int(pinger.Slowest().count()));
    EXPECT_EQ(pinger.Missed(), 0) << testing::PrintToString(pinger);
    // Without a lower limit, no missed pings would also be the result of hardly pinging at all.
    EXPECT_GE(pinger.Pings(), 4) << testing::PrintToString(pinger);
    ExpectWiped();
}

TEST_F(WipeBesideTheWindow, EveryPingIsAnsweredWhileTheVolumeIsFrozenForEightSeconds)
{
    const std::string mountPoint = FBase.filePath(QStringLiteral("volume")).toStdString();
    TLoopMount volume(FBase.filePath(QStringLiteral("volume.img")).toStdString(), mountPoint, "ext4");
    if (!volume.Mounted())
        GTEST_SKIP() << volume.Failure();
    // The program goes before the volume does.
    const auto end = qScopeGuard([&] { FUser.reset(); });
    ASSERT_NO_FATAL_FAILURE(SetRoot(QString::fromStdString(mountPoint)));
    // 32u << 20 is 33554432 bytes, meant to keep the wipe busy until the freeze takes hold; the
    // check after the thaw fails if it was not enough.
    ASSERT_NO_FATAL_FAILURE(StartWithAllSelected({{"frozen", 32u << 20, true}, {"after", 10, true}}));
    WindowManagerProbe manager(FServer.Display(), FUser->WindowId().toULong());
    ASSERT_TRUE(manager.Connected());

    ASSERT_NO_FATAL_FAILURE(DeleteUntilInside("frozen"));
    const std::string thawVolume = "fsfreeze -u '" + mountPoint + "'";
    ASSERT_EQ(std::system(("fsfreeze -f '" + mountPoint + "'").c_str()), 0);
    // Guards run in reverse order of declaration, so on an early exit the volume is thawed first,
    // then the program is ended, and the mount goes last.
    auto thaw = qScopeGuard([&] { EXPECT_EQ(std::system(thawVolume.c_str()), 0) << thawVolume; });
    const size_t frozenAt = Overwritten("frozen");
    TPinger pinger(manager);
    pinger.PingFor(milliseconds(8000));
    // Counted before the thaw, since the wipe goes on afterwards. Both counts are unsigned: a
    // second one below the first would wrap to a huge difference and fail the limit of 200.
    const size_t thawedAt = Overwritten("frozen");
    EXPECT_EQ(std::system(thawVolume.c_str()), 0);
    // The volume is already thawed; a second fsfreeze -u would fail, and with it the guard's own
    // check.
    thaw.dismiss();
    EXPECT_LT(thawedAt, size_t(32u << 20)) << "the wipe ended before the volume was thawed";
    // A write or two may have been under way when it froze.
    EXPECT_LE(thawedAt - frozenAt, 200u) << "the wipe went on while the volume was frozen";
    RecordProperty("pings", pinger.Pings());
    RecordProperty("slowest_ping_answer_ms", int(pinger.Slowest().count()));
    EXPECT_EQ(pinger.Missed(), 0) << testing::PrintToString(pinger);
    ExpectWiped();
}

TEST_F(WipeBesideTheWindow, EscapeStopsTheWipeWithABoxAndTheProgramGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAllSelected(kSmallBigSmall));
    // Counted before Delete, as the measure for both waits: the box has come when more windows are
    // visible, and has gone when the number is back.
    const int windows = FUser->VisibleWindows();
    ASSERT_NO_FATAL_FAILURE(DeleteUntilInside("b-big"));
    ASSERT_TRUE(FUser->Press({QStringLiteral("Escape")}));
    ASSERT_TRUE(WaitUntil([&] { return FUser->VisibleWindows() > windows; }, std::chrono::seconds(5)))
        << "no box within 5 s of Escape\n"
        << FUser->Diagnostics().toStdString();
    ASSERT_TRUE(FUser->Press({QStringLiteral("Return")}));
    EXPECT_TRUE(WaitUntil([&] { return FUser->VisibleWindows() == windows; }, std::chrono::seconds(5)))
        << "Return did not dismiss the box";
    ExpectStillRunning("the program ended after the box");
    ASSERT_TRUE(Exists(Listed("b-big"))) << "the file stopped in was deleted";
    const size_t overwritten = Overwritten("b-big");
    EXPECT_GT(overwritten, 0u);
    EXPECT_LT(overwritten, kBigSize) << "b-big was overwritten to its end after the stop";
    // The stop must end the whole run and not just the current file: a-first was already deleted,
    // b-big is partly overwritten, and c-third is untouched.
    EXPECT_TRUE(ReadWhole(Listed("c-third")) == Content("c-third", 20)) << "c-third changed";
    EXPECT_FALSE(Exists(Listed("a-first")));
    // The two files left are listed, as after any Delete none selected, and
    // the program takes input again.
    ExpectList("..", "after-escape");
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+x")}));
    ExpectExitCodeZero();
}

// What ends the program, and whether a wipe runs then.
enum class TEnding {
    // A new ending needs a case in the switch of the test below, and one that comes mid-wipe must
    // also be added to its midWipe condition.
    SignalMidWipe,
    SignalIdle,
    ServerGoneMidWipe,
    ServerGoneIdle,
    ConnectionKilledMidWipe,
    ConnectionKilledIdle
};

struct TEndingCase {
    const char* Name;
    TEnding How;
    int Signal;         // for the signal rows
    int ExitCode;       // -1: killed by the signal
    // Mid-wipe rows must give one; idle rows return before it is read.
    const char* Prefix; // of the one line the program writes; null: none
};

void PrintTo(const TEndingCase& row, std::ostream* out)
{
    *out << row.Name;
}

// A signal mid-wipe is caught and turned into an exit code, 128 + 15 = 143 for SIGTERM; idle, the
// same signal kills the program.
const TEndingCase kEndings[] = {
    {"SigtermMidWipe", TEnding::SignalMidWipe, SIGTERM, 128 + SIGTERM, "vivivodod: SIGTERM: Stopped. "},
    {"SigintMidWipe", TEnding::SignalMidWipe, SIGINT, 128 + SIGINT, "vivivodod: SIGINT: Stopped. "},
    {"SighupMidWipe", TEnding::SignalMidWipe, SIGHUP, 128 + SIGHUP, "vivivodod: SIGHUP: Stopped. "},
    {"SigtermIdle", TEnding::SignalIdle, SIGTERM, -1, nullptr},
    {"SigintIdle", TEnding::SignalIdle, SIGINT, -1, nullptr},
    {"SighupIdle", TEnding::SignalIdle, SIGHUP, -1, nullptr},
    {"ServerGoneMidWipe", TEnding::ServerGoneMidWipe, 0, 1, "vivivodod: the display was lost: Stopped. "},
    {"ServerGoneIdle", TEnding::ServerGoneIdle, 0, 1, nullptr},
    {"ConnectionKilledMidWipe", TEnding::ConnectionKilledMidWipe, 0, 1, "vivivodod: the display was lost: Stopped. "},
    {"ConnectionKilledIdle", TEnding::ConnectionKilledIdle, 0, 1, nullptr},
};

// The base fixture is already a GoogleTest test class, so WithParamInterface adds just the
// parameter; TestWithParam would bring in a second Test base.
class ProgramEnds : public WipeBesideTheWindow, public ::testing::WithParamInterface<TEndingCase> {};

// Mid-wipe, the program stops in the big file and ends as told, with one
// line that says how far it came; idle, it ends at once and touches nothing.
TEST_P(ProgramEnds, AndSaysWhereTheWipeStopped)
{
    const TEndingCase& row = GetParam();
    const bool midWipe = row.How == TEnding::SignalMidWipe || row.How == TEnding::ServerGoneMidWipe ||
                         row.How == TEnding::ConnectionKilledMidWipe;
    ASSERT_NO_FATAL_FAILURE(StartWithAllSelected(kSmallBigSmall));
    if (midWipe) {
        ASSERT_NO_FATAL_FAILURE(DeleteUntilInside("b-big"));
    }
    QElapsedTimer ending;
    ending.start();
    switch (row.How) {
    case TEnding::SignalMidWipe:
    case TEnding::SignalIdle:
        ASSERT_TRUE(FUser->SendSignal(row.Signal)) << FUser->Diagnostics().toStdString();
        break;
    case TEnding::ServerGoneMidWipe:
    case TEnding::ServerGoneIdle:
        FServer.Stop();
        break;
    case TEnding::ConnectionKilledMidWipe:
    case TEnding::ConnectionKilledIdle:
        ASSERT_TRUE(FUser->KillConnection()) << FUser->Diagnostics().toStdString();
        break;
    }
    // No row expects -2, so a code left unset cannot pass for a real one.
    int exitCode = -2;
    ASSERT_TRUE(FUser->WaitForExit(exitCode, std::chrono::seconds(10))) << FUser->Diagnostics().toStdString();
    RecordProperty("exit_code", exitCode);
    RecordProperty("ended_after_ms", int(ending.elapsed()));
    EXPECT_EQ(exitCode, row.ExitCode) << FUser->Diagnostics().toStdString();
    // Tells exiting from being killed: SigtermMidWipe expects code 143 and signal 0, SigtermIdle
    // expects -1 and SIGTERM.
    EXPECT_EQ(FUser->KilledBy(), row.ExitCode < 0 ? row.Signal : 0) << FUser->Diagnostics().toStdString();
    const QStringList lines = ProgramLines();
    if (!midWipe) {
        EXPECT_LT(ending.elapsed(), 2000) << "the program did not end at once";
        EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
        for (const TFile& file : FFiles)
            EXPECT_TRUE(ReadWhole(Listed(file.Name)) == Content(file.Name, file.Size)) << file.Name << " changed";
        return;
    }
    // Must be an ASSERT, since lines[0] is read next and an empty list has no such element.
    ASSERT_EQ(lines.size(), 1) << FUser->Diagnostics().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String(row.Prefix))) << lines[0].toStdString();
    ExpectStoppedInTheBigFile(lines[0]);
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEnds, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<TEndingCase>& info) {
                             // The name becomes the end of the test's name, as in
                             // Endings/ProgramEnds.AndSaysWhereTheWipeStopped/SigtermIdle, so row
                             // names must be unique and hold only letters, digits and underscores.
                             return std::string(info.param.Name);
                         });

} // namespace
