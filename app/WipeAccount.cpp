#include "app/WipeAccount.h"

#include <algorithm>

#include "platform/system/SysUtils.h"
#include "platform/system/VisibleName.h"
#include "platform/widgets/Application.h"

namespace {

QString Bytes(std::int64_t count)
{
    return FormatThousands(count, FormatSettings());
}

QString FilesText(int count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

// "the file after it", "the 3 files after it".
QString FilesAfterText(int count)
{
    return count == 1 ? QStringLiteral("the file after it") : QStringLiteral("the %1 files after it").arg(count);
}

// What the command left of the file it ended at, as a clause after its name.
QString LeftText(const TFileRecord& record)
{
    switch (record.State) {
    case TFileState::PartlyOverwritten:
        if (record.Written < record.Size)
            return QStringLiteral("was partly overwritten (%1 of %2 bytes) and kept")
                .arg(Bytes(record.Written), Bytes(record.Size));
        [[fallthrough]];
    case TFileState::NotDeleted:
        return QStringLiteral("was overwritten (%1 bytes) and kept").arg(Bytes(record.Written));
    case TFileState::Normalised:
        return QStringLiteral("was made writable but not overwritten");
    case TFileState::FailedBeforeWriting:
    case TFileState::NotReached:
    case TFileState::Wiped:
        break;
    }
    return QStringLiteral("was not overwritten");
}

// The file the command ended at, what it left of it, the files wiped before
// it and those not touched: "b.txt was partly overwritten (...) and kept;
// 1 file was wiped before it; the file after it was not touched."
QString EndedAtText(const TWipeAccount& account, const TFileRecord& record)
{
    const QString name = VisibleName(record.Name);
    const QString wiped = FilesWereText(account.Count(TFileState::Wiped));
    const int after = account.Count(TFileState::NotReached) - (record.State == TFileState::NotReached ? 1 : 0);
    if (record.State == TFileState::NotReached) {
        if (after == 0)
            return QStringLiteral("%1 wiped; %2 was not touched.").arg(wiped, name);
        return QStringLiteral("%1 wiped; %2 and %3 were not touched.").arg(wiped, name, FilesAfterText(after));
    }
    const QString left = record.State == TFileState::FailedBeforeWriting
                             ? QStringLiteral("Nothing was written to %1").arg(name)
                             : QStringLiteral("%1 %2").arg(name, LeftText(record));
    QString text = QStringLiteral("%1; %2 wiped before it").arg(left, wiped);
    if (after > 0)
        text += QStringLiteral("; %1 %2 not touched")
                    .arg(FilesAfterText(after), after == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    return text + QLatin1Char('.');
}

} // namespace

void TWipeAccount::Begin(const std::vector<QByteArray>& names)
{
    FRecords.clear();
    FRecords.reserve(names.size());
    for (const QByteArray& name : names)
        FRecords.push_back(TFileRecord{name});
    FStopped = false;
}

int TWipeAccount::Count(TFileState state) const
{
    return int(std::count_if(FRecords.begin(), FRecords.end(),
                             [state](const TFileRecord& record) { return record.State == state; }));
}

int TWipeAccount::Failed() const
{
    return int(std::count_if(FRecords.begin(), FRecords.end(),
                             [](const TFileRecord& record) { return !record.Reason.isEmpty(); }));
}

const TFileRecord* TWipeAccount::EndedAt() const
{
    const auto reached = std::find_if(FRecords.begin(), FRecords.end(), [](const TFileRecord& record) {
        return record.State != TFileState::NotReached && record.State != TFileState::Wiped;
    });
    if (reached != FRecords.end())
        return &*reached;
    const auto first = std::find_if(FRecords.begin(), FRecords.end(),
                                    [](const TFileRecord& record) { return record.State == TFileState::NotReached; });
    return first != FRecords.end() ? &*first : nullptr;
}

QString FilesWereText(int count)
{
    return count == 1 ? QStringLiteral("1 file was") : QStringLiteral("%1 files were").arg(count);
}

QString OutcomeText(const TFileRecord& record)
{
    QString text;
    switch (record.State) {
    case TFileState::NotReached:
        text = QStringLiteral("not reached");
        break;
    case TFileState::Normalised:
        text = QStringLiteral("made writable, not overwritten, kept");
        break;
    case TFileState::PartlyOverwritten:
        text = record.Written < record.Size
                   ? QStringLiteral("partly overwritten (%1 of %2 bytes), kept").arg(record.Written).arg(record.Size)
                   : QStringLiteral("overwritten (%1 bytes), kept").arg(record.Written);
        break;
    case TFileState::NotDeleted:
        text = QStringLiteral("overwritten, not deleted");
        break;
    case TFileState::Wiped:
        text = QStringLiteral("wiped");
        break;
    case TFileState::FailedBeforeWriting:
        // The failure says it all, as the error report words it.
        return ReportText(record.Reason);
    }
    if (!record.Reason.isEmpty())
        text += QStringLiteral(": ") + ReportText(record.Reason);
    return text;
}

QString TallyText(const TWipeAccount& account)
{
    const int all = int(account.Records().size());
    const int wiped = account.Count(TFileState::Wiped);
    const int failed = account.Failed();
    const int notReached = account.Count(TFileState::NotReached);
    return QStringLiteral("%1: %2 wiped, %3 failed, %4 kept, %5 not reached")
        .arg(FilesText(all))
        .arg(wiped)
        .arg(failed)
        .arg(all - wiped - failed - notReached)
        .arg(notReached);
}

QString StoppedText(const TWipeAccount& account)
{
    const TFileRecord* at = account.EndedAt();
    if (!at)
        return QStringLiteral("Stopped. %1 wiped.").arg(FilesWereText(account.Count(TFileState::Wiped)));
    return QStringLiteral("Stopped. ") + EndedAtText(account, *at);
}

QString FailureDetails(const TWipeAccount& account)
{
    const auto failed = std::find_if(account.Records().begin(), account.Records().end(),
                                     [](const TFileRecord& record) { return !record.Reason.isEmpty(); });
    return failed == account.Records().end() ? QString() : EndedAtText(account, *failed);
}

QString WipedText(const TWipeAccount& account)
{
    return QStringLiteral("%1 wiped.").arg(FilesWereText(account.Count(TFileState::Wiped)));
}
