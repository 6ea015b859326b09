/*
 * Turns each file's outcome into one line of text and counts it by result; the command's end
 * prints the counts and zeroes them, so one object can serve several commands in turn. Both go
 * through Write, which gives up for good after the first failed write, while the counting carries
 * on.
 */
#include "app/VerboseReport.h"

#include <sys/stat.h>

#include "platform/system/VisibleName.h"
#include "platform/widgets/Application.h"

namespace {

// A file the command did not open is measured where it lies now, as the
// list would show it; "?" when it cannot be.
QString SizeText(const TWipeOutcome& outcome)
{
    std::int64_t size = outcome.Size;
    struct stat facts {};
    // A negative size means the command never opened the file. The bare name is looked up in the
    // current directory, and lstat gives a symbolic link's own length, not its target's.
    if (size < 0 && lstat(outcome.Name.constData(), &facts) == 0)
        size = facts.st_size;
    return size < 0 ? QStringLiteral("?") : QStringLiteral("%1 bytes").arg(size);
}

QString FilesText(int count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

} // namespace

void TVerboseReport::FileDone(const TWipeOutcome& outcome)
{
    QString result;
    switch (outcome.Result) {
    case TWipeResult::Wiped:
        result = QStringLiteral("wiped");
        ++FWiped;
        break;
    case TWipeResult::Failed:
        // As the error report words it.
        result = ReportText(outcome.Reason);
        ++FFailed;
        break;
    case TWipeResult::Kept:
        result = QStringLiteral("kept");
        ++FKept;
        break;
    }
    // One arg call fills all three markers in a single pass, so a file named "a%2" keeps its "%2";
    // chained calls would put the size there.
    Write(QStringLiteral("%1\t%2\t%3\n").arg(VisibleName(outcome.Name), SizeText(outcome), result));
}

void TVerboseReport::CommandEnded()
{
    Write(QStringLiteral("%1: %2 wiped, %3 failed, %4 kept\n")
              .arg(FilesText(FWiped + FFailed + FKept))
              .arg(FWiped)
              .arg(FFailed)
              .arg(FKept));
    FWiped = FFailed = FKept = 0;
}

void TVerboseReport::Write(const QString& line)
{
    if (FFailedStream)
        return;
    const QByteArray bytes = line.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), FStream) == size_t(bytes.size());
    // fwrite may only fill the stream's buffer, so a closed pipe can first show at the flush.
    FFailedStream = !written || std::fflush(FStream) != 0;
}
