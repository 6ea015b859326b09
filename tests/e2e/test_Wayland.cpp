// The real program on a Wayland compositor: weston's headless backend, which
// has no seat, so input is given inside a test build of the program
// (vivivodod_test_input). What the compositor saw comes from its protocol log.
#include <string>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "e2e/EndToEndFixture.h"
#include "e2e/WestonSession.h"

namespace {

// In the main window's pixels: the first row of the file list and the All
// button.
QString SelectAllAndDelete()
{
    const QPoint row = RowPoint(0);
    return QStringLiteral("click %1 %2;click %3 %4;key Alt+D")
        .arg(row.x())
        .arg(row.y())
        .arg(kAllButton.x())
        .arg(kAllButton.y());
}

class Wayland : public EndToEnd {
protected:
    void StartCompositor(int scale) { ASSERT_TRUE(FWeston.Start(scale)) << FWeston.Error().toStdString(); }

    // In the listed folder; input, when given, once the window is exposed.
    void StartOnWayland(const QString& input = {}, bool qtFrame = false)
    {
        FUser->SetEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        FUser->SetEnvironment(QStringLiteral("WAYLAND_DISPLAY"), FWeston.Socket());
        FUser->SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), FWeston.RuntimeDirectory());
        FUser->SetEnvironment(QStringLiteral("DISPLAY"), {});
        FUser->SetEnvironment(QStringLiteral("QT_SCALE_FACTOR"), {});
        FUser->SetEnvironment(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), {});
        // Without Qt's own frame the window is its client area, as under a
        // compositor that draws the frames (KDE's).
        FUser->SetEnvironment(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"),
                              qtFrame ? QString() : QStringLiteral("1"));
        FUser->SetEnvironment(QStringLiteral("VIVIVODOD_TEST_INPUT"), input);
        ASSERT_TRUE(FUser->Start(QStringLiteral(VIVIVODOD_TEST_INPUT_PROGRAM), QDir(FRoot).filePath("listed")))
            << FUser->Diagnostics().toStdString();
    }

    // The size the program gave its window (xdg_surface's window geometry)
    // and the buffers it attached, in device pixels, as the compositor's log
    // has them; and the buffer scale it set, 1 when none.
    struct TShown {
        QSize Geometry;
        QList<QSize> Buffers;
        int BufferScale = 1;
    };

    TShown Shown() const
    {
        TShown shown;
        const QString log = FWeston.Log();
        const QRegularExpressionMatch geometry =
            QRegularExpression(
                QStringLiteral("client (\\w+) rq xdg_surface@\\d+\\.set_window_geometry\\(0, 0, (\\d+), (\\d+)\\)"))
                .match(log);
        if (!geometry.hasMatch())
            return shown;
        const QString client = geometry.captured(1);
        shown.Geometry = QSize(geometry.captured(2).toInt(), geometry.captured(3).toInt());
        auto buffers = QRegularExpression(QStringLiteral("client %1 rq wl_shm_pool@\\d+\\.create_buffer\\(new id "
                                                         "wl_buffer@\\d+, 0, (\\d+), (\\d+),")
                                              .arg(client))
                           .globalMatch(log);
        while (buffers.hasNext()) {
            const QRegularExpressionMatch buffer = buffers.next();
            shown.Buffers.append(QSize(buffer.captured(1).toInt(), buffer.captured(2).toInt()));
        }
        const QRegularExpressionMatch scale =
            QRegularExpression(
                QStringLiteral("client %1 rq wl_surface@\\d+\\.set_buffer_scale\\((\\d+)\\)").arg(client))
                .match(log);
        if (scale.hasMatch())
            shown.BufferScale = scale.captured(1).toInt();
        return shown;
    }

    // The window has been given its first buffer: it is on the screen.
    bool Mapped() const { return !Shown().Buffers.isEmpty(); }

    WestonSession FWeston;
};

struct TScale {
    const char* Name;
    int Scale;
    bool QtFrame;
};

void PrintTo(const TScale& row, std::ostream* out)
{
    *out << row.Name;
}

const TScale kScales[] = {{"Scale1", 1, false}, {"Scale2", 2, false}, {"Scale2WithQtsFrame", 2, true}};

class WaylandAtScale : public Wayland, public ::testing::WithParamInterface<TScale> {};

// The window's client area is the layout's size in device-independent pixels,
// drawn in buffers of that size times the output's scale; Qt's own frame, where
// it draws one, adds a border round it and is drawn at the same scale.
TEST_P(WaylandAtScale, TheWindowComesUpAtItsSize)
{
    const TScale& row = GetParam();
    MakeFiles({{"report.txt", 6, false}});
    ASSERT_NO_FATAL_FAILURE(StartCompositor(row.Scale));
    ASSERT_NO_FATAL_FAILURE(StartOnWayland({}, row.QtFrame));
    ASSERT_TRUE(WaitUntil([&] { return Mapped(); })) << FUser->Diagnostics().toStdString() << "\n"
                                                     << FWeston.Log().right(4000).toStdString();
    const TShown shown = Shown();
    const QSize client = MainWindowLayout::kClient;
    if (row.QtFrame) {
        EXPECT_GE(shown.Geometry.width(), client.width());
        EXPECT_GE(shown.Geometry.height(), client.height());
        EXPECT_LE(shown.Geometry.width(), client.width() + 20) << "a frame of more than 10 pixels a side";
        EXPECT_LE(shown.Geometry.height(), client.height() + 50) << "a caption bar of more than 40 pixels";
    } else {
        EXPECT_EQ(shown.Geometry, client);
    }
    EXPECT_EQ(shown.BufferScale, row.Scale);
    EXPECT_EQ(shown.Buffers.last(), shown.Geometry * row.Scale) << "a buffer not at the output's scale";
    int exitCode = -1;
    EXPECT_FALSE(FUser->WaitForExit(exitCode, std::chrono::milliseconds(300))) << FUser->Diagnostics().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandAtScale, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<TScale>& info) { return std::string(info.param.Name); });

// A row clicked, All and Alt+D, given as the window system's input: every
// file wiped, every byte "X" at its old length, each gone from the folder.
TEST_F(Wayland, AWipeThroughTheWindowCompletes)
{
    MakeFiles({{"a.txt", 1, true}, {"b.txt", 100, true}, {"c.txt", 4321, true}});
    ASSERT_NO_FATAL_FAILURE(StartCompositor(1));
    ASSERT_NO_FATAL_FAILURE(StartOnWayland(SelectAllAndDelete()));
    ASSERT_TRUE(WaitUntil([&] {
        for (const TFile& file : FFiles)
            if (Exists(Listed(file.Name)))
                return false;
        return true;
    })) << FUser->Diagnostics().toStdString();
    for (const TFile& file : FFiles) {
        const std::string wiped = ReadHeld(file.Name);
        EXPECT_EQ(wiped.size(), file.Size) << file.Name;
        EXPECT_EQ(wiped.find_first_not_of('X'), std::string::npos) << file.Name;
    }
}

// The compositor killed (a crash, the end of the session): idle, the program
// ends with status 1 and touches nothing; mid-wipe, it first stops the wipe at
// a write, keeps the file it was in and says how far it came, as when an X
// display is lost. Qt ends the process with _exit(1) right after its warning.
TEST_F(Wayland, TheCompositorKilledEndsTheProgramWithStatusOne)
{
    for (const bool midWipe : {false, true}) {
        SCOPED_TRACE(midWipe ? "mid-wipe" : "idle");
        FUser = std::make_unique<DesktopUser>(FServer.Display());
        MakeFiles(kSmallBigSmall);
        ASSERT_NO_FATAL_FAILURE(StartCompositor(1));
        ASSERT_NO_FATAL_FAILURE(StartOnWayland(midWipe ? SelectAllAndDelete() : QString()));
        if (midWipe)
            ASSERT_TRUE(WaitUntil([&] { return WipeStarted("b-big"); })) << FUser->Diagnostics().toStdString();
        else
            ASSERT_TRUE(WaitUntil([&] { return Mapped(); })) << FUser->Diagnostics().toStdString();
        FWeston.Kill();
        int exitCode = -1;
        ASSERT_TRUE(FUser->WaitForExit(exitCode, std::chrono::seconds(10))) << FUser->Diagnostics().toStdString();
        EXPECT_EQ(exitCode, 1) << FUser->Diagnostics().toStdString();
        const QStringList lines = ProgramLines();
        if (!midWipe) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
            for (const TFile& file : FFiles)
                EXPECT_TRUE(ReadWhole(Listed(file.Name)) == Content(file.Name, file.Size)) << file.Name << " changed";
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << FUser->Diagnostics().toStdString();
        EXPECT_TRUE(lines[0].startsWith(QLatin1String("vivivodod: the display was lost: Stopped. ")))
            << lines[0].toStdString();
        ExpectStoppedInTheBigFile(lines[0]);
    }
}

} // namespace
