#include "platform/widgets/InputGate.h"

#include <algorithm>
#include <utility>

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/UserInput.h"

namespace {

// Posted to the gate when a window takes input again, twice in turn: Qt
// delivers an event posted while posted events are being delivered only on
// the loop's next pass, after the window system's queued events, so once the
// second arrives every input queued before has been delivered (and dropped).
class TQueuedInputMark : public QEvent {
public:
    TQueuedInputMark(const QWidget* window, unsigned enabling, bool last)
        : QEvent(Kind()), Window(window), Enabling(enabling), Last(last)
    {
    }
    static QEvent::Type Kind()
    {
        static const QEvent::Type kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }

    const QWidget* const Window;
    const unsigned Enabling; // which enabling posted it
    const bool Last;
};

// Tells assistive technology that window became busy or stopped being busy;
// the state itself is read from the gate.
void TellBusyChanged(QWidget* window)
{
    if (!window || !QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(window, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

TInputGate& TInputGate::Instance()
{
    // Never destroyed: windows may still ask it while the program ends.
    static auto* gate = new TInputGate;
    return *gate;
}

TInputGate& InputGate()
{
    return TInputGate::Instance();
}

bool TInputGate::Admits(const QWidget* widget) const
{
    if (!widget)
        return true;
    const QWidget* window = widget->window();
    const QWidget* modal = QApplication::activeModalWidget();
    if (FBusy)
        return modal && window == modal && window != FBusyWindow;
    if (modal && modal != window)
        return false;
    if (FDropping.count(window))
        return false;
    return std::none_of(FNoInput.begin(), FNoInput.end(),
                        [window](const QPointer<QWidget>& held) { return held == window; });
}

const QWidget* TInputGate::WidgetOf(QObject* watched) const
{
    if (const auto* widget = qobject_cast<const QWidget*>(watched))
        return widget;
    if (!watched->isWindowType())
        return nullptr;
    // Input comes to a window's QWindow before its widgets.
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->windowHandle() == watched)
            return window;
    return nullptr;
}

bool TInputGate::Drops(QObject* watched, const QEvent* event) const
{
    if (!IsUserInput(event->type()))
        return false;
    const QWidget* widget = WidgetOf(watched);
    // A window that is none of ours (a drag's, Qt's own) is held back only
    // while a window is busy.
    return widget ? !Admits(widget) : FBusy;
}

bool TInputGate::MayOpenModal() const
{
    return !FBusy && !PaintInProgress();
}

void TInputGate::SetTakesInput(QWidget* window, bool takes, std::function<void()> taken)
{
    FNoInput.erase(std::remove_if(FNoInput.begin(), FNoInput.end(),
                                  [window](const QPointer<QWidget>& held) { return !held || held == window; }),
                   FNoInput.end());
    if (!takes) {
        FNoInput.emplace_back(window);
        FDropping.erase(window);
        return;
    }
    // Nothing is handled here: taking input again is one of a command's
    // final steps, and other queued work must wait until it has ended.
    FDropping[window] = {++FEnablings, std::move(taken)};
    QCoreApplication::postEvent(this, new TQueuedInputMark(window, FEnablings, false));
}

bool TInputGate::event(QEvent* event)
{
    if (event->type() != TQueuedInputMark::Kind())
        return QObject::event(event);
    const auto* mark = static_cast<const TQueuedInputMark*>(event);
    const auto dropping = FDropping.find(mark->Window);
    // A mark of an earlier enabling says nothing about input queued since.
    if (dropping == FDropping.end() || dropping->second.Enabling != mark->Enabling)
        return true;
    if (mark->Last) {
        const std::function<void()> taken = std::move(dropping->second.Taken);
        FDropping.erase(dropping);
        if (taken && FBusy)
            FTakenAfterBusy.push_back(taken);
        else if (taken)
            RunInBoundary(taken);
    } else
        QCoreApplication::postEvent(this, new TQueuedInputMark(mark->Window, mark->Enabling, true));
    return true;
}

void TInputGate::BeginBusy(QWidget* window, std::function<void(TBusyRequest)> requests)
{
    FBusy = true;
    FBusyWindow = window;
    FBusyRequests = std::move(requests);
    // Installed last, so it sees each event before every other filter.
    qApp->installEventFilter(this);
    TellBusyChanged(window);
}

void TInputGate::EndBusy()
{
    qApp->removeEventFilter(this);
    QWidget* const window = FBusyWindow;
    FBusy = false;
    FBusyWindow = nullptr;
    FBusyRequests = nullptr;
    TellBusyChanged(window);
    std::vector<std::function<void()>> taken = std::move(FTakenAfterBusy);
    FTakenAfterBusy.clear();
    for (const std::function<void()>& told : taken)
        RunInBoundary(told);
    // What waited goes to the back of the queue, after what came meanwhile.
    std::vector<TWaiting> waiting = std::move(FWaiting);
    FWaiting.clear();
    for (TWaiting& work : waiting)
        if (work.Context)
            Post(work.Context, std::move(work.Work));
}

bool TInputGate::RequestOfBusyWindow(QObject* watched, QEvent* event)
{
    const bool toBusyWindow = FBusyWindow && (watched == FBusyWindow || watched == FBusyWindow->windowHandle());
    if (event->type() == QEvent::Close && toBusyWindow) {
        event->ignore();
        if (FBusyRequests)
            FBusyRequests(TBusyRequest::Close);
        return true;
    }
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    // Escape in the command's own box is the box's (Cancel).
    const QWidget* widget = WidgetOf(watched);
    if (widget && Admits(widget))
        return false;
    if (FBusyRequests)
        FBusyRequests(TBusyRequest::Stop);
    return true;
}

bool TInputGate::eventFilter(QObject* watched, QEvent* event)
{
    bool request = false;
    RunInBoundary([&] { request = RequestOfBusyWindow(watched, event); });
    if (request)
        return true;
    if (event->type() == QEvent::Close) {
        // No window closes while one is busy but the command's own box.
        const QWidget* widget = WidgetOf(watched);
        if (widget && !Admits(widget)) {
            event->ignore();
            return true;
        }
        return false;
    }
    return Drops(watched, event);
}

void TInputGate::Post(QObject* context, std::function<void()> work)
{
    QMetaObject::invokeMethod(
        context,
        [this, context = QPointer<QObject>(context), work = std::move(work)]() mutable {
            if (!MayRunPosted()) {
                FWaiting.push_back({context, std::move(work)});
                return;
            }
            RunInBoundary(work);
        },
        Qt::QueuedConnection);
}
