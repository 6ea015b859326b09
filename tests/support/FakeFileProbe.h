#pragma once

#include <map>
#include <set>
#include <string>

#include <QByteArray>
#include <QString>

#include "platform/system/OverwriteReach.h"

// The system calls behind TOverwriteReach, answered from tables: the facts of
// each file by name, the paths that exist, the mount table's text.
class FakeFileProbe : public TFileProbe {
public:
    TFileFacts Facts(const QByteArray& name) override
    {
        const auto found = Files.find(name.toStdString());
        return found == Files.end() ? TFileFacts{} : found->second;
    }
    QString MountInfo() override
    {
        ++MountInfoReads;
        return Table;
    }
    bool Exists(const QByteArray& path) override { return Present.count(path.toStdString()) > 0; }

    std::map<std::string, TFileFacts> Files;
    std::set<std::string> Present;
    QString Table;
    int MountInfoReads = 0;
};
