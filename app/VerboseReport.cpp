#include "app/VerboseReport.h"

#include "platform/system/VisibleName.h"

void TVerboseReport::FileDone(const TFileRecord& record)
{
    const QString size = record.Size < 0 ? QStringLiteral("?") : QStringLiteral("%1 bytes").arg(record.Size);
    Write(QStringLiteral("%1\t%2\t%3\n").arg(VisibleName(record.Name), size, OutcomeText(record)));
}

void TVerboseReport::CommandEnded(const TWipeAccount& account)
{
    Write(TallyText(account) + QLatin1Char('\n'));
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
