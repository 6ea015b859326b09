#include "app/Project1.h"

#include <exception>
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QString>

#include "app/About.h"
#include "app/ProgramIcon.h"
#include "app/Unit1.h"
#include "controls/AccessibleControls.h"
#include "platform/system/FileSizeLimit.h"
#include "platform/system/SysUtils.h"
#include "platform/widgets/Application.h"

namespace {

std::unique_ptr<QApplication> OwnQApplication;
std::unique_ptr<TApplication> OwnApplication;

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

void FinalizePlatform()
{
    OwnApplication.reset();
    OwnQApplication.reset();
}

int RunProject1(int argc, char** argv)
{
    InitializePlatform(argc, argv);
    int exitCode = 0;
    try {
        CreateForms();
        exitCode = Application->Run();
    } catch (const std::exception& failure) {
        // Without its main window (started in a directory that has gone, say)
        // the program has nothing to run: it reports why and ends.
        Application->ShowException(failure);
        exitCode = 1;
    }
    FinalizePlatform();
    return exitCode;
}
