#pragma once

#include <cstdint>
#include <optional>

#include <QChar>
#include <QString>

// Date-time: a count of days, 1 January of the year 1 being day 1, with the
// time of day as the fraction. A value whose whole days are 0 or fewer has no
// calendar day (day, month and year decode as 0).
using TDateTime = double;

constexpr TDateTime ZeroDateTime = 0.0;
constexpr std::int64_t MSecsPerDay = 24 * 60 * 60 * 1000;

struct TDateParts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

struct TTimeParts {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int MSec = 0;
};

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// False, leaving the result alone, for a date or time that does not exist
// (years 1 to 9999 only).
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);

// The current local date and time.
TDateTime Now();
using TClock = TDateTime (*)();

// Packed time stamp of a file: bits 31-25 year - 1980, 24-21 month, 20-16 day,
// 15-11 hours, 10-5 minutes, 4-0 seconds / 2.
using TFileDate = std::uint32_t;

// The stamp of a local time; nothing when the time lies outside 1980..2107.
// Odd seconds round down to the stamp's 2-second step.
std::optional<TFileDate> PackFileDate(int year, int month, int day, int hour, int minute, int second);
// Checks the date first, then the time; false, leaving the result alone, for
// an impossible month, day, hour, minute or second.
bool TryFileDateToDateTime(TFileDate stamp, TDateTime& result);

// The locale settings that the date, time and number texts follow, with the
// defaults of a system where nothing is configured.
struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("m/d/yy");
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString TimeAMString = QStringLiteral("am");
    QString TimePMString = QStringLiteral("pm");
    QString LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    QChar ThousandSeparator = QLatin1Char(','); // null: no grouping
};

// The system's locale keys as stored: an absent key is nothing. Converted to
// settings by the rules of FormatSettingsFrom.
struct TIntlSettings {
    std::optional<QString> ShortDate;   // sShortDate
    std::optional<QString> DateSep;     // sDate
    std::optional<QString> TimeSep;     // sTime
    std::optional<QString> Morning;     // s1159
    std::optional<QString> Afternoon;   // s2359
    std::optional<int> TimeLeadingZero; // iTLZero
    std::optional<int> Clock;           // iTime: 0 is the 12-hour clock
    std::optional<QString> ThousandSep; // sThousand
    std::optional<QString> LongTime;    // sTimeFormat: the long time format itself
    bool Ungrouped = false;             // the locale groups no digits (no key says so)
};

// Absent keys give the defaults; a separator takes the first character of its
// value, an empty one the default; Ungrouped leaves the thousands separator
// out; the date format keeps at most 15 characters and each marker at most 7;
// the long time format is sTimeFormat when that is given, else built as "h"
// or "hh", ":mm:ss", then " AMPM" on the 12-hour clock.
TFormatSettings FormatSettingsFrom(const TIntlSettings& intl);

// What the C library's locale data says for LC_TIME and LC_NUMERIC
// (nl_langinfo: D_FMT, T_FMT, T_FMT_AMPM, AM_STR, PM_STR, THOUSEP).
struct TLangInfo {
    bool TimeIsC = true;
    QString DateFormat;
    QString TimeFormat;
    QString TimeFormatAmPm;
    QString Am;
    QString Pm;
    bool NumericIsC = true;
    QString Thousands;
};

// The keys that the locale data stands for. The C/POSIX categories give no
// keys, hence exactly the defaults. A date or time format is written with the
// format letters as the C library writes it where they can; where they
// cannot (names, space-padded fields, zones, eras, alternative digits, a date
// of more than 15 letters, markers of more than 7), in the nearest form in the
// locale's own order of day, month and year and on its own 12- or 24-hour
// clock: numbers for names, unpadded fields for space-padded ones, the
// Gregorian year, weekdays and zones left out. Only a format with nothing
// left to write gives the defaults. An empty thousands separator groups no
// digits.
TIntlSettings IntlFromLangInfo(const TLangInfo& info);

// Reads the process's locale (LC_TIME and LC_NUMERIC as currently set).
TFormatSettings ReadProcessFormatSettings();
// The settings of the whole program, read from the process's locale on the
// first call; the application calls it once at start-up, after the locale is
// set, so later changes of the system's settings are not picked up.
const TFormatSettings& FormatSettings();

// Format letters: d, dd, m, mm (minutes right after an hour), yy, yyyy, h, hh,
// n, nn, s, ss, AMPM; "/" and ":" stand for the separators; text in quotes is
// copied, as is every other character. AMPM anywhere in the format switches
// the hour to the 12-hour clock.
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings);
QString DateToStr(TDateTime value, const TFormatSettings& settings);
QString TimeToStr(TDateTime value, const TFormatSettings& settings);
// The long time format without its seconds ("h:mm AMPM", "hh時nn分"): the
// seconds' letters go with the separator before them and the unit that
// follows them.
QString ShortTimeFormat(const QString& longTimeFormat);
QString ShortTimeToStr(TDateTime value, const TFormatSettings& settings);

// The number picture "###,###,###": digits without leading zeros, the
// thousands separator between groups of three (going on left of nine digits;
// none without a separator),
// "-" before a negative number, and an empty text for 0.
QString FormatThousands(std::int64_t value, const TFormatSettings& settings);
// Plain decimal digits, "-" before a negative number, "0" for zero.
QString IntToStr(std::int64_t value);
