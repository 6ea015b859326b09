#include "support/WidgetTesting.h"

#include <QApplication>
#include <QWidget>

void ShowAndSettle(QWidget& window)
{
    window.show();
    // Showing posts the expose and the first paint; a few passes deliver them.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

bool ShowAndActivate(QWidget& window)
{
    ShowAndSettle(window);
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    return QApplication::activeWindow() == &window;
}
