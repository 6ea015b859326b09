#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <QByteArray>
#include <QString>

#include "platform/system/OverwriteReach.h"

// The system calls behind TOverwriteReach, answered from tables: the facts of
// each file by name, the paths that exist, the mount table's text, the ext4
// options of each device (none given: ext4's defaults).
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
    TVolumeOptions Ext4Options(std::uint64_t device) override
    {
        ++Ext4OptionsReads[device];
        const auto found = Options.find(device);
        return found == Options.end() ? TVolumeOptions{{"rw", "delalloc", "data=ordered"}, 0} : found->second;
    }

    std::map<std::string, TFileFacts> Files;
    std::set<std::string> Present;
    QString Table;
    int MountInfoReads = 0;
    std::map<std::uint64_t, TVolumeOptions> Options;
    std::map<std::uint64_t, int> Ext4OptionsReads;
};
