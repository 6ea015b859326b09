#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

// One row of a directory list: the directories from the root down to the
// current one, open, then the current one's subdirectories, closed, each
// indented by its depth.
struct TDirectoryRow {
    QString Text;    // the name as shown, every name apart (VisibleName; "/" for the root)
    QByteArray Path; // the full path, byte for byte as on disk
    int Level = 0;   // 0 for the root
    bool Open = false;
    friend bool operator==(const TDirectoryRow& a, const TDirectoryRow& b)
    {
        return a.Text == b.Text && a.Path == b.Path && a.Level == b.Level && a.Open == b.Open;
    }
};

// The rows for an absolute directory and the names of its subdirectories
// (sorted here, letter case ignored).
std::vector<TDirectoryRow> DirectoryRows(const QByteArray& directory, std::vector<QByteArray> subdirectories);
