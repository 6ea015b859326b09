// The real program started as launchers and services start it: with standard
// descriptors closed, or with room for only a few open descriptors.
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "e2e/EndToEndFixture.h"

namespace {

struct TClosedCase {
    const char* Name;
    std::vector<int> Closed;
    bool RuntimeDirectory; // XDG_RUNTIME_DIR set; Qt warns on standard error without it
    bool RecordShown;      // the record lines reach the test on standard output
};

void PrintTo(const TClosedCase& row, std::ostream* out)
{
    *out << row.Name;
}

const TClosedCase kClosedCases[] = {
    {"StandardOutput", {1}, true, false},
    {"StandardError", {2}, true, true},
    {"StandardErrorWithoutRuntimeDirectory", {2}, false, true},
    {"StandardInput", {0}, true, true},
    {"AllThree", {0, 1, 2}, false, false},
};

class ClosedDescriptors : public EndToEnd, public ::testing::WithParamInterface<TClosedCase> {};

// Whatever is closed, the X connection must not land on 0, 1 or 2, where the
// record lines or Qt's warnings would be written into it: the wipe completes,
// its record goes where standard output goes, and SIGTERM ends the program.
TEST_P(ClosedDescriptors, AWipeCompletesAndSigtermEndsTheProgram)
{
    const TClosedCase& row = GetParam();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    FUser->SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), row.RuntimeDirectory ? runtime.path() : QString());
    for (const int descriptor : row.Closed)
        FUser->CloseInProgram(descriptor);
    MakeFiles({{"a", 10, false}, {"b", 300, true}, {"c", 101, true}});
    ASSERT_NO_FATAL_FAILURE(
        StartProgram({QStringLiteral("-v"), QStringLiteral("listed/b"), QStringLiteral("listed/c")}, ".ss"));
    ASSERT_TRUE(FUser->Press({QStringLiteral("alt+d")}));
    ExpectWiped();
    ASSERT_TRUE(FUser->SendSignal(SIGTERM));
    int exitCode = 0;
    ASSERT_TRUE(FUser->WaitForExit(exitCode, std::chrono::seconds(5))) << FUser->Diagnostics().toStdString();
    EXPECT_EQ(FUser->KilledBy(), SIGTERM) << FUser->Diagnostics().toStdString();
    const std::string record = "b\t300 bytes\twiped\nc\t101 bytes\twiped\n2 files: 2 wiped, 0 failed, 0 kept\n";
    EXPECT_EQ(FUser->Output().contains(record.c_str()), row.RecordShown) << FUser->Output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Closed, ClosedDescriptors, ::testing::ValuesIn(kClosedCases),
                         [](const ::testing::TestParamInfo<TClosedCase>& info) {
                             return std::string(info.param.Name);
                         });

// Standard error closed, a signal mid-wipe: its stop line must not go into
// the X connection, and the program ends as told, the file it stopped in kept.
TEST_F(EndToEnd, WithStandardErrorClosedSigtermMidWipeEndsTheProgramAndKeepsTheFile)
{
    constexpr size_t kBigSize = 64u << 20;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    FUser->SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    FUser->CloseInProgram(2);
    MakeFiles({{"a", 10, true}, {"b", kBigSize, false}});
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(FUser->Click(RowPoint(0)));
    ASSERT_TRUE(FUser->Click(kAllButton));
    ExpectList("ss", "selected");
    ASSERT_TRUE(FUser->Click(kDeleteButton));
    ASSERT_TRUE(WaitUntil([&] { return WipeStarted("b"); })) << FUser->Diagnostics().toStdString();
    ASSERT_TRUE(FUser->SendSignal(SIGTERM));
    int exitCode = -2;
    ASSERT_TRUE(FUser->WaitForExit(exitCode, std::chrono::seconds(10))) << FUser->Diagnostics().toStdString();
    EXPECT_EQ(exitCode, 128 + SIGTERM) << FUser->Diagnostics().toStdString();
    EXPECT_FALSE(Exists(Listed("a")));
    ASSERT_TRUE(Exists(Listed("b"))) << "the file stopped in was deleted";
    const size_t overwritten = Overwritten("b");
    EXPECT_GT(overwritten, 0u);
    EXPECT_LT(overwritten, kBigSize) << "b was overwritten to its end after the stop";
}

} // namespace
