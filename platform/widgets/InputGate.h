#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

// What a busy window is asked to do by the user while it works.
enum class TBusyRequest { Stop, Close };

// The one answer to "may this act now?": whether the user's input or an
// assistive tool's request may reach a widget, whether a modal report may
// open, and whether work posted to the loop may run. The forms, the
// accessibility layer and the application object ask it.
//
//  - A window that takes no input (a disabled form) gets none, and input
//    still queued for it when it takes input again is dropped as the loop
//    delivers it: input made while it took none is never acted on later.
//  - While a window is busy (a command runs beside the loop), every window
//    takes no input but a modal box the command opens itself (its
//    question); Escape and a close request for the busy window are handed
//    to the command instead, so that it can stop. No report opens and no
//    posted work runs: they wait until the window is no longer busy.
//  - Another window's modal box keeps input from every window but itself,
//    as Qt does.
class TInputGate : public QObject {
public:
    static TInputGate& Instance();

    // Whether input may reach widget now (null: nothing to hold back).
    bool Admits(const QWidget* widget) const;
    // Whether event, sent to watched (a widget or a window), is input that
    // must not reach it.
    bool Drops(QObject* watched, const QEvent* event) const;
    // Whether a modal box of the program's own (a report) may open now.
    bool MayOpenModal() const;
    // Whether work posted to the loop may run now.
    bool MayRunPosted() const { return !Busy(); }

    // window takes input, or none (its look does not change). Taking input
    // again comes once the input queued meanwhile has been dropped and no
    // window is busy; then taken, if any, is called.
    void SetTakesInput(QWidget* window, bool takes, std::function<void()> taken = nullptr);

    // window is busy until EndBusy; requests is told of Escape (Stop) and of
    // a close request for window (Close), which never reaches it meanwhile.
    void BeginBusy(QWidget* window, std::function<void(TBusyRequest)> requests);
    void EndBusy();
    bool Busy() const { return FBusy; }
    // The window that is busy (null when none is): assistive technology reads
    // it busy, and is told when it becomes busy and when it stops being busy.
    const QWidget* BusyWindow() const { return FBusyWindow; }

    // Queues work for the loop, as a queued call on context (dropped if
    // context is gone); work that comes due while a window is busy waits
    // until it no longer is.
    void Post(QObject* context, std::function<void()> work);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TInputGate() = default;
    const QWidget* WidgetOf(QObject* watched) const;
    bool RequestOfBusyWindow(QObject* watched, QEvent* event);

    struct TWaiting {
        QPointer<QObject> Context;
        std::function<void()> Work;
    };

    std::vector<QPointer<QWidget>> FNoInput;
    // Windows taking input again once the enabling's queued input is dropped.
    struct TDropping {
        unsigned Enabling = 0;
        std::function<void()> Taken;
    };
    std::map<const QWidget*, TDropping> FDropping;
    unsigned FEnablings = 0;
    bool FBusy = false;
    QPointer<QWidget> FBusyWindow;
    std::function<void(TBusyRequest)> FBusyRequests;
    std::vector<TWaiting> FWaiting;
    std::vector<std::function<void()>> FTakenAfterBusy;
};

TInputGate& InputGate();

// A window busy for as long as it lives.
class TBusyWindow {
public:
    TBusyWindow(QWidget* window, std::function<void(TBusyRequest)> requests)
    {
        InputGate().BeginBusy(window, std::move(requests));
    }
    ~TBusyWindow() { InputGate().EndBusy(); }
    TBusyWindow(const TBusyWindow&) = delete;
    TBusyWindow& operator=(const TBusyWindow&) = delete;
};
