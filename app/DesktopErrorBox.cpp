/*
 * Decides whether an error message needs a box on the screen, and shows one from a forked child
 * while the parent waits.
 */
#include "app/DesktopErrorBox.h"

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include "app/ProgramIcon.h"
#include "platform/widgets/Application.h"

bool ErrorGoesUnseen()
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return display && !isatty(STDERR_FILENO);
}

void ShowErrorBox(const QString& title, const QString& text)
{
    const pid_t child = fork();
    if (child == 0) {
        int argc = 1;
        char name[] = "vivivodod";
        char* argv[] = {name, nullptr};
        QApplication application(argc, argv);
        QGuiApplication::setDesktopFileName(QStringLiteral("vivivodod"));
        QApplication::setWindowIcon(ProgramIcon());
        TErrorReport report;
        report.Title = title;
        report.Text = text;
        TApplication::ShowReportBox(report);
        // Skips exit handlers, static destructors and the flushing of stdio buffers, all inherited
        // from the parent, which still has to run its own.
        _exit(0);
    }
    // Waits again when a signal interrupts; after a failed fork no box appears.
    if (child > 0)
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
}
