/*
 * Turns the argument list into one TCommandLine that the caller acts on: a text to print, a fault
 * to report, or a window to open. ParseCommandLine walks the arguments once, setting Qt's options
 * and the paths apart, and OpenOn then probes the paths in order and builds the directory and
 * selection. A fault or a printed text ends the work at once through Failure or Printed, which
 * start from a fresh result, so nothing half-read leaks into it. Each fault is worded twice, once
 * for standard error and once for a box.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <iterator>

#include "platform/system/VisibleName.h"

namespace {

// Prefixes each error line, and stands in for the program's name when the argument list is empty.
const char* const ProgramName = "vivivodod";

// Qt reads these options itself (QGuiApplication and QApplication, and the
// X11 platform), each in a "-" and a "--" spelling.
const char* const QtOptionsWithValue[] = {"platform",
                                          "platformpluginpath",
                                          "platformtheme",
                                          "plugin",
                                          "qwindowgeometry",
                                          "qwindowicon",
                                          "qwindowtitle",
                                          "session",
                                          "display",
                                          "geometry",
                                          "title",
                                          "icon",
                                          "name",
                                          "style",
                                          "stylesheet"};
const char* const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
// Options Qt also takes as "-option=value".
const char* const QtOptionsWithEquals[] = {"style=", "stylesheet=", "qmljsdebugger="};

// The option without its leading dashes, when it is spelt "-x" or "--x".
QByteArray OptionName(const QByteArray& argument)
{
    // Expects an argument that begins with "-". One or two dashes go and no more: "-style" and
    // "--style" both give "style", while "---style" gives "-style", which matches no table.
    return argument.mid(argument.startsWith("--") ? 2 : 1);
}

// Compares whole names, so "platform" matches but "platform=xcb" does not; the "=" form is
// accepted only for the prefixes IsQtFlag tests.
bool IsQtOptionWithValue(const QByteArray& name)
{
    return std::any_of(std::begin(QtOptionsWithValue), std::end(QtOptionsWithValue),
                       [&](const char* option) { return name == option; });
}

// True for an option complete in a single argument. "style=fusion" counts here through its prefix,
// whereas a bare "style" is left to IsQtOptionWithValue and takes the next argument along.
bool IsQtFlag(const QByteArray& name)
{
    return std::any_of(std::begin(QtFlags), std::end(QtFlags), [&](const char* option) { return name == option; }) ||
           std::any_of(std::begin(QtOptionsWithEquals), std::end(QtOptionsWithEquals),
                       [&](const char* prefix) { return name.startsWith(prefix); });
}

// The argument as the file list shows a name, so that a message stays on one
// line and two arguments never read alike.
QString Quoted(const QByteArray& argument)
{
    return QStringLiteral("'%1'").arg(VisibleName(argument));
}

// What was wrong, in the words of a command line (for standard error) and in
// those of the window, which speaks of files and folders (for a box).
struct TWrong {
    // Doubles as the test for a fault: OpenOn takes an empty Line to mean that the path is usable.
    QString Line;
    QString Box;
};

TCommandLine Failure(const TWrong& wrong)
{
    // Directory, Selected and QtArguments keep their empty defaults.
    TCommandLine result;
    result.OpensWindow = false;
    result.ExitCode = UsageExitCode;
    result.Message = wrong.Box;
    // Only this wording gets the program's name and a newline; the box text stays bare.
    result.Error = ErrorLine(wrong.Line);
    return result;
}

TCommandLine Printed(const QString& text)
{
    // ExitCode stays 0, so printing a text counts as success.
    TCommandLine result;
    result.OpensWindow = false;
    result.Output = text;
    return result;
}

// The messages about an argument: the argument quoted, then what is wrong
// with it.
TWrong About(const QByteArray& argument, const QString& line, const QString& box)
{
    // Both values go to one arg() call, which substitutes them in a single pass. With chained
    // calls, a "%2" inside a file name would be taken for a placeholder.
    return {QStringLiteral("%1: %2").arg(Quoted(argument), line), QStringLiteral("%1: %2").arg(Quoted(argument), box)};
}

// Why the path cannot be one that the window opens on; empty when it can.
TWrong Unusable(const QByteArray& path, const TPathFacts& facts)
{
    switch (facts.Kind) {
    case TPathKind::Missing:
        return About(path, QStringLiteral("no such file or directory"),
                     QStringLiteral("there is no such file or folder"));
    case TPathKind::Unreachable:
        // Even if Reason were empty, About still puts the quoted path in Line, so the path is
        // still refused.
        return About(path, facts.Reason, facts.Reason);
    case TPathKind::Other:
        return About(path, QStringLiteral("not a regular file or a directory"),
                     QStringLiteral("neither a plain file nor a folder"));
    case TPathKind::RegularFile:
    case TPathKind::Directory:
        return {};
    }
    // Reached only by a value outside the enumerators, which then passes as usable.
    return {};
}

// One directory, or files that all lie in the first file's directory.
TCommandLine OpenOn(const QByteArrayList& paths, const std::function<TPathFacts(const QByteArray&)>& probe)
{
    // With no paths the loop is skipped and the defaults stand: a window on the current directory
    // with nothing selected.
    TCommandLine result;
    QByteArray first;
    for (const QByteArray& path : paths) {
        // Paths are probed one at a time, so the first bad one is the one reported and those after
        // it are not looked up.
        const TPathFacts facts = probe(path);
        const TWrong unusable = Unusable(path, facts);
        if (!unusable.Line.isEmpty())
            return Failure(unusable);
        // Selected is still empty after a first path only when that path was a directory. So "dir
        // a.txt" fails at a.txt by the empty selection, and "a.txt dir" fails at dir by this flag.
        const bool directory = facts.Kind == TPathKind::Directory;
        // After a directory nothing more; after a file only files.
        if (!first.isEmpty() && (directory || result.Selected.isEmpty()))
            return Failure(About(path, QStringLiteral("give one directory, or files of one directory"),
                                 QStringLiteral("one folder opens alone, and files only with files of their folder")));
        // The first path fixes the folder; later ones are compared with it byte for byte, as the
        // probe spelt it.
        if (!first.isEmpty() && facts.Folder != result.Directory)
            return Failure(About(
                path, QStringLiteral("not in the directory of %1").arg(Quoted(first)),
                QStringLiteral("not in the folder of %1; the files must all be in one folder").arg(Quoted(first))));
        if (first.isEmpty()) {
            first = path;
            result.Directory = facts.Folder;
        }
        if (!directory) {
            result.Selected.append(facts.Name);
            // One dot name is enough, and later plain names do not reset it. A directory's own
            // name has no say, as it is not selected.
            result.ShowHidden = result.ShowHidden || facts.Name.startsWith('.');
        }
    }
    return result;
}

} // namespace

QString ErrorLine(const QString& message)
{
    return QStringLiteral("%1: %2\n").arg(QLatin1String(ProgramName), message);
}

TCommandLine RefusedPath(const QByteArray& path, const QString& reason)
{
    // The reason comes from the caller ready-made, so it serves both wordings.
    return Failure(About(path, reason, reason));
}

QString HelpText()
{
    // Written out by hand: a change to the options in ParseCommandLine or to UsageExitCode must be
    // repeated here.
    return QStringLiteral("Usage: vivivodod [Qt options] [--] [DIRECTORY | FILE...]\n"
                          "Overwrite files with X, then delete them.\n"
                          "\n"
                          "With no argument the window lists the current directory; with a DIRECTORY it\n"
                          "lists that directory; with FILEs, all in one directory, it lists their\n"
                          "directory with exactly those files selected. Nothing is wiped until Delete is\n"
                          "pressed; Delete cannot be undone (it asks first only where an overwrite\n"
                          "cannot reach the old data), but Escape or closing the window stops it at the\n"
                          "next write, keeping the file it was at.\n"
                          "\n"
                          "Keys: Alt+D Delete, Alt+V View, Alt+A About, Alt+X Exit (All has no key of\n"
                          "its own), F5 reads the lists afresh, Ctrl+H shows or hides dot names.\n"
                          "\n"
                          "  -v, --verbose  print each file of a Delete as it is done (its name, its size\n"
                          "                 and \"wiped\", \"kept\" or why it failed), then the counts\n"
                          "  -h, --help     show this text and exit\n"
                          "      --version  show the version and exit\n"
                          "      --         end of options: every later argument is a path\n"
                          "\n"
                          "Qt's own options (-platform, -display, -style and others) are handed to Qt.\n"
                          "Exit status: 0 when the window was closed, 1 when it could not be created or\n"
                          "the display was lost, 2 for a wrong option or path, 128 + the signal's number\n"
                          "when SIGTERM, SIGINT or SIGHUP stopped a wipe. See vivivodod(1).\n");
}

QString VersionText()
{
    return QStringLiteral("vivivodod %1\n").arg(QLatin1String(VIVIVODOD_VERSION));
}

TCommandLine ParseCommandLine(const QByteArrayList& arguments,
                              const std::function<TPathFacts(const QByteArray&)>& probe)
{
    // Qt expects the program's name in first place, so the list is never empty.
    QByteArrayList qtArguments{arguments.isEmpty() ? QByteArray(ProgramName) : arguments.first()};
    QByteArrayList paths;
    bool optionsEnded = false;
    bool verbose = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        // A lone "-" and an empty argument count as paths. After "--" everything does, even
        // "--help" or a second "--".
        if (optionsEnded || !argument.startsWith('-') || argument == "-") {
            paths.append(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            // Returns before any path is probed, so "missing.txt --help" still prints the help; an
            // unknown option standing earlier fails first.
            return Printed(HelpText());
        } else if (argument == "--version") {
            return Printed(VersionText());
        } else if (argument == "-v" || argument == "--verbose") {
            verbose = true;
        } else if (IsQtFlag(OptionName(argument))) {
            qtArguments.append(argument);
        } else if (IsQtOptionWithValue(OptionName(argument))) {
            // Tested before the index moves on, which keeps the read of the value below inside the
            // list.
            if (i + 1 == arguments.size())
                return Failure({QStringLiteral("option %1 needs a value").arg(Quoted(argument)),
                                QStringLiteral("%1 is no file or folder, and the program was given nothing after it")
                                    .arg(Quoted(argument))});
            qtArguments.append(argument);
            // The value is taken unexamined and skipped by the loop: in "-title --help", "--help"
            // becomes the title.
            qtArguments.append(arguments[++i]);
        } else {
            return Failure({QStringLiteral("unknown option %1 (see vivivodod --help)").arg(Quoted(argument)),
                            QStringLiteral("%1 is no file or folder that can be opened").arg(Quoted(argument))});
        }
    }
    TCommandLine result = OpenOn(paths, probe);
    // Set after OpenOn, which builds its own result; a refused path's result therefore carries
    // them too.
    result.QtArguments = qtArguments;
    result.Verbose = verbose;
    return result;
}
