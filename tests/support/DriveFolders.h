/*
 * Builds two real directories and one path that is never created, makes first/sub the current
 * directory for the test and hands all three out as volumes. TearDown returns to the directory
 * that was current before.
 */
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "platform/system/Drives.h"

// Three volumes in a temporary folder, the last of which has gone.
class DriveFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        previous = QDir::currentPath();
        first = temporary.filePath("first");
        second = temporary.filePath("second");
        gone = temporary.filePath("gone");
        ASSERT_TRUE(QDir().mkpath(first + "/sub"));
        ASSERT_TRUE(QDir().mkpath(second));
        ASSERT_TRUE(QDir::setCurrent(first + "/sub"));
        first = QDir(first).canonicalPath();
        second = QDir(second).canonicalPath();
        // canonicalPath() is empty for a path that does not exist, so this one is put together
        // from its existing parent.
        gone = QDir(temporary.path()).canonicalPath() + "/gone";
    }
    void TearDown() override { QDir::setCurrent(previous); }

    std::vector<TVolume> Volumes() const { return {{first, "first"}, {second, "second"}, {gone, "gone"}}; }

    QTemporaryDir temporary;
    QString previous;
    QString first;
    QString second;
    QString gone;
};
