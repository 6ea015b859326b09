#include "platform/widgets/Application.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QWidget>

#include "platform/system/Exception.h"
#include "platform/system/SpareDescriptors.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/InputGate.h"

TApplication* Application = nullptr;

namespace {

// The report's title is cut to this many characters.
constexpr int MaxReportTitle = 63;

} // namespace

QString TitleFromFileName(const QString& fileName)
{
    // Drops the folder and the last suffix: "/opt/DISKTOOL.EXE" gives "Disktool". The first letter
    // keeps its case, so "diskTool" becomes "disktool".
    const QString base = QFileInfo(fileName).completeBaseName();
    if (base.isEmpty())
        return base;
    return base.left(1) + base.mid(1).toLower();
}

QString ReportText(const QString& message)
{
    if (message.isEmpty() || message.endsWith(QLatin1Char('.')) || message.endsWith(QLatin1Char('!')) ||
        message.endsWith(QLatin1Char('?')))
        return message;
    return message + QLatin1Char('.');
}

QMessageBox* CreateReportBox(const TErrorReport& report)
{
    auto* box = new QMessageBox(report.Icon, report.Title, report.Text, report.Buttons);
    box->setInformativeText(report.Details);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

int RunModalBox(QMessageBox& box)
{
    // The window that was active may be destroyed while the box is open, hence the guarded
    // pointer.
    const QPointer<QWidget> active = QApplication::activeWindow();
    const int result = box.exec();
    if (active) {
        active->raise();
        active->activateWindow();
    }
    return result;
}

TApplication::TApplication(const QString& programFileName) : FTitle(TitleFromFileName(programFileName))
{
    Application = this;
    InstallAccessibility();
    // The handler captures this object, so the destructor must put the previous one back.
    FPreviousHandler = SetBoundaryHandler([this](const std::exception& failure) { HandleException(failure); });
}

TApplication::~TApplication()
{
    // Forms go first, while the handler and the global pointer are still in place for code that
    // their destruction runs.
    DestroyForms();
    SetBoundaryHandler(std::move(FPreviousHandler));
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetIcon(const QIcon& icon)
{
    FIcon = icon;
    QApplication::setWindowIcon(icon);
}

void TApplication::AddForm(TForm* form)
{
    if (std::find(FForms.begin(), FForms.end(), form) != FForms.end())
        return;
    FForms.push_back(form);
    form->SetKeeper(this);
    // The first form added becomes the main form; adding a form again changes nothing.
    if (!FMainForm)
        FMainForm = form;
}

void TApplication::RemoveForm(TForm* form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    if (form->Keeper() == this)
        form->SetKeeper(nullptr);
    if (FMainForm == form)
        FMainForm = nullptr;
}

int TApplication::Run()
{
    // Only the main form's close ends the program, not the last hidden window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Without a main form nothing could ever post the quit request.
    if (FMainForm && !FTerminated) {
        FMainForm->Show();
        QApplication::exec();
    }
    DestroyForms();
    return FExitCode;
}

void TApplication::Terminate()
{
    FTerminated = true;
    // exit(), not quit(): Qt's quit would first try to close every window
    // through its close path, which for the main window posts this again.
    InputGate().Post(qApp, [] { QCoreApplication::exit(0); });
}

void TApplication::DestroyForms()
{
    while (!FForms.empty()) {
        TForm* last = FForms.back();
        // Taken off the list before it is deleted, so the list never holds a dead form, and the
        // end is read afresh each round in case the deletion removed others. The form added last
        // goes first.
        FForms.pop_back();
        if (last == FMainForm)
            FMainForm = nullptr;
        delete last;
    }
}

void TApplication::MainFormMinimized(bool minimized)
{
    if (minimized) {
        for (TForm* form : FForms)
            if (form != FMainForm && form->isVisible()) {
                // Only forms visible now are remembered, so one that was already hidden stays
                // hidden on restore. A form destroyed in between leaves a null pointer, which is
                // skipped.
                FHiddenWithMainForm.emplace_back(form);
                form->hide();
            }
        return;
    }
    for (const QPointer<TForm>& form : FHiddenWithMainForm)
        if (form)
            form->show();
    FHiddenWithMainForm.clear();
}

QString TApplication::ReportTitle() const
{
    return FTitle.left(MaxReportTitle);
}

TErrorReport TApplication::ReportFor(const std::exception& failure) const
{
    TErrorReport report;
    report.Text = ReportText(MessageOf(failure));
    report.Title = ReportTitle();
    if (const auto* own = dynamic_cast<const Exception*>(&failure)) {
        report.Details = own->Details();
        if (own->Notice())
            report.Icon = QMessageBox::Information;
    }
    return report;
}

void TApplication::ShowReport(const TErrorReport& report)
{
    if (FReport)
        FReport(report);
    else
        ShowReportBox(report);
}

void TApplication::ShowException(const std::exception& failure)
{
    ShowReport(ReportFor(failure));
}

void TApplication::HandleException(const std::exception& failure)
{
    const TErrorReport report = ReportFor(failure);
    // A failure of work beside the loop is reported by the loop's thread,
    // in the order the failures came. The report goes over under a mutex of
    // ours, Qt's queue carrying only a call by name that Qt's library makes
    // and frees: a queued functor and what it holds would be ordered by Qt's
    // own atomics alone, which ThreadSanitizer does not see in Debian's Qt.
    if (QThread::currentThread() != thread()) {
        {
            const std::lock_guard lock(FBesideMutex);
            FBesideReports.push_back(report);
        }
        QMetaObject::invokeMethod(this, "TakeBesideReport", Qt::QueuedConnection);
        return;
    }
    QueueReport(report);
}

// One report for each queued call, so that each comes in turn with the events
// posted before it.
void TApplication::TakeBesideReport()
{
    TErrorReport report;
    {
        const std::lock_guard lock(FBesideMutex);
        if (FBesideReports.empty())
            return;
        report = FBesideReports.front();
        FBesideReports.erase(FBesideReports.begin());
    }
    QueueReport(report);
}

void TApplication::QueueReport(const TErrorReport& report)
{
    FPendingReports.push_back(report);
    if (FReporting)
        return; // shown when the report on screen has been dismissed
    if (!InputGate().MayOpenModal()) {
        // Several failures may each post a call while the gate is closed. The first to run shows
        // all waiting reports, and the later ones find the queue empty.
        InputGate().Post(this, [this] { ShowPendingReports(); });
        return;
    }
    ShowPendingReports();
}

// One report at a time, in the order the failures came.
void TApplication::ShowPendingReports()
{
    if (FReporting)
        return;
    FReporting = true;
    // Cleared even if showing a report throws; otherwise later failures would be queued and not
    // shown.
    const auto reported = qScopeGuard([this] { FReporting = false; });
    while (!FPendingReports.empty()) {
        // Copied and removed before it is shown, because the box runs an event loop in which new
        // failures can extend the queue. The loop then shows those too.
        const TErrorReport report = FPendingReports.front();
        FPendingReports.erase(FPendingReports.begin());
        ShowReport(report);
    }
}

TReportFunction TApplication::SetReportFunction(TReportFunction report)
{
    // The previous function is returned so that the caller can restore it; setting an empty one
    // brings back the message box.
    TReportFunction previous = std::move(FReport);
    FReport = std::move(report);
    return previous;
}

void TApplication::ShowReportBox(const TErrorReport& report)
{
    // Out of descriptors, a box would show no text, or lose the display.
    if (SpareDescriptors(kReportDescriptors) < kReportDescriptors) {
        std::fputs(QStringLiteral("%1: %2\n").arg(report.Title, report.Text).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        return;
    }
    const std::unique_ptr<QMessageBox> box(CreateReportBox(report));
    RunModalBox(*box);
}
