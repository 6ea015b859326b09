/*
 * Sorts a path by what lstat finds there and gives the resolved absolute folder to work in.
 * ProbePath picks the branch, and ProbeFile runs ProbeDirectory on the parent, so a file in a
 * folder that cannot be listed returns that folder's refusal.
 */
#include "platform/system/PathProbe.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TPathFacts Refused(int error)
{
    TPathFacts facts;
    // ENOTDIR is missing too: nothing can lie below a plain file.
    facts.Kind = error == ENOENT || error == ENOTDIR ? TPathKind::Missing : TPathKind::Unreachable;
    facts.Reason = QString::fromLocal8Bit(std::strerror(error));
    return facts;
}

// The absolute path of a directory with its links resolved; empty, with
// errno set, when the system cannot give it.
QByteArray Resolved(const QByteArray& directory)
{
    char* resolved = realpath(directory.constData(), nullptr);
    if (!resolved)
        return QByteArray();
    QByteArray result(resolved);
    // realpath allocated this buffer because it was given null, so it is freed here once copied.
    std::free(resolved);
    return result;
}

TPathFacts ProbeDirectory(const QByteArray& path)
{
    // Listing it needs both: entering it and reading its entries.
    if (access(path.constData(), R_OK | X_OK) != 0)
        return Refused(errno);
    TPathFacts facts;
    facts.Folder = Resolved(path);
    if (facts.Folder.isEmpty())
        return Refused(errno);
    facts.Kind = TPathKind::Directory;
    return facts;
}

TPathFacts ProbeFile(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    // "x" gives ".", "/x" gives "/" and "a/b/x" gives "a/b".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    TPathFacts facts = ProbeDirectory(folder);
    if (facts.Kind != TPathKind::Directory)
        return facts;
    facts.Kind = TPathKind::RegularFile;
    facts.Name = path.mid(slash + 1);
    return facts;
}

} // namespace

TPathFacts ProbePath(const QByteArray& path)
{
    if (path.isEmpty())
        return Refused(ENOENT);
    struct stat status {};
    if (lstat(path.constData(), &status) != 0)
        return Refused(errno);
    if (S_ISDIR(status.st_mode))
        return ProbeDirectory(path);
    if (S_ISREG(status.st_mode))
        return ProbeFile(path);
    // stat follows the link and overwrites status, so the last test sees the target. A dangling
    // link fails stat and ends as Other.
    if (S_ISLNK(status.st_mode) && stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        return ProbeDirectory(path);
    TPathFacts facts;
    facts.Kind = TPathKind::Other;
    return facts;
}
