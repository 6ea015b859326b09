#pragma once

#include <string>

#include <gtest/gtest.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fixture whose tests run in a fresh temporary directory that is the
// process's current directory, so bare file names resolve inside it.
class ScratchDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString ScratchPath() const { return FScratch.path(); }

private:
    QTemporaryDir FScratch;
    QString FPrevious;
};

// Small file helpers for such tests; paths are raw bytes.
std::string ReadWhole(const QByteArray& path);
void WriteWhole(const QByteArray& path, const std::string& content, mode_t mode = 0644);
bool Exists(const QByteArray& path);
mode_t ModeOf(const QByteArray& path);
