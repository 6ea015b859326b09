// A drop's text/uri-list read into the request the command line would make.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/DroppedFiles.h"

namespace {

// Looks the path up as the system would: a C string, cut at its first zero byte.
TPathFacts LookUp(const QByteArray& bytes)
{
    // Without a zero byte indexOf gives -1 and the whole array is the path. With one, "/home/u/-n"
    // followed by a zero and "garbage" is looked up as "/home/u/-n" and found, so code that let
    // such a name through would open the wrong file, and the rows below would show it.
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray path = zero < 0 ? bytes : bytes.left(zero);
    // Keys are compared byte for byte, so the name ending in the single byte E9 is found only if
    // the escape was undone without any text decoding.
    static const std::map<QByteArray, TPathFacts> disk = {
        {"/home/u/a b.txt", {TPathKind::RegularFile, "/home/u", "a b.txt", {}}},
        {"/home/u/caf\xe9", {TPathKind::RegularFile, "/home/u", "caf\xe9", {}}},
        {"/home/u/-n", {TPathKind::RegularFile, "/home/u", "-n", {}}},
        {"/home/u", {TPathKind::Directory, "/home/u", {}, {}}},
        {"/home/u/sub", {TPathKind::Directory, "/home/u/sub", {}, {}}},
    };
    const auto found = disk.find(path);
    // Default facts stand for a path that leads nowhere, as "/home/u/gone" does.
    return found == disk.end() ? TPathFacts{} : found->second;
}

} // namespace

// The lookup is handed in as a function, so the rows are judged against the small table above and
// the machine's own disk plays no part.
TEST(DroppedFiles, EachUriListAsks)
{
    // A row has either a directory to open or a message, not both. A refused drop leaves directory
    // and selection empty even when an earlier line was good, as in the row where "/home/u/-n"
    // comes before the bad folder.
    const struct {
        const char* name;
        QByteArray uris;
        QByteArray directory;
        QByteArrayList selected;
        QString message; // empty: the window lists the directory
    } rows[] = {
        {"escapes undone byte for byte, comments and blank lines passed over",
         "# from a file manager\r\nfile:///home/u/a%20b.txt\r\n\r\nfile:///home/u/caf%E9\r\n",
         "/home/u",
         {"a b.txt", "caf\xe9"},
         {}},
        {"this host by its name", "file://localhost/home/u/-n\n", "/home/u", {"-n"}, {}},
        {"a folder", "file:///home/u\r\n", "/home/u", {}, {}},
        {"another host's file",
         "file://elsewhere/home/u/-n\r\n",
         {},
         {},
         "'file://elsewhere/home/u/-n': not a local file"},
        {"a web address", "https://example.org/x\r\n", {}, {}, "'https://example.org/x': not a local file"},
        {"a file gone", "file:///home/u/gone\r\n", {}, {}, "'/home/u/gone': there is no such file or folder"},
        {"a folder and a file",
         "file:///home/u\r\nfile:///home/u/-n\r\n",
         {},
         {},
         "'/home/u/-n': one folder opens alone, and files only with files of their folder"},
        // The file system would see the path cut at the zero byte: another
        // file or folder than the one named.
        {"a zero byte before a parent step",
         "file:///home/u/sub%00/..\r\n",
         {},
         {},
         "'file:///home/u/sub%00/..': a file name holds no zero byte"},
        {"a zero byte after a file's name",
         "file:///home/u/-n%00garbage\r\n",
         {},
         {},
         "'file:///home/u/-n%00garbage': a file name holds no zero byte"},
        {"a zero byte at the end, after a good file",
         "file:///home/u/-n\r\nfile:///home/u%00\r\n",
         {},
         {},
         "'file:///home/u%00': a file name holds no zero byte"},
        {"a zero byte in the host",
         "file://localhost%00/home/u\r\n",
         {},
         {},
         "'file://localhost%00/home/u': a file name holds no zero byte"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TCommandLine request = DroppedFilesRequest(row.uris, LookUp);
        // The window opens exactly when there is no message, so one column of the table settles
        // both checks.
        EXPECT_EQ(request.OpensWindow, row.message.isEmpty());
        EXPECT_EQ(request.Message.toStdString(), row.message.toStdString());
        EXPECT_EQ(request.Directory.toStdString(), row.directory.toStdString());
        EXPECT_EQ(request.Selected, row.selected);
    }
}
