/*
 * Moves the process into a temporary directory for a test and back afterwards, and reads, writes
 * and inspects files by raw-byte path.
 */
#include "support/ScratchDirectory.h"

#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include <QDir>

void ScratchDirectoryTest::SetUp()
{
    ASSERT_TRUE(FScratch.isValid());
    FPrevious = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(FScratch.path()));
}

void ScratchDirectoryTest::TearDown()
{
    QDir::setCurrent(FPrevious);
}

std::string ReadWhole(const QByteArray& path)
{
    std::ifstream in(path.constData(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(const QByteArray& path, const std::string& content, mode_t mode)
{
    std::ofstream(path.constData(), std::ios::binary) << content;
    // The umask can narrow the mode a file is created with, so chmod sets it exactly.
    ASSERT_EQ(chmod(path.constData(), mode), 0) << path.constData();
}

bool Exists(const QByteArray& path)
{
    struct stat status;
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return lstat(path.constData(), &status) == 0;
}

mode_t ModeOf(const QByteArray& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.constData(), &status), 0) << path.constData();
    return status.st_mode & 07777;
}
