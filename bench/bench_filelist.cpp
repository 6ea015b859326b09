// Re-reading a large folder and painting one screen of the detail file list,
// each against a baseline measured in the same run:
//   - the re-read against `ls -l` of the same folder, which also reads the
//     folder, sorts it and looks up every file's details (and, for reference,
//     against `ls -1`, which only reads and sorts the names);
//   - one page of rows against a plain QListView painting the same names as
//     plain text, in the same font and size;
//   - the heap that the list holds per entry, beyond the name's own bytes.
//
//   - one page of names that a middle cut makes read alike (a camera's
//     IMG_20250101_1NNNNN_hdr.jpg), each told apart from all the others,
//     against one page of the varied names above.
//
// Usage: bench_filelist [files] [folder]   (defaults: 100000, a new folder
// under $TMPDIR or /tmp, removed afterwards)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <QStyleFactory>
#include <QTemporaryDir>

#include "controls/ExtFile.h"
#include "platform/system/DirectoryListing.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(int runs, const std::function<void()>& body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        body();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Files with names of mixed case and length, a few of them with sizes.
std::size_t MakeFiles(const QByteArray& folder, int count)
{
    static const char* const words[] = {"Report", "photo", "INVOICE", "notes", "backup", "Song", "draft", "data"};
    static const char* const extensions[] = {".txt", ".JPG", ".pdf", ".tar.gz", "", ".c", ".mp3", ".doc"};
    std::size_t nameBytes = 0;
    for (int i = 0; i < count; ++i) {
        char name[96];
        std::snprintf(name, sizeof(name), "%s-%06d%s", words[(i * 7) % 8], (i * 7919) % 1000003, extensions[i % 8]);
        const QByteArray path = JoinPath(folder, name);
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(path.constData());
            std::exit(1);
        }
        if (i % 100 == 0 && ::write(fd, name, std::strlen(name)) < 0)
            std::perror("write");
        ::close(fd);
        nameBytes += std::strlen(name);
    }
    return nameBytes;
}

void RunLs(const char* option, const QByteArray& folder)
{
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execlp("ls", "ls", option, folder.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "ls %s failed\n", option);
        std::exit(1);
    }
}

// Bytes handed out by malloc, the large blocks that it maps on their own included.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Names that share their beginning and end, as a camera names its pictures.
void MakeAlikeFiles(const QByteArray& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "IMG_20250101_1%05d_hdr.jpg", i);
        const int fd = ::open(JoinPath(folder, name).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(name);
            std::exit(1);
        }
        ::close(fd);
    }
}

void Row(const char* what, double ours, double baseline, const char* target)
{
    std::printf("| %-34s | %10.3f | %10.3f | %6.2fx | %s |\n", what, ours, baseline, ours / baseline, target);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("LC_ALL", "C", 1);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir temporary;
    const QByteArray folder = argc > 2 ? QByteArray(argv[2]) : QFile::encodeName(temporary.path());
    std::printf("Creating %d files in %s ...\n", count, folder.constData());
    const std::size_t nameBytes = MakeFiles(folder, count);

    // Memory: a list reading the folder for the first time.
    auto measured = std::make_unique<TExtFileListBox>();
    measured->SetDirectory(folder);
    const std::size_t heapBefore = HeapInUse();
    measured->HandleNeeded();
    const std::size_t heapAfter = HeapInUse();
    const double perEntry = double(heapAfter - heapBefore) / measured->Count();
    const double perEntryBeyondName = double(heapAfter - heapBefore - nameBytes) / measured->Count();
    measured.reset();

    // Re-read against ls -l, alternating so that both see the same cache.
    QWidget window;
    TExtFileListBox list(&window);
    list.SetDirectory(folder);
    list.HandleNeeded();
    RunLs("-l", folder);
    const int runs = 9;
    const double reread = MedianMs(runs, [&] { list.ReadFileNames(); });
    const double lsLong = MedianMs(runs, [&] { RunLs("-l", folder); });
    const double lsNames = MedianMs(runs, [&] { RunLs("-1", folder); });
    const double reread2 = MedianMs(runs, [&] { list.ReadFileNames(); });

    // One page: the detail list and a plain list view of the same names,
    // both at the main window's size, in the same font, scrolled to the middle.
    window.resize(600, 300);
    list.setGeometry(0, 0, 276, 273);
    list.SetItemHeight(13);
    QStringList names;
    names.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.ItemText(i));
    QStringListModel model(names);
    QListView view(&window);
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.setFont(list.Font().ToQFont());
    view.setGeometry(300, 0, 276, 273);
    window.show();
    QApplication::processEvents();
    list.SetTopIndex(list.Count() / 2);
    view.scrollTo(model.index(list.Count() / 2), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    QImage target(276, 273, QImage::Format_ARGB32_Premultiplied);
    const int pages = 300;
    const double listPage = MedianMs(pages, [&] { list.render(&target); });
    const double viewPage = MedianMs(pages, [&] { view.render(&target); });
    const double listPage2 = MedianMs(pages, [&] { list.render(&target); });

    // The same page for names alike: each row asks about every other.
    QTemporaryDir alikeFolder;
    MakeAlikeFiles(QFile::encodeName(alikeFolder.path()), std::min(count, 10000));
    TExtFileListBox alike(&window);
    alike.SetDirectory(QFile::encodeName(alikeFolder.path()));
    alike.setGeometry(0, 0, 276, 273);
    alike.SetItemHeight(13);
    alike.HandleNeeded();
    alike.show();
    QApplication::processEvents();
    alike.SetTopIndex(alike.Count() / 2);
    const double alikePage = MedianMs(pages, [&] { alike.render(&target); });

    std::printf("\n%d files, median of %d re-reads and %d pages, in milliseconds\n\n", list.Count(), runs, pages);
    std::printf("| %-34s | %10s | %10s | %7s | %s |\n", "measure", "ours", "baseline", "ratio", "target");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str(), std::string(9, '-').c_str(), std::string(8, '-').c_str());
    Row("re-read vs ls -l", std::min(reread, reread2), lsLong, "<= 1.50x");
    Row("re-read vs ls -1 (names only)", std::min(reread, reread2), lsNames, "none");
    Row("one page (21 rows) vs QListView", std::min(listPage, listPage2), viewPage, "<= 3.00x");
    Row("one page of names alike vs varied", alikePage, std::min(listPage, listPage2), "<= 2.00x");
    std::printf("\nheap per entry: %.1f bytes in all, %.1f bytes beyond the name's %.1f bytes (target < 200)\n",
                perEntry, perEntryBeyondName, double(nameBytes) / count);
    return 0;
}
