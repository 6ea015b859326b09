// The command line as one table: what each set of arguments prints, with
// which exit code, and which directory and files a window opens on. Paths are
// looked up in a made-up file system, so every row is independent of disk.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/CommandLine.h"

namespace {

// Describes a directory by the place it leads to, which need not be the path that was looked up:
// "docs" is entered as Folder("/data/docs"), and the row for it expects the window to open on
// /data/docs. The name and the error text stay empty.
TPathFacts Folder(const QByteArray& folder)
{
    return {TPathKind::Directory, folder, {}, {}};
}

// Keeps the folder apart from the name, because the results are compared in those two parts.
// "b.txt" and "./b.txt" are both entered as ("/home/u", "b.txt"), so a.txt and ./b.txt count as
// files of one directory, and the second is selected as plain "b.txt".
TPathFacts File(const QByteArray& folder, const QByteArray& name)
{
    return {TPathKind::RegularFile, folder, name, {}};
}

// /home/u is the current directory; "docs" is a link to /data/docs.
const std::map<QByteArray, TPathFacts> Disk = {
    {".", Folder("/home/u")},
    {"/tmp", Folder("/tmp")},
    {"docs", Folder("/data/docs")},
    {"a.txt", File("/home/u", "a.txt")},
    {"b.txt", File("/home/u", "b.txt")},
    {"./b.txt", File("/home/u", "b.txt")},
    {"/tmp/c", File("/tmp", "c")},
    {"docs/d", File("/data/docs", "d")},
    {"/data/docs/e", File("/data/docs", "e")},
    {"-dash", File("/home/u", "-dash")},
    {".profile", File("/home/u", ".profile")},
    {"link", {TPathKind::Other, {}, {}, {}}},
    {"closed", {TPathKind::Unreachable, {}, {}, QStringLiteral("Permission denied")}},
};

// Passed to ParseCommandLine as its view of the disk. Paths are matched byte for byte with no
// normalising, so each spelling that a row expects to be found needs its own key in Disk. A path
// without a key gets default TPathFacts, which the "missing" rows expect to be reported as no such
// file or directory.
TPathFacts LookUp(const QByteArray& path)
{
    const auto found = Disk.find(path);
    return found == Disk.end() ? TPathFacts{} : found->second;
}

// One command line and what must come of it. The rows are filled by position, so the order of the
// fields matters, and a new field belongs at the end with a default if the existing rows are to
// keep their meaning.
struct Row {
    const char* name;
    QByteArrayList arguments; // after the program's name
    // The table uses 2 for a refusal and 0 for help, version and an opened window.
    int exitCode;
    // Needed beside the exit code: --help ends with 0 and opens nothing, while a plain "a.txt"
    // also has 0 but opens a window.
    bool window;
    std::string output; // "help", "version" or ""
    std::string error;
    // Empty for a refusal, and also where a window opens although no path was given, as in the
    // first row.
    QByteArray directory;
    // Names within the directory, in the order of the arguments.
    QByteArrayList selected;
    // Compared only in rows where a window opens.
    QByteArrayList qtArguments; // after the program's name
    bool showHidden = false;
    bool verbose = false;
};

// Turns the table's short words into the program's real texts, so the rows hold no copy of them.
// Other strings come back unchanged, which makes "" mean that nothing is printed.
std::string Expected(const std::string& output)
{
    if (output == "help")
        return HelpText().toStdString();
    if (output == "version")
        return VersionText().toStdString();
    return output;
}

TEST(CommandLine, EachArgumentListAsks)
{
    // Refusal texts end with a newline, and a path inside them is escaped. In the row with the odd
    // name, the newline byte is expected as a backslash and "n", and byte 0xe9 as a backslash and
    // its octal digits 351 (3*64 + 5*8 + 1 = 233). The rows with "--" rely on Disk having no key
    // "-v" or "--help": the refusal as a missing file proves that they were taken as paths.
    const std::vector<Row> rows = {
        {"none: the current directory", {}, 0, true, "", "", "", {}, {}},
        {"--help", {"--help"}, 0, false, "help", "", "", {}, {}},
        {"-h", {"-h"}, 0, false, "help", "", "", {}, {}},
        {"--version", {"--version"}, 0, false, "version", "", "", {}, {}},
        {"help wins over later paths", {"--help", "missing"}, 0, false, "help", "", "", {}, {}},
        {"an unknown long option",
         {"--frobnicate"},
         2,
         false,
         "",
         "vivivodod: unknown option '--frobnicate' (see vivivodod --help)\n",
         "",
         {},
         {}},
        {"an unknown short option",
         {"-x", "a.txt"},
         2,
         false,
         "",
         "vivivodod: unknown option '-x' (see vivivodod --help)\n",
         "",
         {},
         {}},
        {"an option after a path still counts",
         {"a.txt", "--frobnicate"},
         2,
         false,
         "",
         "vivivodod: unknown option '--frobnicate' (see vivivodod --help)\n",
         "",
         {},
         {}},
        {"a path that does not exist",
         {"missing"},
         2,
         false,
         "",
         "vivivodod: 'missing': no such file or directory\n",
         "",
         {},
         {}},
        {"a path's name is shown on one line, its bytes told apart",
         {"new\nline\xe9"},
         2,
         false,
         "",
         "vivivodod: 'new\\nline\\351': no such file or directory\n",
         "",
         {},
         {}},
        {"-v before files", {"-v", "a.txt", "b.txt"}, 0, true, "", "", "/home/u", {"a.txt", "b.txt"}, {}, false, true},
        {"--verbose after a directory", {"docs", "--verbose"}, 0, true, "", "", "/data/docs", {}, {}, false, true},
        {"-v after -- is a path",
         {"--", "-v"},
         2,
         false,
         "",
         "vivivodod: '-v': no such file or directory\n",
         "",
         {},
         {}},
        {"a refused path says why", {"closed"}, 2, false, "", "vivivodod: 'closed': Permission denied\n", "", {}, {}},
        {"a link to a file",
         {"link"},
         2,
         false,
         "",
         "vivivodod: 'link': not a regular file or a directory\n",
         "",
         {},
         {}},
        {"a hidden file, shown with the other dot names",
         {".profile"},
         0,
         true,
         "",
         "",
         "/home/u",
         {".profile"},
         {},
         true},
        {"a directory", {"/tmp"}, 0, true, "", "", "/tmp", {}, {}},
        {"a linked directory is listed where it leads", {"docs"}, 0, true, "", "", "/data/docs", {}, {}},
        {"one file", {"a.txt"}, 0, true, "", "", "/home/u", {"a.txt"}, {}},
        {"two files, spelt differently, in one directory",
         {"a.txt", "./b.txt"},
         0,
         true,
         "",
         "",
         "/home/u",
         {"a.txt", "b.txt"},
         {}},
        {"files of one directory reached two ways",
         {"docs/d", "/data/docs/e"},
         0,
         true,
         "",
         "",
         "/data/docs",
         {"d", "e"},
         {}},
        {"files in two directories",
         {"a.txt", "/tmp/c"},
         2,
         false,
         "",
         "vivivodod: '/tmp/c': not in the directory of 'a.txt'\n",
         "",
         {},
         {}},
        {"two directories",
         {"/tmp", "docs"},
         2,
         false,
         "",
         "vivivodod: 'docs': give one directory, or files of one directory\n",
         "",
         {},
         {}},
        {"a file after a directory",
         {"/tmp", "/tmp/c"},
         2,
         false,
         "",
         "vivivodod: '/tmp/c': give one directory, or files of one directory\n",
         "",
         {},
         {}},
        {"a directory after a file",
         {"/tmp/c", "/tmp"},
         2,
         false,
         "",
         "vivivodod: '/tmp': give one directory, or files of one directory\n",
         "",
         {},
         {}},
        {"the first wrong path is named",
         {"a.txt", "missing", "/tmp/c"},
         2,
         false,
         "",
         "vivivodod: 'missing': no such file or directory\n",
         "",
         {},
         {}},
        {"-- makes a dash name a path", {"--", "-dash"}, 0, true, "", "", "/home/u", {"-dash"}, {}},
        {"-- makes --help a path",
         {"--", "--help"},
         2,
         false,
         "",
         "vivivodod: '--help': no such file or directory\n",
         "",
         {},
         {}},
        {"Qt's options go to Qt",
         {"-platform", "offscreen", "a.txt", "-reverse"},
         0,
         true,
         "",
         "",
         "/home/u",
         {"a.txt"},
         {"-platform", "offscreen", "-reverse"}},
        {"Qt's options in their double-dash and = spellings",
         {"--display", ":3", "-style=fusion", "--stylesheet", "s"},
         0,
         true,
         "",
         "",
         "",
         {},
         {"--display", ":3", "-style=fusion", "--stylesheet", "s"}},
        {"a Qt option's value may look like a path or an option",
         {"-qwindowtitle", "--help"},
         0,
         true,
         "",
         "",
         "",
         {},
         {"-qwindowtitle", "--help"}},
        {"a Qt option without its value",
         {"-platform"},
         2,
         false,
         "",
         "vivivodod: option '-platform' needs a value\n",
         "",
         {},
         {}},
    };
    for (const Row& row : rows) {
        // The checks below do not end the loop, so several rows can fail in one run; the name
        // tells which row a failure belongs to.
        SCOPED_TRACE(row.name);
        // The parser gets the program's path as the first element, as in argv; the rows list only
        // what follows it.
        QByteArrayList arguments{"/usr/bin/vivivodod"};
        arguments.append(row.arguments);
        const TCommandLine result = ParseCommandLine(arguments, LookUp);
        EXPECT_EQ(result.ExitCode, row.exitCode);
        EXPECT_EQ(result.OpensWindow, row.window);
        EXPECT_EQ(result.Output.toStdString(), Expected(row.output));
        EXPECT_EQ(result.Error.toStdString(), row.error);
        EXPECT_EQ(result.Directory.toStdString(), row.directory.toStdString());
        // Compares the order as well as the names.
        EXPECT_EQ(result.Selected, row.selected);
        EXPECT_EQ(result.ShowHidden, row.showHidden);
        EXPECT_EQ(result.Verbose, row.verbose);
        // Where no window opens, the rows make no claim about QtArguments, so the check is left
        // out there.
        if (row.window) {
            // Qt's list must begin with the program's path too, followed by Qt's own options and
            // their values in the order given. For "-platform offscreen a.txt -reverse" that
            // leaves the path, -platform, offscreen and -reverse; a.txt goes to the selection
            // instead.
            QByteArrayList qt{"/usr/bin/vivivodod"};
            qt.append(row.qtArguments);
            EXPECT_EQ(result.QtArguments, qt);
        }
    }
}

// Shown in a box when the program was started from the desktop, and for a
// drop on the window: the files and folders in the window's words, never an
// option's name or --help.
TEST(CommandLine, EachRefusalSaysInABoxWhatWasWrongWithTheFilesOrFolders)
{
    // Message is a second wording of the refusal beside Error. For "missing", Error ends in "no
    // such file or directory" while Message says "there is no such file or folder". These rows
    // hold refusals only, so one check on OpensWindow serves them all.
    const struct {
        const char* name;
        QByteArrayList arguments;
        std::string message;
    } rows[] = {
        {"an unknown option", {"-x"}, "'-x' is no file or folder that can be opened"},
        {"a Qt option without its value",
         {"a.txt", "-platform"},
         "'-platform' is no file or folder, and the program was given nothing after it"},
        {"a missing path", {"missing"}, "'missing': there is no such file or folder"},
        {"a path refused", {"closed"}, "'closed': Permission denied"},
        {"a link", {"link"}, "'link': neither a plain file nor a folder"},
        {"files of two folders",
         {"a.txt", "/tmp/c"},
         "'/tmp/c': not in the folder of 'a.txt'; the files must all be in one folder"},
        {"a folder after a file",
         {"a.txt", "docs"},
         "'docs': one folder opens alone, and files only with files of their folder"},
        {"a file after a folder",
         {"/tmp", "/tmp/c"},
         "'/tmp/c': one folder opens alone, and files only with files of their folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArrayList arguments{"/usr/bin/vivivodod"};
        arguments.append(row.arguments);
        const TCommandLine result = ParseCommandLine(arguments, LookUp);
        EXPECT_FALSE(result.OpensWindow);
        EXPECT_EQ(result.Message.toStdString(), row.message);
        // Tests the text actually produced, so a command-line word fails here even if somebody
        // also writes it into the row's expected message.
        for (const char* commandLineWord : {"--help", "option", "directory", "vivivodod"})
            EXPECT_FALSE(result.Message.contains(QLatin1String(commandLineWord))) << commandLineWord;
    }
}

TEST(CommandLine, TextsNameTheProgramAndItsOptions)
{
    // Anchored at both ends: the name, one space, three numbers joined by dots and a newline.
    // "vivivodod 1.2" would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^vivivodod \\d+\\.\\d+\\.\\d+\n$")).match(VersionText()).hasMatch())
        << VersionText().toStdString();
    // Only these fragments are required, so the rest of the help can be reworded freely.
    const QString help = HelpText();
    for (const char* part :
         {"Usage: vivivodod", "--help", "--version", "--verbose", "DIRECTORY", "FILE", "cannot be undone"})
        EXPECT_TRUE(help.contains(QLatin1String(part))) << part;
}

TEST(CommandLine, HelpGivesAltAToAbout)
{
    // "&About" is created before "&All" and takes the letter.
    const QString help = HelpText();
    // The whole help is printed on failure, since the mismatch alone would not show which entry
    // holds the letter.
    EXPECT_TRUE(help.contains(QLatin1String("Alt+A About"))) << help.toStdString();
    // The optional comma and the run of white space catch "Alt+A All" as well as "Alt+A, All" or a
    // padded column. "Alt+A About" does not match, because the pattern needs "All" after the
    // space.
    EXPECT_FALSE(help.contains(QRegularExpression(QStringLiteral("Alt\\+A,?\\s+All")))) << help.toStdString();
}

} // namespace
