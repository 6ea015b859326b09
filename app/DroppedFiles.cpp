#include "app/DroppedFiles.h"

#include <QByteArrayList>

namespace {

const QByteArray FileScheme = "file://";

// The path of a file URI on this host, percent escapes undone to the bytes
// the file system holds; empty for any other URI.
QByteArray LocalPath(const QByteArray& uri)
{
    if (!uri.startsWith(FileScheme))
        return QByteArray();
    const qsizetype slash = uri.indexOf('/', FileScheme.size());
    const QByteArray host = uri.mid(FileScheme.size(), slash - FileScheme.size());
    if (slash < 0 || !(host.isEmpty() || host == "localhost"))
        return QByteArray();
    return QByteArray::fromPercentEncoding(uri.mid(slash));
}

} // namespace

TCommandLine DroppedFilesRequest(const QByteArray& uriList, const std::function<TPathFacts(const QByteArray&)>& probe)
{
    QByteArrayList arguments{"vivivodod", "--"};
    for (QByteArray uri : uriList.split('\n')) {
        uri = uri.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        // A name cannot hold a zero byte: the file system would act on the
        // path cut there, another file or folder than the one named.
        if (QByteArray::fromPercentEncoding(uri).contains('\0'))
            return RefusedPath(uri, QStringLiteral("a file name holds no zero byte"));
        const QByteArray path = LocalPath(uri);
        if (path.isEmpty())
            return RefusedPath(uri, QStringLiteral("not a local file"));
        arguments.append(path);
    }
    return ParseCommandLine(arguments, probe);
}
