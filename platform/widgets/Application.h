#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include <QIcon>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/FormKeeper.h"

// What the standard error report shows.
struct TErrorReport {
    QString Text;
    QString Title;
    QMessageBox::Icon Icon = QMessageBox::Critical;
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
    // Shown under the text, in the box's smaller print; empty: none.
    QString Details;
};

// Shows a report and returns when the user has dismissed it.
using TReportFunction = std::function<void(const TErrorReport&)>;

// The program's title from its file's name: no directory, no extension, the
// first character as stored and the rest in lower case.
QString TitleFromFileName(const QString& fileName);

// The report's text for a failure's message: a full stop appended unless the
// message is empty or already ends a sentence.
QString ReportText(const QString& message);

// The message box of a report: stop icon, one OK button, modal over every
// other window of the program.
QMessageBox* CreateReportBox(const TErrorReport& report);

// Runs a box's modal loop; afterwards the window that was active before is
// active again. Returns the box's result.
int RunModalBox(QMessageBox& box);

// The application object: the program's title and icon, its forms, the message
// loop and the standard error report. One exists while the program runs (the
// global Application); it needs the QApplication to exist already.
class TApplication : public QObject, public TFormKeeper {
    Q_OBJECT
public:
    explicit TApplication(const QString& programFileName);
    ~TApplication() override;

    QString Title() const { return FTitle; }
    // The title of the boxes the program shows: its title, cut short.
    QString ReportTitle() const;
    QIcon Icon() const { return FIcon; }
    void SetIcon(const QIcon& icon);

    // Creates a form, stores it in reference and keeps it until the program ends.
    // The first form created this way becomes the main form.
    template <class Form> void CreateForm(Form*& reference)
    {
        reference = new Form();
        AddForm(reference);
    }
    // The application owns the form from then on, until RemoveForm.
    void AddForm(TForm* form);
    // Called by a form that is destroyed early (closed with the action free).
    void RemoveForm(TForm* form) override;
    TForm* MainForm() const override { return FMainForm; }
    const std::vector<TForm*>& Forms() const { return FForms; }

    // Shows the main form and handles messages until a quit request arrives;
    // then destroys the forms, the last created first. Returns the exit code:
    // 0 unless SetExitCode gave another.
    int Run();
    int ExitCode() const { return FExitCode; }
    void SetExitCode(int exitCode) { FExitCode = exitCode; }
    // Posts a quit request: the loop ends once the current message is handled.
    void Terminate() override;
    bool Terminated() const { return FTerminated; }

    // The standard error report of a failure that left an event handler.
    void ShowException(const std::exception& failure);
    // The boundary's handler: shows the report at once, except inside a paint
    // (after it, from the loop), while a report is shown (after that one) or
    // while a window is busy (after that): a report is a modal loop and must
    // not run inside any of them. From another thread, the loop's thread
    // reports it.
    void HandleException(const std::exception& failure);

    // Replaces the way a report is shown (tests see it without a modal loop);
    // returns the previous one. An empty function restores the message box.
    TReportFunction SetReportFunction(TReportFunction report);

    // The message box of a report, modal over every other window; afterwards
    // the window that was active before is active again.
    static void ShowReportBox(const TErrorReport& report);

    void DestroyForms();

    // Minimising the main form minimises the program: the other visible forms
    // hide with it and come back when it is restored.
    void MainFormMinimized(bool minimized) override;

private:
    // Takes the first report of work beside the loop (HandleException on its
    // thread), queued by name.
    Q_INVOKABLE void TakeBesideReport();
    QString FTitle;
    QIcon FIcon;
    std::vector<TForm*> FForms;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    int FExitCode = 0;
    void QueueReport(const TErrorReport& report);
    void ShowPendingReports();
    void ShowReport(const TErrorReport& report);
    TErrorReport ReportFor(const std::exception& failure) const;

    TReportFunction FReport;
    std::vector<TErrorReport> FPendingReports;
    // Reports of work beside the loop, not yet taken by the loop's thread.
    std::mutex FBesideMutex;
    std::vector<TErrorReport> FBesideReports;
    bool FReporting = false;
    TBoundaryHandler FPreviousHandler;
    std::vector<QPointer<TForm>> FHiddenWithMainForm;
};

extern TApplication* Application;
