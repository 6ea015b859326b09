// Linked only into vivivodod_test_input, a test build of the program for
// displays without a seat (weston's headless backend has none, and no X
// tools reach it). VIVIVODOD_TEST_INPUT holds commands separated by ";",
// given one after the other once the main window is first exposed, each as
// the window system's own input (through QWindowSystemInterface, so that
// the input gate, shortcuts and focus act on it as on a user's):
//   click X Y   a left click at (X, Y) of the main window, in its pixels
//   key KEYS    a key stroke as QKeySequence spells it ("Alt+D", "Escape")
#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include "app/Unit1.h"

namespace {

void Give(const QStringList& commands, int next)
{
    if (next >= commands.size() || !Form1 || !Form1->windowHandle())
        return;
    QWindow* window = Form1->windowHandle();
    const QStringList words = commands[next].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() == 3 && words[0] == QLatin1String("click")) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(words[1].toInt(), words[2].toInt()));
    } else if (words.size() == 2 && words[0] == QLatin1String("key")) {
        const QKeyCombination key = QKeySequence::fromString(words[1], QKeySequence::PortableText)[0];
        QTest::keyClick(window, key.key(), key.keyboardModifiers());
    } else {
        std::fprintf(stderr, "vivivodod_test_input: cannot give \"%s\"\n", qPrintable(commands[next]));
        return;
    }
    // Each after the last has been handled, as a user's come.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [commands, next] { Give(commands, next + 1); }, Qt::QueuedConnection);
}

class TFirstExposure : public QObject {
public:
    explicit TFirstExposure(QStringList commands) : FCommands(std::move(commands)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && Form1 && watched == Form1->windowHandle() &&
            Form1->windowHandle()->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            const QStringList commands = FCommands;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [commands] { Give(commands, 0); }, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QStringList FCommands;
};

void InstallTestInput()
{
    const QString script = qEnvironmentVariable("VIVIVODOD_TEST_INPUT");
    if (script.isEmpty())
        return;
    auto* exposure = new TFirstExposure(script.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    exposure->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(exposure);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallTestInput)
