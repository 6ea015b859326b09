/*
 * Checks that a drive selector takes the process's current directory along to the chosen volume,
 * and that a failed choice leaves the drive, the shown entry and the current directory as they
 * were.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QDir>

#include "platform/widgets/Application.h"
#include "platform/widgets/DriveComboBox.h"
#include "support/DriveFolders.h"

TEST_F(DriveFolders, SelectorKeepsItsStateWhenAVolumeCannotBeMadeCurrent)
{
    TApplication application("/bin/vivivodod");
    std::vector<TErrorReport> reports;
    application.SetReportFunction([&](const TErrorReport& report) { reports.push_back(report); });
    TDriveComboBox selector;
    selector.SetVolumeSource([this] { return Volumes(); });
    selector.SetDrive(first);
    // Attached after the first SetDrive, so only the two switches that follow are counted.
    int changes = 0;
    selector.SetOnChange([&](QObject*) { ++changes; });

    selector.SetDrive(second);
    EXPECT_EQ(selector.Drive(), second);
    EXPECT_EQ(QDir::currentPath(), second);
    selector.SetDrive(first);
    EXPECT_EQ(QDir::currentPath(), first + "/sub") << "the volume's own directory comes back";
    EXPECT_EQ(changes, 2);

    // The user picks the volume that has gone.
    emit selector.activated(selector.findData(gone));
    // A failure in the user's pick ends up in the report function, not as an exception.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Text, "Invalid drive.");
    EXPECT_EQ(selector.Drive(), first);
    EXPECT_EQ(selector.currentData().toString(), first);
    EXPECT_EQ(QDir::currentPath(), first + "/sub");
    EXPECT_EQ(changes, 2);
}
