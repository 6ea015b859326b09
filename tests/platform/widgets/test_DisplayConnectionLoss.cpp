// The warning Qt's Wayland plugin gives just before it ends the process,
// seen by the handler that stops a wipe first.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include "platform/widgets/DisplayConnectionLoss.h"

namespace {

std::vector<std::string> GHandedOn;
int GLosses = 0;

void Record(QtMsgType, const QMessageLogContext&, const QString& message)
{
    GHandedOn.push_back(message.toStdString());
}

void CountLoss()
{
    ++GLosses;
}

} // namespace

TEST(DisplayConnectionLoss, TheTextsOfALostConnection)
{
    const struct {
        const char* message;
        bool lost;
    } rows[] = {
        {"The Wayland connection broke. Did the Wayland compositor die?", true},
        {"The Wayland connection experienced a fatal error: Protocol error", true},
        {"Wayland does not support QWindow::requestActivate()", false},
        {"qt.qpa.wayland: The Wayland connection broke.", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(SaysDisplayConnectionLost(QString::fromLatin1(row.message)), row.lost);
    }
}

// Every message still reaches the handler before; the loss is acted on once,
// after its warning has been handed on, however often Qt repeats it.
TEST(DisplayConnectionLoss, CallsBackOnceAndHandsEveryMessageOn)
{
    qInstallMessageHandler(Record);
    CallOnDisplayConnectionLoss(CountLoss);
    qWarning("Wayland does not support QWindow::requestActivate()");
    EXPECT_EQ(GLosses, 0);
    qWarning("The Wayland connection broke. Did the Wayland compositor die?");
    EXPECT_EQ(GLosses, 1);
    qWarning("The Wayland connection broke. Did the Wayland compositor die?");
    EXPECT_EQ(GLosses, 1);
    // Installed again (a second start-up in one process), it keeps the first
    // handler before it and does not hand messages to itself.
    CallOnDisplayConnectionLoss(CountLoss);
    qWarning("after");
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(GHandedOn,
              (std::vector<std::string>{"Wayland does not support QWindow::requestActivate()",
                                        "The Wayland connection broke. Did the Wayland compositor die?",
                                        "The Wayland connection broke. Did the Wayland compositor die?", "after"}));
}
