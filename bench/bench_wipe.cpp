// Wipe benchmark on the machine's disk: the program's Delete command with its
// real file services beside the bare system-call loop of the same writes and
// beside GNU shred, all measured in the same run. Prints medians and ratios.
//
//   bench_wipe [--dir DIR] [--reps N] [--big-mib N] [--small-files N]
//
// DIR (default: bench-wipe.tmp in the current directory) must be on the disk
// to measure, not on tmpfs. The big file is wiped in three page-cache states.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>

#include "app/DeleteCommand.h"
#include "app/WindowOperations.h"
#include "platform/system/BesideLoop.h"
#include "platform/system/FileServices.h"

namespace {

struct TOptions {
    std::string Dir = "bench-wipe.tmp";
    int Reps = 3;
    long BigMiB = 256;
    int SmallFiles = 10000;
};

// A file list that selects every entry and draws nothing.
class TListedFiles : public TWindowOperations {
public:
    explicit TListedFiles(std::vector<QByteArray> names) : FNames(std::move(names)) {}
    int EntryCount() override { return int(FNames.size()); }
    bool EntrySelected(int) override { return true; }
    QByteArray EntryName(int index) override { return FNames[index]; }
    void SetGaugePosition(int) override {}
    void UpdateGauge() override {}
    void SetScreenCursorBusy(bool) override {}
    void SetMainWindowEnabled(bool) override {}
    void RereadFileList() override {}
    bool AskDeleteAnyway(const QString&) override { return true; }

private:
    std::vector<QByteArray> FNames;
};

void Fail(const char* what, const std::string& name)
{
    std::fprintf(stderr, "bench_wipe: %s %s: %s\n", what, name.c_str(), std::strerror(errno));
    std::exit(1);
}

// The baseline: the same open, writes of one block each, flush, close and unlink as
// the program, with nothing around them.
void BareWipe(const std::vector<QByteArray>& names)
{
    char block[kWipeBlockSize];
    std::memset(block, 'X', sizeof block);
    for (const QByteArray& name : names) {
        const int fd = open(name.constData(), O_RDWR);
        struct stat status;
        if (fd < 0 || fstat(fd, &status) != 0)
            Fail("open", name.toStdString());
        off_t remaining = status.st_size;
        for (; remaining > kWipeBlockSize; remaining -= kWipeBlockSize)
            if (write(fd, block, kWipeBlockSize) < 0)
                Fail("write", name.toStdString());
        if (remaining > 0 && write(fd, block, size_t(remaining)) < 0)
            Fail("write", name.toStdString());
        if (fdatasync(fd) != 0 || close(fd) != 0)
            Fail("flush", name.toStdString());
        unlink(name.constData());
    }
}

// Beside the loop as the main window runs it, or on the loop's thread
// itself: the cost of the thread beside the loop (the whole program, with
// its window operations handed to the loop's thread, is timed by
// bench_window_wipe).
void ProgramWipe(const std::vector<QByteArray>& names, bool besideLoop = true)
{
    TListedFiles window(names);
    if (!besideLoop) {
        TDeleteCommand command(window, SystemFileServices());
        command.deletebuttonClick();
        return;
    }
    TDeleteCommand command(window, SystemFileServices());
    RunBesideLoop([&command] { command.deletebuttonClick(); });
}

// Runs a program and waits for it; its output is dropped.
void Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("running", arguments[0]);
}

void ShredWipe(const std::vector<QByteArray>& names, bool unlinkToo)
{
    std::vector<std::string> arguments = {"shred", "-n", "1"};
    if (unlinkToo)
        arguments.push_back("-u");
    for (const QByteArray& name : names)
        arguments.push_back(name.toStdString());
    Run(arguments);
}

// Old content holds no "X"; it is flushed so that the wipe overwrites data on the disk.
void CreateFile(const QByteArray& name, long size, long chunk)
{
    std::vector<char> data(std::size_t(std::max(chunk, 1L)));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = "old data\n"[i % 9];
    const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        Fail("create", name.toStdString());
    for (long left = size; left > 0; left -= chunk)
        if (write(fd, data.data(), std::size_t(std::min(left, chunk))) < 0)
            Fail("write", name.toStdString());
    if (fdatasync(fd) != 0 || close(fd) != 0)
        Fail("flush", name.toStdString());
}

void Evict(const QByteArray& name)
{
    const int fd = open(name.constData(), O_RDONLY);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

enum class TCacheState { Read, Evicted, Plain };

const char* StateName(TCacheState state)
{
    switch (state) {
    case TCacheState::Read:
        return "recently read (cat)";
    case TCacheState::Evicted:
        return "evicted (DONTNEED)";
    case TCacheState::Plain:
        return "written in 4 KiB pages";
    }
    return "";
}

// Written in 4 KiB writes, the file sits in the cache in plain pages; evicted
// it has none cached; read back by cat it is cached in large folios.
void PrepareBigFile(const QByteArray& name, long size, TCacheState state)
{
    CreateFile(name, size, 4096);
    if (state == TCacheState::Plain)
        return;
    Evict(name);
    if (state == TCacheState::Read)
        Run({"cat", name.toStdString()});
}

std::vector<QByteArray> PrepareSmallFiles(int count)
{
    std::vector<QByteArray> names;
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const long size = 1 + long((seed >> 8) % 4000);
        names.push_back("small-" + QByteArray::number(i));
        std::vector<char> data(std::size_t(size), 'o');
        const int fd = open(names.back().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, data.data(), data.size()) < 0 || close(fd) != 0)
            Fail("create", names.back().toStdString());
    }
    sync();
    return names;
}

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median time of each method over reps rounds. Every run gets its own
// preparation (not timed), and the methods take turns within a round so
// that a drift of the disk's speed falls on all of them alike.
std::vector<double> Medians(int reps, const std::function<void()>& prepare,
                            const std::vector<std::function<void()>>& methods)
{
    std::vector<std::vector<double>> times(methods.size());
    for (int round = 0; round < reps; ++round) {
        for (std::size_t m = 0; m < methods.size(); ++m) {
            prepare();
            times[m].push_back(Seconds(methods[m]));
        }
    }
    std::vector<double> medians;
    for (std::vector<double>& runs : times) {
        std::sort(runs.begin(), runs.end());
        medians.push_back(runs[runs.size() / 2]);
    }
    return medians;
}

TOptions ParseOptions(int argc, char** argv)
{
    TOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--dir")
            options.Dir = argv[i + 1];
        else if (flag == "--reps")
            options.Reps = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--big-mib")
            options.BigMiB = std::max(1L, std::atol(argv[i + 1]));
        else if (flag == "--small-files")
            options.SmallFiles = std::max(1, std::atoi(argv[i + 1]));
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const TOptions options = ParseOptions(argc, argv);
    // The loop that the wipe runs beside.
    QCoreApplication application(argc, argv);
    QDir().mkpath(QString::fromStdString(options.Dir));
    if (!QDir::setCurrent(QString::fromStdString(options.Dir)))
        Fail("entering", options.Dir);
    std::printf("wipe benchmark in %s: medians of %d runs\n\n", QDir::currentPath().toLocal8Bit().constData(),
                options.Reps);

    const QByteArray big = "big-file";
    const long bigSize = options.BigMiB << 20;
    std::printf("%ld MiB file              program  in loop     bare  shred -n 1  program/bare  program/in loop  "
                "program/bare-plain  shred/program\n",
                options.BigMiB);
    double barePlain = 0;
    for (const TCacheState state : {TCacheState::Plain, TCacheState::Evicted, TCacheState::Read}) {
        const std::vector<double> t = Medians(options.Reps, [&] { PrepareBigFile(big, bigSize, state); },
                                              {[&] { ProgramWipe({big}); }, [&] { ProgramWipe({big}, false); },
                                               [&] { BareWipe({big}); }, [&] { ShredWipe({big}, false); }});
        unlink(big.constData());
        if (state == TCacheState::Plain)
            barePlain = t[2];
        std::printf("%-24s %7.2f s %6.2f s %6.2f s %9.2f s %12.2fx %15.3fx %18.2fx %14.2fx\n", StateName(state), t[0],
                    t[1], t[2], t[3], t[0] / t[2], t[0] / t[1], t[0] / barePlain, t[3] / t[0]);
        std::fflush(stdout);
    }

    std::printf(
        "\n%d files of 1 to 4000 bytes  program  in loop     bare  shred -u -n 1  program/bare  program/in loop  "
        "shred/program\n",
        options.SmallFiles);
    std::vector<QByteArray> names;
    const std::vector<double> t = Medians(options.Reps, [&] { names = PrepareSmallFiles(options.SmallFiles); },
                                          {[&] { ProgramWipe(names); }, [&] { ProgramWipe(names, false); },
                                           [&] { BareWipe(names); }, [&] { ShredWipe(names, true); }});
    std::printf("%-28s %7.2f s %6.2f s %6.2f s %12.2f s %12.2fx %15.3fx %13.2fx\n", "", t[0], t[1], t[2], t[3],
                t[0] / t[2], t[0] / t[1], t[3] / t[0]);
    return 0;
}
