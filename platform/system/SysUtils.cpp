#include "platform/system/SysUtils.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include <langinfo.h>
#include <locale.h>

namespace {

// Days from 1 January of the year 1 to the day before 1 January of `year`.
std::int64_t DaysBeforeYear(int year)
{
    const std::int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QChar FirstCharOr(const std::optional<QString>& value, QChar fallback)
{
    return value && !value->isEmpty() ? value->at(0) : fallback;
}

bool IsCLocaleName(const char* name)
{
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 || std::strncmp(name, "C.", 2) == 0;
}

// Whether a literal character of a format would read as something else: a
// format letter, a quote, or a separator that stands for the settings' own.
bool NeedsQuotes(QChar c)
{
    return QStringLiteral("dmynhsaDMYNHSA\"'/:").contains(c);
}

// What the settings' format letters write for one strftime field; nothing
// for a field they cannot write as the C library does (names, space-padded
// fields, zones, eras, alternative digits, fields of the other kind).
std::optional<QString> LetterFor(char field, bool noPad, bool time)
{
    static const struct {
        char Field;
        bool Time;
        const char* Padded;
        const char* Plain;
    } letters[] = {
        {'d', false, "dd", "d"},       {'m', false, "mm", "m"}, {'y', false, "yy", nullptr},
        {'Y', false, "yyyy", nullptr}, {'H', true, "hh", "h"},  {'I', true, "hh", "h"},
        {'M', true, "nn", "n"},        {'S', true, "ss", "s"},  {'p', true, "AMPM", nullptr},
    };
    for (const auto& letter : letters) {
        if (letter.Field != field || letter.Time != time)
            continue;
        const char* text = noPad ? letter.Plain : letter.Padded;
        if (!text)
            return std::nullopt;
        return QString::fromLatin1(text);
    }
    return std::nullopt;
}

// A strftime format in the settings' format letters, or nothing when they
// cannot write what the C library writes. The first literal character is
// taken as the separator and written as `placeholder` ("/" or ":"); other
// literals are copied, quoted where they would read as letters. Two fields
// of the same letter side by side would read as one, and fail too.
struct TConvertedFormat {
    QString Format;
    QString Separator;
    bool Hour12 = false;
    bool Hour24 = false;
    bool Marker = false;
};

std::optional<TConvertedFormat> ConvertFormat(QString format, QChar placeholder, bool time,
                                              const QString& amPmFormat = QString())
{
    format.replace(QLatin1String("%r"), amPmFormat);
    format.replace(QLatin1String("%T"), QLatin1String("%H:%M:%S"));
    format.replace(QLatin1String("%R"), QLatin1String("%H:%M"));
    format.replace(QLatin1String("%D"), QLatin1String("%m/%d/%y"));
    format.replace(QLatin1String("%F"), QLatin1String("%Y-%m-%d"));
    TConvertedFormat out;
    QChar separator;
    QChar lastLetter;
    for (int i = 0; i < format.size(); ++i) {
        QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%'))
            c = format.at(++i); // "%%" is a literal "%"
        else if (c == QLatin1Char('%')) {
            const bool noPad = i + 2 < format.size() && format.at(i + 1) == QLatin1Char('-');
            if (noPad)
                ++i;
            if (++i >= format.size())
                return std::nullopt;
            const char field = format.at(i).toLatin1();
            const std::optional<QString> letters = LetterFor(field, noPad, time);
            if (!letters || letters->at(0).toLower() == lastLetter)
                return std::nullopt;
            out.Format += *letters;
            lastLetter = letters->at(0).toLower();
            out.Hour12 = out.Hour12 || field == 'I';
            out.Hour24 = out.Hour24 || field == 'H';
            out.Marker = out.Marker || field == 'p';
            continue;
        }
        lastLetter = QChar();
        if (separator.isNull() && !c.isSurrogate())
            separator = c;
        if (c == separator)
            out.Format += placeholder;
        else if (NeedsQuotes(c))
            out.Format += c == QLatin1Char('"') ? QStringLiteral("'\"'") : QStringLiteral("\"%1\"").arg(c);
        else
            out.Format += c;
    }
    if (out.Format.isEmpty())
        return std::nullopt;
    out.Separator = separator.isNull() ? QString() : QString(separator);
    return out;
}

QString FromLocal(const char* text)
{
    return text ? QString::fromLocal8Bit(text) : QString();
}

TLangInfo ReadLangInfo()
{
    TLangInfo info;
    const char* timeName = setlocale(LC_TIME, nullptr);
    const char* numericName = setlocale(LC_NUMERIC, nullptr);
    info.TimeIsC = IsCLocaleName(timeName);
    info.NumericIsC = IsCLocaleName(numericName);
    if (!info.TimeIsC) {
        if (locale_t loc = newlocale(LC_ALL_MASK, timeName, locale_t(nullptr))) {
            info.DateFormat = FromLocal(nl_langinfo_l(D_FMT, loc));
            info.TimeFormat = FromLocal(nl_langinfo_l(T_FMT, loc));
            info.TimeFormatAmPm = FromLocal(nl_langinfo_l(T_FMT_AMPM, loc));
            info.Am = FromLocal(nl_langinfo_l(AM_STR, loc));
            info.Pm = FromLocal(nl_langinfo_l(PM_STR, loc));
            freelocale(loc);
        } else {
            info.TimeIsC = true;
        }
    }
    if (!info.NumericIsC) {
        if (locale_t loc = newlocale(LC_ALL_MASK, numericName, locale_t(nullptr))) {
            info.Thousands = FromLocal(nl_langinfo_l(THOUSEP, loc));
            freelocale(loc);
        } else {
            info.NumericIsC = true;
        }
    }
    return info;
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month))
        return false;
    std::int64_t days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    result = TDateTime(days + day);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    result = TDateTime(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
    return true;
}

namespace {

// Whole milliseconds of a date-time, rounded to the nearest.
std::int64_t TotalMSecs(TDateTime value)
{
    return std::int64_t(std::floor(value * MSecsPerDay + 0.5));
}

} // namespace

TDateParts DecodeDate(TDateTime value)
{
    TDateParts parts;
    std::int64_t days = TotalMSecs(value) / MSecsPerDay;
    if (days <= 0)
        return parts;
    // Years of 400, 100, 4 and 1 from the start of the year 1.
    --days;
    int year = 1;
    year += int(days / 146097) * 400;
    days %= 146097;
    int centuries = int(days / 36524);
    if (centuries == 4)
        centuries = 3;
    year += centuries * 100;
    days -= std::int64_t(centuries) * 36524;
    year += int(days / 1461) * 4;
    days %= 1461;
    int years = int(days / 365);
    if (years == 4)
        years = 3;
    year += years;
    days -= years * 365;
    int month = 1;
    while (days >= DaysInMonth(year, month))
        days -= DaysInMonth(year, month++);
    parts.Year = year;
    parts.Month = month;
    parts.Day = int(days) + 1;
    return parts;
}

TTimeParts DecodeTime(TDateTime value)
{
    std::int64_t msecs = TotalMSecs(value) % MSecsPerDay;
    if (msecs < 0)
        msecs += MSecsPerDay;
    TTimeParts parts;
    parts.MSec = int(msecs % 1000);
    parts.Second = int(msecs / 1000 % 60);
    parts.Minute = int(msecs / 60000 % 60);
    parts.Hour = int(msecs / 3600000);
    return parts;
}

TDateTime Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    TDateTime date = ZeroDateTime;
    TDateTime time = ZeroDateTime;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, int(now.tv_nsec / 1000000), time);
    return date + time;
}

std::optional<TFileDate> PackFileDate(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1980 || year > 2107)
        return std::nullopt;
    return TFileDate(year - 1980) << 25 | TFileDate(month) << 21 | TFileDate(day) << 16 | TFileDate(hour) << 11 |
           TFileDate(minute) << 5 | TFileDate(second / 2);
}

bool TryFileDateToDateTime(TFileDate stamp, TDateTime& result)
{
    TDateTime date = ZeroDateTime;
    TDateTime time = ZeroDateTime;
    if (!TryEncodeDate(int(stamp >> 25) + 1980, int(stamp >> 21 & 0x0F), int(stamp >> 16 & 0x1F), date))
        return false;
    if (!TryEncodeTime(int(stamp >> 11 & 0x1F), int(stamp >> 5 & 0x3F), int(stamp & 0x1F) * 2, 0, time))
        return false;
    result = date + time;
    return true;
}

TFormatSettings FormatSettingsFrom(const TIntlSettings& intl)
{
    TFormatSettings settings;
    if (intl.ShortDate && !intl.ShortDate->isEmpty())
        settings.ShortDateFormat = intl.ShortDate->left(15);
    settings.DateSeparator = FirstCharOr(intl.DateSep, settings.DateSeparator);
    settings.TimeSeparator = FirstCharOr(intl.TimeSep, settings.TimeSeparator);
    if (intl.Morning)
        settings.TimeAMString = intl.Morning->left(7);
    if (intl.Afternoon)
        settings.TimePMString = intl.Afternoon->left(7);
    // A separator that is there but empty means no grouping at all.
    if (intl.ThousandSep && intl.ThousandSep->isEmpty())
        settings.ThousandSeparator = QChar();
    else
        settings.ThousandSeparator = FirstCharOr(intl.ThousandSep, settings.ThousandSeparator);
    if (intl.LongTime && !intl.LongTime->isEmpty()) {
        settings.LongTimeFormat = *intl.LongTime;
        return settings;
    }
    settings.LongTimeFormat = intl.TimeLeadingZero.value_or(0) != 0 ? QStringLiteral("hh") : QStringLiteral("h");
    settings.LongTimeFormat += QLatin1String(":mm:ss");
    if (intl.Clock.value_or(0) == 0)
        settings.LongTimeFormat += QLatin1String(" AMPM");
    return settings;
}

TIntlSettings IntlFromLangInfo(const TLangInfo& info)
{
    TIntlSettings intl;
    if (!info.TimeIsC) {
        const auto date = ConvertFormat(info.DateFormat, QLatin1Char('/'), false);
        if (date && date->Format.size() <= 15) {
            intl.ShortDate = date->Format;
            intl.DateSep = date->Separator;
        }
        // The format letters write a 12-hour clock exactly when the marker is
        // there, and the markers as the C library does only when they fit.
        const auto time = ConvertFormat(info.TimeFormat, QLatin1Char(':'), true, info.TimeFormatAmPm);
        const bool markersFit = info.Am.size() <= 7 && info.Pm.size() <= 7;
        if (time && (time->Marker ? !time->Hour24 && markersFit : !time->Hour12)) {
            intl.LongTime = time->Format;
            intl.TimeSep = time->Separator;
            if (time->Marker) {
                intl.Morning = info.Am;
                intl.Afternoon = info.Pm;
            }
        }
    }
    if (!info.NumericIsC)
        intl.ThousandSep = info.Thousands;
    return intl;
}

TFormatSettings ReadProcessFormatSettings()
{
    return FormatSettingsFrom(IntlFromLangInfo(ReadLangInfo()));
}

const TFormatSettings& FormatSettings()
{
    static const TFormatSettings settings = ReadProcessFormatSettings();
    return settings;
}

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings)
{
    const TDateParts date = DecodeDate(value);
    const TTimeParts time = DecodeTime(value);
    const bool twelveHour = format.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QString out;
    bool afterHour = false;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const char letter = c.toLower().toLatin1();
        if (letter == 'a' && format.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += time.Hour < 12 ? settings.TimeAMString : settings.TimePMString;
            i += 4;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int count = 1;
        while (i + count < format.size() && format.at(i + count).toLower() == c.toLower())
            ++count;
        const auto number = [count](int n) { return count >= 2 ? TwoDigits(n) : QString::number(n); };
        switch (letter) {
        case 'd':
            out += number(date.Day);
            afterHour = false;
            break;
        case 'm':
            out += number(afterHour ? time.Minute : date.Month);
            afterHour = false;
            break;
        case 'n':
            out += number(time.Minute);
            afterHour = false;
            break;
        case 'y':
            out +=
                count <= 2 ? TwoDigits(date.Year % 100) : QStringLiteral("%1").arg(date.Year, 4, 10, QLatin1Char('0'));
            afterHour = false;
            break;
        case 'h': {
            int hour = time.Hour;
            if (twelveHour)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += number(hour);
            afterHour = true;
            break;
        }
        case 's':
            out += number(time.Second);
            afterHour = false;
            break;
        case '/':
            out += QString(settings.DateSeparator).repeated(count);
            break;
        case ':':
            out += QString(settings.TimeSeparator).repeated(count);
            break;
        default:
            out += format.mid(i, count);
            break;
        }
        i += count;
    }
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(settings.ShortDateFormat, value, settings);
}

QString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(settings.LongTimeFormat, value, settings);
}

QString FormatThousands(std::int64_t value, const TFormatSettings& settings)
{
    if (value == 0)
        return QString();
    // The magnitude as unsigned, so that the most negative value has one too.
    std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    QString digits;
    int inGroup = 0;
    while (magnitude > 0) {
        if (inGroup == 3 && !settings.ThousandSeparator.isNull()) {
            digits.prepend(settings.ThousandSeparator);
            inGroup = 0;
        }
        digits.prepend(QLatin1Char(char('0' + magnitude % 10)));
        magnitude /= 10;
        ++inGroup;
    }
    if (value < 0)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

QString IntToStr(std::int64_t value)
{
    return QString::number(value);
}
