/*
 * Puts a gauge at position 0 on a 201 x 40 window and shows it before each test.
 */
#include "MainGaugeWindow.h"

#include "platform/widgets/FocusOrder.h"
#include "support/WidgetTesting.h"

void MainGaugeWindow::SetUp()
{
    window.resize(201, 40);
    gauge = new TProgress(&window);
    gauge->SetBounds(16, 8, 169, 22);
    gauge->SetPosition(0);
    gauge->SetParentColor(false);
    SetTabOrder(gauge, 8);
    ShowAndSettle(window);
}
