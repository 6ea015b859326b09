/*
 * Builds the rows by walking the path's parts down from the root, then appending the sorted
 * subdirectories one level below the last open row.
 */
#include "platform/system/DirectoryRows.h"

#include <algorithm>

#include <QFile>

#include "platform/system/DirectoryListing.h"
#include "platform/system/VisibleName.h"

std::vector<TDirectoryRow> DirectoryRows(const QByteArray& directory, std::vector<QByteArray> subdirectories)
{
    std::vector<TDirectoryRow> rows{{QStringLiteral("/"), QByteArray("/"), 0, true}};
    QByteArray path = "/";
    for (const QByteArray& part : directory.split('/')) {
        if (part.isEmpty())
            continue;
        path = JoinPath(path, part);
        // The row count before the push is the depth: in "/usr/lib", usr gets 1, lib 2 and the
        // subdirectories 3.
        rows.push_back({VisibleName(part), path, int(rows.size()), true});
    }
    std::sort(subdirectories.begin(), subdirectories.end(), [](const QByteArray& a, const QByteArray& b) {
        const int byText = QFile::decodeName(a).compare(QFile::decodeName(b), Qt::CaseInsensitive);
        // Names equal but for case fall back to bytes, fixing their order.
        return byText != 0 ? byText < 0 : a < b;
    });
    const int level = int(rows.size());
    for (const QByteArray& name : subdirectories)
        rows.push_back({VisibleName(name), JoinPath(path, name), level, false});
    return rows;
}
