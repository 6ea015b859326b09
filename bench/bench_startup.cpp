// Start-up benchmark: the time from starting a fresh process to its first
// painted main window, for the program and for a bare Qt Widgets window of
// the same size, run alternately in the same session, with the peak memory
// (max RSS) of each process. Prints medians and the ratios.
//
//   bench_startup [--runs N] [--offscreen]
//
// The windows go to a private Xvfb display (Qt's xcb platform, as on a
// desktop); --offscreen, or an Xvfb that cannot start, uses Qt's offscreen
// platform instead. Each process is this executable again, in a child mode.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "app/Project1.h"
#include "support/XvfbSession.h"

extern char** environ;

namespace {

// The child writes its milestones to this descriptor.
constexpr int kReportFd = 3;
constexpr double kTarget = 1.5;
constexpr int kListedFiles = 20;

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// When a child got so far: its QApplication constructed, its first window
// about to be shown, that window painted and flushed to the display.
struct TMilestones {
    std::int64_t Application = 0;
    std::int64_t Shown = 0;
    std::int64_t Painted = 0;
};

// Installed in the child as its QApplication is constructed. The first paint
// event starts a paint pass; a zero timer fires once that pass has been
// painted and flushed, and then the milestones are reported.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QObject* parent) : QObject(parent) { FMilestones.Application = MonotonicNanoseconds(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && FMilestones.Shown == 0 && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            FMilestones.Shown = MonotonicNanoseconds();
        if (event->type() == QEvent::Paint && !FPainting) {
            FPainting = true;
            QTimer::singleShot(0, [this] {
                QGuiApplication::sync();
                FMilestones.Painted = MonotonicNanoseconds();
                const bool written = write(kReportFd, &FMilestones, sizeof FMilestones) == ssize_t(sizeof FMilestones);
                std::fflush(nullptr);
                _exit(written ? 0 : 1);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMilestones FMilestones;
    bool FPainting = false;
};

bool gProbing = false;

void InstallFirstPaintProbe()
{
    if (gProbing)
        QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(QCoreApplication::instance()));
}

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintProbe)

// The baseline: a bare window of the main window's size. With a caption in
// it, the first text drawn also pays for the font system's set-up, which
// every window with text pays.
int RunMinimalWindow(int argc, char** argv, bool withText)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(515, 410);
    window.setWindowTitle(QStringLiteral("Minimal"));
    if (withText)
        new QLabel(QStringLiteral("Minimal"), &window);
    window.show();
    return application.exec();
}

// Milliseconds from the start of the process.
struct TSample {
    double Application = 0;
    double Shown = 0;
    double Painted = 0;
    double MaxRssMiB = 0;
};

struct TCase {
    const char* Mode;
    const char* Label;
    std::vector<TSample> Samples;
};

// Starts this executable in the mode, waits for its report and its end.
bool RunChild(const std::string& self, const char* mode, const std::vector<std::string>& environment, TSample& sample)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    std::vector<const char*> argv{self.c_str(), "--child", mode, nullptr};
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const std::int64_t started = MonotonicNanoseconds();
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, self.c_str(), &actions, nullptr, const_cast<char* const*>(argv.data()), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", self.c_str(), std::strerror(spawned));
        return false;
    }

    TMilestones milestones;
    pollfd ready{fds[0], POLLIN, 0};
    const bool reported =
        poll(&ready, 1, 60000) == 1 && read(fds[0], &milestones, sizeof milestones) == sizeof milestones;
    close(fds[0]);
    if (!reported)
        kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!reported) {
        std::fprintf(stderr, "the %s case did not report a painted window\n", mode);
        return false;
    }
    sample.Application = double(milestones.Application - started) / 1e6;
    sample.Shown = double(milestones.Shown - started) / 1e6;
    sample.Painted = double(milestones.Painted - started) / 1e6;
    sample.MaxRssMiB = double(usage.ru_maxrss) / 1024.0;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> Field(const std::vector<TSample>& samples, double TSample::*field)
{
    std::vector<double> values;
    for (const TSample& sample : samples)
        values.push_back(sample.*field);
    return values;
}

int RunBenchmark(int runs, bool offscreen)
{
    const std::string self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toStdString();
    XvfbSession server;
    std::string platform = "offscreen";
    if (!offscreen) {
        if (server.Start(1280, 1024))
            platform = "xcb";
        else
            std::fprintf(stderr, "Xvfb cannot start (%s); using the offscreen platform\n",
                         server.Error().toLocal8Bit().constData());
    }

    // The program lists its current directory at start: a folder of a few
    // files, the same for both cases.
    QTemporaryDir folder;
    for (int i = 0; i < kListedFiles; ++i) {
        QFile file(folder.filePath(QStringLiteral("file-%1.txt").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(100 * (i + 1), 'a')) < 0)
            return 1;
    }
    if (!QDir::setCurrent(folder.path()))
        return 1;

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            text.rfind("WAYLAND_DISPLAY=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back("QT_QPA_PLATFORM=" + platform);
    if (platform == "xcb")
        environment.push_back("DISPLAY=" + server.Display().toStdString());

    std::vector<TCase> cases{{"minimal", "bare Qt Widgets window", {}},
                             {"label", "bare window with a label", {}},
                             {"program", "Vivivodod main window", {}}};
    // One discarded round first, so that both start with the libraries cached.
    for (int run = -1; run < runs; ++run) {
        for (TCase& each : cases) {
            TSample sample;
            if (!RunChild(self, each.Mode, environment, sample))
                return 1;
            if (run >= 0)
                each.Samples.push_back(sample);
        }
    }

    std::printf("Start-up to the first painted main window, platform %s%s, %d runs each, medians\n", platform.c_str(),
                platform == "xcb" ? " on Xvfb" : "", runs);
    std::printf("%-26s %12s %10s %10s %14s   %s\n", "case", "median ms", "min ms", "max ms", "max RSS MiB",
                "median ms to: QApplication, first show");
    std::vector<double> medianTimes;
    std::vector<double> medianRss;
    for (const TCase& each : cases) {
        const std::vector<double> times = Field(each.Samples, &TSample::Painted);
        medianTimes.push_back(Median(times));
        medianRss.push_back(Median(Field(each.Samples, &TSample::MaxRssMiB)));
        std::printf("%-26s %12.1f %10.1f %10.1f %14.1f   %.1f, %.1f\n", each.Label, medianTimes.back(),
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                    medianRss.back(), Median(Field(each.Samples, &TSample::Application)),
                    Median(Field(each.Samples, &TSample::Shown)));
    }
    for (size_t baseline = 0; baseline < 2; ++baseline) {
        const double timeRatio = medianTimes[2] / medianTimes[baseline];
        std::printf("ratio program / %s: time %.2fx (target within %.1fx: %s), max RSS %.2fx\n", cases[baseline].Label,
                    timeRatio, kTarget, timeRatio <= kTarget ? "met" : "NOT met", medianRss[2] / medianRss[baseline]);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 11;
    bool offscreen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--child" && i + 1 < argc) {
            const std::string mode = argv[i + 1];
            gProbing = true;
            int childArgc = 1;
            if (mode == "program")
                return RunProject1(childArgc, argv);
            if (mode == "minimal" || mode == "label")
                return RunMinimalWindow(childArgc, argv, mode == "label");
            return 2;
        }
        if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--offscreen")
            offscreen = true;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--offscreen]\n", argv[0]);
            return 2;
        }
    }
    return RunBenchmark(runs, offscreen);
}
