// Whole-program wipe benchmark: for each given build of the program, starts
// it on a private Xvfb display on a folder of cold files, presses Delete and
// times until the last file is gone from the folder. The builds (and, with
// --peers, other shredders on the same files) take turns within each round,
// their order rotated from round to round. Prints medians, the ratio of each
// median to the first build's, and the median of the ratios within a round.
//
//   bench_window_wipe [--dir DIR] [--volume ext4|xfs|tmpfs] [--rounds N]
//                     [--small-files N | --big-mib N] [--peers] [--warm]
//                     [--strace PREFIX] BUILD...
//
// A BUILD is LABEL=PATH: the program is started as PATH FILE..., which
// selects every file. LABEL=PATH,select=XDOTOOL-ARGS starts it in the folder
// with no argument and runs xdotool with those arguments (split at spaces,
// %w standing for the window) to select them first, for a build that takes
// no files on its command line: select=mousemove --window %w 389 29 click 1
// clicks All. DIR (default:
// bench-window-wipe.tmp in the current directory) must be on the disk to
// measure. Cold means: synced, then the page cache, dentries and inodes
// dropped (/proc/sys/vm/drop_caches, root only) once the window is up, so the
// program's own mapped code stays in memory and the files' data does not;
// --warm leaves the caches as the files' creation left them (synced).
// --volume mounts a fresh file system on DIR for the run (see
// TScratchVolume): ext4 or XFS on a loop image with direct I/O, or tmpfs,
// where the files are always warm. --strace attaches `strace -f -c` to each
// build's process from just before Delete until the last file is gone and
// writes its table to PREFIX.LABEL.ROUND (the times are then the tracer's).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "ScratchVolume.h"
#include "support/XvfbSession.h"

namespace {

using TClock = std::chrono::steady_clock;

struct TOptions {
    QString Dir = QStringLiteral("bench-window-wipe.tmp");
    int Rounds = 9;
    int SmallFiles = 2000;
    long BigMiB = 0; // one file of this size instead of the small files
    bool Peers = false;
    bool Warm = false; // the files' pages and inodes left in the caches
    QString Volume;    // a file system mounted on Dir for the run; empty: Dir as it is
    long VolumeMiB = 0;
    QString Strace; // prefix of the system-call tables; empty: not traced
    std::vector<QString> Builds;
};

// One way of wiping the folder's files, timed from its start to the last file gone.
struct TContender {
    QString Label;
    QString Program;
    QStringList Arguments; // before the file names
    QStringList Select;    // xdotool's arguments, for a build that is started with no files
    bool Window = false;
};

[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "bench_window_wipe: %s\n", what.toLocal8Bit().constData());
    std::exit(1);
}

bool Tool(const QString& display, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000))
        return false;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const auto deadline = TClock::now() + timeout;
    while (!done()) {
        if (TClock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> CreateSmallFiles(int count)
{
    std::vector<std::string> names;
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t size = 1 + (seed >> 8) % 4000;
        char name[32];
        std::snprintf(name, sizeof name, "small-%05d", i);
        names.emplace_back(name);
        const std::vector<char> data(size, 'o');
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, data.data(), data.size()) != ssize_t(data.size()) || close(fd) != 0)
            Fail(QStringLiteral("cannot create %1").arg(name));
    }
    return names;
}

std::vector<std::string> CreateBigFile(long mib)
{
    const std::vector<char> data(1 << 20, 'o');
    const int fd = open("big-file", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        Fail(QStringLiteral("cannot create big-file"));
    for (long i = 0; i < mib; ++i)
        if (write(fd, data.data(), data.size()) != ssize_t(data.size()))
            Fail(QStringLiteral("cannot write big-file"));
    close(fd);
    return {"big-file"};
}

int EntriesLeft()
{
    DIR* dir = opendir(".");
    int count = 0;
    while (const dirent* entry = dir ? readdir(dir) : nullptr)
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ++count;
    if (dir)
        closedir(dir);
    return count;
}

bool gCold = true;
bool gWarm = false;

void DropCaches()
{
    sync();
    if (gWarm)
        return;
    const int fd = open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd < 0 || write(fd, "3", 1) != 1)
        gCold = false;
    if (fd >= 0)
        close(fd);
}

// Waits, without polling the folder, until as many names have been deleted
// from it as files were made (a file moved aside is deleted under its new
// name); then checks that nothing is left.
class TFolderEmptied {
public:
    TFolderEmptied() : FFd(inotify_init1(IN_CLOEXEC))
    {
        if (FFd < 0 || inotify_add_watch(FFd, ".", IN_DELETE) < 0)
            Fail(QStringLiteral("cannot watch the folder"));
    }
    ~TFolderEmptied() { close(FFd); }

    bool Wait(int files, std::chrono::seconds timeout)
    {
        const auto deadline = TClock::now() + timeout;
        alignas(inotify_event) char buffer[64 * 1024];
        int deleted = 0;
        while (deleted < files) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
            pollfd ready{FFd, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
                return false;
            const ssize_t got = read(FFd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_Q_OVERFLOW)
                    return WaitUntil([] { return EntriesLeft() == 0; }, timeout);
                if (event->mask & IN_DELETE)
                    ++deleted;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return EntriesLeft() == 0;
    }

private:
    int FFd;
};

bool AllThreadsTraced(qint64 pid)
{
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads) {
        QFile status(tasks.filePath(thread + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = status.readAll();
        const int at = text.indexOf("TracerPid:");
        if (at < 0 || text.mid(at + 10, text.indexOf('\n', at) - at - 10).trimmed() == "0")
            return false;
    }
    return !threads.isEmpty();
}

// `strace -f -c` on a running process and all its threads, from Attach until
// Detach, which writes the table of calls to the file.
class TSyscallCount {
public:
    bool Attach(qint64 pid, const QString& table)
    {
        FTracer.setStandardOutputFile(QProcess::nullDevice());
        FTracer.setStandardErrorFile(QProcess::nullDevice());
        FTracer.start(QStringLiteral("strace"), {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("-o"),
                                                 table, QStringLiteral("-p"), QString::number(pid)});
        return FTracer.waitForStarted() && WaitUntil([pid] { return AllThreadsTraced(pid); });
    }
    // strace ends by the interrupt's own signal once it has written the table.
    bool Detach(const QString& table)
    {
        kill(pid_t(FTracer.processId()), SIGINT);
        QFile written(table);
        return FTracer.waitForFinished(60000) && written.open(QIODevice::ReadOnly) &&
               written.readAll().contains("total");
    }

private:
    QProcess FTracer;
};

QString gStrace;

double WipeThroughWindow(const TContender& build, const QString& display, const std::vector<std::string>& names,
                         int round)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments;
    if (build.Select.isEmpty()) {
        arguments << QStringLiteral("--");
        for (const std::string& name : names)
            arguments << QString::fromStdString(name);
    }
    program.start(build.Program, arguments);
    if (!program.waitForStarted())
        Fail(QStringLiteral("cannot start %1").arg(build.Program));
    const QString pid = QString::number(program.processId());
    QString window;
    if (!WaitUntil([&] {
            QString found;
            Tool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid},
                 &found);
            window = found.section(QLatin1Char('\n'), 0, 0).trimmed();
            return !window.isEmpty();
        }))
        Fail(QStringLiteral("%1 showed no window").arg(build.Label));
    // No window manager hands out the focus here.
    Tool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    if (!build.Select.isEmpty())
        Tool(display, QStringList(build.Select).replaceInStrings(QStringLiteral("%w"), window));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the list read and painted
    DropCaches();
    TFolderEmptied emptied;
    TSyscallCount calls;
    const QString table = QStringLiteral("%1.%2.%3").arg(gStrace, build.Label).arg(round + 1);
    if (!gStrace.isEmpty() && !calls.Attach(program.processId(), table))
        Fail(QStringLiteral("strace could not attach to %1").arg(build.Label));
    const auto start = TClock::now();
    Tool(display, {QStringLiteral("key"), QStringLiteral("alt+d")});
    if (!emptied.Wait(int(names.size()), std::chrono::seconds(600)))
        Fail(QStringLiteral("%1 left %2 files").arg(build.Label).arg(EntriesLeft()));
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    if (!gStrace.isEmpty() && !calls.Detach(table))
        Fail(QStringLiteral("strace did not write %1").arg(table));
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    return seconds;
}

double WipeByCommand(const TContender& peer, const std::vector<std::string>& names)
{
    QStringList arguments = peer.Arguments;
    for (const std::string& name : names)
        arguments << QString::fromStdString(name);
    DropCaches();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto start = TClock::now();
    process.start(peer.Program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0 || EntriesLeft() != 0)
        Fail(QStringLiteral("%1 failed or left %2 files").arg(peer.Label).arg(EntriesLeft()));
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// Other shredders, each asked for one pass and to delete the files. Those not
// installed are left out, and the output says so.
std::vector<TContender> Peers()
{
    const auto peer = [](const char* label, const char* program, const QStringList& arguments) {
        TContender contender;
        contender.Label = QString::fromLatin1(label);
        contender.Program = QString::fromLatin1(program);
        contender.Arguments = arguments;
        return contender;
    };
    const std::vector<TContender> all = {
        peer("shred -u -n 1", "shred", {QStringLiteral("-u"), QStringLiteral("-n1")}),
        peer("srm -l -l", "srm", {QStringLiteral("-l"), QStringLiteral("-l")}),
        peer("wipe -q -Q 1", "wipe",
             {QStringLiteral("-f"), QStringLiteral("-s"), QStringLiteral("-q"), QStringLiteral("-Q"),
              QStringLiteral("1")}),
        peer("bleachbit --shred", "bleachbit", {QStringLiteral("--shred")}),
    };
    std::vector<TContender> found;
    for (const TContender& peer : all)
        if (QStandardPaths::findExecutable(peer.Program).isEmpty())
            std::printf("%s: not installed, left out\n", peer.Program.toLocal8Bit().constData());
        else
            found.push_back(peer);
    return found;
}

TContender ParseBuild(const QString& text)
{
    TContender build;
    build.Window = true;
    const int equals = text.indexOf(QLatin1Char('='));
    build.Label = equals > 0 ? text.left(equals) : text;
    build.Program = text.mid(equals + 1);
    const int select = build.Program.indexOf(QStringLiteral(",select="));
    if (select >= 0) {
        build.Select = build.Program.mid(select + 8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        build.Program = build.Program.left(select);
    }
    build.Program = QFileInfo(build.Program).absoluteFilePath();
    return build;
}

TOptions ParseOptions(const QStringList& arguments)
{
    TOptions options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& flag = arguments[i];
        const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (flag == QStringLiteral("--dir"))
            options.Dir = value, ++i;
        else if (flag == QStringLiteral("--rounds"))
            options.Rounds = std::max(1, value.toInt()), ++i;
        else if (flag == QStringLiteral("--small-files"))
            options.SmallFiles = std::max(1, value.toInt()), ++i;
        else if (flag == QStringLiteral("--big-mib"))
            options.BigMiB = std::max(1, value.toInt()), ++i;
        else if (flag == QStringLiteral("--peers"))
            options.Peers = true;
        else if (flag == QStringLiteral("--warm"))
            options.Warm = true;
        else if (flag == QStringLiteral("--volume"))
            options.Volume = value, ++i;
        else if (flag == QStringLiteral("--volume-mib"))
            options.VolumeMiB = std::max(1, value.toInt()), ++i;
        else if (flag == QStringLiteral("--strace"))
            options.Strace = QFileInfo(value).absoluteFilePath(), ++i;
        else
            options.Builds.push_back(flag);
    }
    if (options.Builds.empty())
        Fail(QStringLiteral("usage: bench_window_wipe [--dir DIR] [--volume ext4|xfs|tmpfs [--volume-mib N]] "
                            "[--rounds N] [--small-files N | --big-mib N] [--peers] [--warm] [--strace PREFIX] "
                            "LABEL=PATH[,select=XDOTOOL-ARGS]..."));
    return options;
}

// Other work on the machine moves the figures; the output says how much there
// was: the load average, and the share of the last 10 s in which some task
// waited for I/O (a disk shared with other work shows there, not in the load).
QByteArray LoadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArrayLiteral("unknown");
}

QByteArray IoPressure()
{
    QFile pressure(QStringLiteral("/proc/pressure/io"));
    if (!pressure.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("unknown");
    const QByteArray some = pressure.readLine();
    const int at = some.indexOf("avg10=");
    return at < 0 ? QByteArrayLiteral("unknown") : some.mid(at + 6, some.indexOf(' ', at) - at - 6) + '%';
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Static, so that a Fail (std::exit) unmounts it too.
TScratchVolume gVolume;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const TOptions options = ParseOptions(application.arguments());
    // A tmpfs file lives in the page cache: there is no cold state to drop to.
    gWarm = options.Warm || options.Volume == QStringLiteral("tmpfs");
    gStrace = options.Strace;
    std::vector<TContender> contenders;
    for (const QString& build : options.Builds)
        contenders.push_back(ParseBuild(build));
    if (options.Peers)
        for (const TContender& peer : Peers())
            contenders.push_back(peer);

    XvfbSession xvfb;
    if (!xvfb.Start())
        Fail(QStringLiteral("no Xvfb: %1").arg(xvfb.Error()));
    // Room for the files of one turn and for the file systems' own metadata
    // (mkfs.xfs refuses less than 300 MiB).
    const long volumeMiB = options.VolumeMiB ? options.VolumeMiB : std::max(512L, 2 * options.BigMiB + 256);
    if (!options.Volume.isEmpty() && !gVolume.Make(options.Volume, options.Dir, volumeMiB))
        Fail(gVolume.Error());
    QDir().mkpath(options.Dir);
    if (!QDir::setCurrent(options.Dir))
        Fail(QStringLiteral("cannot enter %1").arg(options.Dir));
    if (EntriesLeft() != 0)
        Fail(QStringLiteral("%1 is not empty").arg(QDir::currentPath()));

    const QString what = options.BigMiB ? QStringLiteral("one file of %1 MiB").arg(options.BigMiB)
                                        : QStringLiteral("%1 files of 1 to 4000 bytes").arg(options.SmallFiles);
    std::printf("window wipe benchmark in %s: %s, %d rounds, order rotated each round\n",
                QDir::currentPath().toLocal8Bit().constData(), what.toLocal8Bit().constData(), options.Rounds);
    if (!options.Volume.isEmpty())
        std::printf("volume: %s, %ld MiB, made for this run\n", gVolume.Description().toLocal8Bit().constData(),
                    volumeMiB);
    std::printf("load at start: %s, I/O pressure %s\n", LoadAverage().constData(), IoPressure().constData());
    std::fflush(stdout);

    std::vector<std::vector<double>> times(contenders.size());
    for (int round = 0; round < options.Rounds; ++round) {
        for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
            const std::size_t c = (turn + std::size_t(round)) % contenders.size();
            const std::vector<std::string> names =
                options.BigMiB ? CreateBigFile(options.BigMiB) : CreateSmallFiles(options.SmallFiles);
            const double seconds = contenders[c].Window ? WipeThroughWindow(contenders[c], xvfb.Display(), names, round)
                                                        : WipeByCommand(contenders[c], names);
            times[c].push_back(seconds);
        }
        std::printf("round %d:", round + 1);
        for (std::size_t c = 0; c < contenders.size(); ++c)
            std::printf("  %s %.3f s", contenders[c].Label.toLocal8Bit().constData(), times[c].back());
        std::printf("  (load %s, I/O %s)\n", LoadAverage().split(' ').value(0).constData(), IoPressure().constData());
        std::fflush(stdout);
    }
    std::printf("load at end: %s, I/O pressure %s\n", LoadAverage().constData(), IoPressure().constData());
    if (!gStrace.isEmpty())
        std::printf("traced: the times include strace's; the tables are %s.LABEL.ROUND\n", qPrintable(gStrace));
    if (gWarm)
        std::printf("warm: the caches were not dropped\n");
    else if (!gCold)
        std::printf("caches could not be dropped (not root?): the files were not cold\n");

    std::printf("\n%-20s %9s %9s %9s %12s %18s\n", "", "median", "min", "max", "median/1st", "round ratio (med)");
    const double baseline = Median(times[0]);
    for (std::size_t c = 0; c < contenders.size(); ++c) {
        std::vector<double> ratios;
        for (int round = 0; round < options.Rounds; ++round)
            ratios.push_back(times[c][std::size_t(round)] / times[0][std::size_t(round)]);
        std::printf("%-20s %7.3f s %7.3f s %7.3f s %11.3fx %11.3fx (%.2f-%.2f)\n",
                    contenders[c].Label.toLocal8Bit().constData(), Median(times[c]),
                    *std::min_element(times[c].begin(), times[c].end()),
                    *std::max_element(times[c].begin(), times[c].end()), Median(times[c]) / baseline, Median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    }
    return 0;
}
