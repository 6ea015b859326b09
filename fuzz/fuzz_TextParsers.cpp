// Feeds one input to every parser of outside text: the mount table, file
// masks, the C library's locale formats, and the size, date and time texts
// built from them. Besides the sanitizers' findings, a few properties that
// must hold for any input abort the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>

#include "platform/system/DirectoryListing.h"
#include "platform/system/Drives.h"
#include "platform/system/SysUtils.h"

namespace {

void Check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

QString TextFrom(FuzzedDataProvider& data)
{
    return QString::fromUtf8(QByteArray::fromStdString(data.ConsumeRandomLengthString(256)));
}

void MountTable(const QString& text)
{
    for (const TMountEntry& mount : ParseMountInfo(text)) {
        // An escape is four characters for one: nothing grows.
        Check(mount.MountPoint.size() <= text.size(), "mount point no longer than the table");
        Check(mount.Source.size() <= text.size(), "source no longer than the table");
        // An escape gives one byte's value; anything else is copied.
        for (const QChar c : mount.MountPoint + mount.Source)
            Check(c.unicode() <= 0xFF || text.contains(c), "no character from nowhere");
    }
    BrowsableVolumes(ParseMountInfo(text), QStringLiteral("/home/fuzz"));
}

void Masks(FuzzedDataProvider& data)
{
    const TFileMask mask(TextFrom(data));
    mask.Matches(QByteArray::fromStdString(data.ConsumeRandomLengthString(64)));
}

TDateTime DateTimeFrom(FuzzedDataProvider& data)
{
    TDateTime date = ZeroDateTime;
    TDateTime time = ZeroDateTime;
    if (data.ConsumeBool()) {
        if (!TryFileDateToDateTime(data.ConsumeIntegral<TFileDate>(), date))
            date = ZeroDateTime;
        return date;
    }
    TryEncodeDate(data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>(), date);
    TryEncodeTime(data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>(),
                  data.ConsumeIntegral<int>(), time);
    return date + time;
}

void LocaleFormats(FuzzedDataProvider& data)
{
    TLangInfo info;
    info.TimeIsC = data.ConsumeBool();
    info.NumericIsC = data.ConsumeBool();
    info.DateFormat = TextFrom(data);
    info.TimeFormat = TextFrom(data);
    info.TimeFormatAmPm = TextFrom(data);
    info.Am = TextFrom(data);
    info.Pm = TextFrom(data);
    info.Thousands = TextFrom(data);
    const TFormatSettings settings = FormatSettingsFrom(IntlFromLangInfo(info));
    Check(settings.ShortDateFormat.size() <= 15, "date format of at most 15 characters");
    Check(settings.TimeAMString.size() <= 7 && settings.TimePMString.size() <= 7, "markers of at most 7 characters");

    const TDateTime value = DateTimeFrom(data);
    DateToStr(value, settings);
    TimeToStr(value, settings);
    FormatDateTime(TextFrom(data), value, settings);

    // The grouped size is the plain one with separators put in (unless the
    // separator is itself a digit or the sign).
    const auto size = data.ConsumeIntegral<std::int64_t>();
    QString grouped = FormatThousands(size, settings);
    const QChar separator = settings.ThousandSeparator;
    if (separator.isDigit() || separator == QLatin1Char('-'))
        return;
    grouped.remove(separator);
    if (size == 0 ? grouped.isEmpty() : grouped == IntToStr(size))
        return;
    std::fprintf(stderr, "%lld grouped by U+%04X as \"%s\"\n", static_cast<long long>(size), separator.unicode(),
                 qPrintable(FormatThousands(size, settings)));
    Check(false, "grouped size is the plain one");
}

void ModificationTimes(FuzzedDataProvider& data)
{
    TFileDetails details;
    SetModificationTime(data.ConsumeIntegral<std::int64_t>(), details);
    if (details.Modified)
        Check(DecodeDate(*details.Modified).Year >= 1 && DecodeDate(*details.Modified).Year <= 9999,
              "a date-time's year from 1 to 9999");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    MountTable(QString::fromUtf8(reinterpret_cast<const char*>(bytes), int(size)));
    FuzzedDataProvider data(bytes, size);
    Masks(data);
    LocaleFormats(data);
    ModificationTimes(data);
    return 0;
}
