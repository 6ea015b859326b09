// All on a large folder with assistive technology listening, against All
// with nobody listening, both in the same run. The listener does for every
// event what a platform bridge does before it sends one: it finds the
// accessible object the event is about and reads its name and state.
// For reference, the old way of All, one selection request per row, is timed
// with the listener too.
//
// Usage: bench_selectall [files] [runs]   (defaults: 10000, 15)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "app/Project1.h"
#include "app/Unit1.h"
#include "controls/ExtFile.h"

namespace {

using Clock = std::chrono::steady_clock;

long EventsHeard = 0;
volatile bool Sink = false; // what the listener read, kept from the optimiser

void Listen(QAccessibleEvent* event)
{
    ++EventsHeard;
    if (QAccessibleInterface* accessible = event->accessibleInterface()) {
        const QString name = accessible->text(QAccessible::Name);
        Sink = !name.isEmpty() && accessible->state().selected;
    }
}

// Without a screen reader the platform reports accessibility off and Qt
// sends no event; its arrival turns it on.
void SetListening(bool listening)
{
    if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(listening);
    QAccessible::installUpdateHandler(listening ? Listen : nullptr);
}

// The median of the runs, each from a list with nothing selected, until the
// list has been painted anew: what the user waits for.
double MedianMs(int runs, const std::function<void()>& body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Form1->Filelistbox1->ReadFileNames();
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        body();
        QCoreApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        return 1;
    for (int i = 0; i < files; ++i) {
        const int fd = open(QByteArray("file-" + QByteArray::number(i)).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return 1;
        close(fd);
    }
    int qtArgc = 1;
    char name[] = "bench_selectall";
    char* qtArgv[] = {name, nullptr};
    InitializePlatform(qtArgc, qtArgv);
    CreateForms();
    Form1->Show();
    QCoreApplication::processEvents();

    const auto all = [] { Form1->selectallbuttonClick(nullptr); };
    const auto rowByRow = [] {
        const int count = Form1->Filelistbox1->Count();
        for (int index = 0; index < count; ++index)
            Form1->Filelistbox1->SetSelected(index, true);
    };
    const double alone = MedianMs(runs, all);
    SetListening(true);
    EventsHeard = 0;
    Form1->Filelistbox1->ReadFileNames();
    QCoreApplication::processEvents();
    const long before = EventsHeard;
    all();
    const long heardForAll = EventsHeard - before;
    const double listened = MedianMs(runs, all);
    const double listenedRowByRow = MedianMs(runs, rowByRow);
    SetListening(false);

    std::printf("All on %d files, median of %d runs\n", Form1->Filelistbox1->Count(), runs);
    std::printf("  nobody listening:                 %8.3f ms\n", alone);
    std::printf("  a listener, one event:            %8.3f ms  (%ld event(s) heard)  ratio %.2fx\n", listened,
                heardForAll, listened / alone);
    std::printf("  a listener, one request per row:  %8.3f ms  ratio %.2fx (the old All, for reference)\n",
                listenedRowByRow, listenedRowByRow / alone);
    FinalizePlatform();
    return 0;
}
