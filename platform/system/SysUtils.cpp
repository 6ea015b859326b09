#include "platform/system/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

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

// One piece of a strftime format: a field ("%d", "%Ey", "%-H"; Field is its
// letter) or literal text.
struct TFormatPiece {
    char Field = 0; // 0: literal
    bool NoPad = false;
    char Modifier = 0; // 'E' or 'O'
    QString Literal;
};

// The format in pieces, %r, %T, %R, %D and %F spelled out; nothing for a
// format that ends inside a field.
std::optional<std::vector<TFormatPiece>> SplitFormat(QString format, const QString& amPmFormat)
{
    format.replace(QLatin1String("%r"), amPmFormat.isEmpty() ? QStringLiteral("%I:%M:%S %p") : amPmFormat);
    format.replace(QLatin1String("%T"), QLatin1String("%H:%M:%S"));
    format.replace(QLatin1String("%R"), QLatin1String("%H:%M"));
    format.replace(QLatin1String("%D"), QLatin1String("%m/%d/%y"));
    format.replace(QLatin1String("%F"), QLatin1String("%Y-%m-%d"));
    std::vector<TFormatPiece> pieces;
    const auto literal = [&pieces](QChar c) {
        if (pieces.empty() || pieces.back().Field)
            pieces.emplace_back();
        pieces.back().Literal += c;
    };
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            literal(c);
            continue;
        }
        if (++i >= format.size())
            return std::nullopt;
        if (format.at(i) == QLatin1Char('%')) {
            literal(c); // "%%" is a literal "%"
            continue;
        }
        TFormatPiece piece;
        piece.NoPad = format.at(i) == QLatin1Char('-');
        if (piece.NoPad && ++i >= format.size())
            return std::nullopt;
        if (format.at(i) == QLatin1Char('E') || format.at(i) == QLatin1Char('O')) {
            piece.Modifier = format.at(i).toLatin1();
            if (++i >= format.size())
                return std::nullopt;
        }
        piece.Field = format.at(i).toLatin1();
        if (!piece.Field)
            return std::nullopt;
        pieces.push_back(piece);
    }
    return pieces;
}

// The format letters that write one field as the C library does; nothing
// for a field they cannot write so (names, space-padded fields, zones, eras,
// alternative digits, fields of the other kind).
std::optional<QString> ExactLetters(const TFormatPiece& piece, bool time)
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
    if (piece.Modifier)
        return std::nullopt;
    for (const auto& letter : letters) {
        if (letter.Field != piece.Field || letter.Time != time)
            continue;
        const char* text = piece.NoPad ? letter.Plain : letter.Padded;
        if (!text)
            return std::nullopt;
        return QString::fromLatin1(text);
    }
    return std::nullopt;
}

// The field that the format letters come nearest to: a space-padded field as
// the unpadded one, a month's name as its number, an era's or alternative
// digits' field as the plain one, %P as %p. Weekdays and zones ('-') have no
// near form and leave the format.
char NearestField(const TFormatPiece& piece, bool time)
{
    static const char* const date = "d d e d m m b m B m h m y y Y Y a - A - u - w -";
    static const char* const clock = "H H k H I I l I M M S S p p P p Z - z -";
    const char* table = time ? clock : date;
    for (const char* at = table; at[0] && at[2]; at += 4)
        if (at[0] == piece.Field)
            return at[2];
    return 0;
}

// A strftime format in the settings' format letters, or nothing when they
// cannot write it. The first literal character is taken as the separator and
// written as `placeholder` ("/" or ":"); other literals are copied, quoted
// where they would read as letters. Two fields of the same letter side by
// side would read as one, and fail too.
struct TConvertedFormat {
    QString Format;
    QString Separator;
    bool Hour12 = false;
    bool Hour24 = false;
    bool Marker = false;
    int Fields = 0;
};

std::optional<TConvertedFormat> WriteFormat(const std::vector<TFormatPiece>& pieces, QChar placeholder, bool time,
                                            bool nearest)
{
    TConvertedFormat out;
    QChar separator;
    QChar lastLetter;
    for (const TFormatPiece& piece : pieces) {
        if (piece.Field) {
            TFormatPiece field = piece;
            if (nearest) {
                field.Field = NearestField(piece, time);
                field.Modifier = 0;
                // An era's year is written whole; a month's name as two digits.
                const bool spacePadded = piece.Field == 'e' || piece.Field == 'k' || piece.Field == 'l';
                field.NoPad = (piece.NoPad || spacePadded) && field.Field != 'y' && field.Field != 'Y';
                if (piece.Modifier == 'E' && piece.Field == 'y')
                    field.Field = 'Y';
            }
            const std::optional<QString> letters = ExactLetters(field, time);
            if (!letters || letters->at(0).toLower() == lastLetter)
                return std::nullopt;
            out.Format += *letters;
            lastLetter = letters->at(0).toLower();
            out.Hour12 = out.Hour12 || field.Field == 'I';
            out.Hour24 = out.Hour24 || field.Field == 'H';
            out.Marker = out.Marker || field.Field == 'p';
            ++out.Fields;
            continue;
        }
        lastLetter = QChar();
        for (const QChar c : piece.Literal) {
            if (separator.isNull() && !c.isSurrogate())
                separator = c;
            if (c == separator)
                out.Format += placeholder;
            else if (NeedsQuotes(c))
                out.Format += c == QLatin1Char('"') ? QStringLiteral("'\"'") : QStringLiteral("\"%1\"").arg(c);
            else
                out.Format += c;
        }
    }
    if (out.Format.isEmpty())
        return std::nullopt;
    out.Separator = separator.isNull() ? QString() : QString(separator);
    return out;
}

// The letters at the start of a literal: the unit that belongs to the field
// before it ("日", "秒"), not the separator that joins the next one.
QString UnitAfterField(const QString& literal)
{
    int end = 0;
    while (end < literal.size() && (literal.at(end).isLetter() || literal.at(end).isMark()))
        ++end;
    return literal.left(end);
}

// The pieces without the fields that `drop` picks, each with the literal that
// joins it to the next field (or, for the last field, to the one before it,
// less the unit that field's own text ends in).
template <class Drop> std::vector<TFormatPiece> Without(const std::vector<TFormatPiece>& pieces, Drop drop)
{
    std::vector<TFormatPiece> kept;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].Field || !drop(pieces[i])) {
            kept.push_back(pieces[i]);
            continue;
        }
        if (i + 2 < pieces.size() && !pieces[i + 1].Field) {
            ++i;
        } else if (!kept.empty() && !kept.back().Field) {
            kept.back().Literal = kept.size() > 1 ? UnitAfterField(kept.back().Literal) : QString();
            if (kept.back().Literal.isEmpty())
                kept.pop_back();
        }
    }
    return kept;
}

bool HasNearField(const std::vector<TFormatPiece>& pieces, bool time, char field)
{
    for (const TFormatPiece& piece : pieces)
        if (piece.Field && NearestField(piece, time) == field)
            return true;
    return false;
}

// The separator of a bare date: the first of ".", "/" and "-" between its
// fields, else a space when one is there, else "/".
QString BareSeparator(const std::vector<TFormatPiece>& pieces)
{
    bool space = false;
    for (const TFormatPiece& piece : pieces)
        for (const QChar c : piece.Literal) {
            if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-'))
                return QString(c);
            space = space || c.isSpace();
        }
    return space ? QStringLiteral(" ") : QStringLiteral("/");
}

// The bare numeric form of a date in its own order: day, month and year as
// they come, one separator between them.
std::vector<TFormatPiece> BareDate(const std::vector<TFormatPiece>& pieces)
{
    TFormatPiece joint;
    joint.Literal = BareSeparator(pieces);
    std::vector<TFormatPiece> bare;
    for (const TFormatPiece& piece : pieces) {
        const char field = piece.Field ? NearestField(piece, false) : 0;
        if (field != 'd' && field != 'm' && field != 'y' && field != 'Y')
            continue;
        if (!bare.empty())
            bare.push_back(joint);
        bare.push_back(piece);
    }
    return bare;
}

// The date format that the format letters write exactly, else the nearest
// one in the locale's own order of day, month and year; nothing when not
// even that fits 15 characters.
std::optional<TConvertedFormat> NearestDateFormat(const QString& format)
{
    const auto pieces = SplitFormat(format, QString());
    if (!pieces)
        return std::nullopt;
    const auto fits = [](const std::optional<TConvertedFormat>& date) {
        return date && date->Fields > 0 && date->Format.size() <= 15;
    };
    auto date = WriteFormat(*pieces, QLatin1Char('/'), false, false);
    if (fits(date))
        return date;
    date = WriteFormat(Without(*pieces, [](const TFormatPiece& p) { return NearestField(p, false) == '-'; }),
                       QLatin1Char('/'), false, true);
    if (fits(date))
        return date;
    date = WriteFormat(BareDate(*pieces), QLatin1Char('/'), false, true);
    return fits(date) ? date : std::nullopt;
}

// Sets the time keys: the format letters' exact form of the locale's time
// format, else the nearest one on the locale's own clock (a marker added to
// a 12-hour clock that has none, dropped from a 24-hour one; markers cut to
// 7 characters while they stay apart).
void SetNearestTime(const TLangInfo& info, TIntlSettings& intl)
{
    const auto pieces = SplitFormat(info.TimeFormat, info.TimeFormatAmPm);
    if (!pieces)
        return;
    QString am = info.Am;
    QString pm = info.Pm;
    const bool markersFit = am.size() <= 7 && pm.size() <= 7;
    bool ownMarkers = true;
    auto time = WriteFormat(*pieces, QLatin1Char(':'), true, false);
    if (!time || !(time->Marker ? !time->Hour24 && markersFit : !time->Hour12)) {
        const bool hour24 = HasNearField(*pieces, true, 'H');
        std::vector<TFormatPiece> near = Without(*pieces, [hour24](const TFormatPiece& p) {
            const char field = NearestField(p, true);
            return field == '-' || (hour24 && field == 'p');
        });
        if (!hour24 && HasNearField(near, true, 'I') && !HasNearField(near, true, 'p')) {
            TFormatPiece space;
            space.Literal = QStringLiteral(" ");
            TFormatPiece marker;
            marker.Field = 'p';
            near.push_back(space);
            near.push_back(marker);
        }
        time = WriteFormat(near, QLatin1Char(':'), true, true);
        if (!time || time->Fields == 0 || (time->Marker && time->Hour24))
            return;
        const bool lowerCase =
            std::any_of(pieces->begin(), pieces->end(), [](const TFormatPiece& p) { return p.Field == 'P'; });
        if (lowerCase) {
            am = am.toLower();
            pm = pm.toLower();
        }
        // Markers that read alike once cut give way to the defaults.
        ownMarkers = am.left(7) != pm.left(7) || am == pm;
    }
    intl.LongTime = time->Format;
    intl.TimeSep = time->Separator;
    if (time->Marker && ownMarkers) {
        intl.Morning = am;
        intl.Afternoon = pm;
    }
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
    settings.ThousandSeparator = intl.Ungrouped ? QChar() : FirstCharOr(intl.ThousandSep, settings.ThousandSeparator);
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
        if (const auto date = NearestDateFormat(info.DateFormat)) {
            intl.ShortDate = date->Format;
            intl.DateSep = date->Separator;
        }
        SetNearestTime(info, intl);
    }
    if (!info.NumericIsC) {
        intl.ThousandSep = info.Thousands;
        intl.Ungrouped = info.Thousands.isEmpty();
    }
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

QString ShortTimeFormat(const QString& longTimeFormat)
{
    QString format = longTimeFormat;
    int at = -1;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            i = end < 0 ? format.size() : end;
        } else if (c.toLower() == QLatin1Char('s')) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return format;
    int end = at;
    while (end < format.size() && format.at(end).toLower() == QLatin1Char('s'))
        ++end;
    const QChar before = at > 0 ? format.at(at - 1) : QChar();
    if (before == QLatin1Char(':') || before.isSpace() || before == QLatin1Char('.') || before == QLatin1Char(','))
        --at;
    // The unit after the seconds, quoted or not, up to a space or a marker.
    while (end < format.size() && !format.at(end).isSpace() &&
           format.mid(end, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) != 0) {
        const QChar c = format.at(end);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = format.indexOf(c, end + 1);
            end = close < 0 ? format.size() : close + 1;
        } else {
            ++end;
        }
    }
    return format.remove(at, end - at);
}

QString ShortTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(ShortTimeFormat(settings.LongTimeFormat), value, settings);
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
