#include "app/Project1.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QString>

#include "app/About.h"
#include "app/CommandLine.h"
#include "app/DesktopErrorBox.h"
#include "app/ProgramIcon.h"
#include "app/Unit1.h"
#include "app/VerboseReport.h"
#include "app/WipeRun.h"
#include "controls/AccessibleControls.h"
#include "controls/ExtFile.h"
#include "platform/system/BrokenPipe.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"
#include "platform/system/FileServices.h"
#include "platform/system/FileSizeLimit.h"
#include "platform/system/OverwriteReach.h"
#include "platform/system/StandardDescriptors.h"
#include "platform/system/SysUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DisplayConnectionLoss.h"

namespace {

std::unique_ptr<QApplication> OwnQApplication;
std::unique_ptr<TApplication> OwnApplication;

// The arguments handed to Qt, kept for as long as the QApplication lives.
class TQtArguments {
public:
    explicit TQtArguments(QByteArrayList arguments) : FArguments(std::move(arguments))
    {
        for (QByteArray& argument : FArguments)
            FPointers.push_back(argument.data());
        FCount = int(FArguments.size());
        FPointers.push_back(nullptr);
    }
    int& Count() { return FCount; }
    char** Values() { return FPointers.data(); }

private:
    QByteArrayList FArguments;
    std::vector<char*> FPointers;
    int FCount = 0;
};

QByteArrayList ArgumentList(int argc, char** argv)
{
    QByteArrayList arguments;
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

int Print(const TCommandLine& request)
{
    std::fputs(request.Output.toLocal8Bit().constData(), stdout);
    std::fputs(request.Error.toLocal8Bit().constData(), stderr);
    return request.ExitCode;
}

// Set once the program ends by its own path; read from whichever thread Qt
// ends the process on.
std::atomic<bool> GEnded{false};

// Qt ends the process from inside the loop when the connection to the display
// is lost: with exit() on X, with _exit() on Wayland, just after its warning
// (CallOnDisplayConnectionLoss). A wipe that runs then is stopped and told of
// (TWipeRun::EndWithoutTheLoop). The windows are not destroyed: their
// destructors would reach the dead connection (assistive technology is told
// of each window that goes).
void EndWithoutTheLoop()
{
    if (GEnded)
        return;
    TWipeRun::EndWithoutTheLoop();
    std::fflush(nullptr);
    _exit(1);
}

// A command line that opens no window prints its text; an error that nobody
// would read on standard error is also shown in a box.
int Refuse(const TCommandLine& request, char** argv)
{
    const int exitCode = Print(request);
    if (!request.Error.isEmpty() && ErrorGoesUnseen()) {
        std::fflush(nullptr);
        const QString program = argv && argv[0] ? QFile::decodeName(argv[0]) : QStringLiteral("vivivodod");
        ShowErrorBox(TitleFromFileName(program), ReportText(request.Message));
    }
    return exitCode;
}

QString ProgramFileName(char** argv)
{
    const QString path = QCoreApplication::applicationFilePath();
    if (!path.isEmpty())
        return path;
    return argv && argv[0] ? QFile::decodeName(argv[0]) : QString();
}

} // namespace

void InitializePlatform(int& argc, char** argv)
{
    if (!QCoreApplication::instance()) {
        // The layouts are in Qt's device-independent pixels, so the screen's
        // scale (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, Xft.dpi, a Wayland
        // output's scale) reaches them through Qt's device pixel ratio.
        OwnQApplication = std::make_unique<QApplication>(argc, argv);
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("vivivodod"));
    IgnoreFileSizeLimitSignal();
    IgnoreBrokenPipeSignal();
    OwnApplication = std::make_unique<TApplication>(ProgramFileName(argv));
    Application->SetIcon(ProgramIcon());
    InstallControlsAccessibility();
    // Read once: later changes of the system's settings are not picked up.
    FormatSettings();
}

void CreateForms()
{
    Application->CreateForm(Form1);
    // Created after the main window, so destroyed before it.
    Application->CreateForm(AboutBox);
}

void SelectFiles(const QByteArrayList& names)
{
    if (!names.isEmpty())
        Form1->SelectFiles(names);
}

void FinalizePlatform()
{
    OwnApplication.reset();
    OwnQApplication.reset();
}

int RunProject1(int argc, char** argv)
{
    OpenClosedStandardDescriptors();
    const TCommandLine request = ParseCommandLine(ArgumentList(argc, argv));
    if (!request.OpensWindow)
        return Refuse(request, argv);
    if (!request.Directory.isEmpty()) {
        try {
            ChangeDirectory(request.Directory);
        } catch (const Exception& failure) {
            // Gone or closed since the command line was read.
            return Refuse(RefusedPath(request.Directory, failure.Message()), argv);
        }
    }
    TQtArguments qtArguments(request.QtArguments);
    InitializePlatform(qtArguments.Count(), qtArguments.Values());
    // exit() destroys the function statics made after the handler was
    // registered before it runs it: the services the wipe works through
    // (which close its open file when they go) are made first, so that a
    // wipe stopped from the handler still writes, flushes and closes.
    SystemFileServices();
    SystemFileProbe();
    // After the platform's own objects, so that it runs before they are destroyed.
    std::atexit(EndWithoutTheLoop);
    // On Wayland Qt ends the process with _exit(), which skips the handler
    // above; the warning it gives just before is acted on instead.
    CallOnDisplayConnectionLoss(EndWithoutTheLoop);
    int exitCode = 0;
    TVerboseReport verboseReport;
    try {
        CreateForms();
        if (request.Verbose)
            Form1->SetWipeObserver(&verboseReport);
        if (request.ShowHidden)
            Form1->SetShowHidden(true);
        SelectFiles(request.Selected);
        exitCode = Application->Run();
    } catch (const std::exception& failure) {
        // Without its main window (started in a directory that has gone, say)
        // the program has nothing to run: it reports why and ends.
        Application->ShowException(failure);
        exitCode = 1;
    }
    GEnded = true;
    FinalizePlatform();
    return exitCode;
}
