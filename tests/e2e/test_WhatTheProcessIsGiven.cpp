// The real program started as launchers and services start it: with standard
// descriptors closed, or with room for only a few open descriptors.
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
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
    const std::string record =
        "b\t300 bytes\twiped\nc\t101 bytes\twiped\n2 files: 2 wiped, 0 failed, 0 kept, 0 not reached\n";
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

// Whether a box shows text: painted (mostly light, not the black of a
// window never drawn) with dark pixels of text above its button.
bool ShowsText(const QImage& box, int buttonRow)
{
    int light = 0;
    int ink = 0;
    for (int y = 0; y < box.height() - buttonRow; ++y)
        for (int x = 0; x < box.width(); ++x) {
            const int grey = qGray(box.pixel(x, y));
            light += grey > 200;
            ink += grey < 80;
        }
    return light > box.width() * (box.height() - buttonRow) / 2 && ink > 50;
}

class FewDescriptors : public EndToEnd, public ::testing::WithParamInterface<int> {};

// With room for only a few descriptors (`ulimit -n`), Delete either wipes the
// files or writes nothing to any of them, and then tells the system's reason,
// in a box that shows it or, where no box can be made, on standard error.
TEST_P(FewDescriptors, DeleteWipesOrTouchesNothingAndSaysWhy)
{
    const int limit = GetParam();
    RecordProperty("descriptor_limit", limit);
    MakeFiles({{"a", 360, true}, {"b", 360, true}});
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString errors = scratch.filePath(QStringLiteral("stderr"));
    FUser->SetStandardErrorFile(errors);
    FUser->LimitDescriptors(limit);
    ASSERT_TRUE(FUser->Start(QStringLiteral(VIVIVODOD_PROGRAM), QDir(FRoot).filePath(QStringLiteral("listed")),
                             {QStringLiteral("-v"), QStringLiteral("a"), QStringLiteral("b")}))
        << FUser->Diagnostics().toStdString();
    const bool shown = FUser->WaitForWindow(std::chrono::seconds(10));
    const QString told = QStringLiteral("Too many open files");
    const auto errorText = [&] {
        return QString::fromLocal8Bit(QByteArray::fromStdString(ReadWhole(QFile::encodeName(errors))));
    };
    // The boxes the program shows (a window narrower than the main one), each
    // of which must show its text.
    int boxes = 0;
    const auto checkBoxes = [&] {
        for (const QString& window : FUser->WindowIds()) {
            const QImage picture = FUser->ScreenshotOf(window);
            if (picture.isNull() || picture.width() >= kFileList.right())
                continue;
            ++boxes;
            EXPECT_TRUE(ShowsText(picture, 40)) << "a box without text, " << picture.width() << "x" << picture.height();
        }
    };
    if (shown && FUser->WindowGeometry().width() >= kFileList.right()) {
        ASSERT_TRUE(FUser->Press({QStringLiteral("alt+d")}));
        WaitUntil(
            [&] {
                return (!Exists(Listed("a")) && !Exists(Listed("b"))) || FUser->VisibleWindows() > 1 ||
                       errorText().contains(told);
            },
            std::chrono::seconds(10));
    }
    checkBoxes();
    bool allWiped = true;
    for (const TFile& file : FFiles) {
        if (Exists(Listed(file.Name))) {
            allWiped = false;
            EXPECT_TRUE(ReadWhole(Listed(file.Name)) == Content(file.Name, file.Size))
                << file.Name << " was written to";
        } else {
            EXPECT_EQ(ReadHeld(file.Name), std::string(file.Size, 'X')) << file.Name;
        }
    }
    if (!allWiped) {
        EXPECT_TRUE(boxes > 0 || errorText().contains(told))
            << "nobody was told why: no box, and standard error holds \"" << errorText().toStdString() << '"';
    }
    RecordProperty("wiped", allWiped ? 1 : 0);
    RecordProperty("boxes", boxes);
    // Where the window could not come up, the program has ended already.
    int exitCode = 0;
    if (!FUser->WaitForExit(exitCode, std::chrono::milliseconds(0))) {
        ASSERT_TRUE(FUser->SendSignal(SIGTERM));
        EXPECT_TRUE(FUser->WaitForExit(exitCode, std::chrono::seconds(5))) << FUser->Diagnostics().toStdString();
    }
}

// From a limit where the window cannot come up, through those where a wipe
// cannot be finished or its report shown, to one where both can.
INSTANTIATE_TEST_SUITE_P(Limits, FewDescriptors, ::testing::Range(8, 18),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Limit" + std::to_string(info.param);
                         });

} // namespace
