/*
 * Watches Qt's log messages for the warnings that announce a broken Wayland connection, and runs
 * the registered function at the first one. Each message goes to the earlier handler first, so the
 * warning is already passed on when that function runs.
 */
#include "platform/widgets/DisplayConnectionLoss.h"

#include <atomic>
#include <mutex>

#include <QtGlobal>

namespace {

QtMessageHandler GPrevious = nullptr;
std::atomic<void (*)()> GAtLoss{nullptr};
std::once_flag GLoss;

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (GPrevious)
        GPrevious(type, context, message);
    void (*const atLoss)() = GAtLoss.load();
    if (atLoss && SaysDisplayConnectionLost(message))
        std::call_once(GLoss, atLoss);
}

} // namespace

bool SaysDisplayConnectionLost(const QString& message)
{
    // Qt 6.4's two texts: a broken pipe or a reset, and any other error of
    // the connection.
    return message.startsWith(QLatin1String("The Wayland connection broke.")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void CallOnDisplayConnectionLoss(void (*atLoss)())
{
    // Stored before the handler is installed, so the first message it receives already finds the
    // function.
    GAtLoss.store(atLoss);
    const QtMessageHandler previous = qInstallMessageHandler(HandleMessage);
    // On a second call Qt returns HandleMessage itself; keeping that as the previous handler would
    // make it call itself without end.
    if (previous != HandleMessage)
        GPrevious = previous;
}
