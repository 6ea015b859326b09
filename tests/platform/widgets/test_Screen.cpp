/*
 * Checks that the busy cursor is laid over the application as Qt's override cursor, leaving a
 * window's own cursor as it was.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include "platform/widgets/Screen.h"

TEST(TScreen, HourGlassOverEveryWindowAndDefaultRestoresAtOnce)
{
    QWidget window;
    window.setCursor(Qt::IBeamCursor);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt stacks override cursors, so a second one pushed here would survive the single default
    // below.
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);

    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "one default undoes any number of busy requests";
    EXPECT_EQ(window.cursor().shape(), Qt::IBeamCursor);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
